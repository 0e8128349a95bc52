/*
 * Turns a paid pad into working buildings and shows a small picture of what a pad will build. On
 * payment the layout gives the building ids, each building goes into the floor's record, and the
 * pads that depend on the paid one are then placed. The floor record decides what is open or
 * unlocked and the layout decides what stands where, so both are asked before anything is made.
 * The preview builds separate copies from the pool and leaves the floor record alone. Showing and
 * hiding share the bubble, the copies and the cameras, and a show may interrupt a hide that is
 * still shrinking.
 */
#include "world/GameManager.h"

// The level driver's unlocking: a paid pad creates its buildings and opens the pads that depend on
// it; the preview bubble shows what a pad will build.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/ZNAdManager.h"
#include "data/SoundExtension.h"
#include "data/SoundIds.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/SettingComponent.h"
#include "framework/SoundComponent.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/FloorHud.h"
#include "world/PriceFloor.h"
#include "world/UnitCreator.h"
#include "world/UnlockPreview.h"
#include "world/actors/Joystick.h"

namespace RKGame {
namespace {
constexpr int UnlockSoundId = SoundId::Unlock;
// These ids count only together with the level, so pad 1002 on level 3 unlocks like an ordinary
// pad.
constexpr int VehicleUnlockLevel = 2, VehicleUnlockId = 1002, DoubleRevenueUnlockId = 1001;
// On level 3, building 27 starts with the count list {20} and the item list {12}; other buildings
// are created from their id alone.
constexpr int StockedBuildingLevel = 3, StockedBuildingId = 27, StockedItemId = 12, StockedCount = 20;

std::string Num(int n) { return std::to_string(n); }

// Without a user record the level is 0, which matches none of the special levels above.
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

void PlaySound(int id) {
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, id);
}
}  // namespace

// The checks come before the first change, so a refused pad leaves the floor as it was. The shared
// pointer is held by value, which keeps the record alive to the end even if the floor lets go of
// it on the way.
void GameManager::CreateUnlockBuilding(std::shared_ptr<UnlockBuildingData> saved) {
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (!saved || !floor) {
        GameLog("CreateUnlockBuilding").Error("no pad record");
        return;
    }
    const int id = saved->id;
    if (floor->IsUnlocked(id)) {
        GameLog("CreateUnlockBuilding").Warning("pad {0} is already unlocked", Num(id));
        return;
    }
    // A pad of a floor that was left meanwhile is no longer among the open pads.
    if (!floor->IsOpen(*saved)) {
        GameLog("CreateUnlockBuilding").Warning("pad {0} is not open on this floor", Num(id));
        return;
    }
    const PriceFloorPoolTransform* found = GetPriceFloorPoolTransform(id);
    if (!found) {
        GameLog("CreateUnlockBuilding").Error("the layout has no pad {0}", Num(id));
        return;
    }
    // A copy, so the calls below do not depend on a pointer into the layout.
    const PriceFloorPoolTransform record = *found;
    const int level = PlayerLevel();
    eng::Transform* root = buildingRoot ? buildingRoot.get() : transform();
    for (int buildingId : record.UnlockItems) {
        // A building missing from the layout is passed over, but the pad still counts as paid and
        // the rest of its list is built.
        if (!GetBuildingPoolTransform(buildingId)) {
            GameLog("CreateUnlockBuilding")
                .Error("the layout has no building {0} for pad {1}; skipped", Num(buildingId), Num(id));
            continue;
        }
        std::shared_ptr<BuildingData> data =
            level == StockedBuildingLevel && buildingId == StockedBuildingId
                ? BuildingData::Create(buildingId, std::vector<int>{StockedCount}, std::vector<int>{StockedItemId})
                : BuildingData::Create(buildingId);
        Building* building = UnitCreator::Instance().CreateBuilding(data, root, true, true);
        // The record is added whether or not a unit came back; only the log entry below needs the
        // unit itself.
        floor->AddBuilding(data);
        if (building) {
            if (dynamic_cast<ConveyorBelt*>(building))
                TLog::line_machine_unlock(buildingId);
            else
                TLog::line_staff_unlock(buildingId);
        }
    }
    PlaySound(UnlockSoundId);
    // The unlock is recorded before the dependent pads are examined, because that step asks the
    // floor which pads are already unlocked.
    floor->UnlockBuilding(*saved);
    CheckUnlockDependence(record);
    EventManager::Instance().NotifyEvent(Constant::Event::OnUnlockAnItem, EventArgs{std::any(id)});
    // Saving waits until the new buildings, the unlock and the newly opened pads are all in the
    // record, so they are stored together.
    floor->SaveBoth();
    gf::SettingComponent* setting = GameEntry::Setting();
    if (level == VehicleUnlockLevel && id == VehicleUnlockId) {
        if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
        if (setting) setting->SetBool(Constant::Setting::HasUnlockedTransportatioin, true);
        if (FloorHud* hud = Hud()) hud->ShowTransportGuide();
    }
    if (level == VehicleUnlockLevel && id == DoubleRevenueUnlockId) {
        ZNAdManager::SetShouldShowInterAds(true);
        if (setting) setting->SetBool(Constant::Setting::HasUnlockedDoubleRevenue, true);
        if (FloorHud* hud = Hud()) hud->ShowDoubleRevenueButton();
    }
}

