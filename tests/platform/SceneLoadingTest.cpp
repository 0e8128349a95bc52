/*
 * Loads and unloads small scenes through SceneManager in a headless player and checks what each
 * kind of load leaves behind. Two scene files are written before each test, and a probe component
 * on their objects appends a line to one shared list when it wakes or is destroyed. The tests
 * compare that list, the scene count, the active scene and the log with what additive, single and
 * asynchronous calls should give. Because the list outlives a test, it is emptied in SetUp, and
 * again wherever earlier wake-ups would blur a check.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// Global because the loader builds the probes from the scene text, so a test cannot hand them a
// list of its own.
std::vector<std::string> g_events;

// Awake records what the probe can see at that moment, not just that it ran: whether its reference
// is filled in, whether the target is active, and whether another object can be found by name.
// Waking objects before references are set would therefore change the text.
class SceneProbe : public Component {
    ENG_TYPE(SceneProbe, Component)
public:
    static void Reflect(Reflector<SceneProbe>& r) {
        // These names are the keys the scene files use, so renaming one here means changing the
        // JSON in SetUp too.
        r.Field("target", &SceneProbe::target).Field("peer", &SceneProbe::peer);
    }
    void Awake() override {
        std::string e = "awake " + gameObject()->name();
        if (target) e += " target=" + target->name() + (target->activeInHierarchy() ? "(active)" : "(inactive)");
        if (!peer.empty()) e += GameObject::Find(peer) ? " found " + peer : " lost " + peer;
        g_events.push_back(e);
    }
    void OnDestroy() override { g_events.push_back("destroy " + gameObject()->name()); }
    Ref<GameObject> target;
    std::string peer;
};

class SceneLoading : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // The scene files name the component by type, so it is registered before a test loads one.
        RegisterType<SceneProbe>();
        g_events.clear();
        // Gate comes first yet refers to Well, which stands later in the file, so its reference
        // can be filled only once the whole tree exists. The bare "@" on Well resolves to Square.
        scenes.Write("Town.scene", R"({"name": "Town", "roots": [
            {"name": "Gate", "components": [{"type": "SceneProbe", "target": "@Square/Well", "peer": "Square"}]},
            {"name": "Square", "components": [{"type": "SceneProbe"}],
             "children": [{"name": "Well", "components": [{"type": "SceneProbe", "target": "@"}]}]}]})");
        scenes.Write("Forest.scene",
                     R"({"name": "Forest", "roots": [{"name": "Tree", "components": [{"type": "SceneProbe"}]}]})");
    }
};

}  // namespace

TEST_F(SceneLoading, AdditiveKeepsOtherScenesAndWakesAfterReferences) {
    Scene* untitled = SceneManager::GetActiveScene();
    std::vector<std::string> loaded;
    // Writing the event into g_events as well shows where it falls among the wake-ups.
    SceneManager::AddSceneLoaded([&](Scene& s) {
        loaded.push_back(s.name());
        g_events.push_back("loaded " + s.name());
    });

    Scene* town = SceneManager::LoadScene("Town", LoadSceneMode::Additive);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene(), untitled);
    EXPECT_EQ(town->rootCount(), 2u);
    // Objects wake in file order, parent before child, and the loaded callback follows the last of
    // them. Gate already sees Well as active and finds Square, though neither has woken yet.
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake Gate target=Well(active) found Square", "awake Square",
                                                  "awake Well target=Square(active)", "loaded Town"}));

    EXPECT_EQ(SceneManager::LoadScene("Town", LoadSceneMode::Additive), nullptr);
    EXPECT_TRUE(logs->Contains("scene 'Town' is already loaded"));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(SceneLoading, SingleReplacesEverySceneButOnlyWhenTheFileLoads) {
    ASSERT_NE(SceneManager::LoadScene("Town", LoadSceneMode::Additive), nullptr);
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    g_events.clear();

    scenes.Write("Broken.scene", R"({"roots": [)");
    // A text cut off inside its array, a name with no file, and a name that steps out of the
    // folder.
    for (const char* bad : {"Broken", "Nowhere", "../Town"}) {
        EXPECT_EQ(SceneManager::LoadScene(bad, LoadSceneMode::Single), nullptr) << bad;
        // Two scenes, the untitled one and Town: a failed Single load must not unload anything
        // first.
        EXPECT_EQ(SceneManager::sceneCount(), 2) << bad;
    }
    EXPECT_TRUE(logs->Contains("Broken.scene: malformed JSON"));
    EXPECT_TRUE(g_events.empty());

    Scene* forest = SceneManager::LoadScene("Forest");
    ASSERT_NE(forest, nullptr);
    // Keeper survives the switch, but whatever holds it is not counted as a scene.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), forest);
    EXPECT_EQ(SceneManager::GetSceneByName("Town"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "destroy Well"), 1);
    // The new scene's wake-up is the last event, so the old objects were destroyed before it.
    EXPECT_EQ(g_events.back(), "awake Tree");

    // Single mode may reload the scene that is loaded.
    ASSERT_NE(SceneManager::LoadScene("Forest"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneLoading, LoadAndUnloadAsync) {
    auto load = SceneManager::LoadSceneAsync("Town");
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Town"), nullptr);
    std::vector<float> progress;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Sampled before the done check, so the value at completion is recorded too. The
            // samples may not fall, and one of them must be exactly 0.9.
            progress.push_back(load->progress());
            return load->isDone();
        },
        10));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9f), progress.end());
    ASSERT_NE(SceneManager::GetSceneByName("Town"), nullptr);
    EXPECT_EQ(g_events.size(), 3u);  // awake by the time it completes

    auto unload = SceneManager::UnloadSceneAsync("Town");
    // While an unload is pending, asking again returns the same operation, and the scene stays
    // visible until a frame has run.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Town"), unload);
    EXPECT_NE(SceneManager::GetSceneByName("Town"), nullptr);
    RunFrames(1);
    EXPECT_EQ(SceneManager::GetSceneByName("Town"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return unload->isDone(); }, 5));
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "destroy Gate"), 1);

    // A refused unload returns an operation that is already done, so a caller waiting on it does
    // not hang. Untitled is still loaded here, which shows that LoadSceneAsync without a mode adds
    // a scene, while LoadScene without one replaces them.
    struct Case {
        const char* name;
        const char* message;
    } refused[] = {{"Town", "no such scene is loaded"}, {"Untitled", "it is the last loaded scene"}};
    for (auto& c : refused) {
        auto op = SceneManager::UnloadSceneAsync(c.name);
        EXPECT_TRUE(op->isDone()) << c.name;
        EXPECT_TRUE(logs->Contains(c.message)) << c.name;
    }
    auto missing = SceneManager::LoadSceneAsync("Nowhere");
    ASSERT_TRUE(RunUntil([&] { return missing->isDone(); }, 5));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}
