#pragma once
// The game's thin wrapper over the maker's business SDK: the root object and its bridge objects
// for tracking records and the token (Usage), for ads (Ads) and for A/B diversions and
// parameters (ABTest).
// A failing SDK call is logged and answered with the empty value or the caller's default.
#include <string>

#include "android/AndroidJava.h"
#include "services/Ads.h"
#include "services/Dictionary.h"
#include "services/SdkHandle.h"
#include "shell/Singleton.h"

namespace RKGame {

class Usage {
public:
    Usage();
    /// The SDK user's access token; empty while the SDK has none.
    std::string getToken();
    /// Hands one tracking record to the SDK's usage module.
    void record(const std::string& path, const Dictionary& value);
    /// Asks the usage module to send what it has recorded.
    void send();

private:
    SdkHandle mUsageManager;
    SdkHandle mPellumManager;  ///< the ad-material module, held for the ad bridge
    SdkHandle mTokenManager;   ///< kept, as the SDK expects one to exist
};

class ABTest {
public:
    ABTest();
    /// The parameter's value in the user's group, or `defaultValue`.
    std::string GetParamStringValue(const std::string& paramName, const std::string& defaultValue);
    /// Enters the user into a diversion.
    void triggerDiversion(const std::string& diversion);

private:
    SdkHandle mABTestManager;
};

/// The root object, made at launch; its bridges take their SDK objects on first use. Java callbacks
/// land on the main-thread queue, which the launch's dispatcher drains.
class Dravo : public Singleton<Dravo> {
    friend class Singleton<Dravo>;

public:
    /// The Java class handle of the SDK's core.
    static const eng::AndroidJavaClass& getNativeCore();

    Usage usage;
    Ads ads;  ///< the ad-material bridge
    ABTest abtest;

private:
    Dravo() = default;
};

}  // namespace RKGame