// Reads only the floor record and the layout, so a pad reachable from two paid pads is opened by
// the first and skipped by the second.
void GameManager::CheckUnlockDependence(const PriceFloorPoolTransform& record) {
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (!floor) return;
    eng::Transform* root = buildingRoot ? buildingRoot.get() : transform();
    for (int padId : record.UnlockDependence) {
        if (floor->IsUnlocked(padId) || floor->IsOpen(padId)) continue;
        const PriceFloorPoolTransform* found = GetPriceFloorPoolTransform(padId);
        if (!found) {
            GameLog("CheckUnlockDependence").Error("the layout has no pad {0}; skipped", Num(padId));
            continue;
        }
        const PriceFloorPoolTransform next = *found;
        std::shared_ptr<UnlockBuildingData> data = UnlockBuildingData::Create(padId);
        // The floor and the pad's Init are handed the same record object, so the paid pad can
        // later be matched with the open ones.
        floor->AddUnlockBuilding(data);
        TUnit* unit = UnitCreator::Instance().CreateUnit(next.AssetId, root, next.LocalPos,
                                                         next.LocalRotation.eulerAngles(), next.LocalScale, true, true);
        if (auto* pad = dynamic_cast<PriceFloor*>(unit))
            pad->Init(next, data);
        else if (unit)
            GameLog("CheckUnlockDependence").Error("asset {0} is not a pad", Num(next.AssetId));
    }
}

// ---- the unlock preview

