#include "services/Dravo.h"

#include "android/Kelbo.h"
#include "android/MainThreadQueue.h"
#include "services/Utility.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

using K = eng::java::KelboClasses;

void Failed(const char* what, const eng::AndroidJavaException& e) {
    GameLog().Error("{0} failed: {1}", std::string(what), e.what());
}

// The SDK's objects, taken once; a missing one stays null and its calls fail (and are logged) later.
eng::AndroidJavaObject Take(const char* what, const std::function<eng::AndroidJavaObject()>& get) {
    try {
        return get();
    } catch (const eng::AndroidJavaException& e) {
        Failed(what, e);
        return {};
    }
}

eng::AndroidJavaObject Modules() { return Dravo::getNativeCore().CallStatic<eng::AndroidJavaObject>("modules"); }

}  // namespace

const eng::AndroidJavaClass& Dravo::getNativeCore() {
    static const eng::AndroidJavaClass kelbo(K::kCore);
    return kelbo;
}

Dravo& Dravo::Instance() {
    static Dravo* instance = [] {
        (void)getNativeCore();
        eng::MainThreadDispatcher::Ensure();
        return new Dravo();  // lives for the process, as the Java objects it holds do
    }();
    eng::MainThreadDispatcher::Ensure();
    return *instance;
}

Usage::Usage()
    : mUsageManager(
          Take("Usage: modules().usage()", [] { return Modules().CallStatic<eng::AndroidJavaObject>("usage"); })),
      mPellumManager(
          Take("Usage: modules().pellum()", [] { return Modules().CallStatic<eng::AndroidJavaObject>("pellum"); })),
      mTokenManager(Take("Usage: new TokenProvider()", [] { return eng::AndroidJavaObject(K::kTokenProvider); })) {}

std::string Usage::getToken() {
    try {
        return Dravo::getNativeCore().CallStatic<std::string>("getToken");
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.getToken()", e);
        return {};
    }
}

void Usage::record(const std::string& path, const Dictionary& value) {
    try {
        mUsageManager.Call("record", path, Utility::Dictionary2Map(value));
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.record()", e);
    }
}

void Usage::send() {
    try {
        mUsageManager.Call("send");
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.send()", e);
    }
}

ABTest::ABTest()
    : mABTestManager(Take("ABTest: kelbo.fendrel()", [] {
          return eng::AndroidJavaClass(K::kKelbo).CallStatic<eng::AndroidJavaObject>("fendrel");
      })) {}

std::string ABTest::GetParamStringValue(const std::string& paramName, const std::string& defaultValue) {
    try {
        return mABTestManager.Call<std::string>("getParamStringValue", paramName, defaultValue);
    } catch (const eng::AndroidJavaException& e) {
        Failed("ABTest.GetParamStringValue()", e);
        return defaultValue;
    }
}

void ABTest::triggerDiversion(const std::string& diversion) {
    try {
        mABTestManager.Call("triggerDiversion", diversion);
    } catch (const eng::AndroidJavaException& e) {
        Failed("ABTest.triggerDiversion()", e);
    }
}

}  // namespace RKGame
