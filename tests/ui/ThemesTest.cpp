/*
 * Checks how theme changes and the chosen language reach images and texts. ThemeManager keeps a
 * list of listeners for each parameter name and passes a theme id to them; the first test watches
 * this with probes, the second with real theme components. Those pick an entry from their own
 * arrays and fall back to a default when the index does not fit. The localisation test works on
 * files and the dictionary instead. Components read their fields when they wake or start, so the
 * tests fill the fields first and then activate the object or run a frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageLocalization.h"
#include "ui/UiFixture.h"

using namespace RKGame;

namespace {

class ThemesTest : public test::UiFixture {
protected:
    eng::GameObject* Object(const char* name) {
        return eng::GameObject::Create(name, nullptr, *eng::TypeOf<eng::RectTransform>());
    }
    // The sprite has no texture; the theme tests tell sprites apart by name, the localisation test
    // by pointer.
    static std::shared_ptr<eng::Sprite> Sprite(const char* name) {
        auto s = eng::Sprite::Create(nullptr, eng::Rect(0, 0, 4, 4));
        s->set_name(name);
        return s;
    }
};

// Writes each notification as name and id, such as "a:3", into a list shared by several probes, so
// the order between listeners can be checked. It holds the list by reference, so the list must
// outlive it.
class Probe : public ITheme {
public:
    Probe(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void OnThemeChange(int themeId) override { calls.push_back(name + ":" + std::to_string(themeId)); }
    void CheckAndApply() override {}
    std::vector<std::string>& calls;
    std::string name;
};

TEST_F(ThemesTest, ListenersAreKeptOncePerParameterAndToldInOrder) {
    ThemeManager& themes = ThemeManager::Instance();
    std::vector<std::string> calls;
    Probe a(calls, "a"), b(calls, "b");
    struct Step {
        const char* op;  // "+" register, "-" unregister, "!" notify
        const char* param;
        Probe* probe;
        const char* warning;  // logged, or empty
    };
    // The steps build on each other. The removal warning ends in 2 while the parameter has no list
    // at all, and in 1 when the list exists but the listener is not in it. A repeated registration
    // warns and adds nothing. Scene ends with a then b, Other with b.
    const Step steps[] = {
        {"!", "Scene", nullptr, "Notify Change error,Key not exist key = Scene"},
        {"-", "Scene", &a, " 移除监听异常 2"},
        {"+", "Scene", &a, ""},
        {"+", "Scene", &b, ""},
        {"+", "Scene", &a, " 重复监听 "},
        {"-", "Other", &a, " 移除监听异常 2"},
        {"+", "Other", &b, ""},
        {"-", "Scene", &b, ""},
        {"-", "Scene", &b, " 移除监听异常 1"},
        {"+", "Scene", &b, ""},
    };
    for (const Step& s : steps) {
        // Cleared before each step so that a warning found afterwards comes from this step.
        logs->Clear();
        const std::string op = s.op;
        if (op == "+") themes.Register(s.param, s.probe);
        if (op == "-") themes.UnRegister(s.param, s.probe);
        if (op == "!") themes.OnThemeChange(s.param, 1);
        SCOPED_TRACE(op + s.param);
        if (*s.warning)
            EXPECT_TRUE(logs->Contains(s.warning));
        else
            EXPECT_EQ(logs->Count(eng::LogType::Warning), 0);
    }
    EXPECT_EQ(themes.ListenerCount("Scene"), 2u);
    themes.OnThemeChange("Scene", 3);
    themes.OnThemeChange("Other", 2);
    // The first notify step left no entry because nobody was registered yet. Probe a appears once
    // despite being registered twice, and b comes after it because it was removed and added again.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "b:3", "b:2"}));
}

TEST_F(ThemesTest, ThemeImageAndTextShowTheirThemeOrTheDefaultOutOfRange) {
    auto red = Sprite("red"), blue = Sprite("blue"), plain = Sprite("plain");
    const eng::Color c1{1, 0, 0, 1}, c2{0, 1, 0, 1}, o1{0, 0, 1, 1};
    struct Case {
        int index;
        const char* sprite;
        eng::Color color, outline;
    };
    // There are two sprites and two text colours but one outline colour. Index 1 therefore finds
    // "blue" and c2, while the outline falls back to black. Both -1 and 2 are outside all three
    // arrays and give the default sprite, white text and a black outline.
    const Case cases[] = {
        {0, "red", c1, o1},
        {1, "blue", c2, eng::Color{0, 0, 0, 1}},  // each array's own length decides
        {-1, "plain", eng::Color{1, 1, 1, 1}, eng::Color{0, 0, 0, 1}},
        {2, "plain", eng::Color{1, 1, 1, 1}, eng::Color{0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        auto* imageObject = Object("Image");
        auto* image = imageObject->AddComponent<eng::Image>();
        auto* themeImage = imageObject->AddComponent<ThemeImage>();
        themeImage->themes = {red, blue};
        themeImage->defaultSprite = plain;
        themeImage->index = c.index;
        auto* textObject = Object("Text");
        auto* text = textObject->AddComponent<eng::Text>();
        auto* outline = textObject->AddComponent<eng::Outline>();
        auto* themeText = textObject->AddComponent<ThemeText>();
        themeText->colors = {c1, c2};
        themeText->outlineColors = {o1};
        themeText->index = c.index;
        RunFrames(1);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(image->sprite()->name(), c.sprite);
        EXPECT_EQ(text->color(), c.color);
        EXPECT_EQ(outline->effectColor(), c.outline);
        eng::Destroy(imageObject);
        eng::Destroy(textObject);
        // Destruction takes effect during the frame, and with it the components leave the Scene
        // list; without this frame they would still be counted.
        RunFrames(1);
        EXPECT_EQ(ThemeManager::Instance().ListenerCount(ThemeName::Scene), 0u);  // gone with their objects
    }

    // Theme ids count from 1.
    auto* imageObject = Object("Image");
    auto* image = imageObject->AddComponent<eng::Image>();
    auto* themeImage = imageObject->AddComponent<ThemeImage>();
    themeImage->themes = {red, blue};
    themeImage->defaultSprite = plain;
    RunFrames(1);
    // An id becomes an index by subtracting 1: id 2 picks entry 1, "blue", and id 0 gives -1,
    // which is out of range and shows the default sprite.
    ThemeManager::Instance().OnThemeChange(ThemeName::Scene, 2);
    EXPECT_EQ(image->sprite()->name(), "blue");
    ThemeManager::Instance().OnThemeChange(ThemeName::Scene, 0);
    EXPECT_EQ(image->sprite()->name(), "plain");
}

TEST_F(ThemesTest, LocalisedSpriteAndLabelFollowTheLanguage) {
    // The image has to lie in a folder named after the language. copy_file does not create
    // folders, so that comes first.
    std::filesystem::create_directories(resources.path() / "LocalizationImage" / "Japanese");
    std::filesystem::copy_file(std::string(TW_RESOURCES_DIR) + "/Resources/UI/JoystickKnob.png",
                               resources.path() / "LocalizationImage" / "Japanese" / "K.png");
    LoadDictionary(gf::Language::Japanese);
    // The path is relative to the resources and carries no file extension.
    EXPECT_EQ(UIImageLocalization::SpritePath("K"), "LocalizationImage/Japanese/K");

    auto keep = Sprite("asset");
    struct Case {
        const char* key;
        bool replaced;
    };
    for (const Case c : {Case{"K", true}, Case{"Missing", false}}) {
        auto* go = Object("Flag");
        // On an inactive object the component does not wake when added, so the key can be set
        // before it is read. Activation then swaps the sprite at once, with no frame in between. A
        // key without an image leaves the old sprite in place.
        go->SetActive(false);
        auto* image = go->AddComponent<eng::Image>();
        image->set_sprite(keep);
        go->AddComponent<UIImageLocalization>()->localizationKey = c.key;
        go->SetActive(true);
        EXPECT_EQ(image->sprite() != keep, c.replaced) << c.key;
    }

    auto* label = Object("Label");
    label->SetActive(false);
    auto* text = label->AddComponent<eng::Text>();
    label->AddComponent<LocalizationForUndeal>()->localizationKey = "1";
    label->SetActive(true);
    // The label, unlike the image above, is checked after a frame has run.
    RunFrames(1);
    EXPECT_EQ(text->text(), "設定");
}

}  // namespace
