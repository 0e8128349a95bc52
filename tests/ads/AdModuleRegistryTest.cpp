// The ad-module registry: the weighted pick, the main screen's entries by level and priority, the
// between-levels pick and its close actions, and tables replaced from JSON.
#include "AdModulesFixture.h"

#include <map>
#include <set>

#include "ads/AbstractAdModuleForm.h"
#include "ads/AdModuleEntries.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "shell/Constant.h"
#include "ui/UIFormType.h"

using namespace RKGame;

namespace {

// Builds the text of one module row. A form of 0 stands for 10100 plus the type, so Module(2, 2,
// 4, 2) gives "|2|2|m|4|2|0|0|p|10102": shown from level 4 with priority 2, no period and form
// 10102.
std::string Module(int id, int type, int showLevel, int priority, int appear = 0, int must = 0, int form = 0) {
    return "|" + std::to_string(id) + "|" + std::to_string(type) + "|m|" + std::to_string(showLevel) + "|" +
           std::to_string(priority) + "|" + std::to_string(appear) + "|" + std::to_string(must) + "|p|" +
           std::to_string(form ? form : 10100 + type);
}
// The columns are Id, Type, ItemId, Chance, Num and ImageName, so Reward(3, 5) parses
// "|3|1|1|5|10|c", a row of weight 5. The tests tell rows apart by their id.
RewardRow Reward(int id, int chance) {
    auto row = std::make_shared<DRRewardRnd>();
    row->ParseDataRow(std::string_view("|" + std::to_string(id) + "|1|1|" + std::to_string(chance) + "|10|c"), {});
    return row;
}

// Builds the main screen's module area by hand, without a prefab, and reads the result back:
// Layout makes the objects, the test refreshes or opens the form, then Slots gives the order and
// ActiveEntries the number shown.
class AdModuleRegistry : public test::AdModulesTest {
protected:
    /// A slot list of `slots`, one entry per module kind, and local entries at these slot indices.
    RadicalAdModules* Layout(int slots, const std::vector<int>& localIndices = {}) {
        // Slots and entries hang under the object that carries the form, so destroying that one
        // object clears the whole layout.
        auto* root = eng::GameObject::Create("Modules", nullptr, *eng::TypeOf<eng::RectTransform>());
        auto* form = root->AddComponent<RadicalAdModules>();
        for (int i = 0; i < slots; ++i) {
            auto* go = eng::GameObject::Create("Slot" + std::to_string(i), root->transform(),
                                               *eng::TypeOf<eng::RectTransform>());
            auto* slot = go->AddComponent<AdModulePosition>();
            slot->PositionIndex = i;
            form->allPositions.emplace_back(slot);
        }
        // Entries are added in kind order, so kind k sits at index k - 1 of allAdModuleEntrys; a
        // test below relies on this to remove kind 1.
        for (int kind = 1; kind <= 5; ++kind) {
            auto* go = eng::GameObject::Create("Entry" + std::to_string(kind), root->transform(),
                                               *eng::TypeOf<eng::RectTransform>());
            auto* entry = go->AddComponent<AdModuleEntry>();
            entry->ModuleType = static_cast<AdModuleEnum>(kind);
            form->allAdModuleEntrys.emplace_back(entry);
        }
        for (int index : localIndices) {
            auto* go = eng::GameObject::Create("Local" + std::to_string(index), root->transform(),
                                               *eng::TypeOf<eng::RectTransform>());
            auto* entry = go->AddComponent<LocalModuleEntry>();
            entry->LocalPositionIndex = index;
            entry->FormType = 10015;
            form->allLocalEntrys.emplace_back(entry);
        }
        return form;
    }
    /// Each slot's entry object name, "-" for an empty slot.
    static std::vector<std::string> Slots(RadicalAdModules* form) {
        std::vector<std::string> out;
        for (const auto& s : form->allPositions) {
            ModuleEntry* e = s->Entry();
            out.push_back(e ? e->gameObject()->name() : "-");
            if (e) {
                // An entry that holds a slot but is hidden would look right by name alone, so its
                // active flag is checked here for every layout read.
                EXPECT_TRUE(e->gameObject()->activeSelf());
            }
        }
        return out;
    }
    static int ActiveEntries(RadicalAdModules* form) {
        int n = 0;
        // Entries are counted whether or not they hold a slot, which exposes one left visible
        // without a place.
        for (const auto& e : form->allAdModuleEntrys) n += e->gameObject()->activeSelf();
        for (const auto& e : form->allLocalEntrys) n += e->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(AdModuleRegistry, TheWeightedPickFavoursTheFirstRowOnTheTotalAndNeverDrawsAZeroWeightLaterRow) {
    // The draw r is 0..total inclusive: each seed's r is read first, then the same seed picks.
    const RewardRows rows{Reward(1, 5), Reward(2, 0), Reward(3, 5)};
    std::set<int> seen;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        eng::Random::InitState(seed);
        // The upper bound of Range is exclusive, so 11 gives 0 to 10, the total weight of 10
        // included.
        const int r = eng::Random::Range(0, 11);
        // Seeding again makes the pick draw the same r. This holds only while RandomReward draws
        // once from the same range before anything else uses the generator.
        eng::Random::InitState(seed);
        const RewardRow got = AbstractAdModuleForm::RandomReward(rows);
        ASSERT_NE(got, nullptr);
        // The running sums are 5, 5 and 10, and the first one above r wins. Draws 0 to 4 give row
        // 1 and 5 to 9 give row 3; row 2 adds nothing to the sum and cannot win. A draw of 10 is
        // above no sum and falls back to row 1, which so gets 6 of the 11 draws.
        const int expected = r <= 4 ? 1 : r <= 9 ? 3 : 1;
        EXPECT_EQ(got->Id(), expected) << "r " << r;
        seen.insert(r);
    }
    // Without this the loop could pass without ever meeting r = 10, the draw that takes the
    // fallback.
    EXPECT_EQ(seen.size(), 11u) << "every draw from 0 to 10 came up";

    struct Case {
        RewardRows rows;
        int id;  ///< 0: none
        bool logged;
    };
    // Two zero weights total 0, so the draw is 0, no sum exceeds it and the first row is returned
    // by the fallback without a log line. An empty list gives null.
    for (const Case& c :
         {Case{{Reward(7, 0), Reward(8, 0)}, 7, false}, Case{{Reward(9, 4)}, 9, true}, Case{{}, 0, false}}) {
        logs->Clear();
        const RewardRow got = AbstractAdModuleForm::RandomReward(c.rows);
        EXPECT_EQ(got ? got->Id() : 0, c.id);
        if (c.id == 9) {
            // A one-row list draws 0..4; only the total itself goes unlogged.
            continue;
        }
        EXPECT_EQ(logs->Contains("抽中ID="), c.logged) << c.id;
    }
}

// Rows exist for kind 1, LuckySpin, alone. Other kinds give null and an error that names the kind
// in words, so callers must test the result.
TEST_F(AdModuleRegistry, LookupsOfAKindWithoutRowsLogAndYieldNothing) {
    LoadModules({Module(1, 1, 3, 1)}, {"|1|1|1|5|10|c"});
    EXPECT_NE(AdModuleManager::Instance().GetAdModule(AdModuleEnum::LuckySpin), nullptr);
    EXPECT_EQ(AdModuleManager::Instance().GetAdModule(AdModuleEnum::Scratch), nullptr);
    EXPECT_TRUE(logs->Contains(" GetAdModule Error,Type =Scratch"));
    EXPECT_EQ(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::BigBox), nullptr);
    EXPECT_TRUE(logs->Contains(" GetModuleReward Error,Type =BigBox"));
    ASSERT_NE(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::LuckySpin), nullptr);
    EXPECT_EQ(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::LuckySpin)->size(), 1u);
}

