// The level layouts ("Prefabs/Levels/<Name>#<11000 + level>.prefab"): each floor must be buildable from
// its layout alone, since a missing id only shows when a player reaches it.
#include <algorithm>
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

constexpr int kLayoutBase = 11000;

/// The array under `key`, or an empty one (also when `j` is not an object).
const json& List(const json& j, const char* key) {
    static const json empty = json::array();
    if (!j.is_object()) return empty;
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : empty;
}

std::string TypeOf(const json& component) {
    if (!component.is_object()) return {};
    auto it = component.find("type");
    return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<int> Ints(const json& config, const char* key) {
    std::vector<int> out;
    for (const auto& v : List(config, key))
        if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

int IntOr(const json& j, const char* key, int fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

/// The pool keys of the loading scene's pool manager; none when there is no scenes folder beside the
/// resources (a copy of the resources alone).
std::optional<std::set<int>> PoolKeys(const fs::path& scenesDir, std::vector<std::string>& out) {
    std::set<int> keys;
    if (!fs::exists(scenesDir / "LoadingScene.scene")) return std::nullopt;
    std::ifstream in(scenesDir / "LoadingScene.scene", std::ios::binary);
    const json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded()) {
        out.push_back("Scenes/LoadingScene.scene: does not parse; the pool list cannot be checked");
        return keys;
    }
    // The manager sits somewhere under the roots; search the whole tree.
    std::vector<const json*> todo;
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

class LayoutChecker {
public:
    LayoutChecker(std::string where, const std::map<int, std::string>& assets, const std::optional<std::set<int>>& pools,
                  std::vector<std::string>& out)
        : where_(std::move(where)), assets_(assets), pools_(pools), out_(out) {}

    void Check(const json& config) {
        for (const auto& b : List(config, "allBuildingConfig")) {
            const int id = IntOr(b, "Index", 0);
            if (!buildings_.insert(id).second) Fail(gf::Text::Format("building {0} has two records", id));
            CheckAsset(b, gf::Text::Format("building {0}", id));
        }
        for (const auto& p : List(config, "allPriceConfig")) {
            const int id = IntOr(p, "Index", 0);
            if (!pads_.insert(id).second) Fail(gf::Text::Format("pad {0} has two records", id));
            CheckAsset(p, gf::Text::Format("pad {0}", id));
            if (IntOr(p, "Price", 0) < 0) Fail(gf::Text::Format("pad {0} has a negative price", id));
        }

        const std::vector<int> init = Ints(config, "InitBuildings");
        if (init != std::vector<int>{-1}) Buildings(init, "InitBuildings", &created_);
        for (const auto& b : List(config, "allBuildingConfig")) {
            const std::vector<int> related = Ints(b, "RelativeBuildings");
            const std::string what = gf::Text::Format("RelativeBuildings of building {0}", IntOr(b, "Index", 0));
            if (related != std::vector<int>{-1}) Buildings(related, what, nullptr);
        }
        for (const auto& p : List(config, "allPriceConfig")) {
            const int id = IntOr(p, "Index", 0);
            Buildings(Ints(p, "UnlockItems"), gf::Text::Format("UnlockItems of pad {0}", id), &created_);
            Pads(Ints(p, "UnlockDependence"), gf::Text::Format("UnlockDependence of pad {0}", id), true);
        }
        Pads(Ints(config, "InitUnlockFloors"), "InitUnlockFloors", true);
        Pads(Ints(config, "LiftUnlockCondition"), "LiftUnlockCondition", false);

        for (int id : pads_)
            if (!opened_.count(id)) Fail(gf::Text::Format("pad {0} is never opened", id));
        for (int id : buildings_)
            if (!created_.count(id)) Fail(gf::Text::Format("building {0} is never built", id));
        const int pile = IntOr(config, "InitCoinPlaceId", 0);
        if (std::find(init.begin(), init.end(), pile) == init.end())
            Fail(gf::Text::Format("the start pile {0} is not among InitBuildings", pile));
        if (IntOr(config, "SuccessItemCount", 0) <= 0) Fail("the lift has no price");
    }

private:
    void Fail(const std::string& what) { out_.push_back(where_ + ": " + what); }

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
            if (opens && !opened_.insert(id).second) Fail(gf::Text::Format("pad {0} is opened twice ({1})", id, what));
        }
    }

    std::string where_;
    const std::map<int, std::string>& assets_;
    const std::optional<std::set<int>>& pools_;
    std::vector<std::string>& out_;
    std::set<int> buildings_, pads_, created_, opened_;
};

}  // namespace

void CheckLayouts(const GameContent& content, const fs::path& resourcesDir, std::vector<std::string>& out) {
    const auto scan = AssetTableTool::ScanResources(resourcesDir);
    std::map<int, std::string> assets;
    for (const auto& r : scan.records) assets.emplace(r.id, r.file);
    const auto pools = PoolKeys(resourcesDir.parent_path() / "Scenes", out);

    for (int level = 1; content.level && content.level->HasDataRow(level); ++level) {
        auto it = assets.find(kLayoutBase + level);
        if (it == assets.end()) continue;  // a floor without a layout is played on the nearest lower one
        const std::string where = it->second;
        const int scenery = content.level->GetDataRow(level)->EnvironmentAssetId();
        if (!assets.count(scenery))
            out.push_back(gf::Text::Format("Level: row {0} names scenery {1}, which has no file", level, scenery));
        std::ifstream in(resourcesDir / it->second, std::ios::binary);
        const json prefab = json::parse(in, nullptr, false);
        const json* config = nullptr;
        if (!prefab.is_discarded())
            for (const auto& c : List(prefab, "components"))
                if (TypeOf(c) == "LevelConfigAsset" && c.contains("config")) config = &c["config"];
        if (!config || !config->is_object()) {
            out.push_back(where + ": not a layout (no LevelConfigAsset with a config)");
            continue;
        }
        LayoutChecker(where, assets, pools, out).Check(*config);
    }
    if (content.level && content.level->HasDataRow(1) && !assets.count(kLayoutBase + 1))
        out.push_back("Prefabs/Levels: no layout for level 1");
}

}  // namespace RKGame
