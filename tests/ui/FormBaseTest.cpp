// The form base: open/close events, keyed listeners, sorting orders inside a group, the fading close
// and inner forms.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/UIForm.h"
#include "shell/Constant.h"
#include "ui/InnerFormLoader.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormMonitor.h"
#include "UiFixture.h"

using RKGame::EventArgs;
using RKGame::EventManager;
using RKGame::UIComponentExtend;
using test::ProbeForm;

namespace {

// Works with bare probe forms, so the tests see the behaviour of the form base and not that of a
// particular dialog.
class FormBaseTest : public test::UiFixture {
protected:
    ProbeForm* Form(int id) {
        return UIComponentExtend::GetUIForm<ProbeForm>(ui(), static_cast<RKGame::UIFormType>(id));
    }
    // A form is not there as soon as it is requested, so this waits until it can be found, within
    // a bound of 10. It returns null if that did not happen, which the callers check.
    ProbeForm* Open(int id, std::any userData = {}) {
        UIComponentExtend::OpenUIForm(ui(), id, std::move(userData));
        RunUntil([&] { return Form(id) != nullptr; }, 10);
        return Form(id);
    }
    /// Form 10001, opened while the open and close events are heard.
    ProbeForm* OpenHeardSettingForm() {
        AddForm(10001, "UISettingForm", test::FormRow{}, FormPrefab("UISettingForm", "ProbeForm"));
        CommitContent();
        // Registered before the opening, otherwise the first "open" would be missed.
        HearFormEvents();
        return Open(10001);
    }
    /// Records the first argument of every 300/301 as "open <id>" / "close <id>".
    void HearFormEvents() {
        for (int id : {300, 301}) {
            EventManager::Instance().AddEventListener(
                id, EventManager::EventDelegate(this, std::to_string(id), [this, id](const EventArgs& args) {
                    // The pointer form of any_cast gives null on another type instead of throwing.
                    // A missing or wrong argument is then recorded as "?" and shows up in the
                    // comparison of the list.
                    auto* form = args.empty() ? nullptr : std::any_cast<RKGame::UIFormType>(&args[0]);
                    heard.push_back(std::string(id == 300 ? "open " : "close ") +
                                    (form ? std::to_string(static_cast<int>(*form)) : "?"));
                }));
        }
    }
    std::vector<std::string> heard;
};

TEST_F(FormBaseTest, OpenAndCloseEventsCarryTheFormIdAlsoForFormsOpenedByAssetName) {
    AddForm(10001, "UISettingForm", test::FormRow{}, FormPrefab("UISettingForm", "ProbeForm"));
    AddForm(10003, "UILaunchPage", std::nullopt);  // opened by asset name only, like the launch page
    CommitContent();
    RKGame::UIFormMonitor::Instance().Init();  // its listeners take no action and do not get in the way
    HearFormEvents();

    Open(10001);
    // Opened straight on the UI component, past UIComponentExtend and the form table. The id 10003
    // can therefore come just from the asset name, and no UI info is kept for the form, as the
    // check below confirms.
    ui()->OpenUIForm("Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab", "Loading-0", 50);
    RunFrames(2);
    auto* launch = dynamic_cast<RKGame::UGuiForm*>(
        ui()->GetUIForm("Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab")->Logic());
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->UIType(), RKGame::UIFormType::LaunchUI);
    EXPECT_EQ(ui()->GetUIInfo(10003), nullptr);

    UIComponentExtend::CloseUIForm(ui(), launch);
    // Closing a form without UI info logs this line but is not cut short: its close event is still
    // posted with the id.
    EXPECT_TRUE(logs->Contains("RemoveUIInfo  not exist ui  uitype = 10003"));
    UIComponentExtend::CloseUIForm(ui(), 10001);
    EXPECT_EQ(heard, (std::vector<std::string>{"open 10001", "open 10003", "close 10003", "close 10001"}));
}

TEST_F(FormBaseTest, KeyedListenersReplaceByKeyAndLeaveWhenTheFormCloses) {
    AddForm(10001, "UISettingForm", test::FormRow{}, FormPrefab("UISettingForm", "ProbeForm"));
    CommitContent();
    ProbeForm* form = Open(10001);
    ASSERT_NE(form, nullptr);
    std::vector<std::string> calls;
    auto hear = [&](std::string what) {
        // The text is captured by value because the delegate outlives this call; the list is
        // captured by reference and has to outlive the delegates.
        return EventManager::EventDelegate(&calls, what, [&calls, what](const EventArgs&) { calls.push_back(what); });
    };
    form->AddEventListener(203, hear("first"), "coins");
    form->AddEventListener(203, hear("second"), "coins");  // same key: replaces
    form->AddEventListener(203, hear("other key"), "badge");
    form->AddEventListener(301, hear("own close"), "closing");
    EventManager::Instance().NotifyEvent(203, EventManager::EmptyArgs());
    // Sorted because the test makes no claim about the order in which listeners of one event are
    // called.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"other key", "second"}));

    calls.clear();
    form->RemoveEventListener(203, "badge");
    // Removing an unknown key must leave the others alone: "second" is still heard below.
    form->RemoveEventListener(203, "never added");
    EventManager::Instance().NotifyEvent(203, EventManager::EmptyArgs());
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));

    calls.clear();
    form->Close();  // listeners leave before 301 is posted
    EventManager::Instance().NotifyEvent(203, EventManager::EmptyArgs());
    // Covers two things at once: the form's own listener for 301 did not hear its close, and the
    // one for 203 is gone afterwards.
    EXPECT_TRUE(calls.empty());
}

