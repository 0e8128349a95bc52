#pragma once
// A frames-per-second label in the top-right corner, measured over half a second of real time, and
// optionally a network delay text below it.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace RKGame {

class ShowFPS : public eng::Component {
    ENG_TYPE(ShowFPS, eng::Component)

public:
    static constexpr float FrameInternal = 0.5f;

    static void Reflect(eng::Reflector<ShowFPS>& r);
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    /// Draws this frame's labels.
    void OnGUI();
    float Fps() const { return fps; }
    /// "FPS:" and the whole frames per second.
    std::string FpsText() const;

    bool isShowUDPDelay = false;
    std::string udpDelayText;

private:
    float fps = 0;
    int mFramer = 0;
    float lastFrame = 0;
};

}  // namespace RKGame
