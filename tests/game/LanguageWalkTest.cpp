// Every form of the packaged game, opened in each offered language: what the player reads comes
// from that language's dictionary, no key is missing, and no Chinese, Japanese or Korean writing
// shows outside the East-Asian languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "GameBoot.h"
#include "ads/AdDialogUI.h"
#include "data/GameText.h"
#include "data/LocalizationText.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/LocalizationComponent.h"
#include "framework/SettingComponent.h"
#include "framework/Text.h"
#include "framework/UIComponent.h"
#include "shell/GameEntry.h"
#include "game/ProcedureLaunch.h"
#include "ui/GeneralRewardDialog.h"
#include "game/LaunchPage.h"
#include "ui/SelectionDialogUI.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "screens/UIMainForm.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

namespace fs = std::filesystem;
// For each language the walk loads the packaged dictionary on its own, boots the game with that
// language and goes from the launch page to the floor and through the packaged forms. At each stop
// OnScreen gathers the visible texts and Check compares them with the dictionary, so the game's
// own lookup is never its own proof. CheckTitles adds a layout check for each form. A second
// fixture tests how the language is chosen at launch, from the locale variables and the launch
// option.
constexpr float kDt = 1.0f / 45.0f;

// The ranges are Unicode blocks: Hangul Jamo, the run from the CJK radicals through kana to the
// unified ideographs, Hangul syllables, compatibility ideographs, and the full-width and
// half-width forms. Full-width punctuation such as U+FF0C therefore counts too.
bool IsEastAsianScript(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Key to text, read straight from the packaged file (not through the game).
std::map<std::string, std::string> PackagedDictionary(gf::Language language) {
    // The file name is built from the language's name. A file that cannot be opened gives an empty
    // map, which the test rejects before booting.
    std::ifstream in(fs::path(TW_RESOURCES_DIR) / "Resources" / "Localization" /
                     ("uiText_" + std::string(gf::LanguageName(language)) + ".csv"));
    std::map<std::string, std::string> entries;
    std::string line;
    // The first line is skipped and never becomes an entry.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Only the first bar divides key from text: "5|a|b" gives key 5 and text "a|b". Lines with
        // no bar are passed over, and a repeated key keeps its last text.
        const auto bar = line.find('|');
        if (bar != std::string::npos) entries[line.substr(0, bar)] = std::string(gf::Text::Trim(line.substr(bar + 1)));
    }
    return entries;
}

// An empty key marks a text that is not localised, and Check then leaves out the dictionary
// comparison.
struct Shown {
    std::string where;
    std::string text;
    std::string key;  ///< the dictionary key of a localised text
};

// Walks the tree depth first. An inactive object hides its whole subtree, while a disabled text
// component hides only itself and the walk goes on to the children.
void Collect(eng::Transform* t, const std::string& path, std::vector<Shown>& out) {
    if (!t->gameObject()->activeSelf()) return;
    const std::string here = path + "/" + t->gameObject()->name();
    for (eng::Text* text : t->gameObject()->GetComponents<eng::Text>()) {
        if (!text->enabled()) continue;
        auto* localized = dynamic_cast<LocalizationText*>(text);
        out.push_back({here, text->text(), localized ? localized->KeyString : std::string()});
    }
    if (auto* label = t->gameObject()->GetComponent<eng::TextLabel3D>()) out.push_back({here, label->text, {}});
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), here, out);
}

// Joins the UI's instance roots with the root objects of the loaded scenes, so texts in the world
// are checked along with the forms. Before the UI exists only the scenes count.
std::vector<Shown> OnScreen() {
    std::vector<Shown> out;
    if (gf::UIComponent* ui = GameEntry::UI())
        for (int i = 0; i < ui->InstanceRootCount(); ++i)
            if (eng::RectTransform* root = ui->InstanceRoot(i)) Collect(root, "", out);
    for (int s = 0; s < eng::SceneManager::sceneCount(); ++s)
        if (eng::Scene* scene = eng::SceneManager::GetSceneAt(s))
            for (eng::GameObject* go : scene->GetRootGameObjects()) Collect(go->transform(), scene->name(), out);
    return out;
}

