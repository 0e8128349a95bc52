#pragma once
// A debug start for screenshots and the drawing benchmark: a floor with everything on it open and at
// work, the boss holding a full stack and the treasuries holding coins.
namespace eng {
class Player;
}

namespace host {

/// Launches the game into floor `level` and opens it fully; false when the floor never came up.
bool StartBusyFloor(eng::Player& player, int level);
/// Walks the boss through the storages until his stack is full (or nothing is left to take).
void FillBossStack(eng::Player& player);
/// Gives every treasury on the floor `coins` coins (-1: as many as it shows); frames run until they
/// have landed.
void FillTreasuries(eng::Player& player, int coins = -1);

/// Plays on until no ad has been on screen for two seconds (ads close by themselves meanwhile).
void SettleAds(eng::Player& player);

}  // namespace host
