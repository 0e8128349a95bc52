// The main screen after a real start-up of the packaged game: the counters show the live record.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameBoot.h"
#include "data/MathTool.h"
#include "data/records/ProxyManager.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "framework/Procedure.h"
#include "framework/SettingComponent.h"
#include "game/App.h"
#include "shell/GameEntry.h"
#include "game/ProcedureTarnwick.h"
#include "support/Headless.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "screens/UIMainForm.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

constexpr float kDt = 1.0f / 45.0f;

// Reads the counters as the player sees them, from the Text components of the running main screen.
// The form is looked up afresh on every call, so nothing stale is held across a change to the
// record.
class StartupTestHud : public test::GameBoot {
protected:
    static std::string Counter(const char* cell) {
        GameManager* level = GameManager::Instance();
        UIMainForm* hud = level ? dynamic_cast<UIMainForm*>(level->mainform.get()) : nullptr;
        eng::Transform* t =
            hud ? hud->transform()->Find(std::string("CurrencyGroup/").append(cell).append("/Count")) : nullptr;
        return t ? t->GetComponent<eng::Text>()->text() : "<none>";
    }
};

TEST_F(StartupTestHud, CountersShowTheLiveRecordAfterStartUpAndAfterAChange) {
    BootToFloor(kDt);
    ItemProxy* items = ProxyManager::ItemProxy();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(Counter("CoinCell"), MathTool::TranslateNum(items->ItemCount(ItemProxy::kCoinId)));
    EXPECT_EQ(Counter("DiamondCell"), MathTool::TranslateNum(ProxyManager::UserProxy()->Diamond()));

    // Adds the difference, so the total is 2345 whatever the record held: 2000 coins would get 345
    // more. No frame runs before the counter is read, so the change itself must refresh the text.
    items->AddItem(ItemProxy::kCoinId, 2345 - items->ItemCount(ItemProxy::kCoinId));
    EXPECT_EQ(Counter("CoinCell"), "2.3k");
    ProxyManager::UserProxy()->AddDiamond(7);
    EXPECT_EQ(Counter("DiamondCell"), MathTool::TranslateNum(ProxyManager::UserProxy()->Diamond()));
}

}  // namespace
}  // namespace RKGame
