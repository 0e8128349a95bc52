/*
 * Checks that a TLog call becomes one record, made of a path, an event and ordered text
 * parameters, both in the 【RECORD】 console line and in what the simulated SDK stored. A case
 * states its record once as Expected; RecordLine() derives the console line from it and Json() the
 * stored parameters. The level and coins that some operations add by themselves come from the
 * sources the Services fixture installs. The later tests cover refused lists, unknown keys and
 * sending after consent.
 */
#include <functional>
#include <set>

#include "ServicesFixture.h"
#include "services/Dravo.h"

using RKGame::BoxedValue;
using RKGame::TLog;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The parameters are a list of pairs and not a map, because the order of the keys is part of what
// is checked. Values are text even where the caller passes a number: skin_diamond_show(3) is
// expected as {"ID", "3"}.
struct Expected {
    std::string path, event;
    Params params;  // in record order, before "event"
};

// Gives the parameters as the SDK stores them, with "event" added last. Keys must differ within a
// case: a second one of the same name would overwrite the first without a word.
eng::OrderedJson Json(const Expected& e) {
    auto j = eng::OrderedJson::object();
    for (auto& [k, v] : e.params) j[k] = v;
    j["event"] = e.event;
    return j;
}

// For truck_full at level 7 this gives 【RECORD】path=path_level, event=truck_full,
// param={"level":"7","event":"truck_full"}. It is compared as a whole, so a change in TLog's
// separators or in the compact JSON form fails the cases.
std::string RecordLine(const Expected& e) {
    return "【RECORD】path=" + e.path + ", event=" + e.event + ", param=" + Json(e).dump();
}

using Tracking = test::Services;

