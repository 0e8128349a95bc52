/*
 * Writes small JSON prefabs and an asset table into the test resources, then builds pools and a
 * game scene from them. The steps depend on each other: SetUp registers the types and writes the
 * content, Boot loads the tables and creates the pools, and MakeScene wakes the GameManager. A
 * numeric asset id ties the parts together, as it ends the prefab's file name and serves as table
 * AID, pool key and AssetId in the building records. Derived fixtures can add prefabs and table
 * rows after SetUp, as long as they do so before Boot reads the table.
 */
#pragma once
// A player with the framework, the player record, the pools and a small game scene: two floors of a
// few buildings and pads, one scenery with an arrival lift, a boss, a vehicle and an effect.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/records/RecordsFixture.h"
#include "engine/GameObject.h"
#include "engine/PrefabLoader.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/PlinthResourceComponent.h"
#include "shell/PrefabPoolManager.h"
#include "screens/ScreenTypes.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/LevelEnvironment.h"
#include "world/UnitCreator.h"
#include "world/WorldTypes.h"

namespace test {

/// Asset-table rows for prefabs written under "Prefabs/" as "<Name>#<id>.prefab".
inline std::string AssetRows(std::initializer_list<const char*> names) {
    std::string rows;
    for (const char* n : names) {
        const std::string name(n);
        // Car#20101 gives AID 20101 and NWE Car#20101. Without a # the search returns npos, adding
        // 1 wraps to 0, and the whole name becomes the id.
        rows.append(R"(<AssetInfo AID=")").append(name.substr(name.find('#') + 1)).append(R"(" NWE=")").append(name)
            .append(R"(" RPA="Assets/GameMain/Resources/Prefabs" EXT="prefab" />)");
    }
    return rows;
}

/// A building that notes what happens to it, in order.
class ProbeBuilding : public RKGame::Building {
    // Prefab JSON names components by type, so this name and the RegisterType call in SetUp are
    // what let the Probe prefab create one.
    ENG_TYPE(ProbeBuilding, RKGame::Building)

public:
    std::vector<std::string> steps;  ///< of this life
    // A pooled instance is used again, so the steps of its previous life are dropped here at the
    // start of the next.
    void OnSpawn(RKGame::PrefabPoolManager& ppm) override {
        Building::OnSpawn(ppm);
        steps.clear();
    }
    void Init(std::shared_ptr<RKGame::BuildingData> data, const RKGame::BuildingPoolTransform& config) override {
        Building::Init(std::move(data), config);
        // Noted after the base has finished, so a hook that the base called during Init would
        // stand before "init" in the list.
        steps.push_back("init");
    }
    void OnRelativeBuildingsEnough() override { steps.push_back("enough"); }
};

namespace ids {
// These must match the numbers in the prefab names of WriteContent and the AssetId values in the
// layouts. Scenery and the two layouts get no pool in Boot.
inline constexpr int Boss = 20001, Car = 20101, Storage = 21001, Belt = 21002, Probe = 21003, Pad = 21010,
                     FloorArea = 21004, Effect = 12005, Scenery = 12001, Layout1 = 11001, Layout2 = 11002;
}

class World : public Records {
protected:
    void BeforeStart() override { root->AddComponent<RKGame::PlinthResourceComponent>(); }

    void SetUp() override {
        Records::SetUp();
        // Types have to be registered before a prefab or scene that names them is parsed.
        RKGame::RegisterAssetTypes();
        RKGame::RegisterPoolTypes();
        RKGame::RegisterWorldTypes();
        RKGame::RegisterScreenTypes();  // the floor's guide marks go to the guide form
        eng::RegisterType<ProbeBuilding>();
        // These rows are only stored here and are read once Boot runs. Each level row ends in the
        // Scenery id, each skin row in the Boss id and each transportation row in the Car id, so
        // one prefab of each kind is enough.
        levels = {"|1|12001", "|2|12001", "|3|12001"};
        skins = {"|0|0|s0|-1|0|20001", "|1|10|s1|0,2|150,3|20001"};
        transportation = {"|1|0|100|0,2|120,5|5|car|20101", "|2|1|50|-1|0|8|plane|20101", "|3|1|50|1|130|8|bike|20101"};
        WriteContent();
    }
    void TearDown() override {
        Records::TearDown();
    }

