#pragma once
// The simulated Java side as one running process: its threads (the SDK's worker and the host's UI
// thread), the user data folder its files live in, and the state of its classes. Started on the
// first call that needs it, or explicitly; Shutdown joins the threads and forgets all state.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "android/JavaLooper.h"

namespace eng::java {

struct JavaRuntimeOptions {
    std::filesystem::path userDataDir;  ///< empty: the current player's user data folder
    std::string packageName;            ///< empty: the app identifier of the device description
};

class JavaRuntime {
public:
    /// Starts a fresh runtime (shutting down a running one first).
    static JavaRuntime& Start(JavaRuntimeOptions options = {});
    /// Lets the threads finish what is queued, joins them and drops every Java-side state.
    static void Shutdown();
    /// As a fresh Start with the running runtime's options, on the same threads: once they are idle,
    /// every Java-side state is dropped. Starts one with the defaults when none runs. For a fuzzer,
    /// which starts the Java side for each input.
    static JavaRuntime& Renew();
    static bool IsRunning();
    /// The running runtime, started with the defaults when there is none.
    static JavaRuntime& Get();

    JavaLooper& sdkWorker() { return *sdkWorker_; }
    JavaLooper& uiThread() { return *uiThread_; }
    const std::filesystem::path& userDataDir() const { return userDataDir_; }
    const std::string& packageName() const { return packageName_; }

    /// The state object of one simulated class family, made on first use and kept until Shutdown.
    template <class S>
    S& State() {
        std::lock_guard lock(stateMutex_);
        auto& slot = states_[std::type_index(typeid(S))];
        if (!slot) slot = std::make_shared<S>();
        return *static_cast<S*>(slot.get());
    }

    ~JavaRuntime();
    void StopThreadsForShutdown();  ///< used by Shutdown

private:
    explicit JavaRuntime(JavaRuntimeOptions options);
    void StopThreads();

    std::filesystem::path userDataDir_;
    std::string packageName_;
    std::mutex stateMutex_;
    std::map<std::type_index, std::shared_ptr<void>> states_;
    std::unique_ptr<JavaLooper> sdkWorker_;
    std::unique_ptr<JavaLooper> uiThread_;
};

}  // namespace eng::java