// Every named operation, with the keys and values a caller sees recorded; level is 7, coins 120.
TEST_F(Tracking, EveryCatalogueOperationRecordsItsPathEventAndKeysInOrder) {
    // Used where an operation fetches the level or coins itself; a literal "7" in a row is a level
    // the caller passed in.
    const std::string L = "7", C = "120";
    // The calls are wrapped in lambdas so that they run inside the loop, after the log is cleared.
    // Some rows mark an edge. rate_show(2) leaves out "action" and "star" instead of recording
    // them empty. coin_change(0) counts as not added, with add_if "0" just like -30, while
    // diamond_change(5) gives "1"; "number" keeps its sign. An operation's name need not be its
    // event: coin_change records get_coins.
    const std::vector<std::pair<std::function<void()>, Expected>> cases = {
        {[] { TLog::rate_show(2); }, {"path_tarnwick", "rate_show", {{"record", "2"}}}},
        {[] { TLog::rate_show(1, "submit", 4); },
         {"path_tarnwick", "rate_show", {{"record", "1"}, {"action", "submit"}, {"star", "4"}}}},
        {[] { TLog::reward_click("box", 7); }, {"path_tarnwick", "reward_click", {{"type", "box"}, {"level", "7"}}}},
        {[] { TLog::open_treasure_chest("show", 6, "1"); },
         {"path_tarnwick", "open_treasure_chest", {{"action", "show"}, {"level", "6"}, {"time", "1"}}}},
        {[] { TLog::reward_entrance(7, "1", 3, "click"); },
         {"path_tarnwick", "reward_entrance", {{"level", "7"}, {"source", "1"}, {"type", "3"}, {"action", "click"}}}},
        {[] { TLog::reward_game(7, 2, "1"); },
         {"path_tarnwick", "reward_game", {{"level", "7"}, {"type", "2"}, {"click_record", "1"}}}},
        {[] { TLog::self_ad_impression(5, "reward", "Fly", "com.fly", "https://fly.example"); },
         {"path_tarnwick",
          "self_ad_impression",
          {{"ad_id", "5"},
           {"ad_type", "reward"},
           {"ad_name", "Fly"},
           {"ad_target_app", "com.fly"},
           {"ad_link", "https://fly.example"}}}},
        {[] { TLog::self_ad_click(5, "reward", "Fly", "com.fly", "https://fly.example"); },
         {"path_tarnwick",
          "self_ad_click",
          {{"ad_id", "5"},
           {"ad_type", "reward"},
           {"ad_name", "Fly"},
           {"ad_target_app", "com.fly"},
           {"ad_link", "https://fly.example"}}}},
        {[] { TLog::novice_level_1(1); },
         {"path_tarnwick", "novice_level_1", {{"num", "1"}, {"level", L}, {"coins", C}}}},
        {[] { TLog::pass_guide_click(); }, {"path_tarnwick", "pass_guide_click", {{"level", L}}}},
        {[] { TLog::iap_store_show(); }, {"path_tarnwick", "iap_store_show", {{"level", L}}}},
        {[] { TLog::iap_store_click("gems_1"); },
         {"path_tarnwick", "iap_store_click", {{"level", L}, {"product_ID", "gems_1"}}}},
        {[] { TLog::iap_payment(12.5f, 1, "none", 2, "gems_1"); },
         {"path_tarnwick",
          "iap_payment",
          {{"num", "12.5"},
           {"payment_status", "1"},
           {"purchase_fail", "none"},
           {"source_type", "2"},
           {"product_ID", "gems_1"}}}},
        {[] { TLog::skin_popup_show(); }, {"path_tarnwick", "skin_popup_show", {{"level", L}}}},
        {[] { TLog::skin_purchase_click(3); }, {"path_tarnwick", "skin_purchase_click", {{"level", L}, {"ID", "3"}}}},
        {[] { TLog::skin_diamond_show(3); }, {"path_tarnwick", "skin_diamond_show", {{"ID", "3"}}}},
        {[] { TLog::skin_diamond_click(3); }, {"path_tarnwick", "skin_diamond_click", {{"ID", "3"}}}},
        {[] { TLog::transport_diamond_show(4); }, {"path_tarnwick", "transport_diamond_show", {{"ID", "4"}}}},
        {[] { TLog::transport_diamond_click(4); }, {"path_tarnwick", "transport_diamond_click", {{"ID", "4"}}}},
        {[] { TLog::home_page_show(); }, {"path_main", "home_page_show", {{"level", L}, {"coins", C}}}},
        {[] { TLog::game_settlement(); }, {"path_level", "game_settlement", {{"level", L}, {"coins", C}}}},
        {[] { TLog::line_machine_unlock(1001); },
         {"path_level", "line_machine_unlock", {{"ID", "1001"}, {"level", L}, {"coins", C}}}},
        {[] { TLog::line_staff_unlock(1002); },
         {"path_level", "line_staff_unlock", {{"ID", "1002"}, {"level", L}, {"coins", C}}}},
        {[] { TLog::porter_up_show(); }, {"path_level", "porter_up_show", {{"level", L}}}},
        {[] { TLog::porter_up_click(11, 2, "1", "0"); },
         {"path_level",
          "porter_up_click",
          {{"level", L}, {"porter_id", "11"}, {"porter_type", "2"}, {"porter_level", "1"}, {"unlock_type", "0"}}}},
        {[] { TLog::transport_popup_show(); }, {"path_level", "transport_popup_show", {{"level", L}}}},
        {[] { TLog::transport_popup_click(5); }, {"path_level", "transport_popup_click", {{"level", L}, {"ID", "5"}}}},
        {[] { TLog::unlimited_capacity_show(); }, {"path_level", "unlimited_capacity_show", {{"level", L}}}},
        {[] { TLog::unlimited_capacity_click(); }, {"path_level", "unlimited_capacity_click", {{"level", L}}}},
        {[] { TLog::Overseer_unlock(); }, {"path_level", "Overseer_unlock", {{"level", L}}}},
        {[] { TLog::diamond_add_show(); }, {"path_level", "diamond_add_show", {{"level", L}}}},
        {[] { TLog::diamond_add_click(); }, {"path_level", "diamond_add_click", {{"level", L}}}},
        {[] { TLog::coin_add_show(); }, {"path_level", "coin_add_show", {{"level", L}}}},
        {[] { TLog::coin_add_click(); }, {"path_level", "coin_add_click", {{"level", L}}}},
        {[] { TLog::multiplicity_earning_show(); }, {"path_level", "multiplicity_earning_show", {{"level", L}}}},
        {[] { TLog::multiplicity_earning_click(); }, {"path_level", "multiplicity_earning_click", {{"level", L}}}},
        {[] { TLog::factory_up_show(); }, {"path_level", "factory_up_show", {{"level", L}}}},
        {[] { TLog::factory_up_click(3, 4, "1"); },
         {"path_level",
          "factory_up_click",
          {{"level", L}, {"factory_type", "3"}, {"factory_level", "4"}, {"unlock_type", "1"}}}},
        {[] { TLog::pass_guide_show(); }, {"path_level", "pass_guide_show", {{"level", L}}}},
        {[] { TLog::truck_full(); }, {"path_level", "truck_full", {{"level", L}}}},
        {[] { TLog::coin_change(-30); },
         {"path_asset", "get_coins", {{"level", L}, {"add_if", "0"}, {"number", "-30"}}}},
        {[] { TLog::coin_change(0); }, {"path_asset", "get_coins", {{"level", L}, {"add_if", "0"}, {"number", "0"}}}},
        {[] { TLog::diamond_change(5); },
         {"path_asset", "get_diamond", {{"level", L}, {"add_if", "1"}, {"number", "5"}}}},
        {[] {
             // Add() is the way to record an event that the caller describes: names and values
             // alternate in one list.
             TLog::Add("path_main", "main_setting_click", {"level", 7});
         },
         {"path_main", "main_setting_click", {{"level", "7"}}}},
        {[] { TLog::Add("path_login", "OnEnterLoginScene", {}); }, {"path_login", "OnEnterLoginScene", {}}},
        {[] {
             // Text, whole numbers and fractions may be mixed in the list; 884001 and 12.25 are
             // both recorded as text, without padding.
             TLog::Add("path_tarnwick", "get_reward",
                       {"show_if", "1", "tu", 884001, "adtype", "rewardedvideo", "level", "0", "ecpm", 12.25});
         },
         {"path_tarnwick",
          "get_reward",
          {{"show_if", "1"}, {"tu", "884001"}, {"adtype", "rewardedvideo"}, {"level", "0"}, {"ecpm", "12.25"}}}},
    };

    // Gathers what the cases covered, for the comparison with the catalogue after the loop.
    std::set<std::pair<std::string, std::string>> recorded;
    for (auto& [call, want] : cases) {
        SCOPED_TRACE(RecordLine(want));
        // Needed for the count below, which expects exactly one 【RECORD】 line for the call.
        logs->Clear();
        call();
        auto lines = Lines("【RECORD】");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], RecordLine(want));
        // The SDK's records pile up over the cases, so the last one belongs to this call. It is
        // copied, because the vector Records() returns is gone at the end of the statement. No
        // consent was given in this test, so recording does not depend on it.
        auto sdk = Records().back();
        EXPECT_EQ(sdk.path, want.path);
        EXPECT_EQ(sdk.params, Json(want));
        recorded.insert({want.path, want.event});
    }
    // Makes the table complete: a named operation in the catalogue without a case fails here.
    // Entries with an empty operation have no function to call and are skipped. The match is by
    // path and event, so two operations that share both would be satisfied by one case.
    for (auto& e : TLog::Catalogue()) {
        if (!e.operation.empty()) {
            EXPECT_TRUE(recorded.count({std::string(e.path), std::string(e.event)})) << "no case for " << e.operation;
        }
    }
}

