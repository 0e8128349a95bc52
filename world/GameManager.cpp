/*
 * Builds a floor from its level row, layout and scenery, and keeps the registry of its units, the
 * boss with his vehicle, the camera and the play state. Start runs StartOfPlay, which resumes the
 * saved floor or sets up a fresh one; EnterNewLevel clears the floor and builds the next. Both
 * call LoadFloor first, because the scenery, buildings and player are made from the level and
 * layout it stores. Units join the registry in OnElementCreate and leave it in OnUnitRecycle, or
 * all at once in ClearRes.
 */
#include "world/GameManager.h"

#include <algorithm>

#include "world/actors/Boss.h"
#include "world/actors/BossAccessories.h"
#include "world/actors/BossFSM.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/CarryProgressBar.h"
#include "world/actors/Joystick.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBoxSource.h"
#include "shell/GameLog.h"
#include "world/ResourceItem.h"
#include "engine/render/Camera.h"
#include "framework/SettingComponent.h"
#include "services/GameServer.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ResourceExtension.h"
#include "ui/UGuiForm.h"
#include "world/AiPorterPlatform.h"
#include "world/CameraSetting.h"
#include "world/FactoryImprovement.h"
#include "world/FloorHud.h"
#include "world/GearSettlementPart.h"
#include "world/SettlementClerk.h"
#include "world/LevelEnvironment.h"
#include "world/NewUserGuideManager.h"
#include "world/PlayerBuffHelper.h"
#include "world/PriceFloor.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"

