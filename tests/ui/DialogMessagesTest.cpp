// Toasts, the confirm/cancel dialog and the yes/no dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/GlobalToast.h"
#include "ui/SelectionDialogUI.h"
#include "ui/UICommonDialog.h"

using namespace RKGame;

namespace {

// The ids of the packaged forms are also part of their file names, so a change here has to match
// the resources folder.
constexpr int kToast = 10004;
constexpr int kCommon = 10019;
constexpr int kSelection = 10017;

// The toast and the yes/no dialog come from their packaged prefabs; the confirm dialog is built
// from the JSON below, so its child names are set here and not by the game's resources.
class DialogMessagesTest : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        AddPackagedForm(kToast, "GlobalToast", test::FormRow{.multiInstance = true});
        AddPackagedForm(kSelection, "SelectionDialog", test::FormRow{.mutex = true});
        AddForm(kCommon, "CommonDialog", test::FormRow{}, CommonDialogPrefab());
        // Comes after the last form has been added, so that the committed content holds all three.
        CommitContent();
    }
    // Each "@" value names a child by its path under the root. The tests look up the same paths
    // through Label and Child, so renaming a child means changing the references and the tests
    // together.
    static std::string CommonDialogPrefab() {
        return R"({"name": "CommonDialog", "rectTransform": true,
          "components": [{"type": "UICommonDialog", "m_ContextText": "@Context", "m_ConfirmText": "@Confirm/Text",
                          "m_CancelText": "@Cancel/Text", "m_ConfirmGo": "@Confirm", "m_CancelGo": "@Cancel"}],
          "children": [
            {"name": "Context", "rectTransform": true, "components": [{"type": "Text"}]},
            {"name": "Confirm", "rectTransform": true, "children": [{"name": "Text", "rectTransform": true, "components": [{"type": "Text"}]}]},
            {"name": "Cancel", "rectTransform": true, "children": [{"name": "Text", "rectTransform": true, "components": [{"type": "Text"}]}]}
          ]})";
    }
    // The path is relative to the form's root and must lead to an object with a Text; nothing here
    // checks for a missing one.
    static std::string Label(UGuiForm* f, const char* path) {
        return f->transform()->Find(path)->gameObject()->GetComponent<eng::Text>()->text();
    }
    static eng::GameObject* Child(UGuiForm* f, const char* path) { return f->transform()->Find(path)->gameObject(); }
};

// The steps add up in frames of 1/60 s: 1 + 24 reaches full size, 129 more make 154 (2.57 s,
// shrinking), 9 more make 163 (2.72 s, still open) and 6 more make 169 (2.82 s, closed). Changing
// one step moves all later checks.
TEST_F(DialogMessagesTest, AToastScalesInStaysTwoAndAHalfSecondsThenScalesOutAndCloses) {
    // The empty text is a valid toast and must go through the same life as a filled one. It
    // differs from user data that is no text at all, which closes the form at once.
    for (const std::string text : {"Saved!", ""}) {
        SCOPED_TRACE(text);
        MessageManager::Instance().Toast(text);
        RunFrames(1, kFrame);
        auto* toast = Form<GlobalToast>(UIFormType::GlobalToast);
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->TextLab()->text(), text);
        EXPECT_LT(toast->RtAnim()->localScale().x, 0.5f);
        Advance(0.4f);
        EXPECT_FLOAT_EQ(toast->RtAnim()->localScale().x, 1.0f);
        Advance(2.15f);  // 2.55 s after opening: shrinking
        ASSERT_TRUE(IsOpen(kToast));
        EXPECT_LT(toast->RtAnim()->localScale().x, 1.0f);
        Advance(0.15f);  // 2.7 s
        EXPECT_TRUE(IsOpen(kToast));
        Advance(0.1f);  // 2.8 s
        EXPECT_FALSE(IsOpen(kToast));
    }
}

