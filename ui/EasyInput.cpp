/*
 * Turns the first touch of a frame into calls on registered listeners. Update gathers facts about
 * the touch and the interface, and Dispatch decides from those facts and isClick alone which
 * listener methods run. isClick carries the outcome of a touch's begin to its end. The
 * pass-through set is static and so shared by all callers.
 */
#include "ui/EasyInput.h"

#include <algorithm>

#include "engine/ui/EventSystem.h"
#include "framework/UIComponent.h"
#include "framework/UIGroup.h"
#include "shell/GameEntry.h"

namespace RKGame {

std::vector<eng::Ref<eng::GameObject>>& EasyInput::IgnoreSet() {
    static std::vector<eng::Ref<eng::GameObject>> set;
    // Emptied references are dropped at each access, so IgnoredUIs returns no null and the set
    // does not fill up with dead entries.
    std::erase_if(set, [](const eng::Ref<eng::GameObject>& r) { return !r; });
    return set;
}

void EasyInput::AddIgnoreUI(eng::GameObject* obj) {
    if (!obj || IsIgnoredUI(obj)) return;
    IgnoreSet().emplace_back(obj);
}

void EasyInput::RemoveIgnoreUI(eng::GameObject* obj) {
    if (!obj) return;
    auto& set = IgnoreSet();
    auto it =
        std::find_if(set.begin(), set.end(), [obj](const eng::Ref<eng::GameObject>& r) { return r.get() == obj; });
    if (it != set.end()) set.erase(it);
}

bool EasyInput::IsIgnoredUI(const eng::GameObject* obj) {
    if (!obj) return false;
    auto& set = IgnoreSet();
    return std::any_of(set.begin(), set.end(), [obj](const eng::Ref<eng::GameObject>& r) { return r.get() == obj; });
}

std::vector<eng::GameObject*> EasyInput::IgnoredUIs() {
    std::vector<eng::GameObject*> out;
    for (auto& r : IgnoreSet()) out.push_back(r.get());
    return out;
}

void EasyInput::Register(InputListener* listener) {
    // A second registration is ignored, so a listener hears each event once. The list holds raw
    // pointers and owns nothing: a listener must unregister before it is destroyed.
    if (listener && !IsRegistered(listener)) inputListerners.push_back(listener);
}

void EasyInput::UnRegister(InputListener* listener) { std::erase(inputListerners, listener); }

bool EasyInput::IsRegistered(const InputListener* listener) const {
    return std::find(inputListerners.begin(), inputListerners.end(), listener) != inputListerners.end();
}

bool EasyInput::CanRaycase() {
    eng::EventSystem* es = eng::EventSystem::current();
    if (!es) return false;
    eng::PointerEventData data;
    if (eng::Input::touchCount() > 0) {
        eng::Touch t = eng::Input::GetTouch(0);
        data.pointerId = t.fingerId;
        data.position = t.position;
    } else {
        // Without a touch the mouse position stands in, so the question can also be answered with
        // a mouse.
        eng::Vector3 m = eng::Input::mousePosition();
        data.position = eng::Vector2(m.x, m.y);
    }
    std::vector<eng::RaycastResult> hits;
    es->RaycastAll(data, hits);
    // Only the first hit counts: a pass-through element lying beneath another element does not let
    // the touch through.
    return hits.empty() || IsIgnoredUI(hits.front().gameObject.get());
}

// Listeners are copied first: one may unregister itself while being told.
void EasyInput::ExecuteMouseDown(eng::Vector2 position) {
    for (InputListener* l : std::vector(inputListerners)) l->OnMouseDown(position);
}
void EasyInput::ExecuteMouseMove(eng::Vector2 position) {
    for (InputListener* l : std::vector(inputListerners)) l->OnMouseMove(position);
}
void EasyInput::ExecuteMouseClick() {
    for (InputListener* l : std::vector(inputListerners)) l->OnMouseClick();
}
void EasyInput::ExecuteMouseUp() {
    for (InputListener* l : std::vector(inputListerners)) l->OnMouseUp();
}

void EasyInput::Dispatch(const TouchFacts& touch) {
    // With one form in the group a pass-through element still works; with two it blocks like any
    // other element.
    const bool uiLetsThrough = touch.canRaycase && touch.defaultForms <= 1;
    switch (touch.phase) {
        case eng::TouchPhase::Began:
            // A touch off the UI starts a press however many forms are open. When neither
            // condition holds, isClick stays unset and no click can follow.
            if (!touch.overUI || uiLetsThrough) {
                isClick = true;
                ExecuteMouseDown(touch.position);
            }
            break;
        // Moves, and the up at the end, go out even when the down was withheld, so listeners must
        // cope with either one without a down before it.
        case eng::TouchPhase::Moved: ExecuteMouseMove(touch.position); break;
        case eng::TouchPhase::Ended:
            // A click needs both a begin that got through and a clear way at the lift. If a second
            // form opened in between, listeners get the up but no click. Movement does not cancel
            // a click, and the click comes before the up.
            if (uiLetsThrough && isClick) ExecuteMouseClick();
            isClick = false;
            ExecuteMouseUp();
            break;
        case eng::TouchPhase::Canceled:
            // The system took the touch away: end the drag like a lift, but it is no click.
            isClick = false;
            ExecuteMouseUp();
            break;
        case eng::TouchPhase::Stationary: break;
    }
}

void EasyInput::Update() {
    if (eng::Input::touchCount() == 0) return;
    eng::Touch t = eng::Input::GetTouch(0);
    if (t.phase == eng::TouchPhase::Stationary) return;
    TouchFacts facts;
    facts.phase = t.phase;
    facts.position = t.position;
    // Dispatch uses these answers only for a begin or an end, so the raycast and the form count
    // are spared during moves.
    if (t.phase == eng::TouchPhase::Began || t.phase == eng::TouchPhase::Ended) {
        if (eng::EventSystem* es = eng::EventSystem::current()) facts.overUI = es->IsPointerOverGameObject(t.fingerId);
        facts.canRaycase = CanRaycase();
        if (gf::UIComponent* ui = GameEntry::UI())
            if (gf::UIGroup* group = ui->GetUIGroup("Default-0")) facts.defaultForms = group->UIFormCount();
    }
    Dispatch(facts);
}

}  // namespace RKGame