namespace RKGame {
namespace {
// Held in a function so that it is made at first use, whatever the start order. It yields null
// before Awake and after OnDestroy, so callers of Instance test the result.
eng::Ref<GameManager>& current() {
    static eng::Ref<GameManager> instance;
    return instance;
}

std::string Num(int n) { return std::to_string(n); }

// Tables are read from the live table component, never through pointers kept elsewhere.
template <class Row>
gf::DataTable<Row>* Table() {
    auto* tables = GameEntry::DataTable();
    return tables ? tables->GetDataTable<Row>() : nullptr;
}

int LevelCount() {
    auto* table = Table<DRLevel>();
    return table ? static_cast<int>(table->Count()) : 0;
}
}  // namespace

// A level found buildable. Row and layout are copies, so nothing in here points into the table or
// the loaded asset.
struct GameManager::FloorAssets {
    int level = 0;
    DRLevel row;
    LevelConfig layout;
};

GameManager* GameManager::Instance() { return current().get(); }

// Null both when no form is held and when the form held does not implement FloorHud.
FloorHud* GameManager::Hud() const { return dynamic_cast<FloorHud*>(mainform.get()); }

void GameManager::Reflect(eng::Reflector<GameManager>& r) {
    r.Field("cameraSetting", &GameManager::cameraSetting)
        .Field("mainCamera", &GameManager::mainCamera)
        .Field("buildingRoot", &GameManager::buildingRoot)
        .Field("playerBuffHelper", &GameManager::playerBuffHelper)
        .Field("unlockBuildingRenderCamera", &GameManager::unlockBuildingRenderCamera)
        .Field("unlockBuildingRenderPoint", &GameManager::unlockBuildingRenderPoint)
        .Field("unlockBubbleCamera", &GameManager::unlockBubbleCamera);
}

void GameManager::Awake() {
    current() = eng::Ref<GameManager>(this);
    // Stacked and riding goods overlap all the time; nothing is decided by two of them touching.
    eng::Physics::IgnoreLayerCollision(ResourceItem::GoodsLayer, ResourceItem::GoodsLayer);
    UnitCreator::Instance().Manager = this;
    if (!playerBuffHelper) {
        // A helper set in the scene comes first, then one on this object, and only then is a new
        // one added, so there are not two of them on it.
        auto* helper = GetComponent<PlayerBuffHelper>();
        playerBuffHelper = helper ? helper : gameObject()->AddComponent<PlayerBuffHelper>();
    }
    Joystick::Instance()->Init();
}

void GameManager::OnDestroy() {
    // Both entries are cleared only while they still name this manager. If a newer one has already
    // run Awake, its registration must survive the end of the old one.
    if (current().get() == this) current().reset();
    if (UnitCreator::Instance().Manager == this) UnitCreator::Instance().Manager = nullptr;
}

void GameManager::Start() { StartOfPlay(); }

LevelEnvironment* GameManager::environment() const { return environment_.get(); }

eng::Transform* GameManager::Root() const {
    if (auto* root = buildingRoot.get()) return root;
    return transform();
}

const CameraData& GameManager::cameraData() const {
    // The function returns a reference, so the fallback has to outlive the call. Its zero offset
    // would put the camera right on its target.
    static const CameraData none;
    if (auto* setting = cameraSetting.get()) return setting->GameCamera;
    return none;
}

// ---- floors

std::optional<GameManager::FloorAssets> GameManager::ResolveFloor(int level) const {
    UserProxy* user = ProxyManager::UserProxy();
    auto* levels = Table<DRLevel>();
    const int rows = LevelCount();
    auto* resource = GameEntry::Resource();
    // A level counts as buildable only when its row, its layout and scenery with a
    // LevelEnvironment can all be had. Checking this up front means the choice of level is made
    // before anything of the floor is created.
    auto usable = [&](int l) -> std::optional<FloorAssets> {
        const DRLevel* row = levels ? levels->GetDataRow(l) : nullptr;
        if (!row) {
            GameLog("GameManager").Warning("no \"Level\" row for level {0}", Num(l));
            return std::nullopt;
        }
        auto* layout = ResourceExtension::LoadAssetSync<LevelConfigAsset>(resource, LayoutAssetBase + l);
        if (!layout) {
            GameLog("GameManager").Warning("no layout {0}", Num(LayoutAssetBase + l));
            return std::nullopt;
        }
        eng::GameObject* scenery =
            ResourceExtension::LoadAssetSync<eng::GameObject>(resource, row->EnvironmentAssetId());
        if (!scenery || !scenery->GetComponent<LevelEnvironment>()) {
            GameLog("GameManager").Warning("no scenery {0} for level {1}", Num(row->EnvironmentAssetId()), Num(l));
            return std::nullopt;
        }
        return FloorAssets{l, *row, layout->config};
    };
    // The row count is 0 for a missing table as well, and this has to be ruled out before clamp,
    // whose upper bound may not lie below 1.
    if (!user || rows <= 0) return std::nullopt;
    // Lower levels are tried before higher ones. With 5 rows and level 4 unusable the order is 4,
    // 3, 2, 1, 5; a wanted level of 9 starts at 5.
    const int start = std::clamp(level, 1, rows);
    for (int l = start; l >= 1; --l)
        if (auto floor = usable(l)) return floor;
    for (int l = start + 1; l <= rows; ++l)
        if (auto floor = usable(l)) return floor;
    return std::nullopt;
}

bool GameManager::LoadFloor(int level) {
    auto floor = ResolveFloor(level);
    // Leaving here keeps the current level number, row and layout as they were.
    if (!floor) {
        GameLog("GameManager").Warning("no level can be built; level {0} stays empty", Num(level));
        return false;
    }
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (saved) saved->SetStandIn(floor->level != level);
    if (floor->level != level) {
        // A packaging fault, not the player's doing: the record keeps its level and floor for a repaired
        // package, and the stand-in floor is played without being saved.
        GameLog("GameManager")
            .Error("level {0} cannot be built; level {1} is played instead, and the saved level and floor are kept",
                   Num(level), Num(floor->level));
        if (auto* user = ProxyManager::UserProxy()) user->PlayStandIn(floor->level);
        // A saved floor belongs to the level it was saved on.
        if (saved) saved->ForgetFloor();
    }
    currentLevelNumber_ = floor->level;
    currentLevel_ = floor->row;
    m_currentLevelConfig = std::move(floor->layout);
    // Gaps in the layout are only logged. The floor is still built, and InitBuildings skips the
    // entries it finds no record for.
    for (const auto& problem : m_currentLevelConfig.Inconsistencies())
        GameLog("GameManager")
            .Warning("layout {0} has no record for {1}", Num(LayoutAssetBase + currentLevelNumber_), problem);
    return true;
}

void GameManager::StartOfPlay() {
    UserProxy* user = ProxyManager::UserProxy();
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (!user || !saved) {
        GameLog("GameManager").Error("the player record is not loaded; no floor is built");
        return;
    }
    gf::SettingComponent* setting = GameEntry::Setting();
    // The flag takes effect once the table holds a level above the user's. The user then moves up
    // one, the old level's floor is forgotten, and the flag is cleared so that the step happens
    // once. Until then it stays set and the finished level is loaded again.
    if (setting && setting->GetBool(HasUnlockedLiftInTheLastLevel) && user->Level() < LevelCount()) {
        user->AddLevel(1);
        saved->ForgetFloor();
        setting->SetBool(HasUnlockedLiftInTheLastLevel, false);
    }
    if (!LoadFloor(user->Level())) return;

    // Asked only after the level-up and LoadFloor, since both can call ForgetFloor on the record.
    const bool resume = saved->Buildings().has_value();
    if (resume) {
        // A resumed floor places the boss from the layout, so he can be made before the scenery.
        // InitCamera needs his transform and would do nothing without it, and the Playing state
        // makes the camera follow him.
        InitPlayer(Root()->TransformPoint(m_currentLevelConfig.PlayerInitPosition));
        InitCamera(GetBossTransform());
        InitEnvironment(false);
        SetGameState(GameState::Playing);
    } else {
        if (auto* items = ProxyManager::ItemProxy()) {
            items->ClearCash();
            items->ClearItems();
        }
        // InitBuildings reads its lists from the saved record even for a fresh floor, so the
        // record has to take in the layout before that call.
        saved->EnterNewLevel(m_currentLevelConfig);
        InitEnvironment(true);
        // The fresh floor needs its scenery first, because the boss starts at the lift; without
        // scenery he starts at the origin.
        InitPlayer(environment_ ? environment_->liftPosition()->position() : eng::Vector3{0, 0, 0});
        SetGameState(GameState::Prepare);
        RideIn();
        TLog::novice_level_1(1);
        if (auto* porters = ProxyManager::RecruitmentProxy()) porters->ClearRecruitmentProxyData();
    }
    InitBuildings(!resume);
    if (auto* guide = NewUserGuideManager::Instance()) guide->Init();
    // Sent after scenery, player and buildings have been set up, so listeners can look them up.
    EventManager::Instance().NotifyEvent(Constant::Event::GameManagerInitiated, EventManager::EmptyArgs());
    if (auto* props = RewardedPropsManager::Instance()) props->Init();
}

void GameManager::EnterNewLevel(bool addLevel) {
    // The old floor is gone from here on, so each early return below leaves an empty one.
    ClearRes();
    UserProxy* user = ProxyManager::UserProxy();
    if (!user || !ProxyManager::BuildingProxy()) {
        GameLog("GameManager").Error("the player record is not loaded; no floor is built");
        return;
    }
    // Compares the level being left, so it must come before AddLevel.
    if (user->Level() == 2)
        if (auto* guide = NewUserGuideManager::Instance()) guide->NextGuide(4);
    // On the last level nothing is added and the same level is built again.
    if (addLevel && user->Level() < LevelCount()) user->AddLevel(1);
    TLog::home_page_show();
    if (auto* setting = GameEntry::Setting()) setting->SetBool(HasBoxOfDiamondsInNewFloor, true);
    if (!LoadFloor(user->Level())) return;
    BuildFreshFloor();
    EventManager::Instance().NotifyEvent(Constant::Event::GameManagerInitiated, EventManager::EmptyArgs());
    if (FloorHud* hud = Hud()) hud->RefreshTransportButtonState();
    if (GameServer* server = GameServer::Instance()) server->SendKeyAction();
}

// Shared by EnterNewLevel and by InitBuildings when a saved floor no longer fits. The call back
// into InitBuildings passes true, which skips the fit check and so cannot loop.
void GameManager::BuildFreshFloor() {
    if (auto* saved = ProxyManager::BuildingProxy()) saved->EnterNewLevel(m_currentLevelConfig);
    InitEnvironment(true);
    InitBuildings(true);
    InitPlayer(environment_ ? environment_->liftPosition()->position() : eng::Vector3{0, 0, 0});
    SetGameState(GameState::Prepare);
    RideIn();
}

void GameManager::RideIn() {
    LevelEnvironment* env = environment_.get();
    // Without scenery there is no lift to ride, and FixedUpdate falls back to following the boss.
    if (!env) return;
    if (auto* lift = env->lift.get()) lift->ComeFromPreFloor();
    cameraTarget = env->liftPosition();
}

void GameManager::ClearRes() {
    auto* pools = PrefabPoolManager::Instance();
    const auto units = m_allElements;  // despawning may reach back into the registry
    // The registry is emptied before the first unit is despawned, so code reached from a despawn
    // does not find units that are about to go.
    m_allElements.clear();
    m_buildings.clear();
    for (const auto& ref : units) {
        TUnit* unit = ref.get();
        if (!unit) continue;
        // The recycle handler comes off first; otherwise OnUnitRecycle could run for this unit in
        // the middle of the sweep. The key comes from the reference, the same way OnElementCreate
        // made it.
        if (auto it = recycleKeys_.find(ref.key()); it != recycleKeys_.end()) unit->RemoveOnRecycle(it->second);
        if (pools && unit->IsSpawned()) pools->Despawn(unit);
    }
    recycleKeys_.clear();
    m_goodsStorages.clear();
    m_ConveyorBelts.clear();
    m_settlementClerks.clear();
    m_aiPorterPlatforms.clear();
    m_GearSettlementParts.clear();
    // These single references are not lists but belong to the old floor too, and the boss's are
    // included: a new floor needs InitPlayer again.
    m_recruitment.reset();
    m_factoryImprovement.reset();
    m_CarMakingPart.reset();
    bossUnit_.reset();
    transportation_.reset();
    m_boss.reset();
    cameraTarget.reset();
    if (auto* env = environment_.get()) eng::Destroy(env->gameObject());
    environment_.reset();
    if (auto* items = ProxyManager::ItemProxy()) items->ClearCash();
}

// The porters and the overseer walk on the ground the scenery marks; the old floor's scenery is still
// alive until the end of the frame, so only the new copy's boxes are taken.
static void BuildFloorNavigation(eng::GameObject& scenery) {
    eng::NavigationWorld* nav = eng::NavMesh::World();
    if (!nav) return;
    eng::NavMeshBuildInput input;
    input.includeSceneSources = false;
    // Obstacle boxes and ground boxes are sorted into separate inputs, and inactive defaults
    // aside, the test below depends on the ground list alone.
    for (auto* source : scenery.GetComponentsInChildren<eng::NavMeshBoxSource>())
        (source->obstacle() ? input.obstacles : input.groundBoxes).push_back(source->WorldBox());
    if (input.groundBoxes.empty()) {  // nothing walks on this floor but the boss
        // Without this the mesh of the previous floor would stay in use.
        nav->Clear();
        return;
    }
    if (!nav->Build(input)) GameLog("GameManager").Error("no navigation mesh for '{0}'", scenery.name());
}

void GameManager::InitEnvironment(bool liftdown) {
    HideBuildingUnlockBubble();
    if (auto* old = environment_.get()) eng::Destroy(old->gameObject());
    environment_.reset();
    // Set by LoadFloor; before its first success there is no scenery to choose.
    if (!currentLevel_) return;
    eng::GameObject* scenery =
        ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), currentLevel_->EnvironmentAssetId());
    if (!scenery) {
        GameLog("GameManager").Error("no scenery {0}", Num(currentLevel_->EnvironmentAssetId()));
        return;
    }
    eng::GameObject* copy = eng::Instantiate(*scenery, Root());
    // The copy must be running even if the template is kept inactive.
    copy->SetActive(true);
    environment_ = copy->GetComponent<LevelEnvironment>();
    BuildFloorNavigation(*copy);
    if (auto* env = environment_.get()) {
        env->Init(liftdown);
        // Only an arrival by lift puts the camera here. On a resumed floor StartOfPlay has already
        // placed it by the boss, and this would pull it away.
        if (liftdown) InitCamera(env->liftPosition());
    }
}

