#pragma once
// The tracking catalogue: every event the game records, as one table of path, event name and
// parameter keys in order. The named operations fill their keys from that table; TLog::Add takes
// events that callers describe themselves. Records go to the SDK's usage module and are sent on
// the next pause or resume.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/Dictionary.h"

namespace RKGame {

class Usage;

struct TrackingPointPath {
    static constexpr const char* Default = "path_tarnwick";
    static constexpr const char* Login = "path_login";
    static constexpr const char* Main = "path_main";
    static constexpr const char* Level = "path_level";
    static constexpr const char* Asset = "path_asset";
};

/// Where the value of a catalogue key comes from.
enum class TrackingSource {
    Arg,     ///< the next argument of the operation
    OptArg,  ///< the next argument, left out of the record when it is not given
    Level,   ///< the player's level
    Coins,   ///< the player's coin count
};

struct TrackingKey {
    std::string_view name;
    TrackingSource source = TrackingSource::Arg;
};

struct TrackingEvent {
    std::string_view operation;  ///< the TLog operation; empty for events recorded through TLog::Add
    std::string_view path;
    std::string_view event;  ///< empty: the event is named by the caller (an ad placement)
    std::vector<TrackingKey> keys;
};

/// An operation's argument as the record holds it: its text, or nothing.
class TArg {
public:
    TArg() = default;
    TArg(std::nullptr_t) {}
    template <class T>
    requires std::constructible_from<BoxedValue, T> TArg(T&& v) : text_(BoxedValue(std::forward<T>(v)).ToText()) {}
    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> text_;
};

class UsageExtend {
public:
    /// Sets "event" in `dirc`, records it on `path` and prints the "【RECORD】" console line.
    static void recordExtend(Usage& usage, const std::string& path, const std::string& eventValue, Dictionary& dirc);
    static void recordExtend(Usage& usage, const std::string& eventValue, Dictionary& dirc);
};

class TLog {
public:
    /// The whole catalogue.
    static std::span<const TrackingEvent> Catalogue();
    /// Where "level" and "coins" come from (the player record); both read 0 until set.
    static void SetLevelSource(std::function<int()> level);
    static void SetCoinsSource(std::function<int64_t()> coins);

    /// Records `eventValue` on `path` with the alternating keys and values of `parameters`; an odd
    /// count, a key that is not text or a key given twice logs an error and records nothing.
    static void Add(const std::string& path, const std::string& eventValue, const std::vector<BoxedValue>& parameters);

    static void LevelStart() {}
    static void LevelComplete() {}
    /// Moves "record.log" to "pre-record.log" in the app's data directory, ignoring failures.
    static void InitTlog();
    static std::string CurrentTLogPath();
    static std::string PreviousTLogPath();

    // path_tarnwick
    static void rate_show(TArg record, TArg action = {}, TArg star = {});
    static void reward_click(TArg type, TArg level);
    static void open_treasure_chest(TArg action, TArg level, TArg time);
    static void reward_entrance(TArg level, TArg source, TArg type, TArg action);
    static void reward_game(TArg level, TArg type, TArg click_record);
    static void self_ad_impression(TArg ad_id, TArg ad_type, TArg ad_name, TArg ad_target_app, TArg ad_link);
    static void self_ad_click(TArg ad_id, TArg ad_type, TArg ad_name, TArg ad_target_app, TArg ad_link);
    static void novice_level_1(TArg num);
    static void pass_guide_click();
    static void iap_store_show();
    static void iap_store_click(TArg product_ID);
    static void iap_payment(TArg num, TArg payment_status, TArg purchase_fail, TArg source_type, TArg product_ID);
    static void skin_popup_show();
    static void skin_purchase_click(TArg ID);
    static void skin_diamond_show(TArg ID);
    static void skin_diamond_click(TArg ID);
    static void transport_diamond_show(TArg ID);
    static void transport_diamond_click(TArg ID);
    // path_main
    static void home_page_show();
    // path_level
    static void game_settlement();
    static void line_machine_unlock(TArg ID);
    static void line_staff_unlock(TArg ID);
    static void porter_up_show();
    static void porter_up_click(TArg porter_id, TArg porter_type, TArg porter_level, TArg unlock_type);
    static void transport_popup_show();
    static void transport_popup_click(TArg ID);
    static void unlimited_capacity_show();
    static void unlimited_capacity_click();
    static void Overseer_unlock();
    static void diamond_add_show();
    static void diamond_add_click();
    static void coin_add_show();
    static void coin_add_click();
    static void multiplicity_earning_show();
    static void multiplicity_earning_click();
    static void factory_up_show();
    static void factory_up_click(TArg factory_type, TArg factory_level, TArg unlock_type);
    static void pass_guide_show();
    static void truck_full();
    // path_asset
    static void coin_change(int64_t count);
    static void diamond_change(int64_t count);

    /// Records the catalogue's named operation with its arguments in key order.
    static void Emit(std::string_view operation, std::initializer_list<TArg> args);
};

class TrackingPointUtil {
public:
    static void Add(const std::string& path, const std::string& key, const std::vector<BoxedValue>& parameters) {
        TLog::Add(path, key, parameters);
    }
};

}  // namespace RKGame
