#pragma once
// The self-operated video-ad configuration and one stored number. Unlike the other records, it is
// written and flushed at once.
#include <memory>
#include <string_view>
#include <vector>

#include "data/DRVideoConfig.h"
#include "data/records/BaseProxy.h"
#include "framework/DataTable.h"

namespace RKGame {

/// Stored under "AdProxy".
struct AdModel {
    int AdIndex = 0;

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("AdIndex", self.AdIndex);
    }
};

class AdProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "AdProxy";
    static constexpr int kPlatform = 1;

    AdProxy();
    void OnRegister() override;
    /// Stores the record and flushes the settings store now.
    void Save() override;

    const AdModel& Model() const { return m_model; }
    int AdIndex() const { return m_model.AdIndex; }
    void SetAdIndex(int value);

    /// VideoConfigs becomes the rows of platform 1; with UseSelfAd their videos are fetched.
    void Refresh();
    void CacheAllVideo();
    /// Replaces the rows by a JSON array of "VideoConfig" rows; a bad text changes nothing.
    void OnRemoteConfig(std::string_view config);

    gf::DataTable<DRVideoConfig>* VideoTable = nullptr;
    std::vector<const DRVideoConfig*> VideoConfigs;

    static bool UseSelfAd;
    static bool UseInners;

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    AdModel m_model;
    std::vector<const DRVideoConfig*> m_allVideoConfigs;
    std::vector<std::unique_ptr<DRVideoConfig>> m_remoteRows;  ///< rows that came from OnRemoteConfig
};

}  // namespace RKGame
