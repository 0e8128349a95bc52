#pragma once
// The host's messages about campaigns, media sources and pushes, received by a component on the
// launch scene's object that the host addresses (HostReceivers::kGameMain).
#include <string>

#include "android/HostActivity.h"
#include "engine/Component.h"

namespace RKGame {

/// The scene objects the host sends its messages to, by the names the host uses.
struct HostReceivers {
    /// On the launch scene: `BridgeHelper` and `AttributionManager`.
    static constexpr const char* kGameMain = eng::java::HostActivity::kGameMainReceiver;
    /// The persistent object of `AndroidCallHelper`, named after its type.
    static constexpr const char* kCallHelper = eng::java::HostActivity::kCallHelperReceiver;
};

class BridgeHelper : public eng::Component {
    ENG_TYPE(BridgeHelper, eng::Component)
public:
    static constexpr const char* KEY_NON_ORGANIC_CAMPAINUSER = "KEY_NON_ORGANIC_CAMPAINUSER";
    static void Reflect(eng::Reflector<BridgeHelper>& r);
    /// The component that woke last, while it lives.
    static BridgeHelper* Instance();

    static bool isNonOrganic();
    static void set_isNonOrganic(bool value);

    void showRedeemEntrance();
    void RecordMediaSource(const std::string& mediaSource);
    void HandlePush(const std::string& pushType);

    std::string pushType;  ///< kept from a push that came while loading; nothing reads it

protected:
    void Awake() override;
};

}  // namespace RKGame
