/*
 * Runs the life of a form. OnInit prepares its canvas, canvas group, rectangle and inner forms,
 * OnOpen resets the fade and announces the form, and OnClose drops its listeners and record and
 * announces the close. Close either closes at once or lets CloseCo fade the canvas group first,
 * and both ways end in UIComponentExtend::CloseUIForm. m_Fading ties these steps together: it
 * blocks a second fade and lets OnResume pick up an interrupted one. OnDepthChanged moves the
 * form's canvases as one block.
 */
#include "ui/UGuiForm.h"

#include <charconv>

#include "data/SoundExtension.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/SoundComponent.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/InnerForm.h"
#include "ui/InnerFormLoader.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIDepth.h"

namespace RKGame {

std::shared_ptr<eng::Font> UGuiForm::s_MainFont;

UGuiForm::UGuiForm() = default;
UGuiForm::~UGuiForm() = default;

void UGuiForm::Reflect(eng::Reflector<UGuiForm>& r) {
    // Close is overloaded, so the cast picks the version without arguments.
    r.Method("Close", static_cast<void (UGuiForm::*)()>(&UGuiForm::Close))
        .Method("OpenUIForm", &UGuiForm::OpenUIForm)
        .Method("PlayUISound", &UGuiForm::PlayUISound);
}

UIFormType UGuiForm::UIType() {
    // Only an answer read from an asset name is cached; an early Undefined is not, so a later call
    // tries again.
    if (m_formTypeKnown) return m_formType;
    gf::UIForm* form = UIForm();
    if (!form) return UIFormType::Undefined;  // not opened yet: nothing to read the id from
    m_formType = static_cast<UIFormType>(UIComponentExtend::FormIdFromAssetName(form->UIFormAssetName()));
    m_formTypeKnown = true;
    return m_formType;
}

eng::RectTransform* UGuiForm::Rect() const { return m_rect.get(); }

int UGuiForm::Depth() const {
    eng::Canvas* canvas = m_CachedCanvas.get();
    return canvas ? canvas->sortingOrder() : 0;
}

eng::Canvas* UGuiForm::CachedCanvas() const { return m_CachedCanvas.get(); }

eng::CanvasGroup* UGuiForm::CanvasGroup() const { return m_CanvasGroup.get(); }

std::vector<InnerForm*> UGuiForm::InnerForms() const {
    std::vector<InnerForm*> out;
    for (const auto& f : m_InnerForm)
        if (InnerForm* p = f.get()) out.push_back(p);
    return out;
}

// ---- closing ----

void UGuiForm::Close() { Close(true); }

void UGuiForm::Close(bool ignoreFade) {
    // A tap on a close button while the form fades out, or after it closed, must not close it twice;
    // an immediate close cuts the fade short instead.
    if (!Available() || (m_Fading && !ignoreFade)) return;
    // This stops the form's other coroutines as well, not just the fade.
    StopAllCoroutines();
    m_Fading = false;
    if (ignoreFade) {
        UIComponentExtend::CloseUIForm(GameEntry::UI(), this);
        return;
    }
    m_Fading = true;
    m_FadeRoutine = StartCoroutine(CloseCo(FadeTime));
}

eng::Routine UGuiForm::CloseCo(float duration) {
    eng::CanvasGroup* group = m_CanvasGroup.get();
    // The fade starts from the current alpha, so a form that is already half transparent does not
    // flash up first.
    const float from = group ? group->alpha() : 1.0f;
    // Real time: a form must finish closing even while the game is paused by time scale.
    float elapsed = 0;
    while (elapsed < duration) {
        co_await eng::WaitForFrame();
        elapsed += eng::Time::unscaledDeltaTime();
        // From alpha 1 and with 0.15 of 0.3 seconds gone, this gives 0.5. The last frame usually
        // overshoots the duration, and the min keeps alpha from falling below 0. The group is
        // fetched anew because it may have gone during the wait.
        if (eng::CanvasGroup* g = m_CanvasGroup.get())
            g->set_alpha(from + (0.0f - from) * std::min(1.0f, elapsed / duration));
    }
    // Also covers a duration of zero, for which the loop never runs.
    if (eng::CanvasGroup* g = m_CanvasGroup.get()) g->set_alpha(0.0f);
    m_Fading = false;
    // Keep this the last step: OnClose stops the form's coroutines, and this is one of them.
    UIComponentExtend::CloseUIForm(GameEntry::UI(), this);
}

// ---- misc ----

void UGuiForm::PlayUISound(int uiSoundId) {
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, uiSoundId);
}

