/*
 * Runs a dialog that trades one rewarded ad for a caller-supplied action. OnOpen stores the
 * action, OnClickAds requests the ad, and the reward callback runs the action at most once. The
 * close callback then shuts the dialog, while a failure leaves it open for another try.
 */
#include "ads/UIInfiniteStack.h"

#include "ads/ZNAdManager.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "services/TLog.h"

namespace RKGame {

namespace {
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    // Without a user record the level is reported as 0.
    return user ? user->Level() : 0;
}
}  // namespace

void UIInfiniteStack::Reflect(eng::Reflector<UIInfiniteStack>& r) {
    r.Method("OnClickAds", &UIInfiniteStack::OnClickAds).Method("OnClickClose", &UIInfiniteStack::OnClickClose);
}

void UIInfiniteStack::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // The pointer form of any_cast yields null on a type mismatch instead of throwing. The caller
    // must wrap the action in std::function<void()>; a bare lambda inside the any would not match.
    if (const auto* action = std::any_cast<std::function<void()>>(&userData)) rewardBlock = *action;
    m_requesting = false;
    TLog::Add(TrackingPointPath::Level, "unlimited_capacity_pnl_show",
              {BoxedValue("level"), BoxedValue(PlayerLevel())});
}

void UIInfiniteStack::OnClose(bool isShutdown, const std::any& userData) {
    // An offer that closed pays nothing later.
    rewardBlock = nullptr;
    BaseDialog::OnClose(isShutdown, userData);
}

void UIInfiniteStack::OnClickAds() {
    if (m_requesting) return;
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    TLog::unlimited_capacity_click();
    // Set before the request, so a callback that runs inside ShowRewardedAD can clear it and not
    // be overwritten afterwards.
    m_requesting = true;
    eng::Ref<UIInfiniteStack> self(this);
    auto reward = [self](const std::string&, const std::string&) {
        UIInfiniteStack* me = self.get();
        if (!me) return;
        // Emptied before the call, so a repeated reward finds nothing to run and the action may
        // close this dialog without disturbing the callable being executed.
        auto block = std::move(me->rewardBlock);
        me->rewardBlock = nullptr;
        if (block) block();
    };
    auto close = [self](const std::string&) {
        UIInfiniteStack* me = self.get();
        if (!me) return;
        me->m_requesting = false;
        me->Close(true);
    };
    auto fail = [self](const std::string&, int) {
        if (UIInfiniteStack* me = self.get()) me->m_requesting = false;
    };
    ads->ShowRewardedAD(kPlacement, nullptr, nullptr, close, reward, fail);
}

void UIInfiniteStack::OnClickClose() { Close(); }

}  // namespace RKGame
