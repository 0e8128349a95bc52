/*
 * Turns the buff lists of the player's vehicle and skin into two maps and combines them on
 * request. Init rebuilds the maps, then works out the carry capacity and hands it to the boss's
 * stack, so it has to run again before a changed vehicle or skin counts. Carry buffs add up from
 * 0; the other types multiply from 1.
 */
#include "world/PlayerBuffHelper.h"

#include <vector>

#include "world/actors/Boss.h"
#include "world/actors/CarryItemHelper.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "world/GameManager.h"

namespace RKGame {

namespace {
// The two lists run in parallel and a type of -1 ends them early. When a type occurs twice, the
// later value replaces the earlier one.
void ReadBuffs(const std::vector<int32_t>& types, const std::vector<int32_t>& values,
               std::map<PlayerBuffType, float>& into, const char* what, int id) {
    for (size_t i = 0; i < types.size() && types[i] != -1; ++i) {
        // Buffs read before the gap stay in force.
        if (i >= values.size()) {
            GameLog("PlayerBuffHelper").Error("{0} {1} has fewer buff values than buff types", what, id);
            break;
        }
        // Carry is the upper bound, so a buff type added after it in the enum needs this check
        // moved.
        if (types[i] < 0 || types[i] > static_cast<int>(PlayerBuffType::Carry)) {
            GameLog("PlayerBuffHelper").Warning("unknown buff type {0}", types[i]);
            continue;
        }
        const auto type = static_cast<PlayerBuffType>(types[i]);
        // Carry values are whole items, the others percentages: 3 stays 3, while 120 becomes a
        // factor of 1.2.
        into[type] =
            type == PlayerBuffType::Carry ? static_cast<float>(values[i]) : static_cast<float>(values[i]) / 100.0f;
    }
}
}  // namespace

void PlayerBuffHelper::Init() {
    // Cleared first, so old buffs do not survive when a row is missing or no vehicle is used.
    transportationBuff.clear();
    skinBuff.clear();
    if (UserProxy* user = ProxyManager::UserProxy()) {
        const int vehicle = user->userModel().UsingTransport;
        auto* tables = GameEntry::DataTable();
        auto* vehicles = tables ? tables->GetDataTable<DRTransportation>() : nullptr;
        auto* skins = tables ? tables->GetDataTable<DRSkin>() : nullptr;
        if (vehicle != 0 && vehicles)
            if (const auto* row = vehicles->GetDataRow(vehicle))
                ReadBuffs(row->BuffType(), row->BuffValue(), transportationBuff, "vehicle", vehicle);
        const int skin = user->userModel().UsingSkin;
        if (skins)
            if (const auto* row = skins->GetDataRow(skin))
                ReadBuffs(row->BuffType(), row->BuffValue(), skinBuff, "skin", skin);
    }
    // Needs both maps filled: a vehicle with 2 and a skin with 3 raise the base by 5.
    carryCapacity_ = BaseCarryCapacity + static_cast<int>(GetBuffValue(PlayerBuffType::Carry));
    if (GameManager* gm = GameManager::Instance()) {
        if (Boss* boss = gm->m_boss.get())
            if (CarryItemHelper* stack = boss->carryItemHelper.get()) stack->SetCapacity(carryCapacity_);
        gm->ResetCarryProgressBar();
    }
}

float PlayerBuffHelper::GetBuffValue(PlayerBuffType type) const {
    auto value = [](const std::map<PlayerBuffType, float>& m, PlayerBuffType t, float none) {
        auto it = m.find(t);
        return it == m.end() ? none : it->second;
    };
    if (type == PlayerBuffType::Carry) return value(transportationBuff, type, 0.0f) + value(skinBuff, type, 0.0f);
    // Factors of 1.2 and 1.5 give 1.8, and a source without this buff leaves the other unchanged.
    return value(transportationBuff, type, 1.0f) * value(skinBuff, type, 1.0f);
}

// Callers need no helper of their own; without one they get the value that changes nothing.
float PlayerBuffHelper::GetBuffValueType(PlayerBuffType type) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->playerBuffHelper) return gm->playerBuffHelper->GetBuffValue(type);
    return type == PlayerBuffType::Carry ? 0.0f : 1.0f;
}

}  // namespace RKGame
