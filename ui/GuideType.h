#pragma once

namespace RKGame {

/// Keys of the tutorial's guide points; the first steps also use 0, 1 and 2.
enum class GuideType {
    Recruitment = 3,
    FactoryImprovement = 4,
    CarMakingPartUnlock = 5,
    CarMakingPartPickGear = 6,
    CarMakingPartPlaceGear = 7,
    EnoughCoinToLift = 666,
    HitSleepWorker = 10086,
};

}  // namespace RKGame
