#pragma once
// A paged horizontal scroller: its scroll content holds one page per active child, each as wide as
// the view; a drag end snaps to the page nearest to where the fling would land and switches on that
// page's toggle.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

namespace eng {
class RectTransform;
class ScrollRect;
class Transform;
}  // namespace eng

namespace RKGame {

class PageView : public eng::Component, public eng::IBeginDragHandler, public eng::IEndDragHandler {
    ENG_TYPE(PageView, eng::Component)

public:
    static void Reflect(eng::Reflector<PageView>& r);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;

    /// Jumps to an existing page at once; any other index does nothing.
    void pageTo(int index);
    /// Sizes the content to the active pages and stores each page's scroll position.
    void ReCalcute();
    /// The page whose stored position is nearest to `horizontal` (the first of equals); -1 without pages.
    int NearestPage(float horizontal) const;

    int CurrentPageIndex() const { return currentPageIndex; }
    const std::vector<float>& PagePositions() const { return posList; }
    float TargetHorizontal() const { return targethorizontal; }
    bool IsMoving() const { return !isDrag && !stopMove; }

    eng::Ref<eng::ScrollRect> rect;
    eng::Ref<eng::RectTransform> content;
    eng::Ref<eng::Transform> toggleList;
    std::function<void(int)> OnPageChanged;
    float smooting = 4;
    float sensitivity = 0;

private:
    void SetPageIndex(int index);
    void SwitchToggle(int index);
    float Horizontal() const;

    std::vector<float> posList;
    int currentPageIndex = -1;
    float targethorizontal = 0;
    bool isDrag = false;
    bool stopMove = true;
    float startTime = 0;
    float startDragHorizontal = 0;
};

}  // namespace RKGame