// Level and priority decide together: a row counts from its show level on, and a lower priority
// number comes first. A show level of 0 keeps kind 4 out at every level tried here.
TEST_F(AdModuleRegistry, EntriesShowFromTheirLevelInPriorityOrderAfterTheLocalEntries) {
    // Kinds 1-3 with priorities 2, 1, 3 from level 3; kind 4 never; kind 5 from level 5.
    LoadModules({Module(1, 1, 3, 2), Module(2, 2, 3, 1), Module(3, 3, 3, 3), Module(4, 4, 0, 0), Module(5, 5, 5, 4)},
                {"|1|1|1|5|10|c"});
    struct Case {
        int level;
        int slots;
        std::vector<int> locals;
        std::vector<std::string> laid;
    };
    // A local entry claims its own index first and the modules fill the slots around it. With a
    // local at 1, Entry2 takes slot 0 and Entry1 moves on to slot 2. At level 5 four kinds qualify
    // for the three slots left, so the one with the highest priority number drops out.
    for (const Case& c : {Case{2, 4, {}, {"-", "-", "-", "-"}}, Case{3, 4, {}, {"Entry2", "Entry1", "Entry3", "-"}},
                          Case{3, 4, {0}, {"Local0", "Entry2", "Entry1", "Entry3"}},
                          Case{5, 4, {1}, {"Entry2", "Local1", "Entry1", "Entry3"}},  // the surplus kind 5 stays hidden
                          Case{9, 6, {}, {"Entry2", "Entry1", "Entry3", "Entry5", "-", "-"}}}) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        RadicalAdModules* form = Layout(c.slots, c.locals);
        form->RefreshModulePosition();
        EXPECT_EQ(Slots(form), c.laid);
        int placed = 0;
        for (const std::string& s : c.laid) placed += s != "-";
        EXPECT_EQ(ActiveEntries(form), placed) << "an entry is shown only in a slot";
        // The form is destroyed and a frame run before the next case, so that two layouts do not
        // stand side by side.
        eng::Destroy(form->gameObject());
        RunFrames(1);
    }
}

