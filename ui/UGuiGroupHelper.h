#pragma once
// Carries a UI group's canvas and sorts it at DepthFactor x the group's depth, so the group's forms
// sort above it and below the next group.
#include "engine/Object.h"
#include "framework/UIGroup.h"

namespace eng {
class Canvas;
}

namespace RKGame {

class UGuiGroupHelper : public gf::UIGroupHelper {
    ENG_TYPE(UGuiGroupHelper, gf::UIGroupHelper)

public:
    static constexpr int DepthFactor = 10000;
    static void Reflect(eng::Reflector<UGuiGroupHelper>& r);

    void SetDepth(int depth) override;
    int Depth() const { return m_Depth; }
    eng::Canvas* CachedCanvas() const;

    void Awake() override;
    void Start() override;
    bool ReceivesUpdates() const override { return true; }

private:
    void EnsureCanvas();
    int m_Depth = 0;
    eng::Ref<eng::Canvas> m_CachedCanvas;
};

}  // namespace RKGame
