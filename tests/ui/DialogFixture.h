/*
 * Gives the dialog tests a running UI whose forms can be built from the packaged prefabs. SetUp
 * starts the Java runtime and copies in the reward atlas; a test class then adds its forms,
 * commits them, and calls InitRecords if it needs the player's items and level. From there a test
 * opens forms, moves time on with Advance and looks at the result through Form, IsOpen and Coins.
 * BusRecorder listens on the event bus for as long as it is in scope, and can write into a list
 * that the test's own callbacks also fill, which puts events and callbacks on one timeline.
 */
#pragma once
// The UI fixture with the game's dialog prefabs, the player record (so rewards can be put in) and a
// recorder of bus events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Tables.h"
#include "UiFixture.h"
#include "android/JavaRuntime.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRItem.h"
#include "data/DRLevel.h"
#include "data/DRLevelColorConfig.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRSkin.h"
#include "data/DRTransportation.h"
#include "data/DRVideoConfig.h"
#include "data/GameUtil.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Player.h"
#include "engine/input/Device.h"
#include "framework/ReferencePool.h"
#include "services/TLog.h"
#include "shell/EventManager.h"
#include "ui/BaseDialog.h"
#include "ui/MessageManager.h"
#include "ui/UIComponentExtend.h"

namespace test {

/// Every post of some event ids, in order, while it lives.
class BusRecorder {
public:
    // The loop reads ids_, because the parameter ids has already been moved from. The order list
    // is borrowed, so it has to outlive the recorder.
    explicit BusRecorder(std::vector<int> ids, std::vector<std::string>* order = nullptr) : ids_(std::move(ids)), order_(order) {
        for (int id : ids_) RKGame::EventManager::Instance().AddEventListener(id, Delegate(id));
    }
    // Each delegate is rebuilt with the same owner and key as at registration. Leaving one behind
    // would keep a lambda on the bus whose this pointer is dead.
    ~BusRecorder() {
        for (int id : ids_) RKGame::EventManager::Instance().RemoveEventListener(id, Delegate(id));
    }
    int Count(int id) const {
        int n = 0;
        for (int p : posts) n += p == id;
        return n;
    }
    // Ids in the order they arrived; an id posted twice stands here twice.
    std::vector<int> posts;

private:
    RKGame::EventManager::EventDelegate Delegate(int id) {
        return RKGame::EventManager::EventDelegate(this, std::string("dialogs-").append(std::to_string(id)),
                                                  [this, id](const RKGame::EventArgs&) {
                                                      posts.push_back(id);
                                                      if (order_) order_->push_back(std::string("event ").append(std::to_string(id)));
                                                  });
    }
    std::vector<int> ids_;
    // Not owned; null when no shared timeline is wanted.
    std::vector<std::string>* order_;
};

class DialogFixture : public UiFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        UiFixture::SetUp();
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        // The reward icon's atlas, so the popup's prefab loads whole.
        for (const char* f : {"SpriteAtlas/NewReward#40008.spriteatlas", "SpriteAtlas/NewReward#40008.png"})
            resources.Write(f, Read(f));
    }
    // Reachability, time scale and toast opener are set through static calls and would otherwise
    // leak into the next test. The Java runtime goes down after the UI, the reverse of SetUp.
    void TearDown() override {
        eng::Network::SetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
        eng::Time::set_timeScale(1.0f);
        RKGame::GameUtil::SetToastOpener(nullptr);
        UiFixture::TearDown();
        eng::java::JavaRuntime::Shutdown();
    }

    /// A packaged file under the resources folder.
    static std::string Read(const std::string& relative) {
        // Binary mode keeps the bytes of the png unchanged. A file that cannot be opened gives an
        // empty string, which AddPackagedForm checks for.
        std::ifstream in(std::string(TW_RESOURCES_DIR).append("/Resources/").append(relative), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// Adds a packaged form prefab ("Prefabs/UI/<name>#<id>.prefab") with a row.
    void AddPackagedForm(int id, const std::string& name, FormRow row = {}) {
        // For id 10004 and name GlobalToast this reads Prefabs/UI/GlobalToast#10004.prefab.
        const std::string prefab = Read(std::string("Prefabs/UI/").append(name).append("#").append(std::to_string(id)).append(".prefab"));
        // A failed ASSERT leaves just this function: the form is not added, but the calling SetUp
        // goes on.
        ASSERT_FALSE(prefab.empty()) << name;
        AddForm(id, name, row, prefab);
    }

    /// The item, level and other tables the player record reads, and the six proxies.
    void InitRecords() {
        auto* tables = Get<gf::DataTableComponent>();
        test::FillTable<RKGame::DRItem>(tables, {"|1|coins|1|0|0|0,0,0|-1", "|2|gear|2|0|5|0,1,0|-1"});
        std::vector<std::string> levels;
        for (int i = 1; i <= 10; ++i) levels.push_back(std::string("|").append(std::to_string(i)).append("|0"));
        test::FillTable<RKGame::DRLevel>(tables, levels);
        test::FillTable<RKGame::DRTransportation>(tables, {"|1|0|100|1|10|5|car|0"});
        test::FillTable<RKGame::DRSkin>(tables, {"|0|0|s0|-1|0|0"});
        test::FillTable<RKGame::DRLevelColorConfig>(tables, {"|1|#FFFFFF|#FFFFFF|#FFFFFF|#FFFFFF"});
        test::FillTable<RKGame::DRFactoryUpgradeConfig>(tables, {"|1|1|1|1|100|w"});
        test::FillTable<RKGame::DRRecruitmentConfig>(tables, {"|1|1|1|100|200|300|0,0,0|0,0,0"});
        test::FillTable<RKGame::DRVideoConfig>(tables, {"|1|11|1|http://v.example/1.mp4|http://c.example|http://e.example/1.png|a1|Fly|com.fly"});
        // Has to stay last, since the proxies read the tables filled above.
        RKGame::ProxyManager::InitProxy();
    }
    static int Coins() { return RKGame::ProxyManager::ItemProxy()->ItemCount(1); }

    template <class T>
    T* Form(RKGame::UIFormType id) const {
        // Gives null when the form is not open, which tests use as a check.
        return RKGame::UIComponentExtend::GetUIForm<T>(ui(), id);
    }
    bool IsOpen(int id) const { return RKGame::UIComponentExtend::HasUIForm(ui(), id); }
    /// Runs frames of game time.
    void Advance(float seconds) { RunFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
};

}  // namespace test
