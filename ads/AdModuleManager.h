#pragma once
// The registry of the main screen's ad modules, read from the "AdModule" and "RewardRnd" tables.
// Only the start-up's calls exist so far.
#include "shell/Singleton.h"

namespace RKGame {

class AdModuleManager : public Singleton<AdModuleManager> {
public:
    /// Reads the module tables once the data proxies are set up.
    void Init();
    /// Asks for the modules' remote configuration; there is none.
    void RequestConfig() {}

    bool IsInited() const { return m_Inited; }

private:
    bool m_Inited = false;
};

}  // namespace RKGame
