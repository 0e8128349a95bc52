#include "world/UnlockPreview.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/GameManager.h"
#include "world/PriceFloor.h"
#include "world/UnitCreator.h"

namespace RKGame {

// ---- the area around a pad

void BubbleShowArea::Awake() { priceFloor = GetComponentInParent<PriceFloor>(true); }

PriceFloor* BubbleShowArea::Pad() {
    if (!priceFloor) priceFloor = GetComponentInParent<PriceFloor>(true);
    return priceFloor.get();
}

void BubbleShowArea::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (PriceFloor* pad = Pad()) pad->ShowUnlockBubble();
}

void BubbleShowArea::OnTriggerStay(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (PriceFloor* pad = Pad()) pad->SetUnlockBubbleScale();
}

void BubbleShowArea::OnTriggerExit(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (PriceFloor* pad = Pad()) pad->HideUnlockBubble();
}

// ---- the pad's side

void PriceFloor::ShowUnlockBubble() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->currentPriceFloor = this;
    gm->ShowBuildingUnlockBubble(priceFloorPoolTransform, transform());
}

void PriceFloor::HideUnlockBubble() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->currentPriceFloor.get() == this) gm->HideBuildingUnlockBubble();
}

float PriceFloor::BubbleSizeAt(float distance) {
    if (!std::isfinite(distance)) return 0.5f;
    return std::clamp((3.0f - distance) * 0.5f * 0.5f, 0.0f, 0.5f) + 0.5f;
}

void PriceFloor::SetUnlockBubbleScale() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->currentPriceFloor.get() != this) return;
    eng::Transform* boss = gm->GetBossTransform();
    if (!boss) return;
    eng::Vector3 a = boss->position(), b = transform()->position();
    a.y = b.y = 0;
    const float padScale = transform()->localScale().x;
    // A pad scaled to nothing (or mirrored) measures in world units instead.
    const float unit = std::abs(padScale) > 1e-4f ? std::abs(padScale) : 1.0f;
    gm->SetBubbleSize(BubbleSizeAt(eng::Vector3::Distance(a, b) / unit));
}

// ---- the level driver's side

void GameManager::ShowBuildingUnlockBubble(const PriceFloorPoolTransform& record, eng::Transform* pad) {
    if (auto* cam = unlockBuildingRenderCamera.get()) cam->gameObject()->SetActive(true);
    if (auto* stage = unlockBuildingRenderPoint.get()) stage->gameObject()->SetActive(true);
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    if (TUnit* old = buildingRenderBubble.get()) {
        tween::KillAll(old->transform(), true);  // a shrink under way ends now
        if (TUnit* still = buildingRenderBubble.get()) still->DoRecycle();
        else if (!old->recyled) old->DoRecycle();
    }
    buildingRenderBubble.reset();
    for (auto& copy : buildingsInRenderBubble)
        if (Building* b = copy.get(); b && pools) pools->Despawn(b);
    buildingsInRenderBubble.clear();
    if (!pad) return;

    eng::Transform* root = buildingRoot ? buildingRoot.get() : transform();
    TUnit* bubble = UnitCreator::Instance().CreateUnit(BuildingRenderBubble::AssetId, root,
                                                       pad->position() + eng::Vector3{0, BuildingRenderBubble::Height, 0},
                                                       BuildingRenderBubble::Euler, eng::Vector3::one() * BuildingRenderBubble::StartScale,
                                                       false, false);
    if (bubble) {
        eng::Transform* t = bubble->transform();
        t->set_position(t->position() - t->forward() * BuildingRenderBubble::PullBack);
        buildingRenderBubble = dynamic_cast<BuildingRenderBubble*>(bubble);
        if (!buildingRenderBubble) bubble->DoRecycle();
    }

    eng::Transform* stage = unlockBuildingRenderPoint.get();
    const BuildingPoolTransform* reference = nullptr;
    for (size_t i = 0; i < record.UnlockItems.size(); ++i) {
        const BuildingPoolTransform* layout = GetBuildingPoolTransform(record.UnlockItems[i]);
        if (!layout) continue;
        if (layout->AssetId >= BuildingRenderBubble::SkipAssetFrom && layout->AssetId <= BuildingRenderBubble::SkipAssetTo) continue;
        eng::Vector3 at{0, 0, 0};
        if (i == 0) reference = layout;
        else if (reference) at = layout->LocalPos - reference->LocalPos;
        Building* copy = pools ? pools->Spawn<Building>(layout->AssetId) : nullptr;
        if (!copy) {
            GameLog("ShowBuildingUnlockBubble").Warning("no building to picture for asset {0}", layout->AssetId);
            continue;
        }
        eng::Transform* t = copy->transform();
        t->SetParent(stage, false);
        t->set_localPosition(at);
        t->set_localEulerAngles(layout->LocalRotation.eulerAngles());
        t->set_localScale(layout->LocalScale);
        copy->StopWorking();
        buildingsInRenderBubble.emplace_back(copy);
    }
}

void GameManager::HideBuildingUnlockBubble() {
    currentPriceFloor.reset();
    if (auto* cam = unlockBuildingRenderCamera.get()) cam->gameObject()->SetActive(false);
    if (auto* stage = unlockBuildingRenderPoint.get()) stage->gameObject()->SetActive(false);
    if (TUnit* bubble = buildingRenderBubble.get()) {
        SpawnRef<TUnit> life(bubble);
        tween::KillAll(bubble->transform());
        eng::Ref<GameManager> self(this);
        // The bubble stays known while it shrinks, so a new preview can end the shrinking at once.
        tween::Scale(bubble->transform(), 0.0f, BuildingRenderBubble::ShrinkSeconds).SetTarget(bubble->transform()).OnComplete([life, self] {
            TUnit* b = life.get();
            if (GameManager* gm = self.get(); gm && b && gm->buildingRenderBubble.get() == b) gm->buildingRenderBubble.reset();
            if (b) b->DoRecycle();
        });
    }
    PrefabPoolManager* pools = PrefabPoolManager::Instance();
    for (auto& copy : buildingsInRenderBubble)
        if (Building* b = copy.get(); b && pools) pools->Despawn(b);
    buildingsInRenderBubble.clear();
}

void GameManager::SetBubbleSize(float size) {
    if (TUnit* bubble = buildingRenderBubble.get()) bubble->transform()->set_localScale(eng::Vector3::one() * size);
}

}  // namespace RKGame
