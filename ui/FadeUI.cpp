/*
 * Runs a screen transition by animating one float on a material. StartFade shows the object and
 * queues a single tween sequence that does the rest, callbacks included. m_slider mirrors the
 * material's value, so each wipe can read where it starts.
 */
#include "ui/FadeUI.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ui/Image.h"
#include "tween/Tween.h"

namespace RKGame {

void FadeUI::Reflect(eng::Reflector<FadeUI>& r) { r.Field("fadeImg", &FadeUI::fadeImg); }

void FadeUI::Awake() {
    if (eng::Image* img = fadeImg.get()) m_material = img->material();
    gameObject()->SetActive(false);
}

void FadeUI::SetSlider(float value) {
    // Stored even without a material, so the sequence and its callbacks still run when no image is
    // set.
    m_slider = value;
    if (m_material) m_material->SetFloat(SliderProperty, value);
}

void FadeUI::StartFade(std::function<void()> closeCb, std::function<void()> finishCb) {
    gameObject()->SetActive(true);
    m_CloseCallback = std::move(closeCb);
    m_FinishCallback = std::move(finishCb);
    SetSlider(OpenSlider);
    // The sequence can outlive the component, so its lambdas hold a reference they can test
    // instead of a bare this.
    eng::Ref<FadeUI> self(this);
    auto wipe = [self](float to) {
        return tween::To<float>([self] { return self ? self->m_slider : 0.0f; },
                                [self](float v) {
                                    if (FadeUI* f = self.get()) f->SetSlider(v);
                                },
                                to, WipeTime);
    };
    // Closed at 0.5 s, held until 0.65 s, open again at 1.15 s.
    tween::NewSequence()
        .Append(wipe(0))
        .AppendCallback([self] {
            if (FadeUI* f = self.get(); f && f->m_CloseCallback) f->m_CloseCallback();
        })
        .AppendInterval(HoldTime)
        .Append(wipe(OpenSlider))
        .AppendCallback([self] {
            FadeUI* f = self.get();
            if (!f) return;
            if (f->m_FinishCallback) f->m_FinishCallback();
            f->gameObject()->SetActive(false);
        })
        .SetTarget(gameObject());
}

}  // namespace RKGame
