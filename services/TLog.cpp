#include "services/TLog.h"

#include <filesystem>
#include <mutex>

#include "engine/Player.h"
#include "services/Dravo.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

using P = TrackingPointPath;
using S = TrackingSource;

constexpr TrackingKey Level{"level", S::Level};
constexpr TrackingKey Coins{"coins", S::Coins};
constexpr TrackingKey A(std::string_view name) { return {name, S::Arg}; }
constexpr TrackingKey Opt(std::string_view name) { return {name, S::OptArg}; }

// The catalogue. Named operations carry their operation name; the rest are recorded by callers
// through TLog::Add with the keys listed here.
const std::vector<TrackingEvent>& Table() {
    static const std::vector<TrackingEvent> table = {
        // path_tarnwick, named
        {"rate_show", P::Default, "rate_show", {A("record"), Opt("action"), Opt("star")}},
        {"reward_click", P::Default, "reward_click", {A("type"), A("level")}},
        {"open_treasure_chest", P::Default, "open_treasure_chest", {A("action"), A("level"), A("time")}},
        {"reward_entrance", P::Default, "reward_entrance", {A("level"), A("source"), A("type"), A("action")}},
        {"reward_game", P::Default, "reward_game", {A("level"), A("type"), A("click_record")}},
        {"self_ad_impression",
         P::Default,
         "self_ad_impression",
         {A("ad_id"), A("ad_type"), A("ad_name"), A("ad_target_app"), A("ad_link")}},
        {"self_ad_click",
         P::Default,
         "self_ad_click",
         {A("ad_id"), A("ad_type"), A("ad_name"), A("ad_target_app"), A("ad_link")}},
        {"novice_level_1", P::Default, "novice_level_1", {A("num"), Level, Coins}},
        {"pass_guide_click", P::Default, "pass_guide_click", {Level}},
        {"iap_store_show", P::Default, "iap_store_show", {Level}},
        {"iap_store_click", P::Default, "iap_store_click", {Level, A("product_ID")}},
        {"iap_payment",
         P::Default,
         "iap_payment",
         {A("num"), A("payment_status"), A("purchase_fail"), A("source_type"), A("product_ID")}},
        {"skin_popup_show", P::Default, "skin_popup_show", {Level}},
        {"skin_purchase_click", P::Default, "skin_purchase_click", {Level, A("ID")}},
        {"skin_diamond_show", P::Default, "skin_diamond_show", {A("ID")}},
        {"skin_diamond_click", P::Default, "skin_diamond_click", {A("ID")}},
        {"transport_diamond_show", P::Default, "transport_diamond_show", {A("ID")}},
        {"transport_diamond_click", P::Default, "transport_diamond_click", {A("ID")}},
        // path_main, named
        {"home_page_show", P::Main, "home_page_show", {Level, Coins}},
        // path_level, named
        {"game_settlement", P::Level, "game_settlement", {Level, Coins}},
        {"line_machine_unlock", P::Level, "line_machine_unlock", {A("ID"), Level, Coins}},
        {"line_staff_unlock", P::Level, "line_staff_unlock", {A("ID"), Level, Coins}},
        {"porter_up_show", P::Level, "porter_up_show", {Level}},
        {"porter_up_click",
         P::Level,
         "porter_up_click",
         {Level, A("porter_id"), A("porter_type"), A("porter_level"), A("unlock_type")}},
        {"transport_popup_show", P::Level, "transport_popup_show", {Level}},
        {"transport_popup_click", P::Level, "transport_popup_click", {Level, A("ID")}},
        {"unlimited_capacity_show", P::Level, "unlimited_capacity_show", {Level}},
        {"unlimited_capacity_click", P::Level, "unlimited_capacity_click", {Level}},
        {"Overseer_unlock", P::Level, "Overseer_unlock", {Level}},
        {"diamond_add_show", P::Level, "diamond_add_show", {Level}},
        {"diamond_add_click", P::Level, "diamond_add_click", {Level}},
        {"coin_add_show", P::Level, "coin_add_show", {Level}},
        {"coin_add_click", P::Level, "coin_add_click", {Level}},
        {"multiplicity_earning_show", P::Level, "multiplicity_earning_show", {Level}},
        {"multiplicity_earning_click", P::Level, "multiplicity_earning_click", {Level}},
        {"factory_up_show", P::Level, "factory_up_show", {Level}},
        {"factory_up_click",
         P::Level,
         "factory_up_click",
         {Level, A("factory_type"), A("factory_level"), A("unlock_type")}},
        {"pass_guide_show", P::Level, "pass_guide_show", {Level}},
        {"truck_full", P::Level, "truck_full", {Level}},
        // path_asset, named
        {"coin_change", P::Asset, "get_coins", {Level, A("add_if"), A("number")}},
        {"diamond_change", P::Asset, "get_diamond", {Level, A("add_if"), A("number")}},
        // described by their callers
        {"", P::Login, "OnEnterLoginScene", {}},
        {"", P::Login, "LoginViewShowEnterButton", {}},
        {"", P::Login, "LoginViewClickEnterButton", {}},
        {"", P::Login, "LoginViewBeginLoading", {}},
        {"", P::Login, "LoginViewFinishLoading", {}},
        {"", P::Login, "OnLoginViewHide", {A("usedTime")}},
        {"", P::Login, "play_game_time", {A("time"), A("date"), A("time_mode"), A("now")}},
        {"", P::Login, "play_game_time_error", {A("info")}},
        {"", P::Main, "main_skin_popup", {A("level")}},
        {"", P::Main, "main_transport_click", {A("level")}},
        {"", P::Main, "main_setting_click", {A("level")}},
        {"", P::Main, "main_multiplicity_earning_click", {A("level")}},
        {"", P::Level, "factory_up_show", {A("level")}},
        {"", P::Level, "unlimited_capacity_pnl_show", {A("level")}},
        {"", P::Level, "unlimited_capacity_suc", {A("level")}},
        {"", P::Level, "pnl_ad_diamond_show", {A("level")}},
        {"", P::Level, "pnl_ad_diamond_click", {A("level")}},
        {"", P::Level, "pnl_ad_diamond_suc", {A("level")}},
        {"", P::Level, "transport_used", {A("ID"), A("level")}},
        {"", P::Default, "network_available", {A("network_if"), A("ad_position")}},
        {"", P::Default, "network_available", {A("if")}},
        {"", P::Default, "key_behavior_request", {A("if")}},
        {"", P::Default, "free_gold_ad_btn_click", {}},
        {"", P::Default, "", {A("show_if"), A("tu"), A("adtype"), A("level"), A("ecpm")}},  // named by the placement
        {"", P::Default, "reward_waiting_time", {A("ad_position"), A("ad_duration")}},
    };
    return table;
}

