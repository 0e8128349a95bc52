#pragma once
// A headless player with a fresh simulated Java side on the same user folder.
#include "android/JavaRuntime.h"
#include "android/MainThreadQueue.h"
#include "support/Headless.h"

namespace test {

class JavaSide : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::MainThreadQueue::Clear();
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
    }
    void TearDown() override {
        // The player's own teardown still reaches the Java side, so it goes first.
        StopPlayer();
        eng::java::JavaRuntime::Shutdown();
        eng::MainThreadQueue::Clear();
        Headless::TearDown();
    }
    /// Restarts the Java side, as a new launch of the app would.
    void Relaunch() { eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"}); }
};

}  // namespace test