TEST_F(DialogMessagesTest, GameUtilShowToastOpensTheToastOnceTheOpenerIsInstalled) {
    // With no opener installed the request is dropped, not kept for later: the toast that shows up
    // below says "after". This half relies on TearDown clearing the opener after each test.
    GameUtil::ShowToast("before");
    RunFrames(1, kFrame);
    EXPECT_FALSE(IsOpen(kToast));
    MessageManager::InstallToastOpener();
    GameUtil::ShowToast("after");
    RunFrames(1, kFrame);
    auto* toast = Form<GlobalToast>(UIFormType::GlobalToast);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->TextLab()->text(), "after");
}

// The first toast is closed at 1 s and the second opened at about 2 s. A timer left over from the
// first would fire at 2.5 s, when the second is half a second old, and shrink it far too early.
TEST_F(DialogMessagesTest, AToastClosedEarlyTakesNoTimerIntoItsNextOpening) {
    MessageManager::Instance().Toast("first");
    Advance(1.0f);
    UIComponentExtend::CloseUIForm(ui(), kToast);
    Advance(1.0f);
    MessageManager::Instance().Toast("second");
    RunFrames(1, kFrame);
    Advance(1.0f);  // the first timer would have fired at 2.5 s
    auto* toast = Form<GlobalToast>(UIFormType::GlobalToast);
    ASSERT_NE(toast, nullptr);
    EXPECT_FLOAT_EQ(toast->RtAnim()->localScale().x, 1.0f);
    // The second toast is now 1 + 60 + 84 = 145 frames old, about 2.42 s and just short of its own
    // 2.5 s. The 30 frames that follow take it to 2.92 s, past the shrinking.
    Advance(1.4f);
    EXPECT_TRUE(IsOpen(kToast));
    Advance(0.5f);
    EXPECT_FALSE(IsOpen(kToast));
}

TEST_F(DialogMessagesTest, AToastWithoutTextIsLoggedAndCloses) {
    // An int is passed where the toast expects a text. Two frames are run so that both the opening
    // and the close it causes are over before the check.
    UIComponentExtend::OpenUIForm(ui(), kToast, 42);
    RunFrames(2, kFrame);
    EXPECT_FALSE(IsOpen(kToast));
    EXPECT_TRUE(logs->Contains("GlobalToast: the user data is not a text"));
}

TEST_F(DialogMessagesTest, TheConfirmDialogRunsTheChosenEventClosesAndReturnsItsRecord) {
    struct Case {
        bool withCancel;
        bool pressConfirm;
    };
    // The pair "no cancel event, press cancel" is left out, because the Cancel button is hidden
    // then and a player could not press it.
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "cancel " << c.withCancel << " confirm " << c.pressConfirm);
        std::vector<std::string> calls;
        // Left empty, this function stands for "no cancel event", and the dialog hides its Cancel
        // button for it. The label "Back" is passed either way but checked just when the button
        // shows.
        std::function<void()> cancel;
        if (c.withCancel) cancel = [&] { calls.push_back("cancel"); };
        auto* data = CommonDialogData::Create(
            "Sure?", "OK", [&] { calls.push_back("confirm"); }, "Back", cancel);
        UIComponentExtend::OpenUIForm(ui(), kCommon, data);
        RunFrames(1, kFrame);
        auto* dialog = dynamic_cast<UICommonDialog*>(UIComponentExtend::GetUIForm(ui(), kCommon));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Label(dialog, "Context"), "Sure?");
        EXPECT_EQ(Label(dialog, "Confirm/Text"), "OK");
        EXPECT_TRUE(Child(dialog, "Confirm")->activeSelf());
        EXPECT_EQ(Child(dialog, "Cancel")->activeSelf(), c.withCancel);
        if (c.withCancel) {
            EXPECT_EQ(Label(dialog, "Cancel/Text"), "Back");
        }

        if (c.pressConfirm)
            dialog->OnConfirm();
        else
            dialog->OnCancel();
        dialog->OnConfirm();  // a late second tap does nothing
        RunFrames(1, kFrame);
        // One exact entry proves two things: the other button's event did not run, and the second
        // tap did not run the confirm event again.
        EXPECT_EQ(calls, std::vector<std::string>{c.pressConfirm ? "confirm" : "cancel"});
        EXPECT_FALSE(IsOpen(kCommon));
        // Closing hands the record back to the pool, so the data pointer must not be used from
        // here on. The count is checked in each round, so a leak on one of the paths shows up in
        // its own case.
        EXPECT_EQ(gf::ReferencePool::UsingCount<CommonDialogData>(), 0u);
    }
}

