#include "screens/DebugHandler.h"

#include "data/DRLevel.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Player.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/CheckNetwalkDialog.h"
#include "ui/UIComponentExtend.h"
#include "world/AiPorterPlatform.h"
#include "world/GameManager.h"
#include "world/actors/Boss.h"

namespace RKGame {
namespace {

constexpr GameLog kLog("DebugHandler");

int LevelRows() {
    gf::DataTableComponent* tables = GameEntry::DataTable();
    auto* levels = tables ? tables->GetDataTable<DRLevel>() : nullptr;
    return levels ? static_cast<int>(levels->Count()) : 0;
}

}  // namespace

void DebugHandler::DoIntDebug(const std::string& cmd, int param) {
    if (cmd == "SetLevel") {
        SetLevel(param);
    } else if (cmd == "AddCoin") {
        if (ItemProxy* items = ProxyManager::ItemProxy()) items->AddItem(1, param);
    } else if (cmd == "AddDiamond") {
        if (UserProxy* user = ProxyManager::UserProxy()) user->AddDiamond(param);
    } else if (cmd == "ShowUI") {
        UIComponentExtend::OpenUIForm(GameEntry::UI(), param, {}, true);
    } else if (cmd == "一键解锁") {
        UnlockAll();
    } else if (cmd == "复制Token信息") {
    } else if (cmd == "CheckNetwork") {
        CheckNetwalkDialog::CheckNetwork();
    } else {
        GameLog().Error("指令输入有误：cmd=" + cmd);
    }
}

void DebugHandler::SetLevel(int level) {
    UserProxy* user = ProxyManager::UserProxy();
    GameManager* gm = GameManager::Instance();
    if (!user || !gm) {
        kLog.Error("SetLevel needs a floor in play");
        return;
    }
    // The floor built next is level + 1 (or level itself at the top), which must be a row of the table.
    const int rows = LevelRows();
    if (level < 0 || level > rows) {
        kLog.Error("SetLevel {0}: the \"Level\" table has the levels 1 to {1}", level, rows);
        return;
    }
    user->SetLevel(level);
    if (Boss* boss = gm->m_boss.get()) boss->ClearItems();
    if (Recruitment* recruitment = gm->Recruitment()) recruitment->RecruitmentRecycle();
    gm->EnterNewLevel(true);
}

void DebugHandler::UnlockAll() {
    GameManager* gm = GameManager::Instance();
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    if (!gm || !floor) {
        kLog.Error("一键解锁 needs a floor in play");
        return;
    }
    // Completing a pad takes it off the list and may add the pads it leads to; walk again until none is left.
    while (floor->UnlockBuildings() && !floor->UnlockBuildings()->empty()) {
        const UnlockBuildingList before = *floor->UnlockBuildings();
        for (size_t i = 0; floor->UnlockBuildings() && i < floor->UnlockBuildings()->size(); ++i) {
            auto pad = (*floor->UnlockBuildings())[i];
            gm->CreateUnlockBuilding(pad);
        }
        // A pad that never leaves the list would keep this loop going for ever.
        if (floor->UnlockBuildings() && *floor->UnlockBuildings() == before) {
            kLog.Error("一键解锁: {0} open pads cannot be completed; left open", before.size());
            break;
        }
    }
    eng::Timers::Once(gm, QuitDelayAfterUnlock, [] { eng::Application::Quit(); });
}

}  // namespace RKGame
