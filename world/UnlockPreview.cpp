/*
 * Connects the trigger area around a price pad with the one preview bubble that GameManager shows.
 * Entering makes the pad the current one and opens the bubble, staying resizes it by the boss's
 * distance, and leaving closes it. The resize and hide steps do nothing unless their pad is still
 * the current one.
 */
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

// Searches the parents again while the reference is empty, so a pad that Awake did not find can
// still turn up at a later trigger call.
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
    // Set before the bubble is shown, so that this pad passes the check in the later resize and
    // hide calls. A pad entered later takes the place over.
    gm->currentPriceFloor = this;
    gm->ShowBuildingUnlockBubble(priceFloorPoolTransform, transform());
}

void PriceFloor::HideUnlockBubble() {
    GameManager* gm = GameManager::Instance();
    // Where two areas overlap, the boss enters the second before leaving the first; without this
    // check the first pad's exit would close the second pad's bubble.
    if (gm && gm->currentPriceFloor.get() == this) gm->HideBuildingUnlockBubble();
}

// Falls from 1 at a distance of 1 or less to 0.5 at 3 or more. A distance of 2 gives (3 - 2) *
// 0.25 + 0.5 = 0.75.
float PriceFloor::BubbleSizeAt(float distance) {
    // NaN would pass through std::clamp unchanged and become the bubble's size.
    if (!std::isfinite(distance)) return 0.5f;
    return std::clamp((3.0f - distance) * 0.5f * 0.5f, 0.0f, 0.5f) + 0.5f;
}

void PriceFloor::SetUnlockBubbleScale() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->currentPriceFloor.get() != this) return;
    eng::Transform* boss = gm->GetBossTransform();
    if (!boss) return;
    eng::Vector3 a = boss->position(), b = transform()->position();
    // Height is dropped, so only the distance along the floor counts.
    a.y = b.y = 0;
    const float padScale = transform()->localScale().x;
    // A pad scaled to nothing (or mirrored) measures in world units instead.
    const float unit = std::abs(padScale) > 1e-4f ? std::abs(padScale) : 1.0f;
    // Dividing by the pad's scale stretches the range with the pad: at scale 2, a boss 4 units
    // away counts as 2 and gets size 0.75.
    gm->SetBubbleSize(BubbleSizeAt(eng::Vector3::Distance(a, b) / unit));
}

}  // namespace RKGame