void UGuiForm::OpenUIForm(int formType) { UIComponentExtend::OpenUIForm(GameEntry::UI(), formType, {}, true); }

void UGuiForm::SetMainFont(std::shared_ptr<eng::Font> mainFont) {
    if (!mainFont) {
        GameLog().Error("Main font is invalid.");
        return;
    }
    s_MainFont = std::move(mainFont);
    // Warm the font: a throwaway label makes it measure its first glyphs now.
    eng::GameObject* go = eng::GameObject::Create("Font");
    // mainFont has been moved from by now, so the label takes the static.
    if (auto* text = go->AddComponent<eng::Text>()) text->set_font(s_MainFont);
    eng::Destroy(go);
}

const std::shared_ptr<eng::Font>& UGuiForm::MainFont() { return s_MainFont; }

// ---- keyed listeners ----

void UGuiForm::AddEventListener(int eventId, EventManager::EventDelegate func, const std::string& key) {
    if (!eventHash) eventHash = std::make_unique<std::map<std::string, EventManager::EventDelegate>>();
    // The id comes first so that RemoveAllEventListeners can read it back: event 300 with key
    // "shop" is stored as "300_shop".
    const std::string hashKey = gf::Text::Format("{0}_{1}", eventId, key);
    // The old delegate must leave the bus before its entry is overwritten, as the entry holds the
    // delegate needed to remove it.
    if (eventHash->count(hashKey)) RemoveEventListener(eventId, key);
    (*eventHash)[hashKey] = func;
    EventManager::Instance().AddUIEventListener(this, eventId, func);
}

void UGuiForm::RemoveEventListener(int eventId, const std::string& key) {
    if (!eventHash) return;
    auto it = eventHash->find(gf::Text::Format("{0}_{1}", eventId, key));
    if (it == eventHash->end()) return;
    // The bus is given the stored delegate, so this has to come before the erase.
    EventManager::Instance().RemoveUIEventListener(this, eventId, it->second);
    eventHash->erase(it);
}

void UGuiForm::RemoveAllEventListeners() {
    if (!eventHash) return;
    for (auto& [key, func] : *eventHash) {
        // The first "_" ends the id, since a number contains none; later ones belong to the
        // caller's key. "300_a_b" still gives 300.
        const size_t cut = key.find('_');
        if (cut == std::string::npos || cut == 0) continue;
        int eventId = 0;
        const char* first = key.data();
        const auto [end, ec] = std::from_chars(first, first + cut, eventId);
        // The number must fill the whole part before the "_"; otherwise the entry is passed over.
        if (ec != std::errc() || end != first + cut) continue;
        // Calls the bus directly, because RemoveEventListener would erase from the map this loop
        // is walking.
        EventManager::Instance().RemoveUIEventListener(this, eventId, func);
    }
    eventHash->clear();
}

// ---- framework hooks ----

void UGuiForm::OnInit(const std::any& userData) {
    gf::UIFormLogic::OnInit(userData);
    eng::GameObject* go = gameObject();

    eng::Canvas* canvas = go->GetComponent<eng::Canvas>();
    if (!canvas) canvas = go->AddComponent<eng::Canvas>();
    m_CachedCanvas = canvas;
    canvas->set_overrideSorting(true);
    // The order set in the asset is kept as this form's own share of the sum in OnDepthChanged.
    m_OriginalDepth = canvas->sortingOrder();

    eng::CanvasGroup* group = go->GetComponent<eng::CanvasGroup>();
    if (!group) group = go->AddComponent<eng::CanvasGroup>();
    m_CanvasGroup = group;

    // Anchors at opposite corners with no offset and no size difference make the form fill its
    // parent.
    if (auto* rect = dynamic_cast<eng::RectTransform*>(transform())) {
        rect->set_anchorMin({0, 0});
        rect->set_anchorMax({1, 1});
        rect->set_anchoredPosition({0, 0});
        rect->set_sizeDelta({0, 0});
        m_rect = rect;
    }

    if (!go->GetComponent<eng::GraphicRaycaster>()) go->AddComponent<eng::GraphicRaycaster>();

    // Without this, a second OnInit on the same instance would list its inner forms twice.
    m_InnerForm.clear();
    for (InnerFormLoader* loader : go->GetComponentsInChildren<InnerFormLoader>(false)) {
        InnerForm* inner = loader->GetInnerForm();
        if (!inner) continue;
        inner->OnInit(userData);
        m_InnerForm.emplace_back(inner);
    }
}

void UGuiForm::OnRecycle() {
    gf::UIFormLogic::OnRecycle();
    for (InnerForm* inner : InnerForms()) inner->OnRecycle();
}

