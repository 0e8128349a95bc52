/*
 * Stateless helpers that walk parent chains, read the scene's UIRoot for sizes and conversions,
 * and shift local positions. A widget's rectangle is taken as bounds relative to the root, then
 * turned into pixels by UIPosToScreenPos. The tutorial check sends the centre of that rectangle
 * into a raycast and compares the panels found. Without a root, position conversions hand back
 * their input and the top distance is zero. Screen results rely on the root having measured its
 * canvas.
 */
#include "ui/UIUtil.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "ui/UGUIEventListener.h"
#include "ui/UIRoot.h"

namespace RKGame {

namespace {

const eng::Transform* RootTransform() {
    UIRoot* root = UIRoot::Instance();
    return root ? root->transform() : nullptr;
}

/// The chain from `widget` up to, not including, the UI root (the whole chain without a root).
std::vector<const eng::Transform*> ChainBelowRoot(const eng::Transform* widget) {
    std::vector<const eng::Transform*> chain;
    const eng::Transform* root = RootTransform();
    // A widget outside the root never meets it, so its chain runs to the topmost ancestor.
    for (const eng::Transform* t = widget; t && t != root; t = t->parent()) chain.push_back(t);
    return chain;
}

bool SafeAreaUnavailable() {
    eng::Rect s = eng::Screen::safeArea();
    return std::isnan(s.x) || std::isnan(s.width);
}

float TopDist() {
    UIRoot* root = UIRoot::Instance();
    return root ? root->CanvasSafeAreaTopDist() : 0.0f;
}

eng::Rect BoundsInRoot(const eng::RectTransform* rt) {
    const eng::Transform* root = RootTransform();
    if (!rt || !root) return {};
    return eng::RectTransformUtility::CalculateRelativeRectTransformBounds(root, rt);
}

eng::Vector2 ToScreen(eng::Vector2 ui) {
    UIRoot* root = UIRoot::Instance();
    return root ? root->UIPosToScreenPos(ui) : ui;
}

std::string GuideFailure(const eng::Transform* rt, std::string_view tail) {
    std::string text("Guide Failed for Target Control(");
    text.append(UIUtil::GetUIFullName(rt)).append(tail);
    return text;
}

}  // namespace

void UIUtil::AddEvent(eng::Button* btn, std::function<void()> callback, bool playSound, bool playAnim) {
    if (!btn) {
        GameLog().Error("!!!!!AddEvent to a NULL button!!!!!!!!");
        return;
    }
    btn->onClick.AddListener(std::move(callback));
    if (playSound) btn->onClick.AddListener([] {});
    // A listener has one PointerDown and one PointerUp slot, so an existing listener is left alone
    // instead of having its handlers overwritten.
    if (!playAnim || btn->gameObject()->GetComponent<PointerListener>()) return;
    auto* listener = btn->gameObject()->AddComponent<PointerListener>();
    // The handlers outlive this call, so they hold a Ref and test it on each press instead of
    // keeping the raw pointer.
    eng::Ref<eng::Button> button(btn);
    auto bounce = [button](float scale, tween::Ease ease) {
        eng::Button* b = button.get();
        if (!b || !b->IsInteractable()) return;
        tween::Scale(b->transform(), scale, 0.1f).SetEase(ease);
    };
    // Both targets are absolute scales, so the bounce suits buttons that rest at scale 1.
    listener->PointerDown = [bounce](eng::PointerEventData&) { bounce(0.9f, tween::Ease::InBack); };
    listener->PointerUp = [bounce](eng::PointerEventData&) { bounce(1.0f, tween::Ease::OutBack); };
}

std::vector<eng::Transform*> UIUtil::GetAllChild(const eng::Transform* obj) {
    std::vector<eng::Transform*> out;
    if (!obj) return out;
    for (int i = 0; i < obj->childCount(); ++i) out.push_back(obj->GetChild(i));
    return out;
}

void UIUtil::SetGroupItemCount(eng::Transform* group, int nCount, const eng::GameObject* templ) {
    if (!group) return;
    if (templ) {
        // The count is read again on each pass because a copy joins the group as it is made.
        // Leaving on a failed copy prevents an endless loop.
        while (group->childCount() < nCount) {
            eng::GameObject* copy = eng::Instantiate(*templ, group);
            if (!copy) break;
            // The copy is already counted here: growing a group of two from a template named Item
            // names the new child Item3.
            copy->set_name(templ->name() + std::to_string(group->childCount()));
        }
    }
    for (int i = 0; i < group->childCount(); ++i) {
        eng::GameObject* child = group->GetChild(i)->gameObject();
        const bool show = i < nCount;
        child->SetActive(show);
        // The layout flag follows visibility both ways, so a child hidden by an earlier call takes
        // up space again when it is reused.
        if (auto* le = child->GetComponent<eng::LayoutElement>()) le->set_ignoreLayout(!show);
    }
}

eng::Canvas* UIUtil::GetCanvas() {
    UIRoot* root = UIRoot::Instance();
    return root ? root->Canvas() : nullptr;
}

eng::GameObject* UIUtil::GetCanvasObject() {
    UIRoot* root = UIRoot::Instance();
    return root ? root->gameObject() : nullptr;
}

UIRoot* UIUtil::GetUIRoot() { return UIRoot::Instance(); }

// Adds up local positions and ignores scale, so it agrees with GetWidgetComplexAbsolutePos when
// the ancestors below the root have scale 1.
eng::Vector2 UIUtil::GetWidgetAbsolutePos(const eng::Transform* widget) {
    eng::Vector2 sum;
    for (const eng::Transform* t : ChainBelowRoot(widget))
        sum += eng::Vector2(t->localPosition().x, t->localPosition().y);
    return sum;
}

eng::Vector2 UIUtil::GetWidgetComplexAbsolutePos(const eng::Transform* widget) {
    auto chain = ChainBelowRoot(widget);
    eng::Vector2 pos, scale{1, 1};
    // Goes from the root downwards because a position is scaled by its ancestors, not by its own
    // scale. A parent at x = 100 with scale 2 and a child at 10 give 100 + 2 * 10 = 120, where the
    // plain sum gives 110.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        eng::Vector3 lp = (*it)->localPosition(), ls = (*it)->localScale();
        pos += eng::Vector2(scale.x * lp.x, scale.y * lp.y);
        scale = eng::Vector2(scale.x * ls.x, scale.y * ls.y);
    }
    return pos;
}