void GameManager::InitCamera(eng::Transform* reference) {
    eng::Camera* camera = mainCamera.get();
    if (!camera || !reference) return;
    // Jumps straight to the place, unlike FixedUpdate, which glides. The angles are set here as
    // well, while FixedUpdate changes the position alone.
    camera->transform()->set_position(reference->position() + cameraData().RelativePosition);
    camera->transform()->set_eulerAngles(cameraData().EularAngle);
}

// Looks from the record to the layout: each saved building and pad needs a layout record with the
// same id, and one miss rejects the whole floor. Empty entries are passed over, a missing list
// counts as fitting, and layout records absent from the save are not noticed.
bool GameManager::SavedFloorMatchesLayout() const {
    const BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (!saved) return true;
    if (saved->Buildings())
        for (const auto& data : *saved->Buildings())
            if (data && !GetBuildingPoolTransform(data->id)) return false;
    if (saved->UnlockBuildings())
        for (const auto& pad : *saved->UnlockBuildings())
            if (pad && !GetPriceFloorPoolTransform(pad->id)) return false;
    return true;
}

void GameManager::InitBuildings(bool fromLayout) {
    BuildingProxy* saved = ProxyManager::BuildingProxy();
    if (!saved) return;
    if (!fromLayout && !SavedFloorMatchesLayout()) {
        GameLog("GameManager")
            .Warning("the saved floor does not match layout {0}; the floor is built afresh",
                     Num(LayoutAssetBase + currentLevelNumber_));
        // Scenery and player may exist already at this point, so everything is cleared before the
        // floor is built anew.
        ClearRes();
        if (auto* setting = GameEntry::Setting()) setting->SetBool(HasBoxOfDiamondsInNewFloor, true);
        BuildFreshFloor();
        return;
    }
    // value_or yields a copy, so the loop stays valid even if creating a building changes the
    // record's own list. The pads below are handled the same way.
    const BuildingList buildings = saved->Buildings().value_or(BuildingList{});
    for (const auto& data : buildings) {
        if (!data) continue;
        if (!GetBuildingPoolTransform(data->id)) {
            GameLog("GameManager")
                .Error("layout {0} has no building {1}; skipped", Num(LayoutAssetBase + currentLevelNumber_),
                       Num(data->id));
            continue;
        }
        UnitCreator::Instance().CreateBuilding(data, Root(), true, false);
    }
    const UnlockBuildingList pads = saved->UnlockBuildings().value_or(UnlockBuildingList{});
    for (const auto& data : pads) {
        if (!data) continue;
        const PriceFloorPoolTransform* found = GetPriceFloorPoolTransform(data->id);
        if (!found) {
            GameLog("GameManager")
                .Error("layout {0} has no pad {1}; skipped", Num(LayoutAssetBase + currentLevelNumber_), Num(data->id));
            continue;
        }
        const PriceFloorPoolTransform record = *found;
        TUnit* unit =
            UnitCreator::Instance().CreateUnit(record.AssetId, Root(), record.LocalPos,
                                               record.LocalRotation.eulerAngles(), record.LocalScale, true, false);
        if (auto* pad = dynamic_cast<PriceFloor*>(unit)) pad->Init(record, data);
    }
}

