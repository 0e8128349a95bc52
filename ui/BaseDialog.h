#pragma once
// Base of the pop-up dialogs: the panel grows in with an overshoot while the mask behind it fades in,
// and on Close() it shrinks away and the mask fades out before the form closes. During the first
// growth of an instance its scroll areas cannot be dragged.
#include <any>
#include <vector>

#include "tween/Tween.h"
#include "ui/ScrollRectBaseDialogData.h"
#include "ui/UGuiForm.h"

namespace eng {
class Image;
class ScrollRect;
class Transform;
}  // namespace eng

namespace RKGame {

/// Registers the dialog base, the common dialogs, toasts, the reward popup, the loading forms and
/// the network check.
void RegisterDialogTypes();

class BaseDialog : public UGuiForm {
    ENG_TYPE(BaseDialog, UGuiForm)

public:
    static constexpr float ScaleInTime = 0.5f;   ///< entrance, out-back
    static constexpr float ScaleOutTime = 0.3f;  ///< exit, in-back
    static constexpr float DefaultMaskAlpha = 0.9f;

    static void Reflect(eng::Reflector<BaseDialog>& r);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    using UGuiForm::Close;
    /// Shrinks the panel, then closes the form. Ignored while the shrink already runs.
    void Close() override;

    /// The entrance finished: the frozen scroll areas get their flags back.
    void OnCompleteScale();

    bool IsClosing() const { return m_Closing; }
    float MaskBgAlpha() const { return maskBgAlpha; }
    /// The scaled part: the panel, or the dialog's root without one.
    eng::Transform* ScaleTarget() const;

protected:
    eng::Ref<eng::Image> maskBg;                         ///< dark full-screen mask behind the panel (optional)
    eng::Ref<eng::Transform> panel;                      ///< the scaled part (optional)
    std::vector<eng::Ref<eng::ScrollRect>> scrollRects;  ///< frozen during the first entrance
    float maskBgAlpha = DefaultMaskAlpha;                ///< replaced at init by the mask's authored alpha
    bool isInit = false;
    std::vector<ScrollRectBaseDialogData> scrollRectBaseDialogDatas;

private:
    void KillTweens();

    tween::Tween m_ScaleTween;
    tween::Tween m_MaskTween;
    bool m_Closing = false;
};

}  // namespace RKGame
