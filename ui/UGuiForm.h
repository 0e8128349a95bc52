#pragma once
// Base of every form of the game. Each form gets its own canvas (sorted inside its UI group), a
// canvas group for fading, the inner forms its asset embeds, keyed listeners on the event bus that
// leave when the form closes, and the open/close events 300/301.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "framework/UIFormLogic.h"
#include "shell/EventManager.h"
#include "ui/UIFormType.h"

namespace eng {
class Canvas;
class CanvasGroup;
class Font;
class RectTransform;
}  // namespace eng

namespace RKGame {

class InnerForm;

class UGuiForm : public gf::UIFormLogic {
    ENG_TYPE(UGuiForm, gf::UIFormLogic)

public:
    static constexpr int DepthFactor = 100;  ///< sorting step between two places of one UI group
    static constexpr float FadeTime = 0.3f;  ///< seconds of the fade before a fading close

    UGuiForm();
    ~UGuiForm() override;
    static void Reflect(eng::Reflector<UGuiForm>& r);

    /// The form id, read once from the asset name ("Name#<id>.ext"); 0 when it has none.
    UIFormType UIType();
    eng::RectTransform* Rect() const;
    /// The current sorting order of the form's canvas.
    int Depth() const;
    int OriginalDepth() const { return m_OriginalDepth; }
    void SetOriginalDepth(int depth) { m_OriginalDepth = depth; }
    eng::Canvas* CachedCanvas() const;
    eng::CanvasGroup* CanvasGroup() const;
    /// The inner forms collected at init, in hierarchy order (live ones only).
    std::vector<InnerForm*> InnerForms() const;

    /// Close(true).
    virtual void Close();
    /// true: closes now, also during a fade (which stops); false: fades out over FadeTime, then
    /// closes. A closed form, or a fading one asked to fade again, ignores the request.
    void Close(bool ignoreFade);

    void PlayUISound(int uiSoundId);
    /// Opens another form by id (queued when it is a mutex form); for button bindings.
    void OpenUIForm(int formType);

    /// A null font is refused with an error.
    static void SetMainFont(std::shared_ptr<eng::Font> mainFont);
    static const std::shared_ptr<eng::Font>& MainFont();

    /// Registers `func` for `eventId` under `key`, replacing what that key held; removed on close.
    void AddEventListener(int eventId, EventManager::EventDelegate func, const std::string& key);
    void RemoveEventListener(int eventId, const std::string& key);

    // Framework hooks; subclasses call the base first.
    void OnInit(const std::any& userData) override;
    void OnRecycle() override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnPause() override;
    void OnResume() override;
    void OnCover() override;
    void OnReveal() override;
    void OnRefocus(const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

    /// Fading out, not yet closed.
    bool IsFading() const { return m_Fading; }

private:
    void RemoveAllEventListeners();
    eng::Routine CloseCo(float duration);

    UIFormType m_formType = UIFormType::Undefined;
    bool m_formTypeKnown = false;
    eng::Ref<eng::Canvas> m_CachedCanvas;
    eng::Ref<eng::CanvasGroup> m_CanvasGroup;
    std::vector<eng::Canvas*> m_CachedCanvasContainer;  ///< scratch while re-sorting
    std::vector<eng::Ref<InnerForm>> m_InnerForm;       ///< collected at init, in hierarchy order
    eng::Ref<eng::RectTransform> m_rect;
    int m_OriginalDepth = 0;
    std::unique_ptr<std::map<std::string, EventManager::EventDelegate>> eventHash;
    bool m_Fading = false;
    eng::RoutineHandle m_FadeRoutine;

    static std::shared_ptr<eng::Font> s_MainFont;
};

}  // namespace RKGame
