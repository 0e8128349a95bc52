#pragma once
// The game's thin layer over the parts of the maker's SDK that the ad API does not cover. For now
// it only tells the SDK core of the player's privacy choice; the mediation sources and the splash
// calls come with the ads work.
#include "shell/Singleton.h"

namespace RKGame {

class AdsExt : public Singleton<AdsExt> {
public:
    /// Tells the SDK of the privacy choice, then lets it run its after-consent start-up.
    void SetPrivacyPolicyState(bool hasAccepted);
};

}  // namespace RKGame
