#pragma once
// Short messages for every screen: the toast and the reward popup.
#include <functional>
#include <string>

#include "shell/Singleton.h"

namespace RKGame {

class MessageManager : public Singleton<MessageManager> {
public:
    /// Opens the toast (10004) with the text; queued behind a shown mutex form.
    void Toast(const std::string& msg);
    /// Opens the reward popup (10103). A popup that cannot open (one already queued, the form
    /// refused) still puts the reward in when `putin` and runs `close`, so no reward is lost.
    void GeneralRewardDialog(int itemId, int count, bool putin, std::function<void()> click,
                             std::function<void()> close, bool show);

    /// Points GameUtil::ShowToast at the toast form.
    static void InstallToastOpener();
};

}  // namespace RKGame
