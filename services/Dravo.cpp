/*
 * Forwards tracking, token and A/B calls to the SDK's Java objects. Each handle carries a lambda
 * that fetches its object on first use, and that first use happens inside the calling method's try
 * block. A Java exception from the fetch or from the call therefore ends in the same place: an
 * error line and, where a value is expected, empty text or the caller's default.
 */
#include "services/Dravo.h"

#include "android/Kelbo.h"
#include "services/Utility.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

using K = eng::java::KelboClasses;

void Failed(const char* what, const eng::AndroidJavaException& e) {
    GameLog().Error("{0} failed: {1}", std::string(what), e.what());
}

eng::AndroidJavaObject Modules() { return Dravo::getNativeCore().CallStatic<eng::AndroidJavaObject>("modules"); }

}  // namespace

// The static is built on the first call and shared from then on. If its constructor throws, the
// exception reaches the caller and the next call tries again.
const eng::AndroidJavaClass& Dravo::getNativeCore() {
    static const eng::AndroidJavaClass kelbo(K::kCore);
    return kelbo;
}

// The first lambda uses handles that are initialised after it, which works because it runs on
// first use and not during construction. It captures this, so a Usage object has to stay at its
// address.
Usage::Usage()
    : mUsageManager({}, "Usage: modules().usage()",
                    [this] {
                        // The module's companions are taken with it, as the SDK expects them to exist.
                        (void)*mPellumManager;
                        (void)*mTokenManager;
                        // Reached once both companions have been obtained; an exception from
                        // either leaves the usage module unfetched.
                        return Modules().CallStatic<eng::AndroidJavaObject>("usage");
                    }),
      mPellumManager({}, "Usage: modules().pellum()",
                     [] { return Modules().CallStatic<eng::AndroidJavaObject>("pellum"); }),
      mTokenManager({}, "Usage: new TokenProvider()", [] { return eng::AndroidJavaObject(K::kTokenProvider); }) {}

std::string Usage::getToken() {
    try {
        // Asks the core class directly, so a token can be read without fetching the usage module.
        return Dravo::getNativeCore().CallStatic<std::string>("getToken");
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.getToken()", e);
        return {};
    }
}

void Usage::record(const std::string& path, const Dictionary& value) {
    try {
        // The map is converted inside the try as well, so a Java failure while building it loses
        // this one record and does not reach the caller.
        mUsageManager->Call("record", path, Utility::Dictionary2Map(value));
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.record()", e);
    }
}

void Usage::send() {
    try {
        mUsageManager->Call("send");
    } catch (const eng::AndroidJavaException& e) {
        Failed("Usage.send()", e);
    }
}

ABTest::ABTest()
    : mABTestManager({}, "ABTest: kelbo.fendrel()",
                     [] { return eng::AndroidJavaClass(K::kKelbo).CallStatic<eng::AndroidJavaObject>("fendrel"); }) {}

std::string ABTest::GetParamStringValue(const std::string& paramName, const std::string& defaultValue) {
    try {
        // The default also goes to the SDK, which can answer with it itself; the catch covers the
        // case where the call throws.
        return mABTestManager->Call<std::string>("getParamStringValue", paramName, defaultValue);
    } catch (const eng::AndroidJavaException& e) {
        Failed("ABTest.GetParamStringValue()", e);
        return defaultValue;
    }
}

void ABTest::triggerDiversion(const std::string& diversion) {
    try {
        mABTestManager->Call("triggerDiversion", diversion);
    } catch (const eng::AndroidJavaException& e) {
        Failed("ABTest.triggerDiversion()", e);
    }
}

}  // namespace RKGame
