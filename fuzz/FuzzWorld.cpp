/*
 * Builds, replaces and feeds the single player that the targets run against. The constructor
 * prepares the user folder and registers the types, then Restart makes a player and gives it a
 * framework root, while RestartBare stops at the player. Replacing the player drops the root
 * pointer and the loaded-tables flag, so LoadPackagedTables has to run again afterwards; what lies
 * in the user folder outlasts the change of player.
 */
#include "FuzzWorld.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "android/JavaRuntime.h"
#include "data/CsvConfigHelper.h"
#include "data/CsvLocalizationHelper.h"
#include "data/DataRowTypes.h"
#include "data/DataTableHelper.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/LocalizationComponent.h"
#include "game/App.h"
#include "shell/GameEntry.h"

namespace fuzz {

namespace {
// An atexit handler takes no arguments, so the folder's path is kept here as well as in World.
std::filesystem::path g_userDir;
void RemoveUserDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_userDir, ec);
}
}  // namespace

// Two random numbers in the name keep parallel runs apart. A missing /dev/shm only makes
// is_directory return false, but a folder that cannot be created throws.
std::filesystem::path MakeScratchFolder(const std::string& prefix) {
    std::random_device rd;
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    const auto base = std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    auto dir = base / (prefix + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

World& World::Get() {
    static World* world = new World();  // never destroyed: targets may still hold its objects at exit
    return *world;
}

World::World() {
    eng::Debug::SetEchoToStderr(false);
    userDir_ = MakeScratchFolder("tarnwick-fuzz-");
    g_userDir = userDir_;
    std::atexit(RemoveUserDir);
    RKGame::App::RegisterTypes();
    Restart();
}

void World::Restart() {
    MakePlayer(true);
    MakeRoot();
}

void World::RestartBare() { MakePlayer(false); }

void World::MakePlayer(bool services) {
    root_ = nullptr;
    tablesLoaded_ = false;
    // Resetting first destroys the old player before the next is built; assigning straight over it
    // would have both alive at once.
    player_.reset();
    eng::PlayerOptions o;
    o.userDataDir = userDir_;
    o.resourcesRoot = std::filesystem::path(TW_RESOURCES_DIR) / "Resources";
    o.scenesRoot = std::filesystem::path(TW_RESOURCES_DIR) / "Scenes";
    player_ = std::make_unique<eng::Player>(o);
    if (services) RKGame::App::StartServices();
}

void World::MakeRoot() {
    root_ = eng::GameObject::Create("Framework");
    gf::AddFrameworkComponents(root_);
    RKGame::GameEntry::InitBuiltinComponents();
    if (auto* t = Component<gf::DataTableComponent>())
        t->SetDataTableHelper(std::make_unique<RKGame::DataTableHelper>());
    if (auto* c = Component<gf::ConfigComponent>()) c->SetConfigHelper(std::make_unique<RKGame::CsvConfigHelper>());
    if (auto* l = Component<gf::LocalizationComponent>())
        l->SetLocalizationHelper(std::make_unique<RKGame::CsvLocalizationHelper>());
    RunFrames(1);
}

void World::Relink() { RKGame::GameEntry::InitBuiltinComponents(); }

void World::StartJava() const {
    if (eng::java::JavaRuntime::IsRunning())
        eng::java::JavaRuntime::Renew();
    else
        eng::java::JavaRuntime::Start({userDir_, "com.tarnwick.fuzz"});
}

void World::SettleJava() const {
    if (!eng::java::JavaRuntime::IsRunning()) return;
    auto& java = eng::java::JavaRuntime::Get();
    java.uiThread().WaitIdle();
    java.sdkWorker().WaitIdle();
}

// The step is fixed, not measured: n = 60 passes one second in total to the player.
void World::RunFrames(int n) {
    for (int i = 0; i < n; ++i) player_->Frame(1.0f / 60.0f);
}

// Needs the framework root, since the table component is used unchecked. "Item" becomes the row
// type "RKGame.DRItem" and the file Item.txt; a file that cannot be opened yields empty text,
// which is still parsed.
void World::LoadPackagedTables() {
    if (tablesLoaded_) return;
    tablesLoaded_ = true;
    RKGame::RegisterDataRowTypes();
    auto* tables = Component<gf::DataTableComponent>();
    for (const char* t : {"Item", "Level", "Transportation", "Skin", "LevelColorConfig", "FactoryUpgradeConfig",
                          "RecruitmentConfig", "VideoConfig"}) {
        const std::string type = std::string("RKGame.DR") + t;
        std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources/DataTables" / (std::string(t) + ".txt"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (gf::DataTableBase* table = tables->CreateDataTable(type, "")) table->ParseData(text);
    }
}

void World::WriteUserFile(const std::string& name, std::string_view content) const {
    std::ofstream(userDir_ / name, std::ios::binary | std::ios::trunc)
        .write(content.data(), std::streamsize(content.size()));
}

void World::RemoveUserFile(const std::string& name) const {
    std::error_code ec;
    std::filesystem::remove_all(userDir_ / name, ec);
}

// Empties the folder but keeps the folder itself; errors go into ec and are dropped.
void World::ClearUserFolder() const {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(userDir_, ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace fuzz
