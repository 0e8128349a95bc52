#pragma once
// "UIForm" table: id is the form id, also the form's asset id.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRUIForm final : public DataRowBase<DRUIForm> {
public:
    const std::string& AssetName() const { return m_AssetName; }      ///< form asset name
    const std::string& UIGroupName() const { return m_UIGroupName; }  ///< UI group, combined with UIResolution
    int32_t UIResolution() const { return m_UIResolution; }           ///< second half of the group name
    bool AllowMultiInstance() const { return m_AllowMultiInstance; }  ///< false: not opened again while open or loading
    bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }  ///< pauses the forms it covers
    bool Mutex() const { return m_Mutex; }                            ///< queued while another mutex form is open

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_AssetName);
        v(r.m_UIGroupName);
        v(r.m_UIResolution);
        v(r.m_AllowMultiInstance);
        v(r.m_PauseCoveredUIForm);
        v(r.m_Mutex);
    }

private:
    std::string m_AssetName{};
    std::string m_UIGroupName{};
    int32_t m_UIResolution{};
    bool m_AllowMultiInstance{};
    bool m_PauseCoveredUIForm{};
    bool m_Mutex{};
};

}  // namespace RKGame
