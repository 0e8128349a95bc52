/*
 * Computes sorting orders for parts of a form from the canvas above them. UIDepth applies one
 * fixed offset to a canvas or to renderers, while UIEffectDepth collects renderers and packs their
 * orders around the canvas order. In the latter, Refresh must run before ManualDepth has anything
 * to sort, since only Refresh fills the renderer list and baseDepth.
 */
#include "ui/UIDepth.h"

#include <algorithm>
#include <numeric>

#include "data/CUtility.h"
#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace RKGame {

void UIDepth::Reflect(eng::Reflector<UIDepth>& r) {
    r.Field("sortingOrder", &UIDepth::sortingOrder).Field("isUI", &UIDepth::isUI);
}

void UIDepth::SetSortingOrderId(int order) {
    // The early return also skips Refresh, so after a change of the parent canvas alone, call
    // Refresh directly.
    if (order == sortingOrder) return;
    sortingOrder = order;
    Refresh();
}

void UIDepth::Refresh() {
    int target = sortingOrder;
    // With a canvas at 100 and an offset of 5 the target is 105; with no canvas above, the offset
    // is used as the absolute order. Searching from the parent keeps the canvas added below from
    // serving as its own base.
    if (auto* canvas = CUtility::Mono::GetParentFirstComponent<eng::Canvas>(gameObject()))
        target = canvas->sortingOrder() + sortingOrder;
    if (isUI) {
        auto* own = gameObject()->GetComponent<eng::Canvas>();
        if (!own) own = gameObject()->AddComponent<eng::Canvas>();
        own->set_overrideSorting(true);
        own->set_sortingOrder(target);
    } else {
        for (auto* r : GetComponentsInChildren<eng::Renderer>())
            if (r->isActiveAndEnabled()) r->sortingOrder = target;
    }
    isRefresh = true;
}

void UIEffectDepth::Reflect(eng::Reflector<UIEffectDepth>& r) {
    r.Field("m_ManualDepth", &UIEffectDepth::m_ManualDepth);
}

std::vector<eng::Renderer*> UIEffectDepth::Renderers() const {
    std::vector<eng::Renderer*> out;
    for (auto& r : renderers)
        if (auto* p = r.get()) out.push_back(p);
    return out;
}

void UIEffectDepth::Refresh() {
    renderers.clear();
    for (auto* r : GetComponentsInChildren<eng::Renderer>())
        if (r->isActiveAndEnabled()) renderers.emplace_back(r);
    if (auto* canvas = CUtility::Mono::GetParentFirstComponent<eng::Canvas>(gameObject()))
        baseDepth = canvas->sortingOrder();
    AutoSorting();
}

void UIEffectDepth::ManualDepth(int manualDepth) {
    m_ManualDepth = manualDepth;
    AutoSorting();
}

// Example with manualDepth 2 and base 100: {5, 1, 0, 2, 1} is lowered to {3, -1, -2, 0, -1} and
// becomes {102, 99, 98, 101, 99}. Zero counts as in front, equal orders stay equal, and base
// itself is not assigned.
void UIEffectDepth::SortOrders(std::vector<int>& orders, int manualDepth, int base) {
    const size_t n = orders.size();
    std::vector<size_t> idx(n);
    std::iota(idx.begin(), idx.end(), size_t(0));
    for (int& o : orders) o -= manualDepth;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return orders[a] < orders[b]; });

    // Counted in advance because the lowest group starts at base minus the number of negative
    // groups.
    int negativeGroups = 0;
    for (size_t i = 0; i < n; ++i)
        if (orders[idx[i]] < 0 && (i == 0 || orders[idx[i]] != orders[idx[i - 1]])) ++negativeGroups;

    int negativeSeen = 0, positiveSeen = 0;
    std::vector<int> result(orders);
    for (size_t i = 0; i < n;) {
        const int value = orders[idx[i]];
        const int assigned = value < 0 ? base - (negativeGroups - negativeSeen++) : base + ++positiveSeen;
        for (; i < n && orders[idx[i]] == value; ++i) result[idx[i]] = assigned;
    }
    orders = std::move(result);
}

void UIEffectDepth::AutoSorting() {
    // Taken once, so that index i means the same renderer when the orders are read and when they
    // are written back; destroyed renderers are already left out.
    std::vector<eng::Renderer*> live = Renderers();
    std::vector<int> orders;
    orders.reserve(live.size());
    for (auto* r : live) orders.push_back(r->sortingOrder);
    SortOrders(orders, m_ManualDepth, baseDepth);
    for (size_t i = 0; i < live.size(); ++i) live[i]->sortingOrder = orders[i];
}

}  // namespace RKGame
