/*
 * Snaps a horizontal scroller to whole pages. ReCalcute turns the active pages into normalized
 * scroll positions in posList, and the rest works on indices into that list. A drag suspends
 * Update; its end picks a page and sets a target, and Update then eases towards it until stopMove
 * is set. ReCalcute has to run again when pages are added, hidden or resized, since nothing here
 * watches for that.
 */
#include "ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "shell/GameLog.h"

namespace RKGame {

void PageView::Reflect(eng::Reflector<PageView>& r) {
    r.Field("content", &PageView::content)
        .Field("toggleList", &PageView::toggleList)
        .Field("smooting", &PageView::smooting)
        .Field("sensitivity", &PageView::sensitivity);
}

void PageView::Awake() { rect = GetComponent<eng::ScrollRect>(); }

void PageView::Start() { ReCalcute(); }

void PageView::ReCalcute() {
    // Cleared before the checks, so a failed setup leaves no pages and NearestPage returns -1.
    posList.clear();
    auto* own = dynamic_cast<eng::RectTransform*>(transform());
    eng::RectTransform* pages = content.get();
    if (!own || !pages) {
        GameLog().Error("PageView {0} has no content", gameObject()->name());
        return;
    }
    int count = 0;
    for (int i = 0; i < pages->childCount(); ++i)
        if (pages->GetChild(i)->gameObject()->activeSelf()) ++count;
    const eng::Vector2 size = own->rect().size();
    pages->set_sizeDelta({size.x * count, size.y});
    // One page cannot scroll: its only position is the start.
    if (count == 1) posList.push_back(0);
    const float scrollWidth = size.x * count - size.x;
    // A view without width would divide by zero below, so it gets no positions.
    if (count < 2 || scrollWidth <= 0) return;
    // Three pages 100 wide scroll over 200, which gives positions 0, 0.5 and 1.
    for (int i = 0; i < count; ++i) posList.push_back(size.x * i / scrollWidth);
}

float PageView::Horizontal() const {
    eng::ScrollRect* scroller = rect.get();
    return scroller ? scroller->horizontalNormalizedPosition() : 0.0f;
}

void PageView::Update() {
    if (isDrag || stopMove) return;
    eng::ScrollRect* scroller = rect.get();
    if (!scroller) return;
    startTime += eng::Time::deltaTime();
    const float t = startTime * smooting;
    // Each step starts from the current position while t grows, so the slide closes in faster and
    // faster. With smooting 4 it ends after 0.25 s.
    scroller->set_horizontalNormalizedPosition(
        eng::Mathf::Lerp(scroller->horizontalNormalizedPosition(), targethorizontal, t));
    if (t >= 1) stopMove = true;
}

void PageView::OnBeginDrag(eng::PointerEventData&) {
    isDrag = true;
    startDragHorizontal = Horizontal();
}

int PageView::NearestPage(float horizontal) const {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < int(posList.size()); ++i) {
        const float d = std::fabs(posList[size_t(i)] - horizontal);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void PageView::OnEndDrag(eng::PointerEventData&) {
    const float position = Horizontal();
    // With pages at 0, 0.5 and 1, a drag from 0 to 0.2 stays on page 0 at sensitivity 0, but at
    // sensitivity 1 it lands at 0.4 and picks page 1.
    const float landing = std::clamp(position + (position - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    isDrag = false;
    const int index = NearestPage(landing);
    if (index < 0) return;
    SetPageIndex(index);
    SwitchToggle(index);
    targethorizontal = posList[size_t(index)];
    startTime = 0;
    stopMove = false;
}

void PageView::pageTo(int index) {
    if (index < 0 || index >= int(posList.size())) return;
    if (eng::ScrollRect* scroller = rect.get()) scroller->set_horizontalNormalizedPosition(posList[size_t(index)]);
    SetPageIndex(index);
    SwitchToggle(index);
}

void PageView::SetPageIndex(int index) {
    // Landing on the same page again is not reported. The index starts at -1, so the first landing
    // on page 0 is.
    if (index == currentPageIndex) return;
    currentPageIndex = index;
    if (OnPageChanged) OnPageChanged(index);
}

void PageView::SwitchToggle(int index) {
    eng::Transform* list = toggleList.get();
    // There may be fewer toggles than pages; a page without one is skipped.
    if (!list || index >= list->childCount()) return;
    if (auto* toggle = list->GetChild(index)->gameObject()->GetComponent<eng::Toggle>()) toggle->set_isOn(true);
}

}  // namespace RKGame
