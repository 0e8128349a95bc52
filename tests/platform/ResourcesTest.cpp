/*
 * Checks how a resource name and a requested type together lead to a file, and what is kept
 * afterwards. Files are written to a temporary folder and asked for without their extension; the
 * type decides which extensions count, and tests can add a loader for a type of their own. Results
 * are cached until a new player starts, and the blocking and asynchronous calls share that cache.
 * Names that point outside the folder are refused before any lookup result matters.
 */
#include <gtest/gtest.h>

#include "engine/Asset.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "support/Headless.h"

using namespace eng;

namespace {

struct Clip : Asset {
    size_t size = 0;
};

class ResourcesTest : public test::Headless {};

}  // namespace

TEST_F(ResourcesTest, LoadsByNameAndCachesForThePlayersLife) {
    resources.Write("Configs/GlobalConfig.json", R"({"speed": 3})");
    auto config = Resources::Load<TextAsset>("Configs/GlobalConfig");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->text(), R"({"speed": 3})");
    EXPECT_EQ(config->name(), "GlobalConfig");
    EXPECT_EQ(config->bytes().size(), config->text().size());

    // The cached asset wins over the new file contents, and the spelling ".//Configs/..." must
    // lead to the same cache entry.
    resources.Write("Configs/GlobalConfig.json", "changed");
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/GlobalConfig"), config);
    EXPECT_EQ(Resources::Load(".//Configs/GlobalConfig", typeid(TextAsset)), config);

    StartPlayer();  // a new player reads the file again
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/GlobalConfig")->text(), "changed");
}

TEST_F(ResourcesTest, EachTypeTakesItsOwnFiles) {
    resources.Write("Data/Both.prefab", R"({"name": "Thing"})");
    resources.Write("Data/Both.txt", "text");
    resources.Write("Data/Only.prefab", R"({"name": "Only"})");
    resources.Write("Data/Table.csv", "a,b");
    // Only the last extension is left off a name, so this file is "Table.v2" and must not be taken
    // for "Table".
    resources.Write("Data/Table.v2.csv", "not me");
    resources.Write("Sounds/Hit.ogg", "1234");

    EXPECT_EQ(Resources::Load<TextAsset>("Data/Both")->text(), "text");
    EXPECT_EQ(Resources::Load<GameObject>("Data/Both")->name(), "Thing");
    // Asking for a GameObject gives the root of the same cached Prefab, so the pointers are equal.
    EXPECT_EQ(Resources::Load<Prefab>("Data/Both")->root(), Resources::Load<GameObject>("Data/Both"));
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Table")->text(), "a,b");
    EXPECT_FALSE(Resources::Load<TextAsset>("Data/Only"));  // a prefab is not text
    EXPECT_TRUE(Resources::Exists("Data/Only"));
    EXPECT_FALSE(Resources::Exists("Data/Nothing"));

    Resources::RegisterLoader(typeid(Clip), {".ogg", "wav"}, [](const std::filesystem::path& path, const std::string&) {
        auto clip = std::make_shared<Clip>();
        clip->size = std::filesystem::file_size(path);
        return clip;
    });
    auto clip = Resources::Load<Clip>("Sounds/Hit");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->size, 4u);
    // Asking for the base type Asset returns the clip that is already loaded, not a second object.
    EXPECT_EQ(Resources::Load("Sounds/Hit", typeid(Asset)), clip);
    EXPECT_FALSE(Resources::Load<TextAsset>("Sounds/Hit"));  // claimed by the clip loader
}

TEST_F(ResourcesTest, LoadAsyncCompletesOnALaterFrame) {
    resources.Write("Texts/Intro.txt", "once upon");
    auto found = Resources::LoadAsync<TextAsset>("Texts/Intro");
    auto prefab = Resources::LoadAsync<GameObject>("Texts/NoPrefab");
    auto missing = Resources::LoadAsync<TextAsset>("Texts/Absent");
    int callbacks = 0;
    // Registering after the request is fine, because completion waits for a later frame.
    found->OnCompleted([&](AsyncOperation&) { ++callbacks; });
    EXPECT_FALSE(found->isDone());
    RunFrames(1);
    ASSERT_TRUE(RunUntil([&] { return found->isDone() && missing->isDone() && prefab->isDone(); }, 5));
    EXPECT_EQ(callbacks, 1);
    ASSERT_TRUE(found->Get<TextAsset>());
    EXPECT_EQ(found->Get<TextAsset>()->text(), "once upon");
    EXPECT_EQ(found->asset(), Resources::Load<TextAsset>("Texts/Intro"));
    // A failed request also becomes done, so callers must check the asset for null.
    EXPECT_FALSE(missing->asset());
    EXPECT_FALSE(prefab->asset());
    EXPECT_TRUE(logs->Contains("no TextAsset named 'Texts/Absent'"));
}

TEST_F(ResourcesTest, NamesThatLeaveTheFolderAreRefused) {
    test::TempDir outside;
    // The file really exists, so a null result alone could not be blamed on a missing file; the
    // "refused name" log line confirms the reason.
    outside.Write("secret.txt", "keep out");
    const std::string escape = "../" + outside.path().filename().string() + "/secret";
    // The names climb out at once, climb out after an ordinary first folder, or are absolute.
    for (const std::string& name : {escape, "Configs/../../" + outside.path().filename().string() + "/secret",
                                    (outside.path() / "secret").string(), std::string()}) {
        logs->Clear();
        EXPECT_FALSE(Resources::Load<TextAsset>(name)) << name;
        EXPECT_FALSE(Resources::Exists(name)) << name;
        EXPECT_TRUE(logs->Contains("refused name")) << name;
    }
    auto request = Resources::LoadAsync<TextAsset>(escape);
    ASSERT_TRUE(RunUntil([&] { return request->isDone(); }, 5));
    EXPECT_FALSE(request->asset());
}
