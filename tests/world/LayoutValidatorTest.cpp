// The layout rules of the content validator: the packaged floors pass, and each kind of broken layout
// is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "support/Headless.h"
#include "tools/content-validator/ContentValidator.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* kLevel1 = "Prefabs/Levels/Level1#11001.prefab";

// Every test works on its own copy of the packaged content, so edits never reach the source tree
// or another test.
class LayoutValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source tree's content: the build's copy may keep files that were renamed since. (A shared
        // compiler cache makes __FILE__ relative, so the root comes from the build.)
        const fs::path packaged = fs::path(TW_SOURCE_ROOT) / "Assets" / "GameMain";
        // The whole GameMain folder is copied, not just Resources, because the pool list lives in
        // a scene file beside it.
        fs::copy(packaged, dir.path(), fs::copy_options::recursive);
        root = dir.path() / "Resources";
    }
    json Read(const fs::path& path) {
        std::ifstream in(path);
        return json::parse(in);
    }
    // The temporary stream closes at the end of the statement, so the full text is on disk before
    // the validator reads it.
    void Write(const fs::path& path, const json& j) { std::ofstream(path, std::ios::trunc) << j.dump(1); }
    /// The first layout's config, changed by `edit`.
    void EditLevel1(const std::function<void(json&)>& edit) {
        json prefab = Read(root / kLevel1);
        // The edit receives a reference into the parsed prefab, so its changes are part of what is
        // written back. The config is expected on the first component.
        edit(prefab["components"][0]["config"]);
        Write(root / kLevel1, prefab);
    }
    // Returns a reference into the config, so callers change the pad in place. An unknown id
    // throws, so a case whose pad has left the layout fails loudly instead of editing nothing.
    static json& Pad(json& config, int id) {
        for (auto& p : config["allPriceConfig"])
            if (p["Index"] == id) return p;
        throw std::runtime_error("no pad");
    }
    static json& Record(json& config, int id) {
        for (auto& b : config["allBuildingConfig"])
            if (b["Index"] == id) return b;
        throw std::runtime_error("no building");
    }
    std::vector<std::string> Violations() {
        std::vector<std::string> out;
        const RKGame::GameContent content = RKGame::LoadGameContent(root, RKGame::ContentForm::Text, out);
        // Loading reports its own problems into the same list. They are dropped here so that the
        // result holds layout violations alone.
        out.clear();
        RKGame::CheckLayouts(content, root, out);
        return out;
    }
    // One matching entry is enough, since a single edit may break several rules at once.
    static bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    TempDir dir;
    fs::path root;
};

TEST_F(LayoutValidatorTest, ThePackagedGamePassesEveryRule) {
    const auto all = RKGame::ValidateContent(root);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(all.empty()) << all.front();
}

TEST_F(LayoutValidatorTest, EachBrokenRuleIsReported) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* reported;
    };
    // UnlockDependence lists the pads that a pad opens, and UnlockItems the buildings it builds.
    // Pad 1005 is already opened by pad 1001: adding it to InitUnlockFloors opens it twice, and
    // replacing 1001's list with 1006 leaves it unopened. Likewise, emptying the items of pad 1007
    // leaves building 11 without a builder.
    const Case cases[] = {
        {"missing pad", [](json& c) { Pad(c, 1006)["UnlockDependence"].push_back(4242); },
         "UnlockDependence of pad 1006 names pad 4242, which has no record"},
        {"missing building", [](json& c) { Pad(c, 1005)["UnlockItems"].push_back(77); },
         "UnlockItems of pad 1005 names building 77, which has no record"},
        {"trailing -1", [](json& c) { Record(c, 4)["RelativeBuildings"].push_back(-1); },
         "RelativeBuildings of building 4 holds -1 among its ids"},
        {"opened twice", [](json& c) { c["InitUnlockFloors"].push_back(1005); }, "pad 1005 is opened twice"},
        {"never opened", [](json& c) { Pad(c, 1001)["UnlockDependence"] = json::array({1006}); },
         "pad 1005 is never opened"},
        {"built twice", [](json& c) { Pad(c, 1005)["UnlockItems"].push_back(2); }, "building 2 is built twice"},
        {"never built", [](json& c) { Pad(c, 1007)["UnlockItems"] = json::array(); }, "building 11 is never built"},
        {"no such asset", [](json& c) { Record(c, 7)["AssetId"] = 30099; },
         "building 7 places asset 30099, which has no file"},
        {"pile elsewhere", [](json& c) { c["InitCoinPlaceId"] = 9; }, "the start pile 9 is not among InitBuildings"},
        {"lift free", [](json& c) { c["SuccessItemCount"] = 0; }, "the lift has no price"},
    };
    const json original = Read(root / kLevel1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The untouched layout is written back first, so the edits do not add up from case to
        // case.
        Write(root / kLevel1, original);
        EditLevel1(c.edit);
        EXPECT_TRUE(Mentions(Violations(), c.reported));
    }
}

