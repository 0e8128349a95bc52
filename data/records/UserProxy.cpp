#include "data/records/UserProxy.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "data/InterAdsSetting.h"
#include "data/records/LevelDriverLink.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
void SetFlag(const char* key) {
    if (auto* setting = GameEntry::Setting()) setting->SetBool(key, true);
}

bool Contains(const std::optional<std::vector<int>>& list, int id) {
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

int SaturatedAdd(int a, int b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RebuildPlayerBuffs() {
    if (LevelDriverLink* driver = LevelDriverLink::Installed()) driver->RebuildPlayerBuffs();
}
}  // namespace

UserProxy::UserProxy() : BaseProxy(NAME) {
    if (auto stored = ReadModel<UserModel>()) {
        m_model = std::move(*stored);
    } else {
        m_model = UserModel{};
        m_model.Level = 1;
        m_isNewUser = true;
    }
    // A record without the owned lists is completed in memory only.
    if (!m_model.PossessTransports) m_model.PossessTransports = std::vector<int>{0};
    if (!m_model.PossesSkins) m_model.PossesSkins = std::vector<int>{0};
    if (m_isNewUser) Save();
}

void UserProxy::OnRegister() {
    auto* tables = GameEntry::DataTable();
    if (tables) {
        levelTable = tables->GetDataTable<DRLevel>();
        levelColorConfigTable = tables->GetDataTable<DRLevelColorConfig>();
        transportationTable = tables->GetDataTable<DRTransportation>();
        skinTable = tables->GetDataTable<DRSkin>();
    }
    transportationDataArray =
        transportationTable ? transportationTable->GetAllDataRows() : std::vector<DRTransportation*>{};
    skinDataArray = skinTable ? skinTable->GetAllDataRows() : std::vector<DRSkin*>{};
    if (!levelTable) GameLog("UserProxy").Error("the \"Level\" table is not loaded.");
    BoundStoredValues();

    if (m_model.Level > 2) {
        InterAdsSetting::Set(true);
        SetFlag(Constant::Setting::HasUnlockedDoubleRevenue);
    }
    if (m_model.Level > 3) {
        SetFlag(Constant::Setting::HasUnlockedTransportatioin);
        SetFlag(Constant::Setting::HasUnlockedSkin);
    }
}

// Values from the store are kept within what the game can use; the fix reaches the store with the
// next save.
void UserProxy::BoundStoredValues() {
    const int levels = LevelCount();
    int level = std::max(m_model.Level, 1);
    if (levels > 0) level = std::min(level, levels);
    if (level != m_model.Level) {
        GameLog("UserProxy")
            .Warning("stored level {0} is outside the levels 1..{1}; using {2}.", m_model.Level, levels, level);
        m_model.Level = level;
    }
    auto notNegative = [](int& v, const char* what) {
        if (v >= 0) return;
        GameLog("UserProxy").Warning("stored {0} {1} is negative; using 0.", what, v);
        v = 0;
    };
    notNegative(m_model.LevelSuccessPaid, "LevelSuccessPaid");
    // Diamond is a balance: spending more than is held is legal, so a negative one is kept as stored.
    notNegative(m_model.UsingSkin, "UsingSkin");
}

void UserProxy::WriteToStore() {
    if (!m_storedLevel) return WriteModel(m_model);
    UserModel stored = m_model;
    stored.Level = *m_storedLevel;
    WriteModel(stored);
}

void UserProxy::PlayStandIn(int level) {
    if (!m_storedLevel) m_storedLevel = m_model.Level;
    m_model.Level = level;
    EventManager::Instance().NotifyEvent(Constant::Event::LevelChange, EventArgs{std::any(level)});
}

void UserProxy::AddLevel(int n) {
    m_model.Level = SaturatedAdd(m_model.Level, n);
    if (m_storedLevel) m_model.Level = std::max(m_model.Level, *std::exchange(m_storedLevel, std::nullopt));
    const int level = m_model.Level;
    EventManager::Instance().NotifyEvent(Constant::Event::LevelChange, EventArgs{std::any(level)});
    for (const DRTransportation* row : transportationDataArray) {
        if (row && row->UnlockLevel() == level) {
            SetFlag(Constant::Setting::HasUnlockNewTransportation);
            break;
        }
    }
}

void UserProxy::SetLevelSuccessPaid(int paid) {
    m_model.LevelSuccessPaid = paid;
    SaveLevelSuccessPaid();
}

void UserProxy::SetLevel(int level) {
    m_model.Level = level;
    Save();
    EventManager::Instance().NotifyEvent(Constant::Event::LevelChange, EventArgs{std::any(level)});
}

bool UserProxy::HasTransportation(int id) const { return Contains(m_model.PossessTransports, id); }

void UserProxy::AddTransportation(int id) {
    if (HasTransportation(id)) return;
    if (!m_model.PossessTransports) m_model.PossessTransports.emplace();
    m_model.PossessTransports->push_back(id);
    Save();
}

void UserProxy::UseTransportation(int id) {
    m_model.UsingTransport = id;
    if (LevelDriverLink* driver = LevelDriverLink::Installed()) driver->ChangeTransportation();
    RebuildPlayerBuffs();
    Save();
}

bool UserProxy::HasSkin(int id) const { return Contains(m_model.PossesSkins, id); }

void UserProxy::AddSkin(int id) {
    if (HasSkin(id)) return;
    if (!m_model.PossesSkins) m_model.PossesSkins.emplace();
    m_model.PossesSkins->push_back(id);
    Save();
}

void UserProxy::UseSkin(int id) {
    m_model.UsingSkin = id;
    if (LevelDriverLink* driver = LevelDriverLink::Installed()) driver->InitPlayer();
    RebuildPlayerBuffs();
    Save();
}

const DRSkin* UserProxy::GetCurrentSkin() {
    if (skinDataArray.empty()) return nullptr;
    if (m_model.UsingSkin < 0 || m_model.UsingSkin >= static_cast<int>(skinDataArray.size())) m_model.UsingSkin = 0;
    return skinDataArray[static_cast<size_t>(m_model.UsingSkin)];
}

void UserProxy::AddDiamond(int n) {
    m_model.Diamond = SaturatedAdd(m_model.Diamond, n);
    EventManager::Instance().NotifyEvent(Constant::Event::DiamondChange, EventManager::EmptyArgs());
    TLog::diamond_change(n);
    Save();
}

}  // namespace RKGame