    void WriteContent() {
        // The components text goes between the brackets as it is, so several components must come
        // as comma-separated JSON objects, as for the boss.
        auto unit = [&](const std::string& name, const std::string& components) {
            resources.Write(Cat({"Prefabs/", name, ".prefab"}), Cat({R"({"name": ")", name, R"(", "components": [)", components, "]}"}));
        };
        unit("Boss#20001", R"({"type": "TUnit"}, {"type": "BoxCollider"})");
        unit("Car#20101", R"({"type": "TUnit"})");
        unit("Storage#21001", R"({"type": "GoodsStorage"})");
        unit("Belt#21002", R"({"type": "ConveyorBelt"})");
        unit("Probe#21003", R"({"type": "ProbeBuilding"})");
        unit("Pad#21010", R"({"type": "PriceFloor"})");
        unit("Spark#12005", R"({"type": "EffectBase"})");
        resources.Write("Prefabs/FloorArea#21004.prefab", R"({"name": "FloorArea", "components": [{"type": "Floor", "airWall": "@Wall"}],
            "children": [{"name": "Wall"}]})");
        // Paths after @ start at the prefab's root, not at the component that holds them, which is
        // why the lift's own fields begin with Lift. Outside lies 3 behind the lift, at 4, 0, 3 in
        // the scenery.
        resources.Write("Prefabs/Scenery#12001.prefab", R"({"name": "Scenery", "components": [{"type": "LevelEnvironment", "lift": "@Lift"}],
            "children": [{"name": "Lift", "transform": {"localPosition": [4, 0, 6]},
              "components": [{"type": "ComeFromLift", "floor": "@Lift/Housing/Cabin", "outside": "@Lift/Outside", "parent": "@Lift/Housing"}],
              "children": [{"name": "Housing", "children": [{"name": "Cabin"}]}, {"name": "Outside", "transform": {"localPosition": [0, 0, -3]}}]}]})");
        // Floor 1: a storage (1) working with a belt (2), a probe (3) with the storage, a pad (101).
        resources.Write("Prefabs/Layout#11001.prefab", R"({"name": "Layout1", "components": [{"type": "LevelConfigAsset", "config": {
            "InitCoin": 30, "SuccessItemCount": 500, "PlayerInitPosition": [1, 0, 2], "InitBuildings": [1, 2, 3], "InitCoinPlaceId": 3,
            "InitUnlockFloors": [101], "LiftUnlockCondition": [101],
            "allBuildingConfig": [
              {"AssetId": 21001, "Index": 1, "LocalPos": [2, 0, 0], "RelativeBuildings": [2]},
              {"AssetId": 21002, "Index": 2, "LocalPos": [4, 0, 0], "LocalScale": [1, 1, 3], "RelativeBuildings": [-1]},
              {"AssetId": 21003, "Index": 3, "LocalPos": [6, 0, 0], "RelativeBuildings": [1]},
              {"AssetId": 21001, "Index": 3, "LocalPos": [9, 0, 0]},
              {"AssetId": 21004, "Index": 4, "RelativeBuildings": [1]},
              {"AssetId": 21004, "Index": 6}],
            "allPriceConfig": [{"AssetId": 21010, "Index": 101, "Price": 40, "LocalPos": [0, 0, 5], "UnlockItems": [3]}]}}]})");
        // Floor 2 names a building it has no record for.
        resources.Write("Prefabs/Layout#11002.prefab", R"({"name": "Layout2", "components": [{"type": "LevelConfigAsset", "config": {
            "InitBuildings": [5, 77], "InitUnlockFloors": [],
            "allBuildingConfig": [{"AssetId": 21001, "Index": 5}]}}]})");
        std::string table = R"(<?xml version="1.0" encoding="utf-8"?><AssetTable>)";
        // A prefab written above needs its row here too, and its id in the AttachPools call of
        // Boot if units are to be drawn from a pool.
        table.append(AssetRows({"Boss#20001", "Car#20101", "Storage#21001", "Belt#21002", "Probe#21003", "Pad#21010", "Spark#12005",
                              "FloorArea#21004", "Scenery#12001", "Layout#11001", "Layout#11002"}));
        // Derived fixtures search for this closing tag and insert their own rows in front of it,
        // so its spelling matters.
        table.append("</AssetTable>");
        assetTable = table;
    }

    /// Tables, proxies, asset table and pools; the game scene is made by MakeScene.
    void Boot() {
        // The table text is handed over before the pools are attached, because pools are keyed by
        // asset ids that the table resolves to prefabs.
        Init();
        RKGame::AssetTableXMLProvider::Init(assetTable);
        AttachPools({ids::Boss, ids::Car, ids::Storage, ids::Belt, ids::Probe, ids::Pad, ids::FloorArea, ids::Effect});
    }

    /// A pool manager with one pool per id, of `countOf(id)` instances (1 by default).
    void AttachPools(std::initializer_list<int> poolIds, const std::function<int(int)>& countOf = {}) {
        // Two parallel lists, matched by position: ids 20001 and 20101 give the keys "20001,
        // 20101" and two Count objects in the same order.
        std::string keys, values;
        for (int id : poolIds) {
            if (!keys.empty()) { keys.append(", "); values.append(", "); }
            keys.append(std::to_string(id));
            // A default-constructed std::function tests false, so without `countOf` every pool
            // gets one instance.
            values.append(R"({"Count": )").append(std::to_string(countOf ? countOf(id) : 1)).append("}");
        }
        auto scene = eng::PrefabLoader::ParseScene(
            Cat({R"({"name": "Pools", "roots": [{"name": "PrefabPoolManager", "components": [{"type": "PrefabPoolManager", "PoolKeys": [)",
                 keys, R"(], "PoolValues": [)", values, "]}]}]}"}),
            "pools.scene");
        ASSERT_TRUE(scene);
        // Waking the parsed objects is what sets PrefabPoolManager's Instance, which the check
        // below relies on.
        eng::PrefabLoader::AttachAndWake(*scene, *eng::SceneManager::GetActiveScene());
        ASSERT_NE(RKGame::PrefabPoolManager::Instance(), nullptr);
    }

    /// The game scene's driver, woken; it starts its floor with the next frame, run here when `start`.
    RKGame::GameManager* MakeScene(bool start = true) {
        // The GameManager finds its camera, building root and camera preset by object name. The
        // root stands at x 100 so that local and world positions differ: a building at local x 6
        // is at world x 106.
        auto scene = eng::PrefabLoader::ParseScene(R"({"name": "Game", "roots": [
            {"name": "Main Camera", "components": [{"type": "Camera"}]},
            {"name": "Preset", "components": [{"type": "PlayerCameraSetting", "GameCamera": {"RelativePosition": [0, 10, -8], "EularAngle": [50, 0, 0]}}]},
            {"name": "Buildings", "transform": {"localPosition": [100, 0, 0]}},
            {"name": "GameManager", "components": [{"type": "GameManager", "mainCamera": "@Main Camera", "buildingRoot": "@Buildings",
              "cameraSetting": "@Preset"}]}]})",
                                                   "game.scene");
        // EXPECT is used because ASSERT contains a plain return and does not compile in a function
        // that returns a value.
        EXPECT_TRUE(scene);
        eng::PrefabLoader::AttachAndWake(*scene, *eng::SceneManager::GetActiveScene());
        // With `start` false the manager is awake but its floor has not begun, so a caller can
        // still change things first.
        if (start) RunFrames(1);
        return RKGame::GameManager::Instance();
    }

    // Dereferences the instance directly, so it may be used only after MakeScene.
    static RKGame::GameManager& GM() { return *RKGame::GameManager::Instance(); }
    static RKGame::UnitCreator& Creator() { return RKGame::UnitCreator::Instance(); }

    std::string assetTable;
};

}  // namespace test