TEST_F(AdModuleRegistry, AMissingEntryOrSlotIsLoggedAndSkipped) {
    LoadModules({Module(1, 1, 1, 1), Module(2, 2, 1, 2), Module(3, 3, 1, 3)}, {"|1|1|1|5|10|c"});
    // Three slots have indices 0 to 2, so the local entry at 7 has nowhere to go and must end up
    // hidden.
    RadicalAdModules* form = Layout(3, {7});
    // No entry for kind 1: logged, and it takes no slot.
    eng::Destroy(form->allAdModuleEntrys[0]->gameObject());
    RunFrames(1);
    // The list still holds a reference to the destroyed entry. Removing it makes the lookup for
    // kind 1 find nothing, instead of meeting a dead object.
    form->allAdModuleEntrys.erase(form->allAdModuleEntrys.begin());
    form->RefreshModulePosition();
    EXPECT_TRUE(logs->Contains(" 根据配置未找到按钮入口，ModuleType = 1"));
    EXPECT_TRUE(logs->Contains(" 获取位置失败 ")) << "a local entry outside the slot list";
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"Entry2", "Entry3", "-"}));
    EXPECT_FALSE(form->allLocalEntrys[0]->gameObject()->activeSelf());
    // A second refresh lays out the same from scratch.
    form->RefreshModulePosition();
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"Entry2", "Entry3", "-"}));
}

// No refresh is called by hand here: once the form is initialised and open, level events and table
// updates drive the layout.
TEST_F(AdModuleRegistry, TheLayoutFollowsLevelChangesUntilTheInnerFormCloses) {
    LoadModules({Module(1, 1, 3, 1), Module(2, 2, 4, 2)}, {"|1|1|1|5|10|c"});
    SetLevel(2);
    RadicalAdModules* form = Layout(2);
    form->OnInit({});
    form->OnOpen({});
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"-", "-"}));
    // At level 3 kind 1 qualifies, and at level 4 kind 2 joins it behind, by priority. The level
    // is set before the event goes out, so a listener that reads the player's level finds the new
    // one.
    for (int level : {3, 4}) {
        SetLevel(level);
        EventManager::Instance().NotifyEvent(Constant::Event::LevelChange, EventArgs{level});
    }
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"Entry1", "Entry2"}));
    // A replaced module table relays the entries too.
    AdModuleManager::Instance().OnAdModuleConfigUpdate(
        R"([{"Id": 9, "ModuleType": 2, "Module": "m", "ShowLevel": 1, "Priority": 1, "AppearTime": 0,
             "MustAppearRate": 0, "AdPlacement": "p", "UIFormType": 10101}])");
    EXPECT_TRUE(logs->Contains(" AdModule Config Update Success!! "));
    // The new table has a single row, of kind 2, so Entry1 gives up slot 0 and Entry2 moves into
    // it.
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"Entry2", "-"}));
    form->OnClose({});
    SetLevel(1);
    EventManager::Instance().NotifyEvent(Constant::Event::LevelChange, EventArgs{1});
    EXPECT_EQ(Slots(form), (std::vector<std::string>{"Entry2", "-"})) << "closed: level changes are not followed";
}

// A table from JSON is taken whole or not at all. Anything wrong in it costs one error line, keeps
// the earlier rows and leaves the update listeners uncalled.
TEST_F(AdModuleRegistry, ABadJsonTableIsLoggedAndTheRowsStay) {
    LoadModules({Module(1, 1, 3, 1)}, {"|1|1|1|5|10|c", "|2|1|2|5|3|d"});
    int raised = 0;
    AdModuleManager::Instance().AddRewardRndConfigUpdateListener([&] { ++raised; });
    // The tables fail in different ways: no JSON, an object where an array is needed, missing
    // fields, a bar in the image name, which is the column separator of row text, and a string
    // where a number belongs.
    for (const char* bad : {"not json", R"({"Id": 1})", R"([{"Id": 3, "Type": 1}])",
                            R"([{"Id": 3, "Type": 1, "ItemId": 1, "Chance": 1, "Num": 1, "ImageName": "a|b"}])",
                            R"([{"Id": 3, "Type": "x", "ItemId": 1, "Chance": 1, "Num": 1, "ImageName": "a"}])"}) {
        logs->Clear();
        AdModuleManager::Instance().OnRewardRndConfigUpdate(bad);
        EXPECT_EQ(logs->Count(eng::LogType::Error), 1) << bad;
        ASSERT_NE(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::LuckySpin), nullptr);
        EXPECT_EQ(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::LuckySpin)->size(), 2u) << bad;
    }
    EXPECT_EQ(raised, 0);
    AdModuleManager::Instance().OnRewardRndConfigUpdate(
        R"([{"Id": 5, "Type": 3, "ItemId": 2, "Chance": 1, "Num": 7, "ImageName": "reward_diamond"}])");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(logs->Contains(" RewardRnd Config Update Success!! "));
    // The earlier rows were both of type 1, so a Scratch reward can come only from the new table.
    EXPECT_EQ(AdModuleManager::Instance().GetModuleReward(AdModuleEnum::Scratch)->front()->Num(), 7);
}

