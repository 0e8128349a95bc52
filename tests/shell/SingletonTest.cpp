#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Scene.h"
#include "shell/Constant.h"
#include "shell/MonoSingleton.h"
#include "shell/Singleton.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

struct Counter : Singleton<Counter> {
    int value = 0;
};

class ProbeManager : public MonoSingleton<ProbeManager> {
    ENG_TYPE(ProbeManager, MonoSingleton<ProbeManager>)

public:
    int value = 0;
};

TEST(SingletonTest, LazyInstanceAndFreshAfterDestroy) {
    Counter::DestroyInstance();
    EXPECT_FALSE(Counter::HasInstance());
    Counter& first = Counter::Instance();
    EXPECT_TRUE(Counter::HasInstance());
    first.value = 7;
    EXPECT_EQ(&Counter::Instance(), &first);
    Counter::CreateInstance();  // an existing instance is kept
    EXPECT_EQ(Counter::Instance().value, 7);
    Counter::DestroyInstance();
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_EQ(Counter::Instance().value, 0);
    Counter::DestroyInstance();
}

class MonoSingletonTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::RegisterType<ProbeManager>();
    }
};

TEST_F(MonoSingletonTest, PersistentHolderRebuiltAfterDestroy) {
    ProbeManager* first = ProbeManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "ProbeManager");
    EXPECT_EQ(first->gameObject()->scene(), eng::SceneManager::PersistentScene());
    EXPECT_EQ(ProbeManager::Instance(), first);
    first->value = 3;

    // One placed in a scene by other means is not adopted.
    ProbeManager* stray = eng::GameObject::Create("Stray")->AddComponent<ProbeManager>();
    EXPECT_EQ(ProbeManager::Instance(), first);

    eng::Destroy(first->gameObject());
    RunFrames(1);
    ProbeManager* second = ProbeManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, stray);
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(second->gameObject()->name(), "ProbeManager");
    EXPECT_EQ(eng::GameObject::Find("ProbeManager"), second->gameObject());

    ProbeManager::DestoryInstance();
    RunFrames(1);
    EXPECT_EQ(eng::GameObject::Find("ProbeManager"), nullptr);
}

TEST_F(MonoSingletonTest, NoPlayerGivesNullWithError) {
    StopPlayer();
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_TRUE(logs->Contains("ProbeManager needs a running player"));
    StartPlayer();
    EXPECT_NE(ProbeManager::Instance(), nullptr);
}

// A holder whose component alone was destroyed gets a new component on a new holder too.
TEST_F(MonoSingletonTest, LostComponentIsRebuilt) {
    ProbeManager* first = ProbeManager::Instance();
    ASSERT_NE(first, nullptr);
    eng::Ref<eng::GameObject> holder(first->gameObject());
    eng::Destroy(first);
    RunFrames(1);
    ASSERT_TRUE(holder);
    ProbeManager* second = ProbeManager::Instance();
    ASSERT_NE(second, nullptr);
    RunFrames(1);
    EXPECT_FALSE(holder);
    EXPECT_EQ(second->gameObject()->name(), "ProbeManager");
}

TEST(ConstantTest, LayersComeFromTheEngine) {
    EXPECT_EQ(Constant::Layer::DefaultLayerId(), eng::LayerMask::NameToLayer("Default"));
    EXPECT_EQ(Constant::Layer::UILayerId(), eng::LayerMask::NameToLayer("UI"));
    EXPECT_EQ(Constant::Layer::FXLayerId(), eng::LayerMask::NameToLayer("TransparentFX"));
    EXPECT_GE(Constant::Layer::BuildingLayerId(), 0);
    EXPECT_EQ(eng::LayerMask::LayerToName(Constant::Layer::BuildingLayerId()), "Building");
}

}  // namespace
}  // namespace RKGame