struct Sources {
    std::mutex mutex;
    std::function<int()> level;
    std::function<int64_t()> coins;
};
Sources& TheSources() {
    static Sources s;
    return s;
}

std::string LevelText() {
    std::function<int()> f;
    {
        std::lock_guard lock(TheSources().mutex);
        f = TheSources().level;
    }
    return std::to_string(f ? f() : 0);
}

std::string CoinsText() {
    std::function<int64_t()> f;
    {
        std::lock_guard lock(TheSources().mutex);
        f = TheSources().coins;
    }
    return std::to_string(f ? f() : 0);
}

const TrackingEvent* FindOperation(std::string_view operation) {
    for (auto& e : Table())
        if (!operation.empty() && e.operation == operation) return &e;
    return nullptr;
}

// A caller-described event that the catalogue knows under other keys is most likely a typo.
void CheckAgainstCatalogue(const std::string& path, const std::string& event, const Dictionary& params) {
    bool known = false;
    for (auto& e : Table()) {
        if (e.event.empty() || e.path != path || e.event != event) continue;
        known = true;
        if (e.keys.size() != params.size()) continue;
        bool same = true;
        size_t i = 0;
        for (auto& [k, v] : params) same = same && e.keys[i++].name == k;
        if (same) return;
    }
    if (known) GameLog().Warning("TLog.Add(): the keys of {0} on {1} differ from the tracking catalogue", event, path);
}

