#pragma once
// "AdModule" table: the ad-reward modules.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRAdModule final : public DataRowBase<DRAdModule> {
public:
    int32_t ModuleType() const { return m_ModuleType; }     ///< AdModuleEnum, the registry key
    const std::string& Module() const { return m_Module; }  ///< module name
    int32_t ShowLevel() const { return m_ShowLevel; }       ///< above 0: home entry from this level on
    int32_t Priority() const { return m_Priority; }         ///< order of home entries, ascending
    int32_t AppearTime() const { return m_AppearTime; }     ///< above 0: may open on every multiple of it
    int32_t MustAppearRate() const {
        return m_MustAppearRate;
    }  ///< opens for certain on level AppearTime x MustAppearRate
    const std::string& AdPlacement() const { return m_AdPlacement; }  ///< ads placement name
    int32_t UIFormType() const { return m_UIFormType; }               ///< form id opened for the module

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_ModuleType);
        v(r.m_Module);
        v(r.m_ShowLevel);
        v(r.m_Priority);
        v(r.m_AppearTime);
        v(r.m_MustAppearRate);
        v(r.m_AdPlacement);
        v(r.m_UIFormType);
    }

private:
    int32_t m_ModuleType{};
    std::string m_Module{};
    int32_t m_ShowLevel{};
    int32_t m_Priority{};
    int32_t m_AppearTime{};
    int32_t m_MustAppearRate{};
    std::string m_AdPlacement{};
    int32_t m_UIFormType{};
};

}  // namespace RKGame