void GameManager::ShowBuildingUnlockBubble(const PriceFloorPoolTransform& record, eng::Transform* pad) {
    if (auto* cam = unlockBuildingRenderCamera.get()) cam->gameObject()->SetActive(true);
    if (auto* stage = unlockBuildingRenderPoint.get()) stage->gameObject()->SetActive(true);
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    if (TUnit* old = buildingRenderBubble.get()) {
        // Completing the tweens runs the callback set in HideBuildingUnlockBubble, which clears
        // the reference and recycles the bubble. The reference is therefore read again: if it is
        // still set, no shrink was running and the bubble is recycled here; if it is empty, the
        // bubble's own flag prevents a second recycle.
        tween::KillAll(old->transform(), true);  // a shrink under way ends now
        if (TUnit* still = buildingRenderBubble.get())
            still->DoRecycle();
        else if (!old->recyled)
            old->DoRecycle();
    }
    buildingRenderBubble.reset();
    for (auto& copy : buildingsInRenderBubble)
        if (Building* b = copy.get(); b && pools) pools->Despawn(b);
    buildingsInRenderBubble.clear();
    // With no pad the call ends here, after the old preview has been cleared.
    if (!pad) return;

    eng::Transform* root = buildingRoot ? buildingRoot.get() : transform();
    TUnit* bubble = UnitCreator::Instance().CreateUnit(
        BuildingRenderBubble::AssetId, root, pad->position() + eng::Vector3{0, BuildingRenderBubble::Height, 0},
        BuildingRenderBubble::Euler, eng::Vector3::one() * BuildingRenderBubble::StartScale, false, false);
    if (bubble) {
        eng::Transform* t = bubble->transform();
        // Done after creation because the forward axis depends on the rotation the bubble was
        // given.
        t->set_position(t->position() - t->forward() * BuildingRenderBubble::PullBack);
        buildingRenderBubble = dynamic_cast<BuildingRenderBubble*>(bubble);
        if (!buildingRenderBubble) bubble->DoRecycle();
    }
    // Switched after the old bubble's callback, which may just have turned this camera off.
    if (auto* cam = unlockBubbleCamera.get()) cam->gameObject()->SetActive(bool(buildingRenderBubble));

    eng::Transform* stage = unlockBuildingRenderPoint.get();
    const BuildingPoolTransform* reference = nullptr;
    for (size_t i = 0; i < record.UnlockItems.size(); ++i) {
        const BuildingPoolTransform* layout = GetBuildingPoolTransform(record.UnlockItems[i]);
        if (!layout) continue;
        // Both ends of the range are left out of the picture.
        if (layout->AssetId >= BuildingRenderBubble::SkipAssetFrom &&
            layout->AssetId <= BuildingRenderBubble::SkipAssetTo)
            continue;
        eng::Vector3 at{0, 0, 0};
        // The first listed building stands at the stage's origin and the others keep their
        // distance from it: with the first at (4, 0, 2) and the next at (6, 0, 2), the second copy
        // goes to (2, 0, 0).
        if (i == 0)
            reference = layout;
        else if (reference)
            at = layout->LocalPos - reference->LocalPos;
        Building* copy = pools ? pools->Spawn<Building>(layout->AssetId) : nullptr;
        if (!copy) {
            GameLog("ShowBuildingUnlockBubble").Warning("no building to picture for asset {0}", layout->AssetId);
            continue;
        }
        eng::Transform* t = copy->transform();
        // The parent is set first because the position, angles and scale that follow are relative
        // to it.
        t->SetParent(stage, false);
        t->set_localPosition(at);
        t->set_localEulerAngles(layout->LocalRotation.eulerAngles());
        t->set_localScale(layout->LocalScale);
        copy->StopWorking();
        buildingsInRenderBubble.emplace_back(copy);
    }
}

// The stage, its camera and the copies go at once, while the bubble shrinks first and is recycled
// when the tween completes.
void GameManager::HideBuildingUnlockBubble() {
    currentPriceFloor.reset();
    if (auto* cam = unlockBuildingRenderCamera.get()) cam->gameObject()->SetActive(false);
    if (auto* stage = unlockBuildingRenderPoint.get()) stage->gameObject()->SetActive(false);
    if (TUnit* bubble = buildingRenderBubble.get()) {
        SpawnRef<TUnit> life(bubble);
        tween::KillAll(bubble->transform());
        // The callback runs later, when the driver or the bubble may be gone, so it holds checked
        // references instead of raw pointers.
        eng::Ref<GameManager> self(this);
        // The bubble stays known while it shrinks, so a new preview can end the shrinking at once.
        tween::Scale(bubble->transform(), 0.0f, BuildingRenderBubble::ShrinkSeconds)
            .SetTarget(bubble->transform())
            .OnComplete([life, self] {
                TUnit* b = life.get();
                GameManager* gm = self.get();
                // Cleared only if it still names this bubble, so a newer preview is not lost. It
                // is cleared before the recycle, which the show method relies on when it reads the
                // reference again.
                if (gm && b && gm->buildingRenderBubble.get() == b) gm->buildingRenderBubble.reset();
                if (b) b->DoRecycle();
                // The camera stays on if another bubble has taken this one's place.
                if (gm && !gm->buildingRenderBubble)
                    if (auto* cam = gm->unlockBubbleCamera.get()) cam->gameObject()->SetActive(false);
            });
    } else if (auto* cam = unlockBubbleCamera.get()) {
        cam->gameObject()->SetActive(false);
    }
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    for (auto& copy : buildingsInRenderBubble)
        if (Building* b = copy.get(); b && pools) pools->Despawn(b);
    buildingsInRenderBubble.clear();
}

// Sets one scale on all three axes, so 0.5 gives (0.5, 0.5, 0.5); without a bubble it does
// nothing.
void GameManager::SetBubbleSize(float size) {
    if (TUnit* bubble = buildingRenderBubble.get()) bubble->transform()->set_localScale(eng::Vector3::one() * size);
}

}  // namespace RKGame
