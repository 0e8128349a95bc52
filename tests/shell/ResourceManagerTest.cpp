/*
 * Tests PlinthResourceComponent as the framework's resource manager, covering queued and
 * synchronous asset loads, binaries, scenes and the bundle operations it refuses. Callbacks routes
 * the outcome of an asset load into a Report, which the tests read after stepping frames.
 * UseManualLoads replaces the asynchronous loader with one whose requests stay open until Complete
 * is called, so the slot and timeout tests decide when each load ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Sprite.h"
#include "framework/BaseComponent.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "shell/PlinthResourceComponent.h"
#include "ShellServices.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

/// What one asynchronous request reported.
struct Report {
    // Counters instead of flags, so a result reported twice shows up as 2.
    int successes = 0, failures = 0;
    gf::AssetPtr asset;
    // Starts at -1 to differ from the 0 that a cached load reports.
    float duration = -1;
    gf::LoadResourceStatus status = gf::LoadResourceStatus::Success;
    std::string message;
    std::any userData;
};

class ResourceManagerTest : public test::WithShellServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        RegisterAssetTypes();
        root = eng::GameObject::Create("Framework");
        // The manager sits on the same object as the framework components and gets one frame to
        // register with them before a test uses it.
        gf::AddFrameworkComponents(root);
        manager = root->AddComponent<PlinthResourceComponent>();
        RunFrames(1);
    }

    // The callbacks hold the Report by reference, so it must outlive the load and must not move.
    // Tests with several requests therefore size their vector once and do not grow it while loads
    // are open.
    std::shared_ptr<gf::LoadAssetCallbacks> Callbacks(Report& r) {
        auto cb = std::make_shared<gf::LoadAssetCallbacks>();
        cb->success = [&r](const std::string&, const gf::AssetPtr& a, float d, const std::any& u) {
            ++r.successes;
            r.asset = a;
            r.duration = d;
            r.userData = u;
        };
        cb->failure = [&r](const std::string&, gf::LoadResourceStatus s, const std::string& m, const std::any&) {
            ++r.failures;
            r.status = s;
            r.message = m;
        };
        return cb;
    }

    /// Loads the test completes by hand.
    void UseManualLoads() {
        // Each call hands back an unfinished request and notes its name. The name is the stripped
        // one, without Resources folder and extension, so later lookups and comparisons go through
        // ResourcesName.
        manager->SetAsyncLoader([this](const std::string& name, std::type_index) {
            auto request = std::make_shared<eng::ResourceRequest>();
            started.push_back(name);
            requests[name] = request;
            return request;
        });
    }
    void Complete(const std::string& assetName) {
        // The map holds started loads only: at() throws for a request that is still waiting for a
        // slot.
        auto& request = requests.at(*PlinthResourceComponent::ResourcesName(assetName));
        // The asset is set before the request is marked complete, so whoever sees it finished also
        // finds the result.
        request->set_asset(std::make_shared<eng::TextAsset>(assetName));
        request->Complete();
    }

    // No such files are written; these names are meant for use with the manual loader.
    static std::string Name(int i) { return "Assets/GameMain/Resources/Things/T" + std::to_string(i) + ".txt"; }

    eng::GameObject* root = nullptr;
    PlinthResourceComponent* manager = nullptr;
    std::vector<std::string> started;
    std::map<std::string, std::shared_ptr<eng::ResourceRequest>> requests;
};

TEST_F(ResourceManagerTest, BecomesTheManagerTheFrameworkUses) {
    auto* base = gf::Framework::GetComponent<gf::BaseComponent>();
    EXPECT_EQ(base->UsedResourceHelper(), manager);
    auto* resource = gf::Framework::GetComponent<gf::ResourceComponent>();
    EXPECT_EQ(resource->ResourceManager(), manager);
    // generic_string gives forward slashes on every platform, matching the form the manager
    // stores.
    EXPECT_EQ(manager->ReadOnlyPath(), resources.path().generic_string()) << "paths given when the framework starts";

    // On an object of its own, a further component finds no base component, disables itself and
    // leaves the first manager in use.
    auto* lonely = eng::GameObject::Create("Lonely")->AddComponent<PlinthResourceComponent>();
    EXPECT_TRUE(logs->Contains("Can not find base component."));
    EXPECT_EQ(base->UsedResourceHelper(), manager);
    EXPECT_FALSE(lonely->enabled());

    logs->Clear();
    // An empty path is logged and ignored, so the earlier one stays in force.
    manager->SetReadOnlyPath("");
    manager->SetReadWritePath("");
    EXPECT_TRUE(logs->Contains("Readonly path is invalid."));
    EXPECT_TRUE(logs->Contains("Read-write path is invalid."));
    EXPECT_EQ(manager->ReadOnlyPath(), resources.path().generic_string());
}

TEST_F(ResourceManagerTest, LoadsFromTheResourcesFolderAndServesRepeatsFromTheCache) {
    resources.Write("Configs/Note.txt", "hello");
    Report first;
    // The user data must come back unchanged with the result; 7 is checked below.
    manager->LoadAsset("Assets/GameMain/Resources/Configs/Note.txt", Callbacks(first), std::any(7));
    EXPECT_EQ(first.successes, 0) << "an uncached load takes frames";
    ASSERT_TRUE(RunUntil([&] { return first.successes + first.failures > 0; }, 10));
    ASSERT_EQ(first.successes, 1);
    auto text = std::dynamic_pointer_cast<eng::TextAsset>(first.asset);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(std::any_cast<int>(first.userData), 7);
    EXPECT_TRUE(manager->HasCachedAsset("Assets/GameMain/Resources/Configs/Note.txt"));

    // Cached: reported before the call returns, even behind a full queue.
    UseManualLoads();
    // Six requests for five slots leave one waiting, which proves that the cached load below does
    // not queue behind it.
    std::vector<Report> busy(6);
    for (int i = 0; i < 6; ++i) manager->LoadAsset(Name(i), Callbacks(busy[i]));
    ASSERT_EQ(manager->WaitingCount(), 1);
    Report again;
    manager->LoadAsset("Assets/GameMain/Resources/Configs/Note.txt", Callbacks(again));
    EXPECT_EQ(again.successes, 1);
    EXPECT_EQ(again.asset, first.asset);
    EXPECT_EQ(again.duration, 0.0f);

    // Unloading does not drop the cached asset: the synchronous load afterwards returns the same
    // pointer.
    manager->UnloadAsset(first.asset);
    EXPECT_EQ(manager->LoadAssetSync<eng::TextAsset>("Assets/GameMain/Resources/Configs/Note.txt"), first.asset);
}

TEST_F(ResourceManagerTest, AtMostFiveLoadsRunAndTheRestStartInArrivalOrder) {
    UseManualLoads();
    std::vector<Report> reports(7);
    // The number passed along falls from 100 to 94, yet the start order checked below is that of
    // the calls.
    for (int i = 0; i < 7; ++i) manager->LoadAsset(Name(i), 100 - i, Callbacks(reports[i]));
    EXPECT_EQ(manager->LoadingCount(), 5);
    EXPECT_EQ(manager->WaitingCount(), 2);
    ASSERT_EQ(started.size(), 5u);

    // Finishes a load from the middle, since slots are freed in any order. The frame that follows
    // both reports the result and starts request 5.
    Complete(Name(3));
    RunFrames(1);
    EXPECT_EQ(reports[3].successes, 1);
    ASSERT_EQ(started.size(), 6u) << "one finish starts one waiting request";
    // Compares stripped names, the form the loader receives.
    EXPECT_EQ(started[5], PlinthResourceComponent::ResourcesName(Name(5)));
    EXPECT_EQ(manager->LoadingCount(), 5);
    EXPECT_EQ(manager->WaitingCount(), 1);

    // These five hold all the slots now. Request 6 cannot be completed with them, because it
    // starts only when one of them has finished.
    for (int i : {0, 1, 2, 4, 5}) Complete(Name(i));
    RunFrames(1);
    ASSERT_EQ(started.size(), 7u);
    Complete(Name(6));
    RunFrames(1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reports[i].successes, 1) << i;
    EXPECT_EQ(manager->LoadingCount(), 0);
    EXPECT_EQ(manager->WaitingCount(), 0);
}

TEST_F(ResourceManagerTest, ALoadStillRunningAfterTenSecondsFailsAndFreesItsSlot) {
    UseManualLoads();
    std::vector<Report> reports(6);
    for (int i = 0; i < 6; ++i) manager->LoadAsset(Name(i), Callbacks(reports[i]));
    // 19 frames of 0.5 s stay just under the limit; two more make 10.5 s and cross it.
    RunFrames(19, 0.5f);  // 9.5 s
    EXPECT_EQ(reports[0].failures, 0);
    RunFrames(2, 0.5f);  // 10 s or more
    for (int i = 0; i < 5; ++i) {
        // All five started together, so they time out together, each reported once.
        EXPECT_EQ(reports[i].failures, 1) << i;
        EXPECT_EQ(reports[i].status, gf::LoadResourceStatus::AssetError);
        EXPECT_EQ(reports[i].message, "加载超时间");
    }
    EXPECT_EQ(started.size(), 6u) << "the waiting request started when a slot was freed";
    // Request 5 is the one left. Its time counts from its own start and not from the LoadAsset
    // call, otherwise it would have failed with the rest.
    EXPECT_EQ(manager->LoadingCount(), 1);

    // A late result of a timed-out load is not reported.
    Complete(Name(0));
    Complete(Name(5));
    RunFrames(1);
    EXPECT_EQ(reports[0].successes, 0);
    EXPECT_EQ(reports[5].successes, 1);
    EXPECT_EQ(manager->LoadingCount(), 0);
}

TEST_F(ResourceManagerTest, TheNamesExtensionPicksAmongFilesOfOneName) {
    // Both files reduce to the same stripped name, Main#40003, as do the two Level files below.
    // The extension in the asset name has to settle which one is loaded.
    resources.Write("SpriteAtlas/Main#40003.spriteatlas", R"({"texture": "Main#40003.png", "sprites": []})");
    resources.Write("SpriteAtlas/Main#40003.png", "");
    resources.Write("DataTables/Level.txt", "text source");
    resources.Write("DataTables/Level.bytes", "compiled");
    Report atlas;
    manager->LoadAsset("Assets/GameMain/Resources/SpriteAtlas/Main#40003.spriteatlas", Callbacks(atlas));
    ASSERT_TRUE(RunUntil([&] { return atlas.successes + atlas.failures > 0; }, 10));
    EXPECT_TRUE(std::dynamic_pointer_cast<eng::SpriteAtlas>(atlas.asset)) << "not the texture beside it";

    auto compiled = manager->LoadAssetSync<eng::TextAsset>("Assets/GameMain/Resources/DataTables/Level.bytes");
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->text(), "compiled");
    // Without a requested type, the extension alone must lead to the text file.
    auto source = manager->LoadAssetSync("Assets/GameMain/Resources/DataTables/Level.txt", std::nullopt);
    ASSERT_TRUE(std::dynamic_pointer_cast<eng::TextAsset>(source));
    EXPECT_EQ(std::dynamic_pointer_cast<eng::TextAsset>(source)->text(), "text source");
}

TEST_F(ResourceManagerTest, RefusedAndMissingNamesReportFailures) {
    struct Case {
        std::string name;
        gf::LoadResourceStatus status;
        std::string message;
    };
    // Climbs out of the Resources folder by parent segments.
    const std::string escape = "Assets/GameMain/Resources/../../outside.txt";
    // Once the folder prefix is cut off, the rest begins with a slash and would count as an
    // absolute path.
    const std::string absolute = "Assets/GameMain/Resources//etc/passwd.txt";
    // Names are refused at two stages. A malformed name, including one that does not begin with
    // Assets/, gives NotExist with its text quoted. A well-formed name without a file passes that
    // check and fails in the load itself with NotReady.
    const Case cases[] = {
        {"", gf::LoadResourceStatus::NotExist, "Asset name is invalid."},
        {"Configs/Note.txt", gf::LoadResourceStatus::NotExist, "Asset name 'Configs/Note.txt' is invalid."},
        {escape, gf::LoadResourceStatus::NotExist, "Asset name '" + escape + "' is invalid."},
        {absolute, gf::LoadResourceStatus::NotExist, "Asset name '" + absolute + "' is invalid."},
        {"Assets/GameMain/Resources/Configs/None.txt", gf::LoadResourceStatus::NotReady, "asset not exist"},
        {"Assets/Elsewhere/Note.txt", gf::LoadResourceStatus::NotReady, "asset not exist"},
    };
    // The file exists, yet "Configs/Note.txt" is still refused: the form of the name decides, not
    // what is on disk.
    resources.Write("Configs/Note.txt", "hello");
    std::vector<Report> reports(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) manager->LoadAsset(cases[i].name, Callbacks(reports[i]));
    RunFrames(3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(reports[i].failures, 1) << cases[i].name;
        EXPECT_EQ(reports[i].successes, 0) << cases[i].name;
        EXPECT_EQ(reports[i].status, cases[i].status) << cases[i].name;
        EXPECT_EQ(reports[i].message, cases[i].message) << cases[i].name;
    }
    EXPECT_EQ(manager->LoadingCount(), 0);
    // Failures are not cached, so a later request can try again.
    EXPECT_FALSE(manager->HasCachedAsset("Assets/GameMain/Resources/Configs/None.txt"));

    logs->Clear();
    // Without callbacks there is nobody to report to, so the call logs an error instead.
    manager->LoadAsset("Assets/GameMain/Resources/Configs/Note.txt", nullptr);
    EXPECT_TRUE(logs->Contains("Load asset callbacks is invalid."));

    EXPECT_EQ(manager->HasAsset(""), gf::HasAssetResult::NotExist);
    // The answer reflects the form of the name only: Nothing.txt was not written and still counts
    // as BinaryOnDisk.
    EXPECT_EQ(manager->HasAsset("Assets/GameMain/Resources/Nothing.txt"), gf::HasAssetResult::BinaryOnDisk);
    EXPECT_EQ(manager->HasAsset(escape), gf::HasAssetResult::NotExist);

    // Refused and missing names alike give null from the synchronous load.
    EXPECT_EQ(manager->LoadAssetSync(escape, std::nullopt), nullptr);
    EXPECT_EQ(manager->LoadAssetSync("Assets/GameMain/Resources/Configs/None.txt", std::nullopt), nullptr);
    EXPECT_TRUE(logs->Contains(
        "LoadAssetSync fail, finally asset is null,assetName=Assets/GameMain/Resources/Configs/None.txt"));
}

TEST_F(ResourceManagerTest, BinaryLoadsReportAtOnce) {
    resources.Write("DataTables/Level.txt", "text source");
    resources.Write("DataTables/Level.bytes", "compiled");
    std::string got;
    int failures = 0;
    gf::LoadResourceStatus status{};
    std::string message;
    auto cb = std::make_shared<gf::LoadBinaryCallbacks>();
    // The bytes are copied into got because a span owns nothing and need not stay valid after the
    // callback.
    cb->success = [&](const std::string&, std::span<const uint8_t> bytes, float, const std::any&) {
        got.assign(bytes.begin(), bytes.end());
    };
    cb->failure = [&](const std::string&, gf::LoadResourceStatus s, const std::string& m, const std::any&) {
        ++failures;
        status = s;
        message = m;
    };
    // No frames run in this test: LoadBinary calls back before it returns.
    manager->LoadBinary("Assets/GameMain/Resources/DataTables/Level.bytes", cb);
    EXPECT_EQ(got, "compiled") << "the extension asked for wins";
    manager->LoadBinary("Assets/GameMain/Resources/DataTables/Level.txt", cb);
    EXPECT_EQ(got, "text source");
    EXPECT_EQ(manager->GetBinaryPath("Assets/GameMain/Resources/DataTables/Level.bytes"),
              (resources.path() / "DataTables/Level.bytes").generic_string());
    // A refused name gives an empty path rather than an error.
    EXPECT_EQ(manager->GetBinaryPath("Assets/GameMain/Resources/../Level.bytes"), "");

    // A well-formed name without a file is an AssetError; the climbing name below is turned down
    // earlier, with NotExist.
    manager->LoadBinary("Assets/GameMain/Resources/DataTables/None.bytes", cb);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(status, gf::LoadResourceStatus::AssetError);

    manager->LoadBinary("Assets/GameMain/Resources/../secret.txt", cb);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(status, gf::LoadResourceStatus::NotExist);
    EXPECT_EQ(message, "Binary asset name 'Assets/GameMain/Resources/../secret.txt' is invalid.");

    // A success callback that throws counts as a failed load: the exception does not reach the
    // caller, and its text becomes the failure message. Failures therefore rises to 3 although the
    // file was read.
    cb->success = [](const std::string&, std::span<const uint8_t>, float, const std::any&) {
        throw std::runtime_error("bad table");
    };
    manager->LoadBinary("Assets/GameMain/Resources/DataTables/Level.bytes", cb);
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(status, gf::LoadResourceStatus::AssetError);
    EXPECT_EQ(message, "bad table");
}

TEST_F(ResourceManagerTest, ScenesLoadBesideTheOthersAndUnloadAtOnce) {
    // The file on disk ends in .scene while the asset name ends in .plinth; they meet through the
    // bare scene name, Extra.
    scenes.Write("Extra.scene", R"({"name": "Extra", "roots": [{"name": "Thing"}]})");
    int loaded = 0, updates = 0;
    std::vector<std::string> failures;
    auto cb = std::make_shared<gf::LoadSceneCallbacks>();
    cb->success = [&](const std::string&, float, const std::any&) { ++loaded; };
    cb->update = [&](const std::string&, float, const std::any&) { ++updates; };
    cb->failure = [&](const std::string&, gf::LoadResourceStatus, const std::string& m, const std::any&) {
        failures.push_back(m);
    };
    const int before = eng::SceneManager::sceneCount();
    manager->LoadScene("Assets/GameMain/Scenes/Extra.plinth", cb);
    manager->LoadScene("Assets/GameMain/Scenes/Missing.plinth", cb);
    // Both loads are waited for together, so the counts below cover the success and the failure.
    ASSERT_TRUE(RunUntil([&] { return manager->PendingSceneLoadCount() == 0; }, 20));
    EXPECT_EQ(loaded, 1);
    EXPECT_GT(updates, 0);
    EXPECT_EQ(failures, std::vector<std::string>{"Can not load this scene from asset database."});
    // One more scene than before: the loaded one joins those already open, and the missing one
    // adds none.
    EXPECT_EQ(eng::SceneManager::sceneCount(), before + 1);

    int unloaded = 0, unloadFailures = 0;
    auto ucb = std::make_shared<gf::UnloadSceneCallbacks>();
    ucb->success = [&](const std::string&, const std::any&) { ++unloaded; };
    ucb->failure = [&](const std::string&, const std::any&) { ++unloadFailures; };
    // Unloading reports within the call. The second attempt finds the scene gone and takes the
    // failure branch.
    manager->UnloadScene("Assets/GameMain/Scenes/Extra.plinth", ucb);
    EXPECT_EQ(unloaded, 1);
    manager->UnloadScene("Assets/GameMain/Scenes/Extra.plinth", ucb);
    EXPECT_EQ(unloadFailures, 1);
}

TEST_F(ResourceManagerTest, BundleOperationsAreRefused) {
    // The calls go through the bundle interface, whose operations this manager does not support.
    // Two exception types are told apart: NotSupportedError carries the operation's name,
    // NotImplementedError an empty text.
    gf::IResourceBundles& m = *manager;
    // Not supported, named after the operation (both accessors of a property give its name).
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"PackageVersionListSerializer", [&] { m.PackageVersionListSerializer(); }},
        {"ResourcePackVersionListSerializer", [&] { m.ResourcePackVersionListSerializer(); }},
        {"InternalResourceVersion", [&] { m.InternalResourceVersion(); }},
        {"UpdatePrefixUri", [&] { m.UpdatePrefixUri(); }},
        {"UpdatePrefixUri", [&] { m.SetUpdatePrefixUri("https://x"); }},
        {"AssetCapacity", [&] { m.SetAssetCapacity(3); }},
        {"ResourcePriority", [&] { m.ResourcePriority(); }},
        {"LoadWaitingTaskCount", [&] { m.LoadWaitingTaskCount(); }},
        {"SetObjectPoolManager", [&] { m.SetObjectPoolManager(nullptr); }},
        {"InitResources", [&] { m.InitResources(nullptr); }},
        {"CheckResources", [&] { m.CheckResources(gf::ResourceCallback{}); }},
        {"UpdateResources", [&] { m.UpdateResources("base", nullptr); }},
        {"GetBinaryPath",
         [&] {
             // This overload with output arguments is refused, while the one that takes just a
             // name works and is used at the end of the test.
             bool readOnly = false, inFileSystem = false;
             std::string relative;
             m.GetBinaryPath("Assets/x.txt", readOnly, inFileSystem, relative);
         }},
        {"GetResourceGroup", [&] { m.GetResourceGroup("base"); }},
        {"GetAllLoadAssetInfos", [&] { m.GetAllLoadAssetInfos(); }},
    };
    for (const auto& [name, call] : refused) {
        try {
            // Reaching the next line means nothing was thrown. ADD_FAILURE records that and lets
            // the loop go on to the remaining operations.
            call();
            ADD_FAILURE() << name << " was not refused";
        } catch (const gf::NotSupportedError& e) {
            EXPECT_STREQ(e.what(), name);
        }
    }
    // Not implemented, without a message.
    std::vector<uint8_t> buffer(4);
    // The overload that fills a list belongs to the unimplemented group, although the one
    // returning a list is refused by name above.
    std::vector<gf::LoadAssetTaskInfo> infos;
    const std::function<void()> unbuilt[] = {
        [&] { m.SetFileSystemManager(nullptr); },
        [&] { m.CheckResources(true, nullptr); },
        [&] { m.StopUpdateResources(); },
        [&] { m.GetAllLoadAssetInfos(infos); },
        [&] { m.GetBinaryLength("Assets/x.txt"); },
        [&] { m.LoadBinaryFromFileSystem("Assets/x.txt", buffer, 0, 4); },
        [&] { m.LoadBinarySegmentFromFileSystem("Assets/x.txt", 2, buffer, 0, 2); },
        [&] { m.GetAllResourceGroups(); },
    };
    // These carry no name in their exception, so the index identifies a failing entry.
    for (size_t i = 0; i < std::size(unbuilt); ++i) {
        try {
            unbuilt[i]();
            ADD_FAILURE() << "operation " << i << " was not refused";
        } catch (const gf::NotImplementedError& e) {
            EXPECT_STREQ(e.what(), "") << i;
        }
    }
    // The refusals change nothing: the manager still loads.
    EXPECT_EQ(manager->HasAsset("Assets/x.txt"), gf::HasAssetResult::BinaryOnDisk);
    // A leading slash shows that the manager still builds an absolute path.
    EXPECT_EQ(manager->GetBinaryPath("Assets/GameMain/x.txt").substr(0, 1), "/");
}

TEST(ResourcesName, StripsTheFolderAndExtension) {
    using P = PlinthResourceComponent;
    // The number after # belongs to the name and stays; the folder prefix and the last extension
    // go.
    EXPECT_EQ(P::ResourcesName("Assets/GameMain/Resources/SpriteAtlas/Setting#40001.spriteatlas"),
              "SpriteAtlas/Setting#40001");
    EXPECT_EQ(P::ResourcesName("Assets/GameMain/Resources/Sounds/Click#20001"), "Sounds/Click#20001");
    // Outside the Resources folder the path is kept and just the extension is cut.
    EXPECT_EQ(P::ResourcesName("Assets/Other/x.prefab"), "Assets/Other/x");
    // One parent segment more than there are folders leaves Resources, so there is no name to
    // give.
    EXPECT_EQ(P::ResourcesName("Assets/GameMain/Resources/a/../../b.txt"), std::nullopt);
    // Nothing remains after the prefix, which yields nullopt instead of an empty name.
    EXPECT_EQ(P::ResourcesName("Assets/GameMain/Resources/"), std::nullopt);
    EXPECT_EQ(P::SceneName("Assets/GameMain/Scenes/Tarnwick.plinth"), "Tarnwick");
    // Cutting the extension here would leave an empty scene name, so the text is returned whole.
    EXPECT_EQ(P::SceneName(".plinth"), ".plinth");
}

}  // namespace
}  // namespace RKGame