eng::Vector2 UIUtil::GetWidgetAbsoluteScale(const eng::Transform* widget) {
    eng::Vector2 scale{1, 1};
    for (const eng::Transform* t : ChainBelowRoot(widget))
        scale = eng::Vector2(scale.x * t->localScale().x, scale.y * t->localScale().y);
    return scale;
}

eng::Vector2 UIUtil::GetWidgetPosInScrollView(const eng::Transform* obj) {
    eng::Vector2 sum;
    for (const eng::Transform* t = obj; t; t = t->parent()) {
        // The enclosing scroll view ends the walk and its own position is not added. The starting
        // object is exempt, so a scroll view nested in another is measured against the outer one.
        // With no scroll view above, the sum runs to the topmost ancestor.
        if (t != obj && t->gameObject()->GetComponent<eng::ScrollRect>()) break;
        sum += eng::Vector2(t->localPosition().x, t->localPosition().y);
    }
    return sum;
}

std::string UIUtil::GetPnlNameForWidget(std::string_view strName) {
    size_t p = strName.find('(');
    return p == std::string_view::npos ? std::string() : std::string(strName.substr(0, p));
}

float UIUtil::GetTextWidth(const eng::Font* font, int fontsize, std::string_view text) {
    if (!font) return 0;
    // Glyphs must be requested at this size and style before their metrics are read. A character
    // the font cannot supply adds no width.
    font->RequestCharactersInTexture(text, fontsize, eng::FontStyle::Normal);
    float width = 0;
    for (char32_t ch : eng::DecodeUtf8(text)) {
        eng::CharacterInfo info;
        if (font->GetCharacterInfo(ch, info, fontsize, eng::FontStyle::Normal)) width += info.advance;
    }
    return width;
}

void UIUtil::SetAlpha(eng::Renderer* target, std::string_view colorProperty, float alpha) {
    if (!target) return;
    std::shared_ptr<eng::Material> m = target->material();
    if (!m) return;
    eng::Color c = m->GetColor(colorProperty);
    c.a = alpha;
    m->SetColor(colorProperty, c);
}

eng::Vector2 UIUtil::RectTransformCenterToScreenPos(const eng::RectTransform* rt) {
    return ToScreen(BoundsInRoot(rt).center());
}