// ---- boss and camera

void GameManager::InitPlayer(std::optional<eng::Vector3> position) {
    if (TUnit* old = bossUnit_.get()) {
        // Read before DoRecycle, after which the old boss's place can no longer be relied on. A
        // caller that gives no position thus gets the new boss where the old one stood.
        if (!position) position = old->transform()->position();
        old->DoRecycle();
    }
    bossUnit_.reset();
    m_boss.reset();
    const eng::Vector3 at = position.value_or(eng::Vector3{0, 0, 0});
    UserProxy* user = ProxyManager::UserProxy();
    // The skin in use is a position in the "Skin" table; one outside it falls back to the first row.
    const DRSkin* skin = nullptr;
    if (auto* skins = Table<DRSkin>(); skins && user) {
        const auto rows = skins->GetAllDataRows();
        const int at = user->userModel().UsingSkin;
        // With 4 rows, UsingSkin 3 picks rows[3], while 4 or -1 picks rows[0]. An empty table
        // leaves skin null.
        if (!rows.empty()) skin = rows[at >= 0 && at < static_cast<int>(rows.size()) ? static_cast<size_t>(at) : 0];
    }
    if (!skin) {
        GameLog("GameManager").Error("no skin to make the boss from");
        return;
    }
    TUnit* unit = UnitCreator::Instance().CreateUnit(skin->AssetId(), nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false);
    if (!unit) return;
    bossUnit_ = unit;
    m_boss = unit->GetComponent<Boss>();
    // Needs bossUnit_ and m_boss set, and is called even for a boss on foot, because it also
    // points the camera at him.
    ChangeTransportation();
    if (auto* helper = playerBuffHelper.get()) helper->Init();
}