// The user data each form needs to show its texts, as the game passes it.
std::any UserDataFor(int formId) {
    // The texts are fetched at each call, so they are in the language of the running game. Forms
    // not listed get an empty value.
    switch (formId) {
        case 10004: return GameText::Get(GameText::PorterHired);
        // The lambda is wrapped because std::any gives its content back only under the exact
        // stored type, and a bare lambda would be stored as its own type.
        case 10010: return std::function<void()>([] {});
        case 10017:
            return SelectionDialogData::Create(GameText::Get("71"), GameText::Get("16"), GameText::Get("17"), nullptr,
                                               {}, {});
        case 10018: return AdDialogData::Create(GameText::Get("5013"), GameText::Get("5002"), {}, {});
        case 10103: return GeneralRewardData::Create(1, 100, false, {}, {}, true);
        default: return {};
    }
}

// The ids come from the prefab file names, so a newly packaged form joins the walk by itself. The
// digits after the last # count: a stem ending in "#10018" gives 10018.
std::vector<int> PackagedFormIds() {
    std::vector<int> ids;
    for (const auto& e : fs::directory_iterator(fs::path(TW_RESOURCES_DIR) / "Resources" / "Prefabs" / "UI")) {
        const std::string stem = e.path().stem().string();
        const auto hash = stem.rfind('#');
        if (hash != std::string::npos) ids.push_back(std::stoi(stem.substr(hash + 1)));
    }
    // Directory order is unspecified; sorting makes the walk the same on every machine.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A dialog's title reads on one line, its letters clear of the dialog's close buttons.
void CheckTitles(eng::Transform* form, const std::string& stage) {
    std::vector<eng::Rect> closes;
    // Searching for "lose" matches both "Close" and "close" anywhere in a button's name.
    for (eng::Button* b : form->gameObject()->GetComponentsInChildren<eng::Button>())
        if (b->gameObject()->name().find("lose") != std::string::npos)
            if (auto* r = dynamic_cast<eng::RectTransform*>(b->transform())) {
                eng::Vector3 c[4];
                r->GetWorldCorners(c);
                closes.push_back(eng::Rect::MinMax(c[0].x, c[0].y, c[2].x, c[2].y));
            }
    for (eng::Text* title : form->gameObject()->GetComponentsInChildren<eng::Text>()) {
        const std::string& name = title->gameObject()->name();
        if ((name != "Title" && name != "Subtitle") || title->text().empty()) continue;
        bool listRow = false;  // the headings of a list's rows may take two lines
        for (eng::Transform* up = title->transform(); up && !listRow; up = up->parent())
            listRow = up->gameObject()->name() == "Viewport";
        if (listRow) continue;
        SCOPED_TRACE(stage + ": " + name + " \"" + title->text() + "\"");
        // The text is laid out first, because the line count and the glyphs are read from that
        // layout.
        title->GetModifiedMesh();
        EXPECT_EQ(title->lineCount(), 1);
        // The bounds start inside out, so the first visible glyph sets them all. If none is
        // visible, left stays greater than right and the title is skipped.
        float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
        for (const eng::TextGlyph& g : title->glyphs()) {
            if (!g.visible) continue;
            left = std::min(left, g.pen.x);
            // The letter box is an estimate from the pen position: at size 40 a glyph reaches 24
            // units to the right and 28 up.
            right = std::max(right, g.pen.x + 0.6f * float(g.size));
            top = std::max(top, g.pen.y + 0.7f * float(g.size));
            bottom = std::min(bottom, g.pen.y);
        }
        if (left > right) continue;
        // The bounds are local to the title, while the close buttons were measured in world space,
        // so they are converted before the overlap test.
        const eng::Vector3 a = title->transform()->TransformPoint({left, bottom, 0});
        const eng::Vector3 b = title->transform()->TransformPoint({right, top, 0});
        const eng::Rect letters = eng::Rect::MinMax(a.x, a.y, b.x, b.y);
        for (const eng::Rect& close : closes) EXPECT_FALSE(letters.Overlaps(close));
    }
}

class LanguageWalkTest : public test::GameBoot, public ::testing::WithParamInterface<gf::Language> {
protected:
    // The launch language is static and would otherwise force itself on the tests that follow.
    void TearDown() override {
        ProcedureLaunch::SetLaunchLanguage(gf::Language::Unspecified);
        GameBoot::TearDown();
    }

    /// `commandNames`: the debug console, which no player reaches, shows its command names as they stand.
    void Check(const std::vector<Shown>& shown, const std::string& stage, bool commandNames = false) {
        const gf::Language language = GetParam();
        // The debug console's command names lift only the script check; the missing-key and
        // dictionary checks still apply to it.
        const bool eastAsian = language == gf::Language::Japanese || language == gf::Language::Korean || commandNames;
        // A number in square brackets, such as "[71]", is taken as a key shown in place of its
        // text.
        static const std::regex missingKey(R"(\[\d+\])");
        for (const Shown& s : shown) {
            SCOPED_TRACE(stage + ": " + s.where + " \"" + s.text + "\"");
            EXPECT_FALSE(std::regex_search(s.text, missingKey));
            if (!s.key.empty()) {
                // A failed ASSERT leaves only this Check, so the walk goes on to the next screen.
                ASSERT_TRUE(dictionary.count(s.key)) << s.key;
                EXPECT_EQ(s.text, dictionary.at(s.key));
            }
            if (!eastAsian) {
                for (char32_t c : eng::DecodeUtf8(s.text)) {
                    ASSERT_FALSE(IsEastAsianScript(c)) << std::hex << uint32_t(c);
                }
            }
        }
    }

    std::map<std::string, std::string> dictionary;
};

TEST_P(LanguageWalkTest, EveryFormShowsTheDictionaryOfTheLanguage) {
    const gf::Language language = GetParam();
    dictionary = PackagedDictionary(language);
    ASSERT_FALSE(dictionary.empty());
    // Must come before Boot, since the language is picked during the launch.
    ProcedureLaunch::SetLaunchLanguage(language);
    Boot();

    // The first launch: the agreement with its links and the play button.
    LaunchPage* page = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The page may sit in a scene or under the first UI root, so both are searched each
            // frame until one is found.
            for (int s = 0; s < eng::SceneManager::sceneCount() && !page; ++s)
                if (eng::Scene* scene = eng::SceneManager::GetSceneAt(s))
                    for (eng::GameObject* go : scene->GetRootGameObjects())
                        if (auto found = go->GetComponentsInChildren<LaunchPage>(); !found.empty()) page = found[0];
            if (!page)
                if (gf::UIComponent* ui = GameEntry::UI(); ui && ui->InstanceRootCount() > 0)
                    if (auto found = ui->InstanceRoot(0)->gameObject()->GetComponentsInChildren<LaunchPage>();
                        !found.empty())
                        page = found[0];
            return page != nullptr;
        },
        300, kDt));
    RunFrames(3, kDt);
    ASSERT_EQ(GameEntry::Localization()->GetLanguage(), language);
    const std::vector<Shown> launch = OnScreen();
    Check(launch, "launch page");
    EXPECT_TRUE(std::any_of(launch.begin(), launch.end(), [&](const Shown& s) {
        return s.text == dictionary.at("20");
    })) << "the play button";
    // Goes through the page's own play button, whereas BootToFloor sets the agreement flag
    // directly.
    page->OnPlayButton();
    ASSERT_TRUE(RunUntil(
        [] {
            GameManager* level = GameManager::Instance();
            return level && level->mainform.get() && level->floatForm.get();
        },
        900, kDt));
    RunFrames(3, kDt);
    Check(OnScreen(), "main screen");

    for (int id : PackagedFormIds()) {
        if (id == 10003 || id == 10000) continue;
        UIComponentExtend::OpenUIForm(GameEntry::UI(), id, UserDataFor(id));
        RunFrames(4, kDt);
        // The HUD and the floor are gathered again with each form, so a text that a form changes
        // behind itself is checked as well.
        Check(OnScreen(), "form " + std::to_string(id), id == 10998);
        if (UGuiForm* form = UIComponentExtend::GetUIForm(GameEntry::UI(), id))
            CheckTitles(form->transform(), "form " + std::to_string(id));
        UIComponentExtend::CloseUIForm(GameEntry::UI(), id);
        // Thirty frames let the closed form go, so that its texts are not gathered under the next
        // form's name.
        RunFrames(30, kDt);
    }
    // Nothing the launch stored names the language: the next start picks it afresh.
    EXPECT_FALSE(GameEntry::Setting()->HasSetting("Setting.Language"));
}