// The numbers follow one sum: group depth times 10000, plus 100 for each place counted from 1,
// plus the order the canvas was authored with. The second form gets 50000 + 200 + 7 = 50207. Its
// badge, authored at 10 and so 3 above the canvas, gets 50210.
TEST_F(FormBaseTest, FormsSortByGroupDepthAndPlaceAndNestedCanvasesKeepTheirOffset) {
    // Group "Loading" has depth 5. The second form's canvas is authored at order 7 with a nested
    // canvas 3 above it.
    const std::string nested = R"([{"name": "Badge", "rectTransform": true,
        "components": [{"type": "Canvas", "overrideSorting": true, "sortingOrder": 10}]},
        {"name": "Glow", "components": [{"type": "UIDepth", "sortingOrder": 2, "isUI": false}, {"type": "MeshRenderer"}]}])";
    const std::string authored = R"({"type": "Canvas", "sortingOrder": 7})";
    AddForm(10014, "UIAdLoadingForm", test::FormRow{.group = "Loading"}, FormPrefab("UIAdLoadingForm", "ProbeForm"));
    AddForm(10016, "UINetworkCheckForm", test::FormRow{.group = "Loading"},
            FormPrefab("UINetworkCheckForm", "ProbeForm", nested, authored));
    AddForm(10004, "UIToastForm", test::FormRow{.group = "Loading"}, FormPrefab("UIToastForm", "ProbeForm"));
    CommitContent();

    ProbeForm* lower = Open(10014);
    ProbeForm* upper = Open(10016);
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(lower->Depth(), 50100);
    EXPECT_EQ(upper->OriginalDepth(), 7);
    EXPECT_EQ(upper->Depth(), 50207);
    auto* badge = upper->transform()->Find("Badge")->gameObject()->GetComponent<eng::Canvas>();
    EXPECT_EQ(badge->sortingOrder(), 50210);

    // A third form makes the group sort again. The badge's offset must be kept from the authored
    // values; adding it anew to the current order on each pass would make it grow.
    ProbeForm* top = Open(10004);  // the group changes again; the offset still holds
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Depth(), 50300);
    EXPECT_EQ(badge->sortingOrder() - upper->Depth(), 3);

    // The second form moves from place 2 to place 1: 50000 + 100 + 7 = 50107, with the badge 3
    // above it and the glow 2 above it.
    UIComponentExtend::CloseUIForm(ui(), 10014);  // the others move down one place
    EXPECT_EQ(upper->Depth(), 50107);
    EXPECT_EQ(badge->sortingOrder(), 50110);
    // Parts placed relative to the form canvas follow it.
    EXPECT_EQ(upper->transform()->Find("Glow")->gameObject()->GetComponent<eng::MeshRenderer>()->sortingOrder, 50109);
    UIComponentExtend::CloseUIForm(ui(), 10016);
    EXPECT_EQ(top->Depth(), 50100);
}

TEST_F(FormBaseTest, AFadingCloseFadesThenClosesOnceAndAReopenedFormShowsAgain) {
    ProbeForm* form = OpenHeardSettingForm();
    ASSERT_NE(form, nullptr);

    form->Close(false);
    // The alpha is checked against a wide band, so the test depends on the fade being under way,
    // not on its exact curve. By 16 frames, or 0.4 s, it must be over.
    RunFrames(6, 0.025f);  // 0.15 s
    const float midway = form->CanvasGroup()->alpha();
    EXPECT_GT(midway, 0.2f);
    EXPECT_LT(midway, 0.8f);
    EXPECT_TRUE(form->Available());
    form->Close(false);  // a second fading close while fading changes nothing
    EXPECT_TRUE(form->Available());
    RunFrames(10, 0.025f);
    EXPECT_FALSE(form->Available());
    // Two fading closes were asked for, but they share one fade and end in one close.
    EXPECT_EQ(form->Count("close"), 1);
    EXPECT_EQ(form->CanvasGroup()->alpha(), 0.0f);
    form->Close();  // closed: nothing

    ProbeForm* again = Open(10001, std::string("again"));
    ASSERT_EQ(again, form);  // the pooled instance, not initialised twice
    EXPECT_EQ(again->Count("init"), 1);
    // The fade left this same instance at alpha 0, so opening has to set it back, or a reused form
    // would be open but invisible.
    EXPECT_EQ(again->CanvasGroup()->alpha(), 1.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"open 10001", "close 10001", "open 10001"}));
}

