/*
 * Writes a small world of JSON prefabs and one layout, then gives tests helpers to start it, pay
 * pads and look at the outcome. SetUp only prepares data; a derived fixture calls StartFloor,
 * which boots, adds pools and builds the scene, and the lookup helpers are meant for use after
 * that. Results can be read from two sides, the live units held by GM() and the saved records held
 * by Floor(), and tests compare them. An asset added here needs its constant, prefab, table row
 * and pool together.
 */
#pragma once
// The world fixture with price pads, an exit lift in the scenery, the preview bubble, the pad effect,
// a stand-in box of cash and the coming-soon notice. Floor 1: pad 101 (40 coins) builds 3 and opens
// pads 102 and 103; pad 102 (100 coins) builds 1 and 2; pad 103 is paid by an ad and builds 6.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "world/Lift.h"
#include "world/PriceFloor.h"
#include "world/UnlockPreview.h"
#include "world/WorldFixture.h"

namespace test {

class Pads : public World {
protected:
    // Each value repeats the number after # in a prefab's file name and table row, and the
    // layout's AssetId fields use the same numbers, so a change has to be made in all of these
    // places.
    static constexpr int PadAsset = 30201, GuideAsset = 30202, Guide2Asset = 30203, AdPadAsset = 30204,
                         BubbleAsset = 10502, NoticeAsset = 10503, PayEffect = 12002, CashBox = 402, Shed = 31001,
                         Tower = 31002;

