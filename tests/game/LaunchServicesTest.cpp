// The launch's creation table: every manager made once, kept when asked again, gone with the player.
#include <gtest/gtest.h>

#include <utility>

#include "ads/AdManager.h"
#include "ads/AdModuleManager.h"
#include "ads/AdsExt.h"
#include "ads/DravoAdLoader.h"
#include "ads/DravoTuCache.h"
#include "ads/VKAdManager.h"
#include "ads/ZNAdManager.h"
#include "android/JavaRuntime.h"
#include "android/MainThreadQueue.h"
#include "data/ImageLoader.h"
#include "data/SoundManager.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "game/App.h"
#include "services/ABTestManager.h"
#include "services/AndroidCallHelper.h"
#include "services/Dravo.h"
#include "services/GameServer.h"
#include "services/NativeSample.h"
#include "services/RemoteConfigManager.h"
#include "services/VibrateManager.h"
#include "shell/AssetTable.h"
#include "shell/EventManager.h"
#include "shell/SpriteAtlasManager.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "screens/DebugHandler.h"
#include "ui/EasyInput.h"
#include "ui/InputManager.h"
#include "ui/MessageManager.h"
#include "ui/ThemeManager.h"
#include "ui/UIFormMonitor.h"
#include "ui/WebViewController.h"
#include "world/LevelColorMgr.h"
#include "world/NewUserGuideManager.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"
#include "world/actors/Joystick.h"

namespace RKGame {
namespace {

// Checks which managers exist at each stage of a player's life: after the launch, after a repeated
// StartServices, after a fresh player and after a stop. The fixture has launched the services
// before a test body runs. Existence is asked through HasInstance and not Instance, so that the
// question itself does not reach for the object. The second test looks at the Java runtime
// instead, which stays down until a wrapper is used.
class GameServicesTest : public test::WithGameServices<test::Headless> {};

// Runs the same table of probes after each stage, so a manager added to the launch needs only one
// new row here to be covered at all of them.
TEST_F(GameServicesTest, TheLaunchMakesEveryManagerOnceAndAFreshPlayerStartsClean) {
    // Plain function pointers are enough, since a lambda without captures converts to one. The
    // name serves only to tell in a failure message which probe gave the wrong answer.
    const std::pair<const char*, bool (*)()> managers[] = {
        {"EventManager", &EventManager::HasInstance},
        {"AssetTable", &AssetTable::HasInstance},
        {"SpriteAtlasManager", &SpriteAtlasManager::HasInstance},
        {"SoundManager", &SoundManager::HasInstance},
        {"ProxyManager", &ProxyManager::HasInstance},
        {"UnitCreator", &UnitCreator::HasInstance},
        {"LevelColorMgr", &LevelColorMgr::HasInstance},
        {"MessageManager", &MessageManager::HasInstance},
        {"UIFormMonitor", &UIFormMonitor::HasInstance},
        {"ThemeManager", &ThemeManager::HasInstance},
        {"DebugHandler", &DebugHandler::HasInstance},
        {"NativeSample", &NativeSample::HasInstance},
        {"Dravo", &Dravo::HasInstance},
        {"ABTestManager", &ABTestManager::HasInstance},
        {"VKAdManager", &VKAdManager::HasInstance},
        {"AdModuleManager", &AdModuleManager::HasInstance},
        {"DravoTuCache", &DravoTuCache::HasInstance},
        {"DravoAdLoader", &DravoAdLoader::HasInstance},
        {"AdsExt", &AdsExt::HasInstance},
        {"MainThreadDispatcher", [] { return eng::MainThreadDispatcher::Current() != nullptr; }},
        {"RemoteConfigManager", &RemoteConfigManager::HasInstance},
        {"GameServer", &GameServer::HasInstance},
        {"DataSavingHelper", &DataSavingHelper::HasInstance},
        {"EasyInput", &EasyInput::HasInstance},
        {"InputManager", &InputManager::HasInstance},
        {"Joystick", &Joystick::HasInstance},
        {"ImageLoader", &ImageLoader::HasInstance},
        {"WebViewController", &WebViewController::HasInstance},
        {"RewardedPropsManager", &RewardedPropsManager::HasInstance},
        {"NewUserGuideManager", &NewUserGuideManager::HasInstance},
        {"AdManager", &AdManager::HasInstance},
        {"ZNAdManager", &ZNAdManager::HasInstance},
        {"AndroidCallHelper", &AndroidCallHelper::HasInstance},
        {"VibrateManager", &VibrateManager::HasInstance},
    };
    for (const auto& [name, made] : managers) EXPECT_TRUE(made()) << name;

    EventManager& bus = EventManager::Instance();
    // The listener marks this particular bus. Id 7 is just a number for the probe, and its handler
    // does nothing.
    bus.AddEventListener(7, EventManager::EventDelegate(this, "probe", [](const EventArgs&) {}));
    App::StartServices();  // again: what is there stays
    EXPECT_EQ(&EventManager::Instance(), &bus);
    // An equal address alone could also come from a bus destroyed and made again in the same
    // place; the surviving listener rules that out.
    EXPECT_EQ(EventManager::Instance().ListenerCount(7), 1u);
    EXPECT_EQ(logs->Count(eng::LogType::Error), 0);

    // The reference taken above belongs to the earlier player, so from here on the bus is asked
    // for again through Instance.
    StartPlayer();
    for (const auto& [name, made] : managers) EXPECT_TRUE(made()) << name;
    // The fresh player has a new bus, so the probe's listener is gone without having been removed.
    EXPECT_EQ(EventManager::Instance().ListenerCount(7), 0u);
    StopPlayer();
    // Stopping has to clear every instance; one left behind would carry its state into the next
    // player.
    for (const auto& [name, made] : managers) EXPECT_FALSE(made()) << name;
}

TEST_F(GameServicesTest, TheSdkWrapperStartsTheJavaSideOnlyWhenItIsUsed) {
    // The runtime has to be down before the player starts, or the check that creating the managers
    // leaves it alone would prove nothing.
    eng::java::JavaRuntime::Shutdown();
    StartPlayer();
    ASSERT_TRUE(Dravo::HasInstance());
    EXPECT_FALSE(eng::java::JavaRuntime::IsRunning());
    (void)ABTestManager::Instance().GetLumaroLimitCount();
    // One call that needs a value from the SDK is enough to bring the runtime up on demand.
    EXPECT_TRUE(eng::java::JavaRuntime::IsRunning());
    // This test caused the start, so it also stops the runtime.
    eng::java::JavaRuntime::Shutdown();
}

}  // namespace
}  // namespace RKGame
