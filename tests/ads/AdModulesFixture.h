#pragma once
// The ads fixture with the mini-game forms from the packaged content: their prefabs and pictures,
// the reward popup, the item table and record (so prizes can be paid) and the module registry
// loaded from the packaged tables, or from rows a test gives.
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/AdModuleManager.h"
#include "data/DRAdModule.h"
#include "data/DRItem.h"
#include "data/DRRewardRnd.h"
#include "data/DataRowTypes.h"
#include "data/records/ItemProxy.h"
#include "engine/Random.h"
#include "engine/WallClock.h"
#include "support/Packaged.h"
#include "support/Tables.h"
#include "ui/GeneralRewardDialog.h"
#include "ui/MessageManager.h"

namespace test {

class AdModulesTest : public AdsTest {
protected:
    static constexpr int64_t kClockStart = 1'767'355'200'000;

    void SetUp() override {
        RKGame::RegisterDataRowTypes();
        AdsTest::SetUp();
        for (const char* f : {"SpriteAtlas/NewReward#40008", "SpriteAtlas/AdModule#40047",
                              "SpriteAtlas/Interface#40030", "SpriteAtlas/Scratch#40009"}) {
            resources.Write(std::string(f) + ".png", PackagedResource(std::string(f) + ".png"));
            resources.Write(std::string(f) + ".spriteatlas", PackagedResource(std::string(f) + ".spriteatlas"));
        }
        for (const char* atlas : {"NewReward#40008", "AdModule#40047", "Interface#40030", "Scratch#40009"})
            AddAsset(AtlasId(atlas), Name(atlas), "SpriteAtlas", "spriteatlas",
                     PackagedResource(std::string("SpriteAtlas/") + atlas + ".spriteatlas"));
        AddPackaged(10103, "GeneralRewardDialog", FormRow{.mutex = true});
        auto* tables = Get<gf::DataTableComponent>();
        FillTable<RKGame::DRItem>(tables, {"|1|Coin|1|20001|0|0,0,0|-1", "|2|Diamond|1|20002|0|0,0,0|-1",
                                           "|1001|GiftBox|1|21001|0|0,0,0|-1"});
        RKGame::ProxyManager::Instance().RegisterProxy(std::make_shared<RKGame::ItemProxy>());
        eng::WallClock::SetFixed(kClockStart);
        eng::Random::InitState(26);
    }

    static int AtlasId(const std::string& file) { return std::stoi(file.substr(file.find('#') + 1)); }
    static std::string Name(const std::string& file) { return file.substr(0, file.find('#')); }

    /// A packaged form prefab "Prefabs/UI/<name>#<id>.prefab" with its row.
    void AddPackaged(int id, const std::string& name, FormRow row = {}) {
        const std::string prefab = PackagedResource("Prefabs/UI/" + name + "#" + std::to_string(id) + ".prefab");
        ASSERT_FALSE(prefab.empty()) << name;
        AddForm(id, name, row, prefab);
    }

    /// The registry on the packaged tables, or on these rows ("|Id|...").
    void LoadModules(const std::vector<std::string>& modules = {}, const std::vector<std::string>& rewards = {}) {
        auto* tables = Get<gf::DataTableComponent>();
        FillTable<RKGame::DRAdModule>(tables, modules.empty() ? PackagedRows("DataTables/AdModule.txt") : modules);
        FillTable<RKGame::DRRewardRnd>(tables, rewards.empty() ? PackagedRows("DataTables/RewardRnd.txt") : rewards);
        RKGame::AdModuleManager::CreateInstance().Init();
    }
    static std::vector<std::string> PackagedRows(const std::string& file) {
        std::vector<std::string> rows;
        std::string text = PackagedResource(file);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line[0] == '|') rows.push_back(line);
            at = end + 1;
        }
        return rows;
    }

    /// Frames of kDt with the wall clock moving along.
    void Step(float seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) {
            eng::WallClock::Advance(static_cast<int64_t>(kDt * 1000));
            RunFrames(1, kDt);
            eng::java::KelboAds::WaitIdle();
        }
    }
    /// Frames until `done` holds (at most `seconds`).
    bool StepUntil(const std::function<bool()>& done, float seconds = 30) {
        for (float t = 0; t < seconds; t += kDt) {
            if (done()) return true;
            Step(kDt);
        }
        return done();
    }

    RKGame::GeneralRewardDialog* Popup() const {
        return RKGame::UIComponentExtend::GetUIForm<RKGame::GeneralRewardDialog>(ui(),
                                                                                 RKGame::UIFormType::GeneralReward);
    }
    /// Presses the open popup's button; false when none is open.
    bool ClaimPopup() {
        RKGame::GeneralRewardDialog* p = Popup();
        if (!p) return false;
        p->OnClickGet();
        Step(kDt);
        return true;
    }
    /// What the player holds of an item; diamonds are the player's diamonds.
    static int Count(int item) {
        return item == 2 ? RKGame::ProxyManager::UserProxy()->Diamond()
                         : RKGame::ProxyManager::ItemProxy()->ItemCount(item);
    }
    template <class T>
    T* OpenForm(int id) {
        RKGame::UIComponentExtend::OpenUIForm(ui(), id);
        Step(kDt);
        return dynamic_cast<T*>(RKGame::UIComponentExtend::GetUIForm(ui(), id));
    }
};

}  // namespace test
