#pragma once
// The offer of the endless-stack prop (form 10010): one ad lets the boss carry without limit for a
// while. Opened with the action to run when the ad has paid as user data.
#include <any>
#include <functional>

#include "ui/BaseDialog.h"

namespace RKGame {

class UIInfiniteStack : public BaseDialog {
    ENG_TYPE(UIInfiniteStack, BaseDialog)

public:
    static constexpr const char* kPlacement = "tarnwick_infinite_stack_R";
    static void Reflect(eng::Reflector<UIInfiniteStack>& r);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    void OnClickAds();
    void OnClickClose();

    bool HasRewardBlock() const { return static_cast<bool>(rewardBlock); }
    bool IsRequesting() const { return m_requesting; }

private:
    std::function<void()> rewardBlock;
    bool m_requesting = false;
};

}  // namespace RKGame
