/*
 * Checks how long singletons made with CreateInstance live: plain and component ones alike last
 * until the running player stops, which takes them down in reverse order of making. The helper
 * types add their name to g_gone as they are destroyed, with " alone" appended when something made
 * before them is already missing, so one list shows both the order and what was still reachable.
 * The fixture registers the component types and empties that list before each test. The last test
 * stands outside the fixture and compares layer ids with the engine's layer names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Scene.h"
#include "shell/AssetTable.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/SpriteAtlasManager.h"
#include "shell/MonoSingleton.h"
#include "shell/Singleton.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

// Global so that it outlives the player: the entries are written during StopPlayer and read after
// it.
std::vector<std::string> g_gone;

// The value tells a kept instance from a new one: 7 survives a second CreateInstance, 0 means it
// was made afresh.
struct Counter : Singleton<Counter> {
    int value = 0;
};

/// Managers that note when they go and whether the ones made before them are still there.
struct FirstPlain : Singleton<FirstPlain> {
    ~FirstPlain() { g_gone.push_back("FirstPlain"); }
};
struct SecondPlain : Singleton<SecondPlain> {
    // HasInstance is used because Instance() on a missing plain singleton ends the process, as the
    // death test below shows.
    ~SecondPlain() { g_gone.push_back(std::string("SecondPlain") + (FirstPlain::HasInstance() ? "" : " alone")); }
};

class ProbeManager : public MonoSingleton<ProbeManager> {
    ENG_TYPE(ProbeManager, MonoSingleton<ProbeManager>)

public:
    int value = 0;

protected:
    void OnDestroy() override {
        g_gone.push_back(std::string("ProbeManager") + (SecondPlain::HasInstance() ? "" : " alone"));
        MonoSingleton<ProbeManager>::OnDestroy();
    }
};

class LaterManager : public MonoSingleton<LaterManager> {
    ENG_TYPE(LaterManager, MonoSingleton<LaterManager>)

protected:
    void OnDestroy() override {
        // For component managers Instance() can serve as the check, since it returns null and logs
        // an error when there is none.
        g_gone.push_back(std::string("LaterManager") + (ProbeManager::Instance() ? "" : " alone"));
        MonoSingleton<LaterManager>::OnDestroy();
    }
};

/// An ordinary scene component that reaches the managers as it goes.
class SceneUser : public eng::Component {
    ENG_TYPE(SceneUser, eng::Component)

protected:
    void OnDestroy() override {
        // Looks for one manager of each kind, so a scene torn down after either of them would show
        // up as "SceneUser alone".
        g_gone.push_back(std::string("SceneUser") +
                         (LaterManager::Instance() && SecondPlain::HasInstance() ? "" : " alone"));
    }
};

class SingletonTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::RegisterType<ProbeManager>();
        eng::RegisterType<LaterManager>();
        eng::RegisterType<SceneUser>();
        // Cleared last, so notes left by an earlier test's teardown do not leak into this one.
        g_gone.clear();
    }
};

TEST_F(SingletonTest, MadeOnlyByCreateAndGoneWithThePlayer) {
    EXPECT_FALSE(Counter::HasInstance());
    Counter& first = Counter::CreateInstance();
    EXPECT_TRUE(Counter::HasInstance());
    first.value = 7;
    EXPECT_EQ(&Counter::Instance(), &first);
    EXPECT_EQ(Counter::CreateInstance().value, 7);  // an existing instance is kept

    StartPlayer();  // a fresh player: a clean world
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_EQ(Counter::CreateInstance().value, 0);
    StopPlayer();
    EXPECT_FALSE(Counter::HasInstance());
}

TEST_F(SingletonTest, LookupOfAManagerNotMadeStopsWithAnError) {
    // The death test runs the lookup in a child process. The pattern leaves room before Counter
    // because it sits in an unnamed namespace, which compilers print differently.
    EXPECT_DEATH(Counter::Instance(), "RKGame::.*Counter is asked for, but the running player has none");
}

TEST_F(SingletonTest, ComponentManagerHasAPersistentHolderAndIsNeverRemade) {
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_TRUE(logs->Contains("ProbeManager is asked for, but the running player has none"));
    // The failed lookup must not have made a holder object on the side.
    EXPECT_EQ(eng::GameObject::Find("ProbeManager"), nullptr);

    ProbeManager* first = ProbeManager::CreateInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "ProbeManager");
    EXPECT_EQ(first->gameObject()->scene(), eng::SceneManager::PersistentScene());
    EXPECT_EQ(ProbeManager::Instance(), first);
    EXPECT_EQ(ProbeManager::CreateInstance(), first);

    // One placed in a scene by other means is not adopted.
    ProbeManager* stray = eng::GameObject::Create("Stray")->AddComponent<ProbeManager>();
    EXPECT_EQ(ProbeManager::Instance(), first);

    eng::Destroy(first->gameObject());
    // Destruction takes effect with the frame. The log is cleared next, because the error from the
    // first lookup would otherwise satisfy the check below.
    RunFrames(1);
    logs->Clear();
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_TRUE(logs->Contains("ProbeManager is asked for"));
    EXPECT_EQ(eng::GameObject::Find("ProbeManager"), nullptr);
    // The stray is still alive, so the null above means it was passed over, not that no such
    // component existed.
    EXPECT_TRUE(stray->gameObject()->activeSelf());
}

TEST_F(SingletonTest, NoPlayerGivesNullWithError) {
    StopPlayer();
    EXPECT_EQ(ProbeManager::CreateInstance(), nullptr);
    EXPECT_TRUE(logs->Contains("ProbeManager needs a running player"));
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_FALSE(Counter::HasInstance());
}

TEST_F(SingletonTest, ThePlayerDestroysTheManagersInReverseOrderAfterTheScenes) {
    FirstPlain::CreateInstance();
    SecondPlain::CreateInstance();
    ProbeManager::CreateInstance();
    LaterManager::CreateInstance();
    eng::GameObject::Create("user")->AddComponent<SceneUser>();
    RunFrames(1);
    StopPlayer();
    // Bare names in this order show that the scene went first and that each one still found the
    // managers it looked for.
    EXPECT_EQ(g_gone,
              (std::vector<std::string>{"SceneUser", "LaterManager", "ProbeManager", "SecondPlain", "FirstPlain"}));
}

TEST(ConstantTest, LayersComeFromTheEngine) {
    EXPECT_EQ(Constant::Layer::DefaultLayerId(), eng::LayerMask::NameToLayer("Default"));
    EXPECT_EQ(Constant::Layer::UILayerId(), eng::LayerMask::NameToLayer("UI"));
    EXPECT_EQ(Constant::Layer::FXLayerId(), eng::LayerMask::NameToLayer("TransparentFX"));
    // Checked for a valid index first, then turned back into its name.
    EXPECT_GE(Constant::Layer::BuildingLayerId(), 0);
    EXPECT_EQ(eng::LayerMask::LayerToName(Constant::Layer::BuildingLayerId()), "Building");
}

}  // namespace
}  // namespace RKGame