    void SetUp() override {
        World::SetUp();
        // The text starts inside an object: padPrefab supplies the opening brace and the name, and
        // the last brace here closes it. Names after @ refer to the children below, so a renamed
        // child needs its reference renamed too.
        const std::string pad =
            R"("components": [{"type": "%KIND%", "countUI": "@Label", "placePoint": "@Point", "showCash": true%EXTRA%},
              {"type": "BoxCollider", "isTrigger": true}],
            "children": [{"name": "Label", "components": [{"type": "TextLabel3D"}, {"type": "ItemCountUI", "text": "@Label"}]},
                         {"name": "Point", "transform": {"localPosition": [0, 0.1, 0]}},
                         {"name": "Area", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 4}, {"type": "BubbleShowArea"}]}]})";
        auto padPrefab = [&](const std::string& name, const std::string& kind, const std::string& extra) {
            std::string text = pad;
            // The lengths 6 and 7 are those of the two markers. The extra text follows a value
            // directly, so it must be empty or begin with a comma: the first guide pad ends up
            // with "showCash": true, "guideIndex": 2.
            text.replace(text.find("%KIND%"), 6, kind);
            text.replace(text.find("%EXTRA%"), 7, extra);
            resources.Write(Cat({"Prefabs/", name, ".prefab"}), Cat({R"({"name": ")", name, R"(", )", text}));
        };
        padPrefab("Pad#30201", "PriceFloor", "");
        padPrefab("Guide#30202", "PriceFloorGuide", R"(, "guideIndex": 2)");
        padPrefab("GuideNear#30203", "PriceFloorGuide2", R"(, "guideIndex": 3)");
        // Written out separately because this pad has a ring with an _Angle value in place of the
        // template's label and pay point.
        resources.Write(
            "Prefabs/AdPad#30204.prefab",
            R"({"name": "AdPad", "components": [{"type": "AdPriceFloor", "ring": "@Ring", "placement": "pad_R"},
            {"type": "BoxCollider", "isTrigger": true}],
            "children": [{"name": "Ring", "components": [{"type": "SpriteRenderer", "materials": [{"name": "ring", "floats": {"_Angle": 0}}]}]}]})");
        resources.Write("Prefabs/Bubble#10502.prefab",
                        R"({"name": "Bubble", "components": [{"type": "BuildingRenderBubble"}]})");
        resources.Write("Prefabs/Notice#10503.prefab",
                        R"({"name": "Notice", "components": [{"type": "CanvasGroup"}, {"type": "ComingSoonUI"}]})");
        resources.Write("Prefabs/Coins#12002.prefab", R"({"name": "Coins", "components": [{"type": "EffectBase"}]})");
        resources.Write("Prefabs/Shed#31001.prefab", R"({"name": "Shed", "components": [{"type": "ProbeBuilding"}]})");
        resources.Write("Prefabs/Tower#31002.prefab",
                        R"({"name": "Tower", "components": [{"type": "ProbeBuilding"}]})");
        resources.Write("Prefabs/CashBox#402.prefab", R"({"name": "CashBox", "components": [{"type": "TUnit"}]})");
        // The exit lift's references are paths starting at Exit, such as @Exit/Lock/Price, and
        // must follow any change to the tree of children. This prefab and the layout are not among
        // the rows added below.
        resources.Write("Prefabs/Scenery#12001.prefab",
                        R"({"name": "Scenery", "components": [{"type": "LevelEnvironment", "lift": "@Lift"}],
            "children": [{"name": "Lift", "transform": {"localPosition": [4, 0, 6]},
              "components": [{"type": "ComeFromLift", "floor": "@Lift/Housing/Cabin", "outside": "@Lift/Outside", "parent": "@Lift/Housing"}],
              "children": [{"name": "Housing", "children": [{"name": "Cabin"}]}, {"name": "Outside", "transform": {"localPosition": [0, 0, -3]}}]},
             {"name": "Exit", "transform": {"localPosition": [-30, 0, 30]},
              "components": [{"type": "Lift", "countUI": "@Exit/Label", "floor": "@Exit/Housing/Cabin", "inside": "@Exit/Inside",
                              "parent": "@Exit/Housing", "lockIcon": "@Exit/Lock", "lockedCountUI": "@Exit/Lock/Price", "liftFrame": "@Exit/Frame", "UpDownBox": "@Exit/UpDown",
                              "ComingSoonBox": "@Exit/Soon", "comingSoonCollider": "@Exit/SoonTrigger", "rideSeconds": 2},
                             {"type": "BoxCollider", "isTrigger": true}],
              "children": [{"name": "Label", "components": [{"type": "TextLabel3D"}, {"type": "ItemCountUI", "text": "@Exit/Label"}]},
                           {"name": "Housing", "children": [{"name": "Cabin"}]}, {"name": "Inside", "transform": {"localPosition": [0, 0, 2]}},
                           {"name": "Lock", "children": [{"name": "Price", "components": [{"type": "TextLabel3D"},
                             {"type": "ItemCountUI", "text": "@Exit/Lock/Price"}]}]}, {"name": "UpDown"}, {"name": "Soon"},
                           {"name": "Frame", "components": [{"type": "MeshRenderer", "materials": [{"name": "frame"}]}]},
                           {"name": "SoonTrigger", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "ComingSoonCollider"}]}]}]})");
        WriteLayout(R"("SuccessItemCount": 30, "LiftUnlockCondition": [101])");
        std::string extra = AssetRows({"Pad#30201", "Guide#30202", "GuideNear#30203", "AdPad#30204", "Bubble#10502",
                                       "Notice#10503", "Coins#12002", "CashBox#402", "Shed#31001", "Tower#31002"});
        // Placed inside the table's closing tag. Without that tag find would return npos and
        // insert would throw.
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
    }

    /// Floor 1's layout; `head` sets its lift.
    void WriteLayout(const std::string& head) {
        // The head is spliced between two commas, so it must hold at least one field and no
        // trailing comma. Only pad 101 is open at the start. Pads 101 and 102 name each other,
        // which tests that an unlocked pad is not opened again. Pad 104 names building 99 and pad
        // 555, which have no record, to test missing entries. Pads 1001 and 1002 have neither
        // price nor buildings. Buildings 3 and 6 share asset 21003.
        resources.Write("Prefabs/Layout#11001.prefab",
                        Cat({R"({"name": "Layout1", "components": [{"type": "LevelConfigAsset", "config": {
            "InitCoin": 0, "PlayerInitPosition": [1, 0, 2], "InitBuildings": [-1], "InitUnlockFloors": [101], )",
                             head, R"(,
            "allBuildingConfig": [
              {"AssetId": 21001, "Index": 1, "LocalPos": [2, 0, 0]},
              {"AssetId": 21002, "Index": 2, "LocalPos": [6, 0, 2], "LocalScale": [1, 1, 3]},
              {"AssetId": 21003, "Index": 3, "LocalPos": [-10, 0, 0]},
              {"AssetId": 21003, "Index": 6, "LocalPos": [-14, 0, 0]},
              {"AssetId": 31001, "Index": 7, "LocalPos": [1, 0, 1], "LocalScale": [2, 2, 2]},
              {"AssetId": 31002, "Index": 8, "LocalPos": [5, 0, 3]}],
            "allPriceConfig": [
              {"AssetId": 30201, "Index": 101, "Price": 40, "LocalPos": [0, 0, 5], "UnlockItems": [3], "UnlockDependence": [102, 103]},
              {"AssetId": 30201, "Index": 102, "Price": 100, "LocalPos": [10, 0, 5], "UnlockItems": [1, 2], "UnlockDependence": [101]},
              {"AssetId": 30204, "Index": 103, "LocalPos": [20, 0, 5], "UnlockItems": [6]},
              {"AssetId": 30201, "Index": 104, "Price": 10, "LocalPos": [30, 0, 5], "UnlockItems": [3, 99], "UnlockDependence": [555]},
              {"AssetId": 30201, "Index": 105, "Price": 10, "LocalPos": [40, 0, 5], "UnlockItems": [7, 8]},
              {"AssetId": 30201, "Index": 106, "Price": 10, "LocalPos": [50, 0, 5], "UnlockItems": [1, 3]},
              {"AssetId": 30201, "Index": 1001, "LocalPos": [60, 0, 5]},
              {"AssetId": 30201, "Index": 1002, "LocalPos": [70, 0, 5]}]}}]})"}));
    }

    /// Boots with the pads' pools and starts floor 1.
    void StartFloor() {
        // The pools are filled after Boot and before MakeScene, so they are there when the floor
        // puts up its first pad.
        Boot();
        auto* pools = RKGame::PrefabPoolManager::Instance();
        for (int id : {PadAsset, GuideAsset, Guide2Asset, AdPadAsset, BubbleAsset, NoticeAsset, PayEffect, CashBox,
                       Shed, Tower}) {
            // Keys and values are parallel lists matched by index, as the loop below relies on, so
            // both must grow together.
            pools->PoolKeys.push_back(id);
            RKGame::PrefabPool pool;
            pool.Count = 3;
            pools->PoolValues.push_back(std::move(pool));
        }
        // These pools come with the base world, so only their size is changed; an id without a key
        // is skipped silently.
        for (int id : {ids::Storage, ids::Belt, ids::Probe}) {
            for (size_t i = 0; i < pools->PoolKeys.size(); ++i)
                if (pools->PoolKeys[i] == id) pools->PoolValues[i].Count = 4;
        }
        MakeScene();
    }

    /// The live pad of that unlock id; null when none stands.
    static RKGame::PriceFloor* PadOf(int unlockId) {
        // The IsSpawned test leaves out a recycled pad that still carries its id. The cast also
        // accepts derived pads, so pad 103 is found here as well.
        for (const auto& ref : GM().allElements())
            if (auto* pad = dynamic_cast<RKGame::PriceFloor*>(ref.get());
                pad && pad->unlockItemId == unlockId && pad->IsSpawned())
                return pad;
        return nullptr;
    }
    /// Opens a pad of the layout as a paid pad would, with its saved record.
    static RKGame::PriceFloor* Open(int unlockId) {
        // The same data object goes to the floor's saved list and to the pad, as a pad opened in
        // play would have. Pad 104 needs this route because no other pad leads to it.
        auto data = RKGame::UnlockBuildingData::Create(unlockId);
        Floor().AddUnlockBuilding(data);
        const RKGame::PriceFloorPoolTransform* record = GM().GetPriceFloorPoolTransform(unlockId);
        // An EXPECT with an explicit return, since GoogleTest's ASSERT macros do not compile in a
        // function that returns a value.
        EXPECT_NE(record, nullptr) << unlockId;
        if (!record) return nullptr;
        auto* pad = dynamic_cast<RKGame::PriceFloor*>(Creator().CreateUnit(
            record->AssetId, GM().buildingRoot.get(), record->LocalPos, {0, 0, 0}, record->LocalScale, true, false));
        EXPECT_NE(pad, nullptr) << unlockId;
        if (pad) pad->Init(*record, data);
        return pad;
    }
    static std::shared_ptr<RKGame::UnlockBuildingData> SavedPad(int unlockId) {
        // A pad is on this list while it is open; null therefore means paid, never opened, or no
        // list at all.
        if (Floor().UnlockBuildings())
            for (auto& p : *Floor().UnlockBuildings())
                if (p && p->id == unlockId) return p;
        return nullptr;
    }
    static bool Unlocked(int unlockId) {
        const auto& ids = Floor().buildingModel().m_unlockedItemIds;
        // Answers yes even if the id is stored twice, so a test for duplicates has to count the
        // list itself.
        return ids && std::count(ids->begin(), ids->end(), unlockId) > 0;
    }
    static int BuildingsWithId(int buildingId) {
        int n = 0;
        // Compares the layout index and not the asset, because buildings 3 and 6 would otherwise
        // be counted as one kind.
        for (const auto& ref : GM().buildings())
            if (auto* b = ref.get(); b && b->IsSpawned() && b->buildingId == buildingId) ++n;
        return n;
    }
    static int SavedBuildingsWithId(int buildingId) {
        int n = 0;
        if (Floor().Buildings())
            for (auto& b : *Floor().Buildings()) n += b && b->id == buildingId;
        return n;
    }
    // Passed straight to TriggerEnter and TriggerExit, so a test can visit a pad without moving
    // the boss. The boss must already exist and have a collider.
    static eng::Collider& BossCollider() { return *GM().bossUnit()->GetComponent<eng::Collider>(); }
    static RKGame::Lift* ExitLift() { return GM().goUpLift.get(); }

    /// Gives the player coins.
    void Coins(int n) {
        // Sets the amount and does not add to it: Coins(5) leaves 5 whatever was there before, and
        // Coins(0) leaves none.
        Items().ClearCash();
        if (n > 0) Items().AddItem(1, n);
    }
    /// Steps the boss onto a pad and lets its label grow, so paying has started.
    void StepOn(RKGame::UnlockItemObject& pad) {
        // The wait also ends on isEnough, in case the pad is paid up first. The result of RunUntil
        // is dropped, so a timeout after 120 frames shows only in the caller's own checks.
        pad.TriggerEnter(BossCollider());
        RunUntil([&] { return pad.canPlaceItem || pad.isEnough; }, 120, kDt);
    }
};

}  // namespace test
