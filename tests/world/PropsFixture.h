/*
 * Builds a floor that tests can play on, in two phases. SetUp registers type names, writes prefabs
 * and a floor layout into the resource store, and collects one asset record per prefab. BootWorld,
 * which a derived fixture calls afterwards, parses those records, fills the dialog table, attaches
 * the pools and makes the scene. An asset id therefore needs its prefab, its record and its pool
 * entry before Spawn can hand out a unit. The remaining helpers move time forward and read back
 * live units, open dialogs and recorded toasts.
 */
#pragma once
// The small world of WorldFixture with the reward props, the factory office and their three dialogs
// from the packaged content, a settlement counter, pickups, and a UI component that opens forms.
// Floor 1: open pads priced 500, 300 and 800, a lift of 2000, an office and a counter.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdsTypes.h"
#include "screens/ScreenTypes.h"
#include "data/DRUIForm.h"
#include "data/GameUtil.h"
#include "data/DataRowTypes.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/UIComponent.h"
#include "shell/EventManager.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormMonitor.h"
#include "ui/UiFrameworkTypes.h"
#include "ui/UiTypes.h"
#include "world/RewardedPropsManager.h"
#include "world/WorldFixture.h"

namespace test {

namespace propIds {
// Each id is repeated as text after the # in its prefab's file name, and Counter and Office also
// stand as plain numbers in the floor layout, so a changed id must be changed in all of those
// places.
inline constexpr int Counter = 21020, Office = 30301, Coin = 22001, Diamond = 404, Stack = 401, Cash = 402, AdDiamonds = 403,
                     FreeDiamonds = 405;
}

class PropsWorld : public World {
protected:
    // The frame length that Advance uses to turn seconds into whole frames.
    static constexpr float kFrame = 1.0f / 30.0f;

    // Leaves the scene unmade: a derived fixture calls BootWorld once this has returned.
    void SetUp() override {
        // Before the player starts: the UI component makes its group helpers by type name.
        RKGame::RegisterDataRowTypes();
        RKGame::RegisterGameUiTypes();
        RKGame::RegisterUiFrameworkTypes();
        RKGame::RegisterAdsTypes();
        RKGame::RegisterScreenTypes();
        World::SetUp();
        // Runs after the base set-up because it replaces the floor 1 layout and needs an asset
        // table that already has its closing tag.
        AddContent();
        // The lambda holds this fixture's address, so TearDown has to remove it before the fixture
        // is destroyed.
        RKGame::GameUtil::SetToastOpener([this](const std::string& text) { toasts.push_back(text); });
    }
    void TearDown() override {
        // Removed before the player stops, so a toast raised during shutdown no longer reaches
        // this fixture's vector.
        RKGame::GameUtil::SetToastOpener(nullptr);
        StopPlayer();
        World::TearDown();
    }
    void BeforeStart() override {
        World::BeforeStart();
        gf::UIComponent* ui = Get<gf::UIComponent>();
        ui->SetUIGroupHelperTypeName("UGuiGroupHelper");
        // The dialog rows in BootWorld name the Popup group, so the two spellings must agree.
        ui->SetConfiguredUIGroups({{"Default", 0}, {"Popup", 1}, {"Top", 5}});
        // Created with a RectTransform in place of the plain transform. Without it the cast below
        // would give null and the group would have no root to open forms under.
        auto* canvas = eng::GameObject::Create("Canvas-0", nullptr, *eng::TypeOf<eng::RectTransform>());
        canvas->AddComponent<eng::Canvas>();
        ui->SetInstanceRoots({dynamic_cast<eng::RectTransform*>(canvas->transform())});
    }

    /// A packaged file under the resources folder.
    static std::string Packaged(const std::string& relative) {
        // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an
        // empty string and no error, which is what the caller in AddContent checks for.
        std::ifstream in(std::string(TW_RESOURCES_DIR).append("/Resources/").append(relative), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void AddContent() {
        // One folder name feeds both the stored path and the record, so they cannot drift apart:
        // the counter is written to Prefabs/Counter#21020.prefab and its record points to
        // Assets/GameMain/Resources/Prefabs.
        auto add = [&](int id, const std::string& dir, const std::string& file, const std::string& content) {
            resources.Write(Cat({dir, "/", file, ".prefab"}), content);
            records.append(Cat({R"(<AssetInfo AID=")", std::to_string(id), R"(" NWE=")", file, R"(" RPA="Assets/GameMain/Resources/)", dir,
                                R"(" EXT="prefab" />)"}));
        };
        // The assertion returns from this lambda alone, so the later assets are still added after
        // a failure; the test is marked as failed all the same.
        auto packaged = [&](int id, const std::string& dir, const std::string& file) {
            const std::string content = Packaged(Cat({dir, "/", file, ".prefab"}));
            ASSERT_FALSE(content.empty()) << file;
            add(id, dir, file, content);
        };
        packaged(propIds::Stack, "Prefabs/World/Props", "InfiniteStack#401");
        packaged(propIds::Cash, "Prefabs/World/Props", "BoxOfCash#402");
        packaged(propIds::AdDiamonds, "Prefabs/World/Props", "BoxOfDiamond#403");
        packaged(propIds::FreeDiamonds, "Prefabs/World/Props", "FreeBoxOfDiamond#405");
        packaged(propIds::Office, "Prefabs/World/Buildings", "FactoryImprovement#30301");
        packaged(10011, "Prefabs/UI", "UIBoxOfCash#10011");
        packaged(10012, "Prefabs/UI", "UIFactoryImprovement#10012");
        packaged(10013, "Prefabs/UI", "UIBoxOfDiamond#10013");
        // The counter is not read from the package: a bare object with just the clerk component is
        // enough for the props that look for one.
        add(propIds::Counter, "Prefabs", "Counter#21020", R"({"name": "Counter", "components": [{"type": "SettlementClerk"}]})");
        packaged(propIds::Coin, "Prefabs/World/Money", "CoinPickup#22001");
        packaged(propIds::Diamond, "Prefabs/World/Money", "DiamondPickup#404");
        // Floor 1 anew: three open pads, an office (7) and a counter (8).
        resources.Write("Prefabs/Layout#11001.prefab", R"({"name": "Layout1", "components": [{"type": "LevelConfigAsset", "config": {
            "SuccessItemCount": 2000, "PlayerInitPosition": [0, 0, 0], "InitBuildings": [7, 8],
            "InitUnlockFloors": [101, 102, 103], "LiftUnlockCondition": [101],
            "allBuildingConfig": [
              {"AssetId": 30301, "Index": 7, "LocalPos": [10, 0, 0]},
              {"AssetId": 21020, "Index": 8, "LocalPos": [-10, 0, 0]}],
            "allPriceConfig": [
              {"AssetId": 21010, "Index": 101, "Price": 500, "LocalPos": [0, 0, 5]},
              {"AssetId": 21010, "Index": 102, "Price": 300, "LocalPos": [3, 0, 5]},
              {"AssetId": 21010, "Index": 103, "Price": 800, "LocalPos": [6, 0, 5]}]}}]})");
        // Puts the whole batch inside the root element, just before its last closing tag. This
        // must precede BootWorld, which parses the table; a missing tag would make insert throw.
        assetTable.insert(assetTable.rfind("</AssetTable>"), records);
    }

