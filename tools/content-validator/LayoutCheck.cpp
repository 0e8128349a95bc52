// The level layouts ("Prefabs/Levels/<Name>#<11000 + level>.prefab"): each floor must be buildable from
// its layout alone, since a missing id only shows when a player reaches it.
#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <iterator>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "framework/Text.h"
#include "tools/asset-table/AssetTableGenerator.h"
#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Added to the level number to get a layout's asset id: level 3 is looked up as 11003.
constexpr int kLayoutBase = 11000;
constexpr int kRecruitmentAsset = 30501;

/// The array under `key`, or an empty one (also when `j` is not an object).
const json& List(const json& j, const char* key) {
    // The empty array is static because the function returns a reference; a local one would be
    // gone before the caller's loop begins.
    static const json empty = json::array();
    if (!j.is_object()) return empty;
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : empty;
}

// Gives an empty string for a component without a textual type, so comparisons with a type name
// simply fail and callers need no check of their own.
std::string TypeOf(const json& component) {
    if (!component.is_object()) return {};
    auto it = component.find("type");
    return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Elements that are not integers are dropped silently, so [4, "a", 7] gives 4 and 7. An absent key
// gives an empty list, which callers cannot tell from one that was written empty.
std::vector<int> Ints(const json& config, const char* key) {
    std::vector<int> out;
    for (const auto& v : List(config, key))
        if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

// A value of the wrong kind is treated like an absent one: the number 2.5 under the key gives the
// fallback.
int IntOr(const json& j, const char* key, int fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

/// The pool keys of the loading scene's pool manager; none when there is no scenes folder beside the
/// resources (a copy of the resources alone).
std::optional<std::set<int>> PoolKeys(const fs::path& scenesDir, std::vector<std::string>& out) {
    std::set<int> keys;
    // No value and an empty set mean different things to the caller: without a value the pool rule
    // is skipped, while with a set each placed asset has to be in it.
    if (!fs::exists(scenesDir / "LoadingScene.scene")) return std::nullopt;
    std::ifstream in(scenesDir / "LoadingScene.scene", std::ios::binary);
    // The last argument turns exceptions off, so an unreadable or broken file comes back as a
    // discarded value that has to be tested before use. The other parses in this code rely on the
    // same behaviour.
    const json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded()) {
        out.push_back("Scenes/LoadingScene.scene: does not parse; the pool list cannot be checked");
        return keys;
    }
    // The manager sits somewhere under the roots; search the whole tree.
    std::vector<const json*> todo;
    // The stack holds pointers into the parsed scene, which stays unchanged until the walk ends.
    // An explicit stack also keeps deep hierarchies off the call stack.
    for (const auto& root : List(scene, "roots")) todo.push_back(&root);
    while (!todo.empty()) {
        const json& node = *todo.back();
        todo.pop_back();
        for (const auto& c : List(node, "components"))
            if (TypeOf(c) == "PrefabPoolManager")
                for (int k : Ints(c, "PoolKeys"))
                    if (!keys.insert(k).second)
                        out.push_back(gf::Text::Format("Scenes/LoadingScene.scene: pool {0} is listed twice", k));
        for (const auto& child : List(node, "children")) todo.push_back(&child);
    }
    return keys;
}

/// The walkable ground of a scenery as axis-aligned rectangles (x0, z0, x1, z1): its NavMeshBoxSource
/// boxes that are not obstacles. Sceneries place them without rotation or scale, so positions add up.
struct Ground {
    std::vector<std::array<float, 4>> rects;
    // Edges count as inside, and one matching rectangle is enough, so ground may be pieced
    // together from touching or overlapping boxes. Height plays no part.
    bool Holds(float x, float z) const {
        for (const auto& r : rects)
            if (x >= r[0] && x <= r[2] && z >= r[1] && z <= r[3]) return true;
        return false;
    }
};

// A missing or non-numeric coordinate reads as 0, so a node without a position sits at its
// parent's origin.
float At(const json& v, size_t i) {
    return v.is_array() && v.size() > i && v[i].is_number() ? v[i].get<float>() : 0.0f;
}

/// What the level driver needs of a scenery: the arrival lift it rides in on, the exit lift and ground
/// for the porters to walk on.
Ground CheckScenery(const json& prefab, const std::string& where, std::vector<std::string>& out) {
    Ground ground;
    bool environment = false, arrival = false, exit = false;
    struct Node {
        const json* j;
        float x, z;
    };
    // Each entry carries the summed position of its ancestors. The prefab's root starts from 0,
    // but its own local position is still added, so the rectangles are in the space around the
    // root.
    std::vector<Node> todo{{&prefab, 0, 0}};
    while (!todo.empty()) {
        Node n = todo.back();
        todo.pop_back();
        const json& t = n.j->is_object() && n.j->contains("transform") ? (*n.j)["transform"] : json::object();
        const json& lp = t.is_object() && t.contains("localPosition") ? t["localPosition"] : json::array();
        const float x = n.x + At(lp, 0), z = n.z + At(lp, 2);
        for (const auto& c : List(*n.j, "components")) {
            const std::string type = TypeOf(c);
            // The environment component counts only on the root itself, hence the pointer
            // comparison; the two lifts may sit anywhere in the tree.
            environment |= type == "LevelEnvironment" && n.j == &prefab;
            arrival |= type == "ComeFromLift";
            exit |= type == "Lift";
            // A box is left out only when its obstacle flag is a true boolean; without the flag it
            // counts as walkable.
            if (type == "NavMeshBoxSource" &&
                !(c.contains("obstacle") && c["obstacle"].is_boolean() && c["obstacle"].get<bool>())) {
                const json& centre = c.contains("center") ? c["center"] : json::array();
                const json& size = c.contains("size") ? c["size"] : json::array({1, 1, 1});
                // The box's centre is an offset from its node. With a parent at x 2, a node at 3,
                // a centre of 1 and a size of 4, the centre lies at 6 and the box spans 4 to 8. A
                // box without a size is one unit wide.
                const float cx = x + At(centre, 0), cz = z + At(centre, 2);
                ground.rects.push_back(
                    {cx - At(size, 0) / 2, cz - At(size, 2) / 2, cx + At(size, 0) / 2, cz + At(size, 2) / 2});
            }
        }
        for (const auto& child : List(*n.j, "children")) todo.push_back({&child, x, z});
    }
    if (!environment) out.push_back(where + ": no LevelEnvironment on its root");
    if (!arrival) out.push_back(where + ": no arrival lift (ComeFromLift)");
    if (!exit) out.push_back(where + ": no exit lift (Lift)");
    if (ground.rects.empty())
        out.push_back(where + ": no walkable ground (a NavMeshBoxSource that is not an obstacle)");
    return ground;
}

// Checks one layout. The four id sets fill up as the check proceeds, so each layout needs a fresh
// object; a second one would collide with the first one's ids. Except for the name, the
// constructor arguments are held by reference or pointer and must outlive the checker.
class LayoutChecker {
public:
    LayoutChecker(std::string where, const std::map<int, std::string>& assets,
                  const std::optional<std::set<int>>& pools, std::vector<std::string>& out,
                  const Ground* ground = nullptr)
        : where_(std::move(where)), assets_(assets), pools_(pools), out_(out), ground_(ground) {}

    /// Whether the layout places the template anywhere.
    static bool Places(const json& config, int asset) {
        for (const auto& b : List(config, "allBuildingConfig"))
            if (IntOr(b, "AssetId", 0) == asset) return true;
        return false;
    }

    // Order matters. The first two loops collect the ids of all records, so later lists may name a
    // building or pad that comes further down. The lists then mark what gets built and opened, and
    // only after the last of them can the leftovers be reported.
    void Check(const json& config) {
        for (const auto& b : List(config, "allBuildingConfig")) {
            const int id = IntOr(b, "Index", 0);
            if (!buildings_.insert(id).second) Fail(gf::Text::Format("building {0} has two records", id));
            CheckAsset(b, gf::Text::Format("building {0}", id));
            OnGround(b, gf::Text::Format("building {0}", id));
        }
        for (const auto& p : List(config, "allPriceConfig")) {
            const int id = IntOr(p, "Index", 0);
            if (!pads_.insert(id).second) Fail(gf::Text::Format("pad {0} has two records", id));
            CheckAsset(p, gf::Text::Format("pad {0}", id));
            OnGround(p, gf::Text::Format("pad {0}", id));
            if (IntOr(p, "Price", 0) < 0) Fail(gf::Text::Format("pad {0} has a negative price", id));
        }

        const std::vector<int> init = Ints(config, "InitBuildings");
        // A list that is exactly -1 stands for "none" and is skipped whole; anything else goes
        // through the id check. Initial buildings count as built, so a pad that unlocks one of
        // them is reported.
        if (init != std::vector<int>{-1}) Buildings(init, "InitBuildings", &created_);
        for (const auto& b : List(config, "allBuildingConfig")) {
            const std::vector<int> related = Ints(b, "RelativeBuildings");
            const std::string what = gf::Text::Format("RelativeBuildings of building {0}", IntOr(b, "Index", 0));
            // Passes no set because being related to a building does not build it. The ids must
            // have records, but may recur in several lists.
            if (related != std::vector<int>{-1}) Buildings(related, what, nullptr);
        }
        for (const auto& p : List(config, "allPriceConfig")) {
            const int id = IntOr(p, "Index", 0);
            // Unlocking a pad's items counts as building them. With InitBuildings [1, 2] and a pad
            // unlocking [2, 3], building 2 is reported as built twice and 3 is recorded as built.
            Buildings(Ints(p, "UnlockItems"), gf::Text::Format("UnlockItems of pad {0}", id), &created_);
            // The pads in this list are marked as opened, as are those in InitUnlockFloors.
            // Between them, each pad has to appear exactly once.
            Pads(Ints(p, "UnlockDependence"), gf::Text::Format("UnlockDependence of pad {0}", id), true);
        }
        Pads(Ints(config, "InitUnlockFloors"), "InitUnlockFloors", true);
        // The lift's condition merely refers to pads: their records must exist, but naming them
        // opens nothing, so a pad named only here is still reported as never opened.
        Pads(Ints(config, "LiftUnlockCondition"), "LiftUnlockCondition", false);

        // Compares ids, not reachability: a pad counts as opened as soon as some list opens it,
        // whether or not that list's own pad can be reached.
        for (int id : pads_)
            if (!opened_.count(id)) Fail(gf::Text::Format("pad {0} is never opened", id));
        for (int id : buildings_)
            if (!created_.count(id)) Fail(gf::Text::Format("building {0} is never built", id));
        const int pile = IntOr(config, "InitCoinPlaceId", 0);
        // An absent pile id reads as 0 and is then looked for like any other id.
        if (std::find(init.begin(), init.end(), pile) == init.end())
            Fail(gf::Text::Format("the start pile {0} is not among InitBuildings", pile));
        if (IntOr(config, "SuccessItemCount", 0) <= 0) Fail("the lift has no price");
    }

private:
    void Fail(const std::string& what) { out_.push_back(where_ + ": " + what); }

    // Does nothing when there is no ground or it has no rectangles, so a scenery that failed to
    // load or has no ground yields its own message and not one more for each record. A record
    // without a position is tested at the origin.
    void OnGround(const json& record, const std::string& what) {
        const json& pos = record.is_object() && record.contains("LocalPos") ? record["LocalPos"] : json::array();
        if (ground_ && !ground_->rects.empty() && !ground_->Holds(At(pos, 0), At(pos, 2)))
            Fail(gf::Text::Format("{0} stands off the scenery's ground at ({1}, {2})", what, At(pos, 0), At(pos, 2)));
    }

    // The pool is looked at only when the file exists, so a record gives at most one asset
    // message. A record without an asset id is looked up as 0.
    void CheckAsset(const json& record, const std::string& what) {
        const int asset = IntOr(record, "AssetId", 0);
        if (!assets_.count(asset))
            Fail(gf::Text::Format("{0} places asset {1}, which has no file", what, asset));
        else if (pools_ && !pools_->count(asset))
            Fail(gf::Text::Format("{0} places asset {1}, which is not in the pool list", what, asset));
    }

    // -1 is only meaningful as a whole list ("none"); inside a list it cuts the rest off.
    void Buildings(const std::vector<int>& ids, const std::string& what, std::set<int>* made) {
        for (int id : ids) {
            if (id == -1) {
                Fail(what + " holds -1 among its ids");
                continue;
            }
            if (!buildings_.count(id)) Fail(gf::Text::Format("{0} names building {1}, which has no record", what, id));
            // The insertion is part of the test: it marks the id as built and fails if it was
            // there already. An id without a record is marked too, so naming it again adds this
            // message as well.
            if (made && !made->insert(id).second) Fail(gf::Text::Format("building {0} is built twice ({1})", id, what));
        }
    }

    void Pads(const std::vector<int>& ids, const std::string& what, bool opens) {
        for (int id : ids) {
            if (id == -1) {
                Fail(what + " holds -1 among its ids");
                continue;
            }
            if (!pads_.count(id)) Fail(gf::Text::Format("{0} names pad {1}, which has no record", what, id));
            // With `opens` false the short circuit keeps the id out of the opened set.
            if (opens && !opened_.insert(id).second) Fail(gf::Text::Format("pad {0} is opened twice ({1})", id, what));
        }
    }

    std::string where_;
    const std::map<int, std::string>& assets_;
    const std::optional<std::set<int>>& pools_;
    std::vector<std::string>& out_;
    const Ground* ground_;
    std::set<int> buildings_, pads_, created_, opened_;
};

}  // namespace

void CheckLayouts(const GameContent& content, const fs::path& resourcesDir, std::vector<std::string>& out) {
    const auto scan = AssetTableTool::ScanResources(resourcesDir);
    std::map<int, std::string> assets;
    // Should two files share an id, the first one scanned is kept.
    for (const auto& r : scan.records) assets.emplace(r.id, r.file);
    const auto pools = PoolKeys(resourcesDir.parent_path() / "Scenes", out);

    // Counts up from level 1 and ends at the first number without a row; a table that could not be
    // read is null and ends it at once.
    for (int level = 1; content.level && content.level->HasDataRow(level); ++level) {
        auto it = assets.find(kLayoutBase + level);
        // Skips the scenery check too, so a level's scenery is examined here only if the level has
        // its own layout.
        if (it == assets.end()) continue;  // a floor without a layout is played on the nearest lower one
        const std::string where = it->second;
        const int scenery = content.level->GetDataRow(level)->EnvironmentAssetId();
        // Stays empty when the scenery has no file or does not parse. The layout is still checked
        // then, just without the tests of where things stand.
        Ground ground;
        if (!assets.count(scenery)) {
            out.push_back(gf::Text::Format("Level: row {0} names scenery {1}, which has no file", level, scenery));
        } else {
            std::ifstream sin(resourcesDir / assets.at(scenery), std::ios::binary);
            const json sceneryPrefab = json::parse(sin, nullptr, false);
            if (sceneryPrefab.is_discarded())
                out.push_back(assets.at(scenery) + ": does not parse");
            else
                ground = CheckScenery(sceneryPrefab, assets.at(scenery), out);
        }
        std::ifstream in(resourcesDir / it->second, std::ios::binary);
        const json prefab = json::parse(in, nullptr, false);
        // Points into the parsed prefab, which lives until the end of this round of the loop. Null
        // afterwards means that the file did not parse or that no component fitted.
        const json* config = nullptr;
        if (!prefab.is_discarded())
            for (const auto& c : List(prefab, "components"))
                if (TypeOf(c) == "LevelConfigAsset" && c.contains("config")) config = &c["config"];
        if (!config || !config->is_object()) {
            out.push_back(where + ": not a layout (no LevelConfigAsset with a config)");
            continue;
        }
        LayoutChecker(where, assets, pools, out, &ground).Check(*config);
        // The recruitment building sets out one platform per "RecruitmentConfig" row of the level.
        if (LayoutChecker::Places(*config, kRecruitmentAsset) && content.recruitmentConfig) {
            int platforms = 0;
            for (const DRRecruitmentConfig* row : content.recruitmentConfig->GetAllDataRows()) {
                // Rows of other levels are passed over. Each row of this level counts as a
                // platform even when its position is reported, so the message below means that
                // there are no rows at all.
                if (row->CardLevelId() != level) continue;
                ++platforms;
                const eng::Vector3 at = row->InitPosition();
                if (!ground.rects.empty() && !ground.Holds(at.x, at.z))
                    out.push_back(gf::Text::Format(
                        "RecruitmentConfig: row {0} puts porter {1} of level {2} off the floor at ({3}, {4})",
                        row->Id(), row->PorterId(), level, at.x, at.z));
            }
            if (platforms == 0)
                out.push_back(gf::Text::Format(
                    "{0}: a recruitment building but no RecruitmentConfig rows for level {1}", where, level));
        }
    }
    // Level 1 has no lower floor whose layout it could borrow, so it is the one level that must
    // have its own.
    if (content.level && content.level->HasDataRow(1) && !assets.count(kLayoutBase + 1))
        out.push_back("Prefabs/Levels: no layout for level 1");
}

}  // namespace RKGame
