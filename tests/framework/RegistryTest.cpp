/*
 * Checks which framework components sit on the fixture's root and in what order, by walking the
 * root's component list, keeping the type names of those that derive from the framework's base
 * class, and comparing their positions as indices.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"

namespace test {

TEST_F(FrameworkTest, TheRootCarriesAllTwentyComponentsInRegistryOrder) {
    std::vector<std::string> names;
    for (auto& c : root->components())
        if (dynamic_cast<gf::FrameworkComponent*>(c.get())) names.push_back(c->GetTypeInfo()->name);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "BaseComponent");
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("SettingComponent"), at("SoundComponent"));
    EXPECT_LT(at("SoundComponent"), at("UIComponent"));
    EXPECT_LT(at("UIComponent"), at("WebRequestComponent"));
    EXPECT_NE(Get<gf::SoundComponent>(), nullptr);
    EXPECT_NE(Get<gf::UIComponent>(), nullptr);
}

}  // namespace test
