#pragma once
// The debug console's commands and the debug switch that the main HUD's debug button follows. The switch
// is off and nothing turns it on, so nothing in the game reaches the console.
#include <array>
#include <string>
#include <vector>

#include "engine/ui/UiEvent.h"
#include "shell/Singleton.h"

namespace RKGame {

class DebugHandler : public Singleton<DebugHandler> {
public:
    static constexpr std::array<const char*, 6> Cmds = {"SetLevel", "AddCoin",  "AddDiamond",
                                                        "ShowUI",   "一键解锁", "复制Token信息"};
    static constexpr float QuitDelayAfterUnlock = 1.0f;

    /// Asks for the console's remote configuration; there is none.
    void RequestConfig() {}

    /// Runs one command with its integer parameter; an unknown command is logged.
    void DoIntDebug(const std::string& cmd, int param);

    bool EnableDebug() const { return m_EnableDebug; }
    /// Raised with the new value when the switch changes; nothing changes it.
    eng::UiEvent<bool> OnDebugSwitchChange;
    /// The command names, in button order.
    std::vector<std::string> CMDS{Cmds.begin(), Cmds.end()};

private:
    friend class Singleton<DebugHandler>;
    DebugHandler() = default;

    void SetLevel(int level);
    void UnlockAll();

    bool m_EnableDebug = false;
};

}  // namespace RKGame