void UGuiForm::OnOpen(const std::any& userData) {
    gf::UIFormLogic::OnOpen(userData);
    // A fading close leaves alpha at 0, so a reused instance would open invisible without this.
    if (eng::CanvasGroup* g = m_CanvasGroup.get()) g->set_alpha(1.0f);
    StopAllCoroutines();
    m_Fading = false;
    // Listeners of this event run before the inner forms are opened.
    EventManager::Instance().NotifyEvent(Constant::Event::UGUIFormOpen, EventArgs{UIType()});
    for (InnerForm* inner : InnerForms()) inner->OnOpen(userData);
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
    gf::UIFormLogic::OnClose(isShutdown, userData);
    // A fade must not close the next life of this instance.
    StopAllCoroutines();
    m_Fading = false;
    // The form's keyed listeners leave before the close event below, so they do not hear their own
    // form close.
    RemoveAllEventListeners();
    const UIFormType formType = UIType();
    const int formId = static_cast<int>(formType);
    gf::UIComponent* ui = GameEntry::UI();
    // Closed by the framework itself (not through UIComponentExtend): its record goes too, or a mutex
    // form would hold the queue forever.
    if (ui && formId != 0 && ui->GetUIInfo(formId)) ui->RemoveUIInfo(formId);
    EventManager::Instance().NotifyEvent(Constant::Event::UGUIFormClose, EventArgs{formType});
    // Comes after the record is removed, since a mutex form's record would still hold the queue.
    // At shutdown no queued form is released.
    if (ui && !isShutdown) UIComponentExtend::ReleaseQueuedUIForm(ui);
    // The inner forms hear of the close last, after the event and the release of the queue.
    for (InnerForm* inner : InnerForms()) inner->OnClose(userData);
}

void UGuiForm::OnPause() { gf::UIFormLogic::OnPause(); }

void UGuiForm::OnResume() {
    gf::UIFormLogic::OnResume();
    // An interrupted fade starts over from here, at full alpha and with the whole FadeTime.
    if (eng::CanvasGroup* g = m_CanvasGroup.get()) g->set_alpha(1.0f);
    // Hiding stopped a running fade; finish the close that was asked for.
    if (m_Fading && Available()) m_FadeRoutine = StartCoroutine(CloseCo(FadeTime));
}

void UGuiForm::OnCover() { gf::UIFormLogic::OnCover(); }

void UGuiForm::OnReveal() { gf::UIFormLogic::OnReveal(); }

void UGuiForm::OnRefocus(const std::any& userData) { gf::UIFormLogic::OnRefocus(userData); }

void UGuiForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    gf::UIFormLogic::OnUpdate(elapseSeconds, realElapseSeconds);
}

void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    eng::Canvas* own = m_CachedCanvas.get();
    // Taken before the base hook runs, because the offsets below are measured from it.
    const int before = own ? own->sortingOrder() : 0;
    gf::UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    if (!own) return;
    // Group 2, place 3 and an original depth of 5 give 20000 + 300 + 5 = 20305. The 10000 must
    // match UGuiGroupHelper::DepthFactor, or forms and group canvases sort on different scales.
    // Place 100 would already add 10000 and reach the next group's range.
    const int base = 10000 * uiGroupDepth + DepthFactor * depthInUIGroup + m_OriginalDepth;
    m_CachedCanvasContainer = gameObject()->GetComponentsInChildren<eng::Canvas>(true);
    // Offsets are read before any order changes: a nested canvas may report its parent's order.
    std::vector<int> offsets;
    offsets.reserve(m_CachedCanvasContainer.size());
    // The form's own canvas has offset 0 and lands on the base. A nested canvas two above it stays
    // two above, 20307 in the example, however often the depth changes.
    for (eng::Canvas* c : m_CachedCanvasContainer) offsets.push_back(c->sortingOrder() - before);
    for (size_t i = 0; i < m_CachedCanvasContainer.size(); ++i)
        m_CachedCanvasContainer[i]->set_sortingOrder(base + offsets[i]);
    // The depth helpers are refreshed only once the canvases hold their new orders.
    for (UIDepth* d : gameObject()->GetComponentsInChildren<UIDepth>(false)) d->Refresh();
    for (UIEffectDepth* d : gameObject()->GetComponentsInChildren<UIEffectDepth>(false)) d->Refresh();
    // These are raw pointers, and a canvas may be destroyed before the next sort, so none are
    // kept.
    m_CachedCanvasContainer.clear();
}

}  // namespace RKGame