void GameManager::ChangeTransportation() {
    UserProxy* user = ProxyManager::UserProxy();
    TUnit* boss = bossUnit_.get();
    const int id = user ? user->userModel().UsingTransport : 0;
    if (id != 0) {
        // The old vehicle goes back first, but the boss is not told to walk, as a new vehicle
        // normally follows at once.
        DismountBoss(true);
        auto* vehicles = Table<DRTransportation>();
        const DRTransportation* row = vehicles ? vehicles->GetDataRow(id) : nullptr;
        if (!row) {
            GameLog("GameManager").Warning("no \"Transportation\" row {0}", Num(id));
        } else if (boss) {
            const eng::Vector3 p = boss->transform()->position();
            // The vehicle takes the boss's x and z and stands at height 0: a boss at (3, 1.2, 5)
            // gets it at (3, 0, 5).
            transportation_ = UnitCreator::Instance().CreateUnit(row->AssetId(), nullptr, {p.x, 0, p.z}, {0, 0, 0},
                                                                 {1, 1, 1}, false, false);
            MountBoss(*row);
        }
        // No new vehicle after all: the boss walks again.
        if (Boss* b = m_boss.get(); b && !b->curTransportation()) DismountBoss(false);
    } else {
        if (boss) {
            eng::Transform* t = boss->transform();
            // An id of 0 means walking. The boss is taken off his parent with his world place
            // kept, then lowered to height 0, before DismountBoss recycles the vehicle he may be
            // attached to.
            t->SetParent(nullptr, true);
            const eng::Vector3 p = t->position();
            t->set_position({p.x, 0, p.z});
        }
        DismountBoss(false);
    }
    // The former target may be the vehicle just recycled, so the camera is given whatever carries
    // the boss now.
    cameraTarget = GetBossTransform();
}

