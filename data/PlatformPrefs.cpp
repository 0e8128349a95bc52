/*
 * Keeps a date stamp and an online-time total in one JSON string under PrefKey. Read loads it
 * through Deserialize, which replaces unusable values with defaults, and Save writes both fields
 * back. The latest constructed object is reachable through Instance.
 */
#include "data/PlatformPrefs.h"

#include <limits>

#include "data/TimeUtil.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "shell/GameLog.h"

namespace RKGame {

PlatformPrefs::PlatformPrefs() { Instance = this; }

PlatformPrefs::~PlatformPrefs() {
    // A newer object may have taken over Instance, and destroying an older one must not clear it.
    if (Instance == this) Instance = nullptr;
}

void PlatformPrefs::Read() { Deserialize(eng::PlayerPrefs::GetString(PrefKey)); }

void PlatformPrefs::Deserialize(std::string_view json) {
    eng::Json j = eng::Json::object();
    if (!json.empty()) {
        j = eng::TryParseJson(json);
        if (j.is_discarded() || !j.is_object()) {
            GameLog("PlatformPrefs")
                .Warning("stored record is not a JSON object, starting a new day: {0}", std::string(json));
            j = eng::Json::object();
        }
    }
    // A missing date means a fresh record and starts now; a present but unusable one becomes 0.
    if (!j.contains("OnlineDate"))
        nOnlineDate = TimeUtil::GetNowTimestampS();
    else if (!j["OnlineDate"].is_number())
        nOnlineDate = 0;
    else if (!eng::JsonToNumber(j["OnlineDate"], nOnlineDate) || !TimeUtil::IsStoredTimestampS(nOnlineDate)) {
        GameLog("PlatformPrefs")
            .Warning("OnlineDate is not a time stamp, counting from the earliest day: {0}", j["OnlineDate"].dump());
        nOnlineDate = 0;
    }

    nOnlineTime = 0;
    if (j.contains("OnlineTime")) {
        const eng::Json& t = j["OnlineTime"];
        // Anything but a 32-bit integer is a damaged total: the day starts again from 0.
        if (t.is_number_integer() && t.get<int64_t>() >= std::numeric_limits<int>::min() &&
            t.get<int64_t>() <= std::numeric_limits<int>::max())
            nOnlineTime = static_cast<int>(t.get<int64_t>());
        else
            GameLog("PlatformPrefs").Warning("OnlineTime is not an integer: {0}", t.dump());
    }
}

void PlatformPrefs::Save() {
    eng::PlayerPrefs::SetString(PrefKey, Serialize());
    eng::PlayerPrefs::Save();
}

std::string PlatformPrefs::Serialize() const {
    eng::OrderedJson j;
    j["OnlineDate"] = nOnlineDate;
    j["OnlineTime"] = nOnlineTime;
    return j.dump();
}

// Changes memory only; the stored record stays as it was until Save.
void PlatformPrefs::ResetData() {
    nOnlineDate = TimeUtil::GetNowTimestampS();
    nOnlineTime = 0;
}

}  // namespace RKGame
