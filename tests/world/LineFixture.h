/*
 * Sets up a small production line for tests: it writes item rows, prefabs and asset rows, boots
 * the world with them, and then registers a pool for each prefab. Tests take units out through
 * Make and its two wrappers, which also give the goods their row and wire a station to its belt.
 * The order inside SetUp matters, since the boot works from the tables and files written before
 * it.
 */
#pragma once
// The world fixture plus a goods item (row 5), its raw-material box and a worker station.
#include <string>

#include "engine/physics/Collider.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "world/ItemConverter.h"
#include "world/ResourceItem.h"
#include "world/Worker.h"
#include "world/WorldFixture.h"

namespace test {

class Line : public World {
protected:
    // Each id is also the number after '#' in the prefab's file name and in its asset row, so the
    // three must change together.
    static constexpr int Goods = 21020, Station = 21030, Napper = 21031, Zzz = 12008, Icon = 10501, Rail = 21032,
                         Box = 40005;

    void SetUp() override {
        World::SetUp();
        // The three rows share the Goods prefab, so an item's kind comes from the row passed to
        // Init and not from the object.
        items.push_back("|5|widget|2|21020|7|1,0.5,0.8|-1");
        items.push_back("|6|gadget|2|21020|9|1,0.5,0.8|-1");
        items.push_back("|8|raw|2|21020|3|1,0.5,0.8|6");
        resources.Write(
            "Prefabs/Goods#21020.prefab",
            R"({"name": "Goods", "components": [{"type": "ResourceItem"}, {"type": "BoxCollider", "isTrigger": true}]})");
        resources.Write("Prefabs/Box#40005.prefab", R"({"name": "Box", "components": [{"type": "GoodsInitBox"}]})");
        resources.Write("Prefabs/Station#21030.prefab",
                        R"({"name": "Station", "components": [{"type": "Worker", "createItemId": 5}]})");
        resources.Write("Prefabs/Napper#21031.prefab",
                        R"({"name": "Napper", "components": [{"type": "Employee", "createItemId": 5}]})");
        resources.Write("Prefabs/Rail#21032.prefab", R"({"name": "Rail", "components": [{"type": "ConveyorBelt"}],
            "children": [{"name": "Conveyor belt", "transform": {"localScale": [1, 1, 2]}, "components": [{"type": "MeshRenderer"}]}]})");
        resources.Write("Prefabs/Icon#10501.prefab",
                        R"({"name": "Icon", "components": [{"type": "ProducerFullIcon"}]})");
        resources.Write("Prefabs/Zzz#12008.prefab", R"({"name": "Zzz", "components": [{"type": "EffectBase"}]})");
        std::string extra = AssetRows(
            {"Goods#21020", "Box#40005", "Station#21030", "Napper#21031", "Zzz#12008", "Icon#10501", "Rail#21032"});
        // The new rows must land inside the table, so they go in just before its closing tag.
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
        Boot();
        auto* pools = RKGame::PrefabPoolManager::Instance();
        for (int id : {Goods, Station, Napper, Zzz, Box, Icon, Rail}) {
            // PoolKeys and PoolValues are matched by position: each key needs its pool pushed in
            // the same pass.
            pools->PoolKeys.push_back(id);
            RKGame::PrefabPool pool;
            // Eight goods, one station, one rail, and three of everything else.
            pool.Count = id == Goods ? 8 : id == Station || id == Rail ? 1 : 3;
            pools->PoolValues.push_back(std::move(pool));
        }
    }

    template <class T>
    T* Make(int assetId, eng::Vector3 at = {0, 0, 0}) {
        // The cast gives null when the prefab lacks a T. That fails the test but still returns, so
        // callers have to cope with null.
        auto* unit = dynamic_cast<T*>(Creator().CreateUnit(assetId, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(unit, nullptr) << assetId;
        return unit;
    }
    /// A goods item with its row.
    RKGame::ResourceItem* MakeGoods(eng::Vector3 at = {0, 0, 0}, int itemId = 5) {
        auto* item = Make<RKGame::ResourceItem>(Goods, at);
        auto* tables = RKGame::GameEntry::DataTable();
        // An unknown itemId fails the test and hands the item back without Init.
        const RKGame::DRItem* row = tables ? tables->GetDataTable<RKGame::DRItem>()->GetDataRow(itemId) : nullptr;
        EXPECT_NE(row, nullptr);
        if (item && row) item->Init(*row);
        return item;
    }
    /// A station working at `belt` (none: left unwired).
    RKGame::Worker* MakeStation(RKGame::ConveyorBelt* belt, int assetId = Station) {
        auto* w = Make<RKGame::Worker>(assetId);
        w->Init(RKGame::BuildingData::Create(7), RKGame::BuildingPoolTransform{});
        if (belt) {
            // The belt is announced first and the completion after it, so the station already
            // knows its belt when it is told that everything is there.
            w->OnRelativeBuildingAdd(*belt);
            w->OnRelativeBuildingsEnough();
        }
        return w;
    }
};

}  // namespace test
