#pragma once
// The ads manager between the ads facade and the show layer, on its own persistent object named
// "AdManager" (the host addresses its foreground message to it). For now Init only marks the
// manager ready; the show layer, the action queue and the foreground ad come with the ads work.
#include "shell/MonoSingleton.h"

namespace RKGame {

class AdManager : public MonoSingleton<AdManager> {
    ENG_TYPE(AdManager, MonoSingleton<AdManager>)

public:
    /// Makes the show layer; called once consent is given, after the SDK has heard of it.
    void Init();
    bool IsInitiated() const { return m_Initiated; }

private:
    bool m_Initiated = false;
};

}  // namespace RKGame
