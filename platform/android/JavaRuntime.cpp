#include "android/JavaRuntime.h"

#include "engine/Player.h"
#include "engine/input/Device.h"

namespace eng::java {
namespace {

std::mutex g_mutex;      ///< guards g_runtime
std::mutex g_lifeMutex;  ///< serialises starts and shutdowns
std::unique_ptr<JavaRuntime> g_runtime;

void ShutdownLocked() {
    JavaRuntime* running;
    {
        std::lock_guard lock(g_mutex);
        running = g_runtime.get();
    }
    if (!running) return;
    // Tasks that still run may reach the runtime, so it stays current until its threads are joined.
    running->StopThreadsForShutdown();
    std::unique_ptr<JavaRuntime> old;
    {
        std::lock_guard lock(g_mutex);
        old = std::move(g_runtime);
    }
}

// Joins the Java threads when the process ends without an explicit shutdown.
struct ExitGuard {
    ~ExitGuard() { JavaRuntime::Shutdown(); }
} g_exitGuard;

}  // namespace

JavaRuntime::JavaRuntime(JavaRuntimeOptions options) {
    Player* player = Player::Current();
    userDataDir_ = options.userDataDir;
    if (userDataDir_.empty())
        userDataDir_ = player ? player->options().userDataDir : std::filesystem::temp_directory_path() / "tarnwick";
    packageName_ = options.packageName;
    if (packageName_.empty()) packageName_ = player ? AppInfo::identifier() : std::string("com.tarnwick.game");
    sdkWorker_ = std::make_unique<JavaLooper>("kelbo-worker");
    uiThread_ = std::make_unique<JavaLooper>("main-ui");
}

JavaRuntime::~JavaRuntime() { StopThreads(); }

void JavaRuntime::StopThreads() {
    // The UI thread first: its tasks may still hand work to the SDK's worker.
    uiThread_->Quit();
    sdkWorker_->Quit();
}

void JavaRuntime::StopThreadsForShutdown() { StopThreads(); }

JavaRuntime& JavaRuntime::Start(JavaRuntimeOptions options) {
    std::lock_guard life(g_lifeMutex);
    ShutdownLocked();
    auto runtime = std::unique_ptr<JavaRuntime>(new JavaRuntime(std::move(options)));
    std::lock_guard lock(g_mutex);
    g_runtime = std::move(runtime);
    return *g_runtime;
}

void JavaRuntime::Shutdown() {
    std::lock_guard life(g_lifeMutex);
    ShutdownLocked();
}

JavaRuntime& JavaRuntime::Renew() {
    JavaRuntime& runtime = Get();
    std::lock_guard life(g_lifeMutex);
    // The UI thread first: its tasks may still hand work to the SDK's worker.
    runtime.uiThread_->WaitIdle();
    runtime.sdkWorker_->WaitIdle();
    std::map<std::type_index, std::shared_ptr<void>> old;
    {
        std::lock_guard lock(runtime.stateMutex_);
        old.swap(runtime.states_);
    }
    return runtime;
}

bool JavaRuntime::IsRunning() {
    std::lock_guard lock(g_mutex);
    return g_runtime != nullptr;
}

JavaRuntime& JavaRuntime::Get() {
    {
        std::lock_guard lock(g_mutex);
        if (g_runtime) return *g_runtime;
    }
    std::lock_guard life(g_lifeMutex);
    {
        std::lock_guard lock(g_mutex);
        if (g_runtime) return *g_runtime;
    }
    auto runtime = std::unique_ptr<JavaRuntime>(new JavaRuntime({}));
    std::lock_guard lock(g_mutex);
    g_runtime = std::move(runtime);
    return *g_runtime;
}

}  // namespace eng::java
