#pragma once
// The maker's business SDK as the desktop simulates it: privacy state and start-up after consent,
// the usage module (records kept, written as JSON lines on send), the user token, the install
// channel and the A/B manager. Files, all optional, in the user data folder:
//   device.json       {"kelboToken": "...", "channelCode": "..."} beside the device description
//   kelbo_token       the token made on the first start after consent when device.json has none
//   abtest.json       {"param": "value", ...}; numbers, booleans and nested JSON are read as their text
//   kelbo_usage.jsonl one {"path": ..., "params": {...}} line per record sent
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace eng::java {

struct KelboClasses {
    static constexpr const char* kCore = "com.voltrik.business.KelboCore";
    static constexpr const char* kModules = "com.voltrik.business.KelboCore$Modules";
    static constexpr const char* kKelbo = "com.voltrik.business.kelbo";
    static constexpr const char* kKelboExt = "com.voltrik.business.kelbo$Ext";
    static constexpr const char* kUsage = "com.voltrik.business.func.usage.UsageModule";
    static constexpr const char* kPellum = "com.voltrik.business.func.pellum.PellumModule";
    static constexpr const char* kFendrel = "com.voltrik.business.func.fendrel.FendrelManager";
    static constexpr const char* kTokenProvider = "com.voltrik.business.func.pilgar.osmer.TokenProvider";
};

struct UsageRecord {
    std::string path;
    eng::OrderedJson params;
};

/// What the SDK holds, as a test or a debug overlay sees it.
struct KelboSnapshot {
    bool privacyAccepted = false;
    bool initialised = false;
    std::string token;                    ///< empty until initialised
    std::vector<std::string> diversions;  ///< in the order they were triggered
    std::vector<UsageRecord> records;     ///< the records handed in, in order (the latest 2000)
    size_t pendingRecords = 0;            ///< recorded and not yet handed to a send
    size_t sentRecords = 0;               ///< written to the usage file
};

class KelboSdk {
public:
    static KelboSnapshot Snapshot();
    static std::filesystem::path UsageFile();
    /// Blocks until the SDK's worker has written every batch that a send has handed it.
    static void WaitForSends();
    /// Forgets the records kept for snapshots and those not yet sent, for a long fuzzing run that
    /// would otherwise pile them up.
    static void DropRecords();
};

}  // namespace eng::java