INSTANTIATE_TEST_SUITE_P(Offered, LanguageWalkTest, ::testing::ValuesIn(ProcedureLaunch::supportLanguage),
                         [](const ::testing::TestParamInfo<gf::Language>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores
                             // here, so the language names have to meet that.
                             return std::string(gf::LanguageName(info.param));
                         });

class LaunchLanguageTest : public test::GameBoot {
protected:
    void SetUp() override {
        GameBoot::SetUp();
        // The locale of the machine running the tests must not decide the result. Only variables
        // that were set are saved, so TearDown can tell an unset one from an empty one.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char* v = std::getenv(var)) saved[var] = v;
            unsetenv(var);
        }
    }
    void TearDown() override {
        ProcedureLaunch::SetLaunchLanguage(gf::Language::Unspecified);
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            unsetenv(var);
            if (auto it = saved.find(var); it != saved.end()) setenv(var, it->second.c_str(), 1);
        }
        GameBoot::TearDown();
    }
    gf::Language Launched() {
        Boot();
        RunFrames(3, kDt);
        return GameEntry::Localization() ? GameEntry::Localization()->GetLanguage() : gf::Language::Unspecified;
    }
    std::map<std::string, std::string> saved;
};

TEST_F(LaunchLanguageTest, SystemLocaleThenCommandLineChooseTheLanguage) {
    struct Case {
        const char* variable;
        const char* locale;
        gf::Language option;
        gf::Language expected;
    };
    // The locale decides when no option is given, and the option wins when both are there:
    // Japanese with Korean gives Korean. An option without a dictionary ends in English, and the
    // German locale is not taken up instead.
    const Case cases[] = {
        {"LANG", "ja_JP.UTF-8", gf::Language::Unspecified, gf::Language::Japanese},
        {"LC_MESSAGES", "th_TH.UTF-8", gf::Language::Unspecified, gf::Language::Thai},
        {"LANG", "ja_JP.UTF-8", gf::Language::Korean, gf::Language::Korean},
        {"LANG", "de_DE.UTF-8", gf::Language::Arabic, gf::Language::English},  // no Arabic dictionary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.locale + " --language " +
                     std::string(gf::LanguageName(c.option)));
        setenv(c.variable, c.locale, 1);
        ProcedureLaunch::SetLaunchLanguage(c.option);
        EXPECT_EQ(Launched(), c.expected);
        // The cases share one user folder, so a stored language could decide the next launch.
        EXPECT_FALSE(GameEntry::Setting()->HasSetting("Setting.Language"));
        // The next case may use another variable, and this one would still be seen beside it.
        unsetenv(c.variable);
        StopPlayer();
    }
}

}  // namespace
}  // namespace RKGame
