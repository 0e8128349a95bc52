#pragma once
// A full-screen wipe: the image's material closes over 0.5 s, the close callback runs, and after a
// short pause it opens again, runs the finish callback and hides.
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Image;
class Material;
}  // namespace eng

namespace RKGame {

class FadeUI : public eng::Component {
    ENG_TYPE(FadeUI, eng::Component)

public:
    static constexpr const char* SliderProperty = "_Silder";
    static constexpr float OpenSlider = 500.0f;
    static constexpr float WipeTime = 0.5f;
    static constexpr float HoldTime = 0.15f;

    static void Reflect(eng::Reflector<FadeUI>& r);
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;

    void StartFade(std::function<void()> closeCb, std::function<void()> finishCb);
    float Slider() const { return m_slider; }

    eng::Ref<eng::Image> fadeImg;

private:
    void SetSlider(float value);

    std::shared_ptr<eng::Material> m_material;
    float m_slider = 0;
    std::function<void()> m_CloseCallback;
    std::function<void()> m_FinishCallback;
};

}  // namespace RKGame
