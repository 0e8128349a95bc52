#pragma once
// Small operations that screens share: button wiring with a press bounce, repeated items, widget
// measures, canvas/screen rectangles and moving top bars out of the unsafe band. Positions are in
// canvas units of the UI root unless a name says screen.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {
class Button;
class Canvas;
class Font;
class GameObject;
class RectTransform;
class Renderer;
class Transform;
}  // namespace eng

namespace RKGame {

class UIRoot;

class UIUtil {
public:
    /// Adds `callback` to the button's clicks; `playAnim` gives it a press bounce unless the button
    /// already has a pointer listener. A null button is logged and ignored.
    static void AddEvent(eng::Button* btn, std::function<void()> callback, bool playSound = true, bool playAnim = true);
    static std::vector<eng::Transform*> GetAllChild(const eng::Transform* obj);
    /// Grows the group from `templ` to `nCount` children (copies named templ's name + child count),
    /// then shows the first `nCount` and hides the rest; surplus children are kept.
    static void SetGroupItemCount(eng::Transform* group, int nCount, const eng::GameObject* templ);

    static eng::Canvas* GetCanvas();
    static eng::GameObject* GetCanvasObject();
    static UIRoot* GetUIRoot();

    static eng::Vector2 GetWidgetAbsolutePos(const eng::Transform* widget);
    static eng::Vector2 GetWidgetComplexAbsolutePos(const eng::Transform* widget);
    static eng::Vector2 GetWidgetAbsoluteScale(const eng::Transform* widget);
    static eng::Vector2 GetWidgetPosInScrollView(const eng::Transform* obj);
    /// The text before the first "("; empty when there is none.
    static std::string GetPnlNameForWidget(std::string_view strName);
    static float GetTextWidth(const eng::Font* font, int fontsize, std::string_view text);
    /// The renderer's colour property with a new alpha, on the renderer's own material.
    static void SetAlpha(eng::Renderer* target, std::string_view colorProperty, float alpha);

    static eng::Vector2 RectTransformCenterToScreenPos(const eng::RectTransform* rt);
    static eng::Rect RectTransformToScreenRect(const eng::RectTransform* rt);
    /// RectTransformToScreenRect with the origin at the top-left.
    static eng::Rect RectTransformToScreenRectAndroid(const eng::RectTransform* rt);
    static eng::Vector2 ScreenPosToUIPos(eng::Vector2 screenPos);

    static void AdjustTopUISafeArea(eng::Transform* transform);
    static void AdjustTopUISafeAreaHalf(eng::Transform* transform);
    static void AdjustTopUISafeAreaDouyin(eng::Transform* transform);
    static void AdjustTopUIByConst(eng::Transform* transform, float dist);
    /// Waits (up to ten frames) for the platform's safe area, recomputes the root's, then adjusts.
    static eng::Routine CoAdjustTopUISafeArea(eng::Transform* transform);

    /// Names from the topmost ancestor down, joined with "->".
    static std::string GetUIFullName(const eng::Transform* ui);
    /// Sorting order of the nearest canvas above (from the parent up); 0 when none.
    static int GetUICanvasOrderInLayer(const eng::Transform* trans);
    static eng::Quaternion WorldDir2UGUIRotate(eng::Vector3 dir);
    /// Every object hit at the screen position, topmost first; empty when nothing is hit.
    static std::vector<eng::GameObject*> GetAllClickableGraphics(eng::Vector2 screenPos);
    /// `parent` is a strict ancestor of `child`.
    static bool IsUIParent(const eng::Transform* parent, const eng::Transform* child);
    /// From `t` up (itself included) the first transform whose parent is the UI root's transform.
    static eng::Transform* GetRootPanel(eng::Transform* t);
    /// Whether a tap at the widget's centre would reach its own panel (for tutorial targets).
    static bool CheckUICurrentClickable(eng::RectTransform* rt);
    static void SetLocalPosX(eng::Transform* target, float x);
    static void OnUIClickEvent(eng::Button* btn) { (void)btn; }
};

}  // namespace RKGame
