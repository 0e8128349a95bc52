/*
 * Receives messages through the methods that Reflect registers by name and turns them into a
 * preference flag, an event, a tracking record or a kept push type. The campaign flag lives in the
 * preferences and its accessors are static, so it can be used before a component has woken.
 */
#include "services/BridgeHelper.h"

#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "services/Dravo.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
eng::Ref<BridgeHelper> g_instance;
constexpr GameLog kLog;  // the host's lines read as they stand
}  // namespace

void BridgeHelper::Reflect(eng::Reflector<BridgeHelper>& r) {
    // These strings are the names the sender uses, so they must stay as they are even if a C++
    // method is renamed.
    r.Method("showRedeemEntrance", &BridgeHelper::showRedeemEntrance)
        .Method("RecordMediaSource", &BridgeHelper::RecordMediaSource)
        .Method("HandlePush", &BridgeHelper::HandlePush);
}

BridgeHelper* BridgeHelper::Instance() { return g_instance.get(); }

void BridgeHelper::Awake() { g_instance = eng::Ref<BridgeHelper>(this); }

bool BridgeHelper::isNonOrganic() { return eng::PlayerPrefs::GetInt(KEY_NON_ORGANIC_CAMPAINUSER, 0) == 1; }

void BridgeHelper::set_isNonOrganic(bool value) {
    eng::PlayerPrefs::SetInt(KEY_NON_ORGANIC_CAMPAINUSER, value ? 1 : 0);
}

void BridgeHelper::showRedeemEntrance() {
    // The flag is stored before the event goes out, so a listener that reads isNonOrganic() while
    // being notified finds it set. Without an event manager the flag alone records the message.
    set_isNonOrganic(true);
    if (EventManager::HasInstance())
        EventManager::Instance().NotifyEvent(Constant::Event::OnCampaignChecked, EventManager::EmptyArgs());
}

void BridgeHelper::RecordMediaSource(const std::string& mediaSource) {
    kLog.Info("+++ +++ 2");
    Dictionary record;
    record.Set("media_source", mediaSource);
    Dravo::Instance().usage.record("track_source", record);
}

void BridgeHelper::HandlePush(const std::string& type) {
    // With no active scene the push is treated as arriving after loading, and its type is not
    // kept.
    const eng::Scene* active = eng::SceneManager::GetActiveScene();
    if (active && active->name() == "LoadingScene") {
        kLog.Info("push - still loading - pushType:" + type);
        pushType = type;
        return;
    }
    kLog.Info("push - not loading - pushType:" + type);
    // Neither known push type leads anywhere yet.
    if (type == "push_spin" || type == "push_connectword") return;
}

}  // namespace RKGame
