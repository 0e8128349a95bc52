/*
 * Answers true for any engine reachability except NotReachable, read afresh each call.
 */
#include "shell/NetworkCheck.h"

#include "engine/input/Device.h"

namespace RKGame {

bool NetworkCheck::IsReachable() { return eng::Network::reachability() != eng::NetworkReachability::NotReachable; }

}  // namespace RKGame