TEST_F(LayoutValidatorTest, UnpooledOrTwicePooledTemplatesAndMissingSceneryAreReported) {
    const fs::path scene = dir.path() / "Scenes" / "LoadingScene.scene";
    json loading = Read(scene);
    // Swaps one pool key for another: 30061 is removed although a layout places it, and 30071 is
    // added although the list already has it. Both faults and the bad scenery row below are then
    // found in a single run.
    for (auto& c : loading["roots"][0]["children"][0]["components"])
        if (c["type"] == "PrefabPoolManager") {
            auto& keys = c["PoolKeys"];
            keys.erase(std::find(keys.begin(), keys.end(), json(30061)));
            keys.push_back(30071);
        }
    Write(scene, loading);
    std::ofstream(root / "DataTables" / "Level.txt", std::ios::trunc) << "|1|13001\n|2|13999\n|3|13003\n";
    const auto v = Violations();
    EXPECT_TRUE(Mentions(v, "places asset 30061, which is not in the pool list"));
    EXPECT_TRUE(Mentions(v, "Level: row 2 names scenery 13999, which has no file"));
    EXPECT_TRUE(Mentions(v, "pool 30071 is listed twice"));
}

TEST_F(LayoutValidatorTest, SceneriesMustCarryTheLiftsAndGroundThatLayoutsAndPlatformsStandOn) {
    const fs::path scenery = root / "Prefabs/World/Scenery/Floor1Scenery#13001.prefab";
    const fs::path porters = root / "DataTables/RecruitmentConfig.txt";
    const json originalScenery = Read(scenery);
    std::string originalPorters;
    {
        std::ifstream in(porters);
        originalPorters.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto dropChild = [&](const char* name) {
        // Starts from the original scenery, so exactly the named child is absent. Only direct
        // children are searched.
        json s = originalScenery;
        auto& kids = s["children"];
        kids.erase(std::remove_if(kids.begin(), kids.end(), [&](const json& k) { return k["name"] == name; }),
                   kids.end());
        Write(scenery, s);
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* reported;
    };
    // The edits take no argument because they touch different files. In a porter row the second
    // column is the level and the third the porter. Truncating leaves a single row for level 1, so
    // level 2 has none, while appending row 99 keeps the others and puts porter 3 at x -40, z 11,
    // which the report prints as (-40, 11).
    const Case cases[] = {
        {"no ground", [&] { dropChild("NavGround"); }, "Floor1Scenery#13001.prefab: no walkable ground"},
        {"no exit lift", [&] { dropChild("ExitLift"); }, "Floor1Scenery#13001.prefab: no exit lift (Lift)"},
        {"off the floor", [&] { EditLevel1([](json& c) {
                                    Record(c, 5)["LocalPos"] = json::array({40, 0, 4});
                                }); },
         "building 5 stands off the scenery's ground at (40, 4)"},
        {"no porter rows", [&] { std::ofstream(porters, std::ios::trunc) << "|1|1|1|200|150|120|-2,0,-8|0,90,0\n"; },
         "a recruitment building but no RecruitmentConfig rows for level 2"},
        {"porter off the floor",
         [&] { std::ofstream(porters, std::ios::app) << "|99|2|3|200|150|120|-40,0,11|0,0,0\n"; },
         "row 99 puts porter 3 of level 2 off the floor at (-40, 11)"},
    };
    const json level1 = Read(root / kLevel1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(scenery, originalScenery);
        Write(root / kLevel1, level1);
        std::ofstream(porters, std::ios::trunc) << originalPorters;
        // All three files are back to their packaged text here, and a clean result before the edit
        // shows that the later report is caused by it.
        ASSERT_TRUE(Violations().empty());
        c.edit();
        EXPECT_TRUE(Mentions(Violations(), c.reported));
    }
}

}  // namespace
}  // namespace test