// A kind is a candidate when the level is a multiple of its period, and it is certain when the
// level equals period times must rate. Certain kinds shut out the candidates; among candidates the
// pick is random.
TEST_F(AdModuleRegistry, BetweenLevelsAMustAppearLevelWinsAndOthersAreCandidatesOfTheirPeriod) {
    // Kind 1 every 2 levels, kind 2 every 3 levels and for certain on level 6, kind 3 never.
    LoadModules({Module(1, 1, 0, 1, 2, 0), Module(2, 2, 0, 2, 3, 2), Module(3, 3, 0, 3, 0, 1)}, {"|1|1|1|5|10|c"});
    struct Case {
        int level;
        std::set<int> kinds;  ///< what the pick may return; empty: none
    };
    // On level 6 both kinds fit, but 3 x 2 = 6 makes kind 2 certain. Level 12 also divides by both
    // and is certain for neither, so either may come. On level 0 kind 1 wins, since 2 x 0 = 0.
    // Kind 3 has period 0 and is left out even there.
    for (const Case& c :
         {Case{6, {2}}, Case{3, {2}}, Case{9, {2}}, Case{4, {1}}, Case{12, {1, 2}}, Case{5, {}}, Case{0, {1}}}) {
        std::set<int> got;
        // Forty seeds give both kinds of level 12 a chance to turn up, and would show a kind that
        // should not appear on the other levels.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            eng::Random::InitState(seed);
            logs->Clear();
            AdModuleRow row = AdModuleManager::Instance().GetBetweenLevelsEntry(c.level);
            if (row) got.insert(row->ModuleType());
            // The error line and a null row must go together; the log is cleared per seed so that
            // an earlier failure does not count.
            EXPECT_EQ(!row, logs->Contains(" GetInnerEntrys error ,not find ad module!!! ")) << c.level;
        }
        EXPECT_EQ(got, c.kinds) << "level " << c.level;
    }
}

// A close action is bound to the id of the form opened between levels and is used up by that
// form's first close. Both test forms share one prefab class, so the id is all that tells them
// apart.
TEST_F(AdModuleRegistry, ACloseActionOfTheBetweenLevelsFormRunsOnceOnItsFirstClose) {
    AddForm(10104, "Probe", test::FormRow{}, FormPrefab("Probe", "ProbeForm"));
    AddForm(10105, "Other", test::FormRow{}, FormPrefab("Other", "ProbeForm"));
    CommitContent();
    LoadModules({Module(1, 3, 0, 1, 5, 1, 10104)}, {"|1|3|1|5|10|c"});
    int ran = 0;
    // Level 4 is no multiple of the period 5, so nothing opens and this action must be dropped.
    // Both actions raise the same counter: had this one been kept, the first close would give 2
    // instead of 1.
    EXPECT_FALSE(AdModuleManager::Instance().OpenBetweenLevelsForm(4, [&] { ++ran; }));
    EXPECT_TRUE(AdModuleManager::Instance().OpenBetweenLevelsForm(5, [&] { ++ran; }));
    RunFrames(1);
    EXPECT_TRUE(UIComponentExtend::HasUIForm(ui(), 10104));
    // Another form's close runs nothing.
    UIComponentExtend::OpenUIForm(ui(), 10105);
    RunFrames(1);
    UIComponentExtend::CloseUIForm(ui(), 10105);
    RunFrames(1);
    EXPECT_EQ(ran, 0);
    UIComponentExtend::CloseUIForm(ui(), 10104);
    RunFrames(1);
    EXPECT_EQ(ran, 1);
    // This time the form is opened directly, which registers no action, so closing it again must
    // leave the count at 1.
    UIComponentExtend::OpenUIForm(ui(), 10104);
    RunFrames(1);
    UIComponentExtend::CloseUIForm(ui(), 10104);
    RunFrames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(AdModuleManager::Instance().HasPendingClose(10104));
}

}  // namespace
