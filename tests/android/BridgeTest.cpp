/*
 * Drives calls between C++ and Java in both directions, using Java classes that are themselves
 * registered from C++ lambdas. The fixture starts a new Java side for each of its tests and then
 * makes sure the classes are registered. Calls that come back from Java run on a Java thread, and
 * their results go through MainThreadQueue, which is run by a frame only while the player has a
 * dispatcher. So a test waits for the Java thread first, then runs a frame, then checks. The last
 * test has no fixture, because it checks what happens when a process exits.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "android/AndroidJava.h"
#include "android/HostActivity.h"
#include "JavaFixture.h"

using namespace eng;
using eng::java::ClassBuilder;
using eng::java::JavaRuntime;
using eng::java::JavaThrowable;

namespace {

constexpr const char* kCounter = "com.tarnwick.test.Counter";
constexpr const char* kListener = "com.tarnwick.test.Listener";

class JCounter final : public java::JObject {
public:
    explicit JCounter(int32_t v) : JObject(kCounter), value(v) {}
    int32_t value;
};

// Registers both classes once per process. Later tests rely on this registration although the
// fixture starts the Java side again for each of them, so registered classes have to survive a
// restart.
void RegisterTestClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Registered without methods: whether an onDone call is answered depends on the handlers
        // the proxy has bound.
        ClassBuilder(kListener).Interface().Register();
        ClassBuilder(kCounter)
            .Constructor([](int32_t start) { return std::make_shared<JCounter>(start); })
            .Method("add", [](JCounter& c, int32_t n) { return c.value += n; })
            .Method("add", [](JCounter& c, std::string s) { return s + "#" + std::to_string(c.value); })
            .Method("close",
                    [](JCounter&) { throw JavaThrowable("java.lang.IllegalStateException", "counter is closed"); })
            .Static("twice", [](int64_t v) { return v * 2; })
            .Constant("NAME", "counter")
            // Calls the listener back from the SDK's worker thread, once with a text and once with a number.
            .Static("notifyLater",
                    [](JavaObjectPtr listener) {
                        // Captured by value, because the task may run after notifyLater has
                        // returned. Both calls sit in one task, which fixes their order: the text,
                        // then 7.
                        JavaRuntime::Get().sdkWorker().Post([listener] {
                            JavaValue text[] = {"ready"};
                            java::CallMethod(listener, "onDone", text);
                            JavaValue number[] = {7};
                            java::CallMethod(listener, "onDone", number);
                        });
                    })
            .Register();
    });
}

class Bridge : public test::JavaSide {
protected:
    void SetUp() override {
        // Starts the Java runtime, so it comes before the registration.
        JavaSide::SetUp();
        RegisterTestClasses();
    }
};

TEST_F(Bridge, CallsStaticAndInstanceMethodsByNameAndArgumentTypes) {
    AndroidJavaObject counter(kCounter, 5);
    EXPECT_EQ(counter.GetClassName(), kCounter);
    // The sum stays in the object: 5 + 3 leaves 8, and the next call reads that 8 to build
    // "total#8". Swapping the two lines would change both results.
    EXPECT_EQ(counter.Call<int>("add", 3), 8);
    EXPECT_EQ(counter.Call<std::string>("add", "total"), "total#8");  // the String overload

    AndroidJavaClass cls(kCounter);
    EXPECT_EQ(cls.CallStatic<int64_t>("twice", int64_t(21)), 42);
    EXPECT_EQ(cls.CallStatic<int64_t>("twice", 4), 8);  // an int widens to the long parameter
    EXPECT_EQ(counter.CallStatic<int64_t>("twice", 5), 10);
    EXPECT_EQ(cls.GetStatic<std::string>("NAME"), "counter");

    // Boxed values and collections.
    AndroidJavaObject map("java.util.HashMap");
    map.Call("put", "five", AndroidJavaObject("java.lang.Integer", "5"));
    // A null value still makes an entry, so the size is 2, and reading it back gives a null object
    // instead of an exception.
    map.Call("put", "none", nullptr);
    EXPECT_EQ(map.Call<int>("size"), 2);
    // The same boxed number can be read as a plain value or as an object with methods of its own.
    EXPECT_EQ(map.Call<JavaValue>("get", "five"), JavaValue(5));
    EXPECT_EQ(map.Call<AndroidJavaObject>("get", "five").Call<int>("intValue"), 5);
    EXPECT_TRUE(map.Call<AndroidJavaObject>("get", "none").IsNull());
}

TEST_F(Bridge, JavaExceptionsCrossAsAndroidJavaException) {
    AndroidJavaObject counter(kCounter, 1);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
        const char* message;  // a part of the Java message
    };
    // Each call must throw. In "no overload fits", 1.5 matches neither the int nor the String
    // overload, and the message names the boxed type. In "result of another type", the int
    // overload fits the argument, but its int result does not fit the bool asked for, which also
    // counts as a missing method.
    const Case cases[] = {
        {"thrown by the method", [&] { counter.Call("close"); }, "java.lang.IllegalStateException",
         "counter is closed"},
        {"unknown class", [] { AndroidJavaClass("com.tarnwick.test.Missing"); }, "java.lang.ClassNotFoundException",
         "Missing"},
        {"unknown method", [&] { counter.Call("reset"); }, "java.lang.NoSuchMethodError", "reset"},
        {"no overload fits", [&] { counter.Call<int>("add", 1.5); }, "java.lang.NoSuchMethodError", "java.lang.Double"},
        {"result of another type", [&] { counter.Call<bool>("add", 1); }, "java.lang.NoSuchMethodError", "add"},
        {"null receiver", [] { AndroidJavaObject().Call("add", 1); }, "java.lang.NullPointerException", "add"},
        {"bad number text", [] { AndroidJavaObject("java.lang.Integer", "12x"); }, "java.lang.NumberFormatException",
         "12x"},
        {"final field", [] { AndroidJavaClass(kCounter).SetStatic("NAME", "other"); },
         "java.lang.IllegalAccessException", "NAME"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only when the call returned normally. It records a failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const AndroidJavaException& e) {
            EXPECT_EQ(e.javaClass(), c.javaClass);
            EXPECT_NE(e.javaMessage().find(c.message), std::string::npos) << e.javaMessage();
            EXPECT_EQ(std::string(e.what()), e.javaClass() + ": " + e.javaMessage());
        }
    }
}

// Two handlers share one name and are told apart by the type of the argument. They run on the
// calling Java thread, note that thread and queue the text for the main thread.
class DoneListener final : public AndroidJavaProxy {
public:
    DoneListener() : AndroidJavaProxy(kListener) {
        Bind("onDone", [this](std::string text) { Deliver("text " + text); });
        Bind("onDone", [this](int32_t n) { Deliver("number " + std::to_string(n)); });
    }
    std::vector<std::string> received;         ///< main thread only
    std::vector<std::thread::id> javaThreads;  ///< where the handlers ran

private:
    void Deliver(std::string what) {
        javaThreads.push_back(std::this_thread::get_id());
        // The action runs later and holds a bare this, so the listener must live until the queue
        // has run; the text is copied for the same reason.
        MainThreadQueue::Post([this, what] { received.push_back(what); });
    }
};

TEST_F(Bridge, ProxyCalledOnTheJavaWorkerReachesTheMainThread) {
    // Without a dispatcher the frame below would leave the queue untouched.
    MainThreadDispatcher::Create();
    auto listener = std::make_shared<DoneListener>();
    AndroidJavaClass(kCounter).CallStatic("notifyLater", listener);
    // Both callbacks have finished after this, so javaThreads, which has no lock, can be read
    // here.
    JavaRuntime::Get().sdkWorker().WaitIdle();

    ASSERT_EQ(listener->javaThreads.size(), 2u);
    for (auto id : listener->javaThreads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(listener->received.empty()) << "results wait for the main thread";
    RunFrames(1);
    EXPECT_EQ(listener->received, (std::vector<std::string>{"text ready", "number 7"}));
}

TEST_F(Bridge, PostedActionsWaitForThePlayersOwnDispatcher) {
    int ran = 0;
    // Queued while no dispatcher exists: the first frame leaves the action waiting, and it runs in
    // the first frame after Create.
    MainThreadQueue::Post([&] { ++ran; });
    RunFrames(1);
    EXPECT_EQ(MainThreadDispatcher::Current(), nullptr) << "a lookup makes none";
    EXPECT_EQ(ran, 0);

    MainThreadDispatcher* dispatcher = MainThreadDispatcher::Create();
    ASSERT_NE(dispatcher, nullptr);
    // A second Create returns the existing dispatcher.
    EXPECT_EQ(MainThreadDispatcher::Create(), dispatcher);
    EXPECT_EQ(MainThreadDispatcher::Current(), dispatcher);
    RunFrames(1);
    EXPECT_EQ(ran, 1);

    StartPlayer();  // a fresh player has none of the last one's
    EXPECT_EQ(MainThreadDispatcher::Current(), nullptr);
    StopPlayer();
    EXPECT_EQ(MainThreadDispatcher::Create(), nullptr) << "no player runs";
}

TEST_F(Bridge, ProxyWithoutAMatchingHandlerAnswersNoSuchMethod) {
    auto listener = std::make_shared<DoneListener>();
    AndroidJavaObject asJava(listener->JavaObject());
    // A bool fits neither the text handler nor the number handler, and there is no silent
    // conversion to int.
    EXPECT_THROW(asJava.Call("onDone", true), AndroidJavaException);
    // The interface named here is not registered above. The exception comes out of the call
    // itself, not later on the worker.
    EXPECT_THROW(AndroidJavaClass(kCounter).CallStatic("notifyLater",
                                                       std::make_shared<AndroidJavaProxy>("com.tarnwick.test.Nothing")),
                 AndroidJavaException);
}

TEST_F(Bridge, RunnablePostedToTheUiThreadRunsThere) {
    auto activity = AndroidJavaClass(java::HostClasses::kPlayer).GetStatic<AndroidJavaObject>("currentActivity");
    std::atomic<bool> ran{false};
    // Needs no lock: it is written before ran is set and read after ran was seen as true.
    std::thread::id where;
    activity.Call("runOnUiThread", Runnable([&] {
                      where = std::this_thread::get_id();
                      ran = true;
                  }));
    // The lambda refers to locals of this test, so the test must not end before it has run.
    java::HostActivity::WaitForUiThread();
    EXPECT_TRUE(ran);
    EXPECT_NE(where, std::this_thread::get_id());
}

// The process may end while the UI thread still has work: that work still finds the Java classes.
TEST(JavaRuntimeExit, WorkStillQueuedWhenTheProcessEndsRunsAgainstLiveClasses) {
    // In this style the child process runs the test binary afresh, so it does not inherit a fork
    // of a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto activity =
                AndroidJavaClass(java::HostClasses::kPlayer).GetStatic<AndroidJavaObject>("currentActivity");
            activity.Call("runOnUiThread", Runnable([activity] {
                              // The sleep keeps this work unfinished while std::exit tears the
                              // process down, so hideLoading is called during the exit. A crash
                              // there would end the child with something other than code 0.
                              std::this_thread::sleep_for(std::chrono::milliseconds(200));
                              activity.Call("hideLoading");
                          }));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