eng::Transform* GameManager::GetBossTransform() const {
    // The vehicle wins while there is one; the camera and the factory office rely on this to treat
    // rider and vehicle as one.
    if (TUnit* vehicle = transportation_.get()) return vehicle->transform();
    if (TUnit* boss = bossUnit_.get()) return boss->transform();
    return nullptr;
}

void GameManager::HideBossCollider(bool hide) {
    TUnit* boss = bossUnit_.get();
    if (!boss) return;
    // Inactive children are included, so a part switched on later does not bring back an enabled
    // collider.
    for (auto* collider : boss->GetComponentsInChildren<eng::Collider>(true)) collider->set_enabled(!hide);
    if (Boss* b = m_boss.get()) b->HideCollider(hide);
}

void GameManager::SetGameState(GameState state) {
    switch (state) {
        // The camera target is left alone here, so the view stays on what it was following.
        case GameState::Success: HideBossCollider(true); break;
        case GameState::Playing:
            HideBossCollider(false);
            // Takes the transform at the time of the change, so the boss should exist by then;
            // with none, FixedUpdate looks for him again.
            cameraTarget = GetBossTransform();
            break;
        case GameState::Prepare:
            if (auto* env = environment_.get()) cameraTarget = env->liftPosition();
            HideBossCollider(true);
            break;
        case GameState::Guide: break;
    }
    // Done for each state, even when the state is set again, so steering from before does not
    // carry over.
    if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
    gameState_ = state;
}

void GameManager::FixedUpdate() {
    // The boss moves before the camera is placed, so the camera aims at his position of this step
    // instead of lagging one behind.
    if (gameState_ == GameState::Playing)
        if (Boss* boss = m_boss.get()) boss->Move();
    eng::Camera* camera = mainCamera.get();
    if (!camera) return;
    eng::Transform* target = cameraTarget.get();
    // Covers a target that is gone or switched off, such as the lift point of cleared scenery.
    if (!target || !target->gameObject()->activeInHierarchy()) target = GetBossTransform();
    if (!target) return;
    eng::Transform* cam = camera->transform();
    const eng::Vector3 goal = target->position() + cameraData().RelativePosition;
    // Closes a fixed share of the remaining distance per step. If step time times rate is 0.1, a
    // camera 5 units away moves 0.5, then 0.45, and so slows down as it nears the goal.
    cam->set_position(eng::Vector3::Lerp(cam->position(), goal, eng::Time::fixedDeltaTime() * CameraFollowRate));
}

// ---- registry