TEST_F(FormBaseTest, AnImmediateCloseDuringTheFadeStopsItAndClosesOnce) {
    ProbeForm* form = OpenHeardSettingForm();
    ASSERT_NE(form, nullptr);

    form->Close(false);
    // 0.1 s into the fade, with the form still open, so the immediate close has a running fade to
    // stop.
    RunFrames(4, 0.025f);
    ASSERT_TRUE(form->Available());
    form->Close(true);
    EXPECT_FALSE(form->Available());
    form->Close(true);
    form->Close();
    RunFrames(20, 0.025f);  // past the fade's end: the stopped fade closes nothing
    EXPECT_EQ(form->Count("close"), 1);
    // Three closes after the start of the fade, and the time in which it would have ended, still
    // give a single close event.
    EXPECT_EQ(heard, (std::vector<std::string>{"open 10001", "close 10001"}));

    ProbeForm* again = Open(10001);
    ASSERT_EQ(again, form);
    EXPECT_EQ(again->CanvasGroup()->alpha(), 1.0f);
    again->Close(false);  // the stopped fade left nothing behind that blocks the next one
    RunFrames(20, 0.025f);
    EXPECT_FALSE(again->Available());
    // The probe counts over the whole life of the pooled instance, so this is one close for each
    // of the two openings.
    EXPECT_EQ(again->Count("close"), 2);
}

TEST_F(FormBaseTest, InnerFormsFollowTheirFormAndAMissingOneIsSkipped) {
    AddAsset(10601, "GoodsPanel", "Prefabs/UI/Inner", "prefab",
             R"({"name": "GoodsPanel", "rectTransform": true, "components": [{"type": "ProbeInnerForm"}]})");
    const std::string children = R"([
        {"name": "Slot", "rectTransform": true, "components": [{"type": "InnerFormLoader", "innerformId": 10601}]},
        {"name": "Broken", "rectTransform": true, "components": [{"type": "InnerFormLoader", "innerformId": 10699}]},
        {"name": "Hidden", "active": false, "rectTransform": true,
         "components": [{"type": "InnerFormLoader", "innerformId": 10601}]}])";
    AddForm(10012, "UIRewardForm", test::FormRow{}, FormPrefab("UIRewardForm", "ProbeForm", children));
    CommitContent();

    ProbeForm* form = Open(10012);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(logs->Contains("Load Inner Form Fail,innerformId=10699"));
    // One of three loaders delivers: Broken names an id that has no asset, and Hidden sits on an
    // inactive object. Neither keeps the form from opening.
    ASSERT_EQ(form->InnerForms().size(), 1u);
    auto* inner = dynamic_cast<test::ProbeInnerForm*>(form->InnerForms()[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->AssetId(), 10601);
    EXPECT_TRUE(inner->transform()->IsChildOf(form->transform()->Find("Slot")));
    // It names the same id as Slot, which loaded, so being inactive is what holds it back.
    EXPECT_FALSE(form->transform()->Find("Hidden")->gameObject()->GetComponent<RKGame::InnerFormLoader>()->Loaded());

    form->Close();
    Open(10012);
    // The inner form is closed and recycled along with its outer form. On the second opening the
    // same instance comes back, so there is no second "init" and the pointer taken earlier is
    // still good.
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"init", "open", "close", "recycle", "open"}));
}

// Taking the last of each mark matters in the second case, where the folder has a dot and the name
// a "#" of its own. What stands between them must be a number as a whole: "12x" gives 0 and not
// 12. 0 also stands for a missing mark, an empty id and an empty name.
TEST(FormIdTest, TheIdStandsBetweenTheLastHashAndTheLastDot) {
    const std::pair<const char*, int> cases[] = {
        {"Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab", 10003},
        {"Prefabs/v1.2/A#B#42.prefab", 42},
        {"Prefabs/UI/NoId.prefab", 0},
        {"Prefabs/UI/NoExtension#12", 0},
        {"Prefabs/UI/Bad#12x.prefab", 0},
        {"Prefabs/UI/Empty#.prefab", 0},
        {"", 0},
    };
    for (auto [name, id] : cases) EXPECT_EQ(UIComponentExtend::FormIdFromAssetName(name), id) << name;
}

}  // namespace