eng::Rect UIUtil::RectTransformToScreenRect(const eng::RectTransform* rt) {
    eng::Rect b = BoundsInRoot(rt);
    // Two opposite corners are enough because the conversion scales and shifts each axis
    // separately, without rotation.
    eng::Vector2 lo = ToScreen(b.min()), hi = ToScreen(b.max());
    return eng::Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

eng::Rect UIUtil::RectTransformToScreenRectAndroid(const eng::RectTransform* rt) {
    eng::Rect r = RectTransformToScreenRect(rt);
    // Flips y: on a 2000-pixel-high screen, a rectangle whose top edge is at 1900 starts 100
    // pixels from the top.
    return {r.xMin(), float(eng::Screen::height()) - r.yMax(), r.width, r.height};
}

eng::Vector2 UIUtil::ScreenPosToUIPos(eng::Vector2 screenPos) {
    UIRoot* root = UIRoot::Instance();
    return root ? root->ScreenPosToUIPos(screenPos) : screenPos;
}

void UIUtil::AdjustTopUIByConst(eng::Transform* transform, float dist) {
    if (!transform) return;
    eng::Vector3 p = transform->localPosition();
    // Local y grows upwards, so a positive distance moves the object down. Each call shifts from
    // the current position, so repeated calls add up.
    p.y -= dist;
    transform->set_localPosition(p);
}

void UIUtil::AdjustTopUISafeArea(eng::Transform* transform) { AdjustTopUIByConst(transform, TopDist()); }

void UIUtil::AdjustTopUISafeAreaHalf(eng::Transform* transform) { AdjustTopUIByConst(transform, TopDist() * 0.5f); }

void UIUtil::AdjustTopUISafeAreaDouyin(eng::Transform* transform) {
    // Screens up to 2300 pixels high are left alone. On taller ones a zero band still gives a
    // fixed drop of 50, while a band of 120 moves the object by half, 60.
    if (eng::Screen::height() <= 2300) return;
    if (TopDist() == 0.0f)
        AdjustTopUIByConst(transform, 50);
    else
        AdjustTopUISafeAreaHalf(transform);
}

eng::Routine UIUtil::CoAdjustTopUISafeArea(eng::Transform* transform) {
    // The object may be destroyed while the routine waits, so it is held by Ref and looked up
    // again afterwards.
    eng::Ref<eng::Transform> target(transform);
    for (int i = 0; i < 10; ++i) {
        if (!SafeAreaUnavailable()) break;
        co_await eng::WaitForFrame();
    }
    // TopDist reads the root's stored safe area, so that has to be refreshed before the shift. If
    // the platform still has no value after ten frames, InitSafeArea uses the whole canvas and the
    // shift is zero.
    if (UIRoot* root = UIRoot::Instance()) root->InitSafeArea();
    if (eng::Transform* t = target.get()) AdjustTopUISafeArea(t);
}

std::string UIUtil::GetUIFullName(const eng::Transform* ui) {
    std::string name;
    for (const eng::Transform* t = ui; t; t = t->parent()) {
        std::string part = t->gameObject()->name();
        if (!name.empty()) part.append("->").append(name);
        name = std::move(part);
    }
    return name;
}

int UIUtil::GetUICanvasOrderInLayer(const eng::Transform* trans) {
    if (!trans) return 0;
    for (const eng::Transform* p = trans->parent(); p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<eng::Canvas>()) return c->sortingOrder();
    return 0;
}

eng::Quaternion UIUtil::WorldDir2UGUIRotate(eng::Vector3 dir) {
    // The heading about the vertical axis becomes a turn about z. The sign flips because a
    // positive z angle turns counter-clockwise: direction (1, 0, 0) has yaw 90 and gives -90,
    // which turns an upward arrow to the right.
    float yaw = eng::Quaternion::FromToRotation(eng::Vector3::forward(), dir).eulerAngles().y;
    return eng::Quaternion::AngleAxis(-yaw, eng::Vector3::forward());
}

std::vector<eng::GameObject*> UIUtil::GetAllClickableGraphics(eng::Vector2 screenPos) {
    std::vector<eng::GameObject*> out;
    eng::EventSystem* es = eng::EventSystem::current();
    if (!es) return out;
    eng::PointerEventData data;
    data.position = screenPos;
    std::vector<eng::RaycastResult> hits;
    es->RaycastAll(data, hits);
    for (auto& h : hits)
        if (auto* go = h.gameObject.get()) out.push_back(go);
    return out;
}

bool UIUtil::IsUIParent(const eng::Transform* parent, const eng::Transform* child) {
    if (!parent || !child) return false;
    for (const eng::Transform* t = child->parent(); t; t = t->parent())
        if (t == parent) return true;
    return false;
}

eng::Transform* UIUtil::GetRootPanel(eng::Transform* t) {
    const eng::Transform* root = RootTransform();
    // Without this exit, a topmost transform's null parent would equal the null root and be taken
    // for a panel.
    if (!root) return nullptr;
    for (; t; t = t->parent())
        if (t->parent() == root) return t;
    return nullptr;
}

bool UIUtil::CheckUICurrentClickable(eng::RectTransform* rt) {
    if (!rt) return false;
    if (!rt->gameObject()->activeInHierarchy()) {
        GameLog().Error(GuideFailure(rt, ") isn't active"));
        return false;
    }
    eng::Transform* panel = GetRootPanel(rt);
    std::vector<eng::GameObject*> hits = GetAllClickableGraphics(RectTransformCenterToScreenPos(rt));
    if (hits.empty()) {
        // An empty hit list is logged when the widget has nothing to receive a click; otherwise
        // the answer is a quiet false.
        if (!rt->gameObject()->GetComponent<eng::Button>() &&
            !eng::ExecuteEvents::CanHandleEvent<eng::IPointerClickHandler>(rt->gameObject()))
            GameLog().Error(GuideFailure(rt, ") Has No Button or No IPointerClickHandler"));
        return false;
    }
    // Panels are compared, not widgets, so a topmost hit on another object of the same panel still
    // counts as clickable, while a different panel lying over the target gives false.
    return GetRootPanel(hits.front()->transform()) == panel;
}

void UIUtil::SetLocalPosX(eng::Transform* target, float x) {
    if (!target) return;
    eng::Vector3 p = target->localPosition();
    p.x = x;
    target->set_localPosition(p);
}

}  // namespace RKGame