void GameManager::OnElementCreate(TUnit& unit) {
    // The tests below are independent, not alternatives, since a unit can be of several kinds: a
    // conveyor belt is also a Building and goes into both lists. A new kind of list added here
    // needs its counterpart in OnUnitRecycle and ClearRes.
    m_allElements.emplace_back(&unit);
    if (auto* b = dynamic_cast<Building*>(&unit)) m_buildings.emplace_back(b);
    if (auto* s = dynamic_cast<GoodsStorage*>(&unit)) m_goodsStorages.emplace_back(s);
    if (auto* c = dynamic_cast<ConveyorBelt*>(&unit)) m_ConveyorBelts.emplace_back(c);
    if (auto* p = dynamic_cast<AiPorterPlatform*>(&unit)) m_aiPorterPlatforms.emplace_back(p);
    if (auto* s = dynamic_cast<SettlementClerk*>(&unit)) m_settlementClerks.emplace_back(s);
    if (auto* r = dynamic_cast<RKGame::Recruitment*>(&unit)) m_recruitment = r;
    if (auto* f = dynamic_cast<RKGame::FactoryImprovement*>(&unit)) m_factoryImprovement = f;
    if (auto* g = dynamic_cast<GearSettlementPart*>(&unit)) m_GearSettlementParts.emplace_back(g);
    if (auto* c = dynamic_cast<RKGame::CarMakingPart*>(&unit)) m_CarMakingPart = c;
    // The handler keeps a reference instead of a bare this, so a unit recycled after the manager
    // is gone does not call into it.
    eng::Ref<GameManager> self(this);
    const uint64_t key = eng::Ref<TUnit>(&unit).key();
    // A handler still held under this key is replaced, so that one recycle does not run
    // OnUnitRecycle twice.
    if (auto it = recycleKeys_.find(key); it != recycleKeys_.end()) unit.RemoveOnRecycle(it->second);
    recycleKeys_[key] = unit.AddOnRecycle([self](TUnit& u) {
        if (GameManager* gm = self.get()) gm->OnUnitRecycle(u);
    });
}

template <class T>
void GameManager::Forget(std::vector<eng::Ref<T>>& list, const TUnit& unit) {
    // Compares the addresses as TUnit pointers, so the same test works for each list type. Entries
    // whose unit no longer exists are dropped along the way.
    std::erase_if(list, [&unit](const eng::Ref<T>& r) { return !r || static_cast<const TUnit*>(r.get()) == &unit; });
}

void GameManager::OnUnitRecycle(TUnit& unit) {
    Forget(m_allElements, unit);
    // A unit in its pool is no longer part of the floor, whatever kind it is.
    Forget(m_buildings, unit);
    Forget(m_goodsStorages, unit);
    Forget(m_ConveyorBelts, unit);
    Forget(m_aiPorterPlatforms, unit);
    Forget(m_settlementClerks, unit);
    if (m_recruitment.get() == &unit) m_recruitment.reset();
    if (m_factoryImprovement.get() == &unit) m_factoryImprovement.reset();
    if (m_CarMakingPart.get() == &unit) m_CarMakingPart.reset();
    Forget(m_GearSettlementParts, unit);
    if (bossUnit_.get() == &unit) {
        bossUnit_.reset();
        // The Boss component was taken from the same unit, so it must not stay in use once that
        // unit is pooled.
        m_boss.reset();
    }
    if (transportation_.get() == &unit) transportation_.reset();
    const uint64_t key = eng::Ref<TUnit>(&unit).key();
    if (auto it = recycleKeys_.find(key); it != recycleKeys_.end()) {
        // The handler belongs to the life that ends here; OnElementCreate adds another when the
        // unit is registered again.
        unit.RemoveOnRecycle(it->second);
        recycleKeys_.erase(it);
    }
    // Last, so that the registry has already forgotten the unit when the pool takes it. A unit no
    // longer spawned is not handed back a second time.
    if (auto* pools = PrefabPoolManager::Instance(); pools && unit.IsSpawned()) pools->Despawn(&unit);
}

const BuildingPoolTransform* GameManager::GetBuildingPoolTransform(int id) const {
    // Matches the Index field, not the position in the list, and the first match wins. The pointer
    // leads into m_currentLevelConfig and must not be kept across LoadFloor, which replaces it.
    for (const auto& record : m_currentLevelConfig.allBuildingConfig)
        if (record.Index == id) return &record;
    return nullptr;
}

const PriceFloorPoolTransform* GameManager::GetPriceFloorPoolTransform(int id) const {
    for (const auto& record : m_currentLevelConfig.allPriceConfig)
        if (record.Index == id) return &record;
    return nullptr;
}

// ---- single units