    /// Tables, records, pools (the fixture's and ours) and the form rows; then the game scene.
    void BootWorld() {
        Init();
        // Read here and not in SetUp, so that records added by AddContent are included.
        RKGame::AssetTableXMLProvider::Init(assetTable);
        // The id and name of a row together match a prefab name: 10011 and UIBoxOfCash belong to
        // UIBoxOfCash#10011.
        test::FillTable<RKGame::DRUIForm>(Get<gf::DataTableComponent>(),
                                          {"|10010|UIInfiniteStack|Popup|0|False|True|True", "|10011|UIBoxOfCash|Popup|0|False|True|True",
                                           "|10012|UIFactoryImprovement|Popup|0|False|False|False",
                                           "|10013|UIBoxOfDiamond|Popup|0|False|True|True"});
        // The lambda gives 20 for coins and diamonds and 1 for the rest, as || binds tighter than
        // ?:. Twenty is also the largest flight the tests expect, the diamonds of one ad box.
        AttachPools({ids::Boss, ids::Car, ids::Storage, ids::Belt, ids::Probe, ids::Pad, ids::FloorArea, ids::Effect, propIds::Counter,
                       propIds::Office, propIds::Coin, propIds::Diamond, propIds::Stack, propIds::Cash, propIds::AdDiamonds,
                       propIds::FreeDiamonds},
                    [](int id) { return id == propIds::Coin || id == propIds::Diamond ? 20 : 1; });
        // A fatal assertion in a helper returns from that helper only, so the failure has to be
        // looked up here before a scene is built on incomplete pools.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(MakeScene(), nullptr);
        // The fixture's boss is a bare unit: tag it as the boss so triggers know him.
        if (RKGame::TUnit* boss = GM().bossUnit()) boss->gameObject()->set_tag("Player");
    }

    /// The boss's collider, for handing to triggers.
    static eng::Collider& BossCollider() { return *GM().bossUnit()->GetComponent<eng::Collider>(); }

    /// A unit of `assetId` from its pool, registered with the level, at `position`.
    template <class T>
    static T* Spawn(int assetId, eng::Vector3 position = {0, 0, 0}) {
        // The result is null both when no unit could be made and when the unit has no component of
        // type T, so callers assert on it before use.
        RKGame::TUnit* unit = Creator().CreateUnit(assetId, nullptr, position, {0, 0, 0}, {1, 1, 1}, false, false);
        return unit ? unit->GetComponent<T>() : nullptr;
    }
    /// Live spawned units of an asset id.
    static int LiveUnits(int assetId) {
        int n = 0;
        // The level's list can hold references that have gone empty and units that are back in
        // their pool; neither counts as live.
        for (const auto& u : GM().allElements())
            if (RKGame::TUnit* unit = u.get(); unit && unit->IsSpawned() && unit->AssetId == assetId) ++n;
        return n;
    }
    static RKGame::RewardedPropsManager& Props() { return *RKGame::RewardedPropsManager::Instance(); }
    static bool Active(RKGame::RewardedPropsEventType t) { return Props().IsRewardedPropsEventActive(t); }
    bool IsOpen(int formId) const { return RKGame::UIComponentExtend::HasUIForm(RKGame::GameEntry::UI(), formId); }
    template <class T>
    T* Form(int formId) const {
        // Null means either that the form is not open or that it is of another type.
        return dynamic_cast<T*>(RKGame::UIComponentExtend::GetUIForm(RKGame::GameEntry::UI(), formId));
    }
    // Adding a half rounds to the nearest frame. For 0.2 s the division may come out just below 6,
    // and a plain cast would then run 5 frames.
    void Advance(float seconds) { RunFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }

    // Compares the whole text, so callers format the expected message exactly as the game does.
    bool Toasted(const std::string& text) const { return std::find(toasts.begin(), toasts.end(), text) != toasts.end(); }

    // Asset records gathered by AddContent and inserted into the asset table in one go.
    std::string records;
    std::vector<std::string> toasts;  ///< every toast asked for, in order
};

}  // namespace test
