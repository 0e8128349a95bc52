#pragma once
// The day's play-time record, kept as JSON text in the preference "PlatformPrefs".
#include <cstdint>
#include <string>
#include <string_view>

namespace RKGame {

class PlatformPrefs {
public:
    static constexpr const char* PrefKey = "PlatformPrefs";
    /// The record most recently made (the lifecycle hub's).
    static inline PlatformPrefs* Instance = nullptr;

    PlatformPrefs();
    ~PlatformPrefs();
    PlatformPrefs(const PlatformPrefs&) = delete;
    PlatformPrefs& operator=(const PlatformPrefs&) = delete;

    void Init() { Read(); }
    void Read();
    /// A missing "OnlineDate" means now; one of another type means the earliest day. Damaged text
    /// counts as an empty record (warned).
    void Deserialize(std::string_view json);
    /// Writes the record and flushes the preferences to disk.
    void Save();
    std::string Serialize() const;  ///< {"OnlineDate":…,"OnlineTime":…}
    /// Today, with nothing played.
    void ResetData();

    int64_t OnlineDate() const { return nOnlineDate; }  ///< Unix seconds of an instant of the counted day
    void SetOnlineDate(int64_t value) { nOnlineDate = value; }
    int OnlineTime() const { return nOnlineTime; }  ///< seconds played on that day
    void SetOnlineTime(int value) { nOnlineTime = value; }

private:
    int64_t nOnlineDate = 0;
    int nOnlineTime = 0;
};

}  // namespace RKGame
