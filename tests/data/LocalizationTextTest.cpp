/*
 * Checks that a label gives the dictionary text for its key when localisation is on and its stored
 * text otherwise, both when read and when measured for layout, and that InitValue applies the
 * default look. Labels come from Make, which gives each one the text "stored", so a result equal
 * to that word shows that the dictionary was not used.
 */
#include <gtest/gtest.h>

#include "data/LocalizationText.h"
#include "engine/Layers.h"
#include "engine/ui/RectTransform.h"
#include "framework/FrameworkFixture.h"

namespace {

class LocalizationTextTest : public test::FrameworkTest {
protected:
    RKGame::LocalizationText* Make(const std::string& key, bool localize = true) {
        auto* go = eng::GameObject::Create("label", nullptr, *eng::TypeOf<eng::RectTransform>());
        auto* t = go->AddComponent<RKGame::LocalizationText>();
        t->KeyString = key;
        t->IsOpenLocalize = localize;
        t->set_text("stored");
        return t;
    }
};

TEST_F(LocalizationTextTest, ReadingTheTextLooksTheKeyUpWhenLocalised) {
    auto* dict = Get<gf::LocalizationComponent>();
    ASSERT_TRUE(dict->AddRawString("5006", "Play now"));
    // An empty key keeps the stored text even with localisation switched on.
    struct Case {
        std::string key;
        bool localize;
        std::string shown;
    } cases[] = {{"5006", true, "Play now"}, {"5006", false, "stored"}, {"", true, "stored"}};
    for (auto& c : cases) EXPECT_EQ(Make(c.key, c.localize)->text(), c.shown) << c.key << " " << c.localize;

    // Layout measures the dictionary string, not the stored one.
    auto* localised = Make("5006");
    auto* plain = Make("5006", false);
    // Both labels now show the same words, one through the dictionary.
    plain->set_text("Play now");
    EXPECT_FLOAT_EQ(localised->preferredWidth(), plain->preferredWidth());
}

TEST_F(LocalizationTextTest, InitValueGivesGreyTextOfTheDefaultSizeOnTheUiLayer) {
    auto* t = Make("");
    RKGame::LocalizationManager::InitValue(*t);
    EXPECT_EQ(t->color(), (eng::Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f)));
    EXPECT_EQ(t->rectTransform()->sizeDelta(), (eng::Vector2{160, 30}));
    EXPECT_EQ(t->gameObject()->layer(), eng::LayerMask::NameToLayer("UI"));
}

}  // namespace
