#pragma once
// Rows of the "Sound" table that the game plays by id.
namespace RKGame::SoundId {

constexpr int Carry = 2002;           ///< goods land on a carrier's stack
constexpr int SlapLeft = 2003;        ///< the slap hands
constexpr int SlapRight = 2004;
constexpr int Coin = 2005;            ///< a pickup collected, a coin paid into a pad
constexpr int Sale = 2006;            ///< a counter's sale, a gear landing on a making part
constexpr int CollectPile = 2008;     ///< the boss takes a treasury's or the start pile's coins
constexpr int Unlock = 2009;          ///< a pad unlocked, a factory step bought
constexpr int LiftOpen = 2010;
constexpr int LiftWalkIn = 2011;
constexpr int TruckLeave = 2012;
constexpr int TruckCome = 2013;
constexpr int RewardedProp = 2014;    ///< a timed reward starts
constexpr int ShipLeave = 2016;
constexpr int ShipCome = 2017;
constexpr int HelicopterFly = 2018;
constexpr int SleepMusic = 4001;      ///< while a worker sleeps

}  // namespace RKGame::SoundId