TEST_F(DialogMessagesTest, TheConfirmDialogWithoutDataLogsAndCloses) {
    // No user data is given at all, which the dialog has to survive: it logs the error and closes
    // itself without a button being pressed.
    UIComponentExtend::OpenUIForm(ui(), kCommon);
    RunFrames(2, kFrame);
    EXPECT_FALSE(IsOpen(kCommon));
    EXPECT_TRUE(logs->Contains("UICommonDialog Open Fail data is null"));
}

TEST_F(DialogMessagesTest, TheYesNoDialogRunsItsCallbackAndScalesOutBeforeClosing) {
    std::vector<std::string> calls;
    // The test keeps its own hold on this record and changes it after the dialog has closed, which
    // the pooled record of the confirm dialog would not allow.
    auto data = SelectionDialogData::Create(
        "Use it?", "Yes", "No", nullptr, [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
    UIComponentExtend::OpenUIForm(ui(), kSelection, data);
    Advance(0.6f);
    auto* dialog = Form<SelectionDialogUI>(UIFormType::SelectionDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Label(dialog, "Panel/Description"), "Use it?");
    EXPECT_EQ(Label(dialog, "Panel/YesButton/Text"), "Yes");
    EXPECT_EQ(Label(dialog, "Panel/NoButton/Text"), "No");

    // Going through the prefab's button also checks that it is wired to the dialog; the call after
    // it goes straight to the method, to reach it during the shrinking.
    Child(dialog, "Panel/NoButton")->GetComponent<eng::Button>()->Press();
    dialog->OnClickYes();  // ignored while it shrinks
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    // The callback has already run, but the form is still open 12 frames after the press and gone
    // after 24, so callers must not take the callback as a sign that the dialog has closed.
    Advance(0.2f);
    EXPECT_TRUE(IsOpen(kSelection));
    Advance(0.2f);
    EXPECT_FALSE(IsOpen(kSelection));

    // Opened again with other data, it shows the last data it was given; empty callbacks just close.
    data->OnClickYes = nullptr;
    // User data of the wrong type does not replace the earlier record, and the dialog stays open
    // with it. The dialog pointer from the first opening is used again below, which works because
    // the same form instance comes back.
    UIComponentExtend::OpenUIForm(ui(), kSelection, std::string("not a dialog record"));
    Advance(0.6f);
    ASSERT_TRUE(IsOpen(kSelection));
    EXPECT_EQ(Label(dialog, "Panel/Description"), "Use it?");
    dialog->OnClickYes();
    Advance(0.4f);
    EXPECT_FALSE(IsOpen(kSelection));
    // Still just the first "no": the dialog looked at the record's callback when pressed and found
    // the null set above. A copy taken at the first opening would have added "yes".
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
}

TEST_F(DialogMessagesTest, TheYesNoDialogNeverGivenDataLogsAndCloses) {
    // This differs from the reopening in the test above: here the form has no earlier record to
    // fall back on, so wrong data makes it log and close.
    UIComponentExtend::OpenUIForm(ui(), kSelection, 7);
    RunFrames(2, kFrame);
    EXPECT_FALSE(IsOpen(kSelection));
    EXPECT_TRUE(logs->Contains("SelectionDialogUI: opened without a SelectionDialogData"));
}

}  // namespace
