#pragma once
// The unlock preview: a bubble over a price pad showing the buildings the pad will build, as still
// copies on a hidden stage that a second camera films. One pad's preview shows at a time.
#include "engine/Component.h"
#include "engine/Object.h"
#include "world/TUnit.h"

namespace eng {
class Collider;
}

namespace RKGame {

class PriceFloor;

/// The bubble unit (asset 10502); its template shows the preview camera's picture.
class BuildingRenderBubble : public TUnit {
    ENG_TYPE(BuildingRenderBubble, TUnit)

public:
    static constexpr int AssetId = 10502;
    // Seen from the game camera, the bubble floats clear above the pad, its price and the boss
    // standing there; its own camera draws it after the floor, so nothing covers it.
    static constexpr float Height = 7.0f;     ///< above the pad
    static constexpr float PullBack = 16.0f;  ///< along the bubble's own back axis
    static constexpr float StartScale = 0.5f;
    static constexpr float ShrinkSeconds = 0.2f;
    static inline const eng::Vector3 Euler{38.8f, 0, 0};
    /// Layout assets in this range are not pictured.
    static constexpr int SkipAssetFrom = 21001, SkipAssetTo = 21098;
};

/// The trigger around a pad that shows its preview while the boss is near.
class BubbleShowArea : public eng::Component {
    ENG_TYPE(BubbleShowArea, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<PriceFloor> priceFloor;  ///< found among the parents

protected:
    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    PriceFloor* Pad();
};

}  // namespace RKGame