TEST_F(Tracking, RefusedParameterListsRecordNothing) {
    struct Case {
        const char* what;
        std::vector<BoxedValue> params;
        const char* error;
    };
    // A row breaks one rule and keeps the others: {7, "level"} has an even count but its name and
    // value are swapped. In the last row the first pair is good, yet nothing of the list is
    // recorded, so a refusal covers the whole call.
    const Case cases[] = {
        {"odd count", {"level"}, "TrackingPointUtil.Add() parameters count should be even!"},
        {"key not text", {7, "level"}, "should be a key text"},
        {"key twice", {"level", 1, "level", 2}, "given twice"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        logs->Clear();
        size_t before = Records().size();
        TLog::Add("path_main", "main_setting_click", c.params);
        EXPECT_EQ(Records().size(), before);
        EXPECT_TRUE(logs->Contains(c.error));
        // The refusal comes before both outputs, so the console does not announce a record that
        // the SDK lacks.
        EXPECT_TRUE(Lines("【RECORD】").empty());
    }
}

// Unlike the lists refused above, an unexpected key costs only a warning. The event is still
// recorded under the caller's own key, "lvl", with its value as text and "event" at the end.
TEST_F(Tracking, CallerDescribedEventWithOtherKeysThanTheCatalogueIsFlagged) {
    TLog::Add("path_main", "main_setting_click", {"lvl", 7});
    // The log is not cleared first, so this also requires that the set-up raised no warning.
    EXPECT_EQ(logs->Count(eng::LogType::Warning), 1);
    EXPECT_EQ(Records().back().params, (eng::OrderedJson{{"lvl", "7"}, {"event", "main_setting_click"}}));
}

TEST_F(Tracking, RecordsLeaveOnSendAfterConsent) {
    Consent();
    TLog::truck_full();
    RKGame::Dravo::Instance().usage.send();
    // send() does not wait for the transfer, so the counters mean something only after this. The
    // snapshot is a copy and would not catch up if it were taken earlier.
    eng::java::KelboSdk::WaitForSends();
    auto snap = eng::java::KelboSdk::Snapshot();
    EXPECT_EQ(snap.pendingRecords, 0u);
    // Exactly one record left, so Consent() adds none of its own to the queue.
    EXPECT_EQ(snap.sentRecords, 1u);
}

}  // namespace