std::string Dump(const Dictionary& d) {
    return d.ToJson().dump(-1, ' ', false, eng::OrderedJson::error_handler_t::replace);
}

}  // namespace

void UsageExtend::recordExtend(Usage& usage, const std::string& path, const std::string& eventValue, Dictionary& dirc) {
    dirc.Set("event", eventValue);
    usage.record(path, dirc);
    GameLog().Info("【RECORD】path={0}, event={1}, param={2}", path, eventValue, Dump(dirc));
}

void UsageExtend::recordExtend(Usage& usage, const std::string& eventValue, Dictionary& dirc) {
    recordExtend(usage, TrackingPointPath::Default, eventValue, dirc);
}

std::span<const TrackingEvent> TLog::Catalogue() { return Table(); }

void TLog::SetLevelSource(std::function<int()> level) {
    std::lock_guard lock(TheSources().mutex);
    TheSources().level = std::move(level);
}

void TLog::SetCoinsSource(std::function<int64_t()> coins) {
    std::lock_guard lock(TheSources().mutex);
    TheSources().coins = std::move(coins);
}

void TLog::Emit(std::string_view operation, std::initializer_list<TArg> args) {
    const TrackingEvent* e = FindOperation(operation);
    if (!e) {
        GameLog("TLog").Error("no tracking event for the operation {0}", std::string(operation));
        return;
    }
    Dictionary dict;
    auto next = args.begin();
    for (auto& key : e->keys) {
        switch (key.source) {
            case TrackingSource::Level: dict.Set(std::string(key.name), LevelText()); break;
            case TrackingSource::Coins: dict.Set(std::string(key.name), CoinsText()); break;
            case TrackingSource::Arg:
            case TrackingSource::OptArg: {
                const TArg* arg = next != args.end() ? &*next++ : nullptr;
                if (arg && arg->text())
                    dict.Set(std::string(key.name), *arg->text());
                else if (key.source == TrackingSource::Arg)
                    dict.Set(std::string(key.name), std::string());
                break;
            }
        }
    }
    UsageExtend::recordExtend(Dravo::Instance().usage, std::string(e->path), std::string(e->event), dict);
}

void TLog::Add(const std::string& path, const std::string& eventValue, const std::vector<BoxedValue>& parameters) {
    if (parameters.size() % 2 != 0) {
        GameLog().Error("TrackingPointUtil.Add() parameters count should be even!");
        return;
    }
    Dictionary sDic;
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        auto* key = parameters[i].Get<std::string>();
        if (!key) {
            GameLog().Error("TLog.Add(): parameter {0} of {1} should be a key text", i, eventValue);
            return;
        }
        if (!sDic.Add(*key, parameters[i + 1].ToText())) {
            GameLog().Error("TLog.Add(): the key {0} is given twice in {1}", *key, eventValue);
            return;
        }
    }
    CheckAgainstCatalogue(path, eventValue, sDic);
    UsageExtend::recordExtend(Dravo::Instance().usage, path, eventValue, sDic);
}

std::string TLog::CurrentTLogPath() {
    auto* p = eng::Player::Current();
    return p ? (p->options().userDataDir / "record.log").generic_string() : std::string("record.log");
}

std::string TLog::PreviousTLogPath() {
    auto* p = eng::Player::Current();
    return p ? (p->options().userDataDir / "pre-record.log").generic_string() : std::string("pre-record.log");
}

void TLog::InitTlog() {
    std::error_code ec;
    std::filesystem::remove(PreviousTLogPath(), ec);
    if (std::filesystem::exists(CurrentTLogPath(), ec))
        std::filesystem::rename(CurrentTLogPath(), PreviousTLogPath(), ec);
}

