#pragma once
// An erasable cover: a bitmap the finger's path is stamped into while the mask is rubbable. The
// cover is drawn through the bitmap (erased pixels are clear), the erased share is counted from it
// and reported after each stroke, and Reset covers everything again.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class ScratchCardMask : public RawImage,
                        public IPointerDownHandler,
                        public IInitializePotentialDragHandler,
                        public IDragHandler,
                        public IPointerUpHandler {
    ENG_TYPE(ScratchCardMask, RawImage)
public:
    static void Reflect(Reflector<ScratchCardMask>& r);

    bool rubbable() const { return rubbable_; }
    void set_rubbable(bool v);
    /// Maps touches to the card; null for an overlay canvas.
    Camera* camera() const;
    void set_camera(Camera* c);
    /// The share of the cover erased, 0..1.
    float erasedShare() const;
    /// Covers the whole card again.
    void Reset();
    /// Rubs along a path of local points (origin at the pivot) as a finger would.
    void RubLocal(const std::vector<Vector2>& path);
    int bitmapWidth() const { return width_; }
    int bitmapHeight() const { return height_; }
    bool IsErased(int x, int y) const;

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    UiEvent<float> onProgress;  ///< the erased share after each stroke
    int resolution = 128;       ///< bitmap columns; rows follow the rectangle's shape
    float brushRadius = 40;     ///< in the rectangle's units
    Color coverColor{0.75f, 0.76f, 0.8f, 1};
    Color stripeColor{0.86f, 0.87f, 0.9f, 1};

    void Awake() override;

private:
    void EnsureBitmap();
    void Paint();
    bool ToLocal(const PointerEventData& e, Vector2& local) const;
    void StampSegment(Vector2 from, Vector2 to);
    void Stamp(Vector2 local);
    void Report();

    bool rubbable_ = false;
    Ref<Camera> camera_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> erased_;
    std::vector<Color32> pixels_;
    int erasedCount_ = 0;
    bool stroking_ = false;
    Vector2 last_;
};

}  // namespace eng
