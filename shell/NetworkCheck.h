#pragma once

namespace RKGame {

/// The one network check the game's documented checks (Utils::CheckNetworkOk, GameUtil::CheckNetworkOk,
/// Tools::HasNetwork) and the level report call.
class NetworkCheck {
public:
    /// True unless the device reports no network at all.
    static bool IsReachable();
};

}  // namespace RKGame