TUnit* GameManager::CreatOverseerPlatform(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eluer) {
    return UnitCreator::Instance().CreateUnit(20040, parent, position, eluer, {1, 1, 1}, false, false);
}
TUnit* GameManager::CreatOverseer(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eluer) {
    return UnitCreator::Instance().CreateUnit(20041, parent, position, eluer, {1, 1, 1}, false, false);
}
AiPorterPlatform* GameManager::CreatAIPorterPlatform(eng::Transform* parent, eng::Vector3 position,
                                                     eng::Vector3 eluer) {
    // Null when no unit was made or the unit is of another kind.
    return dynamic_cast<AiPorterPlatform*>(
        UnitCreator::Instance().CreateUnit(20020, parent, position, eluer, {1, 1, 1}, false, false));
}
TUnit* GameManager::CreatAIPorter(eng::Transform* parent) {
    return UnitCreator::Instance().CreateUnit(20021, parent, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true, false);
}
TUnit* GameManager::CreatTruckPackageItem(eng::Transform* parent, eng::Vector3 position) {
    return UnitCreator::Instance().CreateUnit(22099, parent, position, {0, 0, 0}, {1, 1, 1}, false, false);
}
TUnit* GameManager::CreatClapHand(eng::Vector3 position, eng::Vector3 eluer) {
    return UnitCreator::Instance().CreateUnit(20051, nullptr, position, eluer, {1, 1, 1}, false, false);
}

// ---- the boss's steering, vehicle and carry bar

void GameManager::SetBossVelocity(eng::Vector2 velocity) {
    // FixedUpdate calls Boss::Move in the Playing state alone, so a velocity given in another
    // state does not set him moving from there.
    if (Boss* boss = m_boss.get()) boss->SetVelocity(velocity);
}

eng::Vector2 GameManager::BossVelocity() const {
    const Boss* boss = m_boss.get();
    return boss ? boss->velocity : eng::Vector2{0, 0};
}

void GameManager::MountBoss(const DRTransportation& row) {
    Boss* boss = m_boss.get();
    auto* vehicle = dynamic_cast<Transportation*>(transportation_.get());
    if (!boss || !vehicle) {
        // Logs only a unit of the wrong kind. With no unit at all it just returns, and in both
        // cases ChangeTransportation puts the boss on foot if he has no vehicle.
        if (transportation_.get() && !vehicle)
            GameLog("GameManager").Error("asset {0} is not a vehicle", Num(row.AssetId()));
        return;
    }
    boss->SetCurTransportation(vehicle);
    vehicle->Init(*boss, row);
}

void GameManager::DismountBoss(bool keepRiding) {
    // Taken before anything is recycled, because OnUnitRecycle resets transportation_ while
    // DoRecycle is under way.
    TUnit* old = transportation_.get();
    Boss* boss = m_boss.get();
    // The boss sits on the vehicle; he must not go back to its pool with it.
    if (old && boss && boss->transform()->IsChildOf(old->transform())) boss->transform()->SetParent(nullptr, true);
    if (boss && !keepRiding) {
        BossContorl* c = boss->Controller();
        // A boss who is already walking, with no vehicle and not in the transport state, is not
        // told again. The state is checked too, so one left in it without a vehicle still gets
        // off.
        if (old || boss->curTransportation() || (c && c->GetBossState() == BossState::BossTransportState))
            boss->SetCurTransportation(nullptr);
    }
    // Comes after the boss has been detached and told, so nothing of him still hangs on the
    // vehicle when it is recycled.
    if (old) old->DoRecycle();
    transportation_.reset();
}

CarryProgressBar* GameManager::carryProgressBar() const { return m_carryProgressBar.get(); }

void GameManager::SetCarryProgressBar(CarryProgressBar* bar) {
    m_carryProgressBar = bar;
    // A bar that registers late shows the present load at once.
    ResetCarryProgressBar();
}

void GameManager::ResetCarryProgressBar() {
    CarryProgressBar* bar = m_carryProgressBar.get();
    Boss* boss = m_boss.get();
    CarryItemHelper* stack = boss ? boss->carryItemHelper.get() : nullptr;
    // Bar and boss can appear in either order; until both are there, and the boss has his stack,
    // nothing is shown and a later call has to fill the bar.
    if (!bar || !stack) return;
    bar->SetCount(stack->Count(), stack->capacity());
}

}  // namespace RKGame