void TLog::rate_show(TArg record, TArg action, TArg star) { Emit("rate_show", {record, action, star}); }
void TLog::reward_click(TArg type, TArg level) { Emit("reward_click", {type, level}); }
void TLog::open_treasure_chest(TArg action, TArg level, TArg time) {
    Emit("open_treasure_chest", {action, level, time});
}
void TLog::reward_entrance(TArg level, TArg source, TArg type, TArg action) {
    Emit("reward_entrance", {level, source, type, action});
}
void TLog::reward_game(TArg level, TArg type, TArg click_record) { Emit("reward_game", {level, type, click_record}); }
void TLog::self_ad_impression(TArg ad_id, TArg ad_type, TArg ad_name, TArg ad_target_app, TArg ad_link) {
    Emit("self_ad_impression", {ad_id, ad_type, ad_name, ad_target_app, ad_link});
}
void TLog::self_ad_click(TArg ad_id, TArg ad_type, TArg ad_name, TArg ad_target_app, TArg ad_link) {
    Emit("self_ad_click", {ad_id, ad_type, ad_name, ad_target_app, ad_link});
}
void TLog::novice_level_1(TArg num) { Emit("novice_level_1", {num}); }
void TLog::pass_guide_click() { Emit("pass_guide_click", {}); }
void TLog::iap_store_show() { Emit("iap_store_show", {}); }
void TLog::iap_store_click(TArg product_ID) { Emit("iap_store_click", {product_ID}); }
void TLog::iap_payment(TArg num, TArg payment_status, TArg purchase_fail, TArg source_type, TArg product_ID) {
    Emit("iap_payment", {num, payment_status, purchase_fail, source_type, product_ID});
}
void TLog::skin_popup_show() { Emit("skin_popup_show", {}); }
void TLog::skin_purchase_click(TArg ID) { Emit("skin_purchase_click", {ID}); }
void TLog::skin_diamond_show(TArg ID) { Emit("skin_diamond_show", {ID}); }
void TLog::skin_diamond_click(TArg ID) { Emit("skin_diamond_click", {ID}); }
void TLog::transport_diamond_show(TArg ID) { Emit("transport_diamond_show", {ID}); }
void TLog::transport_diamond_click(TArg ID) { Emit("transport_diamond_click", {ID}); }
void TLog::home_page_show() { Emit("home_page_show", {}); }
void TLog::game_settlement() { Emit("game_settlement", {}); }
void TLog::line_machine_unlock(TArg ID) { Emit("line_machine_unlock", {ID}); }
void TLog::line_staff_unlock(TArg ID) { Emit("line_staff_unlock", {ID}); }
void TLog::porter_up_show() { Emit("porter_up_show", {}); }
void TLog::porter_up_click(TArg porter_id, TArg porter_type, TArg porter_level, TArg unlock_type) {
    Emit("porter_up_click", {porter_id, porter_type, porter_level, unlock_type});
}
void TLog::transport_popup_show() { Emit("transport_popup_show", {}); }
void TLog::transport_popup_click(TArg ID) { Emit("transport_popup_click", {ID}); }
void TLog::unlimited_capacity_show() { Emit("unlimited_capacity_show", {}); }
void TLog::unlimited_capacity_click() { Emit("unlimited_capacity_click", {}); }
void TLog::Overseer_unlock() { Emit("Overseer_unlock", {}); }
void TLog::diamond_add_show() { Emit("diamond_add_show", {}); }
void TLog::diamond_add_click() { Emit("diamond_add_click", {}); }
void TLog::coin_add_show() { Emit("coin_add_show", {}); }
void TLog::coin_add_click() { Emit("coin_add_click", {}); }
void TLog::multiplicity_earning_show() { Emit("multiplicity_earning_show", {}); }
void TLog::multiplicity_earning_click() { Emit("multiplicity_earning_click", {}); }
void TLog::factory_up_show() { Emit("factory_up_show", {}); }
void TLog::factory_up_click(TArg factory_type, TArg factory_level, TArg unlock_type) {
    Emit("factory_up_click", {factory_type, factory_level, unlock_type});
}
void TLog::pass_guide_show() { Emit("pass_guide_show", {}); }
void TLog::truck_full() { Emit("truck_full", {}); }
void TLog::coin_change(int64_t count) { Emit("coin_change", {count > 0 ? "1" : "0", count}); }
void TLog::diamond_change(int64_t count) { Emit("diamond_change", {count > 0 ? "1" : "0", count}); }

}  // namespace RKGame
