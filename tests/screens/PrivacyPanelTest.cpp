// The privacy panel's switches from its packaged asset, and the escaping of the mails it sends.
#include <gtest/gtest.h>

#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "screens/PnlPrivacySetting.h"
#include "screens/ScreenTypes.h"
#include "screens/SettingDialog.h"
#include "support/Packaged.h"
#include "ui/SystemPages.h"
#include "ui/UIComponentExtend.h"
#include "ui/UiFixture.h"

namespace RKGame {
namespace {

// Loads the panel from its packaged prefab and atlases into a UI fixture, then compares for each
// switch the sprite it draws with the number kept in PlayerPrefs, before and after a click. SetUp
// must run before Open, because it registers the screen types and commits the content the form is
// loaded from. The keys in PlayerPrefs have to be set before Open too, since opening already reads
// them and writes back what is shown. The mail test at the end compares plain strings and needs no
// fixture.
class PrivacyPanelTest : public test::UiFixture {
protected:
    void SetUp() override {
        RegisterScreenTypes();
        // The switch test calls SetUp again for each case, so rows and records of the round before
        // are dropped first; AddForm would otherwise add to them.
        formRows.clear();
        assetRecords.clear();
        UiFixture::SetUp();
        AddForm(10204, "UIPrivacySetting", test::FormRow{},
                test::PackagedResource("Prefabs/UI/UIPrivacySetting#10204.prefab"));
        // The checks compare sprite names, so the switches need the packaged atlases, each as a
        // description and its picture.
        for (const char* atlas : {"SpriteAtlas/Setting#40001", "SpriteAtlas/Interface#40030"}) {
            resources.Write(std::string(atlas) + ".spriteatlas",
                            test::PackagedResource(std::string(atlas) + ".spriteatlas"));
            resources.Write(std::string(atlas) + ".png", test::PackagedResource(std::string(atlas) + ".png"));
        }
        CommitContent();
    }

    PnlPrivacySetting* Open() {
        UIComponentExtend::OpenUIForm(ui(), UIFormType::PnlPrivacySetting, {}, true);
        RunFrames(3);
        return UIComponentExtend::GetUIForm<PnlPrivacySetting>(ui(), UIFormType::PnlPrivacySetting);
    }
    static eng::GameObject* Row(PnlPrivacySetting* panel, const char* row) {
        eng::Transform* t =
            panel->transform()->Find(std::string("Content/ScrollView/Viewport/Content/") + row + "/checkView");
        return t ? t->gameObject() : nullptr;
    }
    // A check without an image or sprite reads as an empty name, which matches neither switch
    // picture, so the comparison fails instead of crashing.
    static std::string Shown(eng::GameObject* check) {
        auto* image = check->GetComponent<eng::Image>();
        return image && image->sprite() ? image->sprite()->name() : "";
    }
};

TEST_F(PrivacyPanelTest, SwitchesReadOneAsOnAnythingElseAsOffAndStoreWhatTheyShow) {
    struct Case {
        std::optional<int> stored;
        const char* shown;
        int storedBack;
        const char* afterTap;
        int storedAfterTap;
    };
    // Only an absent key and 1 show as on. A stored 7 shows as off, is rewritten to 0 on opening,
    // and becomes 1 after one tap.
    const Case cases[] = {
        {std::nullopt, "pannel_setting_open", 1, "pannel_setting_close", 0},  // on unless the player said no
        {1, "pannel_setting_open", 1, "pannel_setting_close", 0},
        {0, "pannel_setting_close", 0, "pannel_setting_open", 1},
        {7, "pannel_setting_close", 0, "pannel_setting_open", 1},
        {-1, "pannel_setting_close", 0, "pannel_setting_open", 1},
    };
    for (const Case& c : cases) {
        SetUp();  // a fresh player and a fresh panel
        // Deleting first makes the absent case truly absent; both switches get the same start
        // value.
        for (const char* key : {PnlPrivacySetting::IsOpenPersonalAdKey, PnlPrivacySetting::IsOpenPersonalPushKey}) {
            eng::PlayerPrefs::DeleteKey(key);
            if (c.stored) eng::PlayerPrefs::SetInt(key, *c.stored);
        }
        PnlPrivacySetting* panel = Open();
        ASSERT_NE(panel, nullptr);
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        for (auto [row, key] : {std::pair{"personalityAd", PnlPrivacySetting::IsOpenPersonalAdKey},
                                std::pair{"personalityPush", PnlPrivacySetting::IsOpenPersonalPushKey}}) {
            eng::GameObject* check = Row(panel, row);
            ASSERT_NE(check, nullptr) << row;
            EXPECT_EQ(Shown(check), c.shown) << row;
            // The default -99 is no value the panel stores, so a key that was never written back
            // fails here.
            EXPECT_EQ(eng::PlayerPrefs::GetInt(key, -99), c.storedBack) << row;
            check->GetComponent<eng::Button>()->onClick.Invoke();
            EXPECT_EQ(Shown(check), c.afterTap) << row;
            EXPECT_EQ(eng::PlayerPrefs::GetInt(key, -99), c.storedAfterTap) << row;
        }
    }
}

TEST(MailAddress, EveryReservedCharacterIsPercentEncodedWithBlanksAsPercent20) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Text is escaped byte by byte in UTF-8: the full-width colon is the bytes EF BC 9A and
    // becomes three escapes. A plus sign must become %2B, so that it cannot be read as a blank.
    const Case cases[] = {
        {"a b", "a%20b"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"1+1=2", "1%2B1%3D2"},
        {"?&#%", "%3F%26%23%25"},
        {"x@y.z", "x%40y.z"},
        {"-_.*", "-_.*"},
        {"：", "%EF%BC%9A"},
        {"【梅】", "%E3%80%90%E6%A2%85%E3%80%91"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingDialog::MyEscapeURL(c.text), c.escaped) << c.text;
    // The three parts are escaped one at a time, so the ampersand inside the subject turns into
    // %26 while the one before body stays a separator.
    EXPECT_EQ(SystemPages::MailTo("a b@c.d", "s&t", "- ID：\r\n"),
              "mailto:a%20b%40c.d?subject=s%26t&body=-%20ID%EF%BC%9A%0D%0A");
}

}  // namespace
}  // namespace RKGame
