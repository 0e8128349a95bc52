#pragma once
// Sorting orders of parts inside a form, relative to the nearest canvas above the part (searched
// from the parent upwards). The form base refreshes them whenever its depth changes; each refreshes
// itself once when it starts.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Renderer;
}

namespace RKGame {

/// Places one part at a fixed offset from its canvas: a canvas of its own, or its renderers.
class UIDepth : public eng::Component {
    ENG_TYPE(UIDepth, eng::Component)

public:
    static void Reflect(eng::Reflector<UIDepth>& r);

    int SortingOrderId() const { return sortingOrder; }
    /// A different value is stored and applied; the same value does nothing.
    void SetSortingOrderId(int order);
    bool IsRefreshed() const { return isRefresh; }

    void Refresh();
    void Start() override { Refresh(); }

    int sortingOrder = 0;  ///< offset from the canvas of the part
    bool isUI = true;      ///< true: own canvas; false: the renderers on and below the object

private:
    bool isRefresh = false;
};

/// Spreads the renderers of an effect just below and just above its canvas, keeping their order.
class UIEffectDepth : public eng::Component {
    ENG_TYPE(UIEffectDepth, eng::Component)

public:
    static void Reflect(eng::Reflector<UIEffectDepth>& r);

    /// Collects the active renderers, takes the canvas order and sorts.
    void Refresh();
    /// Stores the value and re-sorts the renderers already collected.
    void ManualDepth(int manualDepth);
    /// Orders below m_ManualDepth go just behind the canvas, the rest just in front, without gaps.
    void AutoSorting();
    void Start() override { Refresh(); }

    int GetManualDepth() const { return m_ManualDepth; }
    int BaseDepth() const { return baseDepth; }
    /// The renderers collected at the last refresh (those still alive).
    std::vector<eng::Renderer*> Renderers() const;

    /// The grouping rule on plain orders: each order lowered by `manualDepth`, then equal orders
    /// grouped; negative groups take base - n .. base - 1, the others base + 1, base + 2, ...
    static void SortOrders(std::vector<int>& orders, int manualDepth, int baseDepth);

    int m_ManualDepth = 0;

private:
    std::vector<eng::Ref<eng::Renderer>> renderers;
    int baseDepth = 0;
};

}  // namespace RKGame
