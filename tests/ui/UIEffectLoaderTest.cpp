/*
 * Checks that a UIEffectLoader brings an effect prefab into a form by its asset id. Activating the
 * object that holds the loader creates the effect below it, puts it on the effects layer and gives
 * it a depth component, which sorts the renderers around the form's canvas one frame later. The
 * asset must be added and committed before that activation. An unknown id ends in a log line and
 * no effect.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "ui/UIDepth.h"
#include "ui/UIEffectLoader.h"
#include "ui/UiFixture.h"

using RKGame::UIEffectDepth;
using RKGame::UIEffectLoader;

namespace {

class UIEffectLoaderTest : public test::UiFixture {};

TEST_F(UIEffectLoaderTest, LoadsTheEffectOnTheEffectsLayerAndSortsItAroundTheCanvas) {
    // The prefab has an offset, a scale and a child so that the checks can tell what is kept: the
    // position is reset to zero, the scale of 2 stays, and the layer change must reach the child
    // as well.
    AddAsset(50001, "FxStars", "Prefabs/Effect", "prefab",
             R"({"name": "FxStars", "transform": {"localPosition": [3, 4, 0], "localScale": [2, 2, 2]},
                 "components": [{"type": "MeshRenderer", "sortingOrder": -1}],
                 "children": [{"name": "Glow", "components": [{"type": "MeshRenderer", "sortingOrder": 2}]}]})");
    CommitContent();

    auto* form = eng::GameObject::Create("Form", nullptr, *eng::TypeOf<eng::RectTransform>());
    form->AddComponent<eng::Canvas>()->set_sortingOrder(10100);
    auto* holder = eng::GameObject::Create("Holder", form->transform());
    holder->SetActive(false);  // fields first, then wake
    auto* loader = holder->AddComponent<UIEffectLoader>();
    loader->EffectAssetId = 50001;
    loader->m_ManualDepth = 1;
    holder->SetActive(true);
    // Loading is finished as soon as the object is active, with no frame in between. The sorting
    // is not: that waits for the depth component to start.
    ASSERT_TRUE(loader->Loaded());
    eng::Transform* fx = loader->EffectTrans();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), holder->transform());
    EXPECT_EQ(fx->localPosition(), eng::Vector3());
    EXPECT_EQ(fx->localScale(), eng::Vector3(2, 2, 2));
    const int fxLayer = eng::LayerMask::NameToLayer("TransparentFX");
    EXPECT_EQ(fx->gameObject()->layer(), fxLayer);
    EXPECT_EQ(fx->Find("Glow")->gameObject()->layer(), fxLayer);
    ASSERT_NE(loader->EffectDepth(), nullptr);
    EXPECT_EQ(loader->EffectDepth()->GetManualDepth(), 1);

    RunFrames(1);  // the depth component starts: -1 - 1 below, 2 - 1 above the canvas
    // The manual depth of 1 turns the orders -1 and 2 into -2 and 1. One group is behind the
    // canvas and one in front, so they take the nearest places, 10100 - 1 and 10100 + 1.
    EXPECT_EQ(fx->gameObject()->GetComponent<eng::Renderer>()->sortingOrder, 10099);
    EXPECT_EQ(fx->Find("Glow")->gameObject()->GetComponent<eng::Renderer>()->sortingOrder, 10101);

    // The object already loaded when it was activated, so a second child here would mean that the
    // effect was created twice.
    loader->LoadEffect();  // once per instance
    EXPECT_EQ(holder->transform()->childCount(), 1);
}

TEST_F(UIEffectLoaderTest, MissingEffectIsLogged) {
    CommitContent();
    auto* holder = eng::GameObject::Create("Holder");
    holder->SetActive(false);
    auto* loader = holder->AddComponent<UIEffectLoader>();
    // No asset was added under this id, so the lookup fails; the id appears in the message to show
    // which effect is missing.
    loader->EffectAssetId = 50999;
    holder->SetActive(true);
    EXPECT_FALSE(loader->Loaded());
    EXPECT_EQ(loader->EffectTrans(), nullptr);
    EXPECT_TRUE(logs->Contains("Load Effect Fail,EffectAssetId=50999"));
}

}  // namespace
