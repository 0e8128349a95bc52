/*
 * Enabling the component starts a coroutine that waits for the end of the frame, rebuilds the
 * layout of each active ContentSizeFitter below it and then updates the canvases.
 */
#include "ui/RebuildLayoutOnEnable.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace RKGame {

void RebuildLayoutOnEnable::OnEnable() { StartCoroutine(RebuildAtEndOfFrame()); }

// Keeps a pending rebuild from resuming on a destroyed component.
void RebuildLayoutOnEnable::OnDestroy() { StopAllCoroutines(); }

eng::Routine RebuildLayoutOnEnable::RebuildAtEndOfFrame() {
    co_await eng::WaitEndOfFrame();
    for (eng::ContentSizeFitter* fitter : GetComponentsInChildren<eng::ContentSizeFitter>()) {
        if (!fitter->isActiveAndEnabled()) continue;
        if (auto* rt = dynamic_cast<eng::RectTransform*>(fitter->transform()))
            eng::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    }
    eng::Canvas::ForceUpdateCanvases();
}

}  // namespace RKGame
