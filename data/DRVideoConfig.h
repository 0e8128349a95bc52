#pragma once
// "VideoConfig" table: the self-operated video ads.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRVideoConfig final : public DataRowBase<DRVideoConfig> {
public:
    int32_t UID() const { return m_UID; }                         ///< video id
    int32_t Plaform() const { return m_Plaform; }                 ///< platform; only 1 is used
    const std::string& Url() const { return m_Url; }              ///< video address
    const std::string& ClickLink() const { return m_ClickLink; }  ///< page opened on a tap
    const std::string& EndPic() const { return m_EndPic; }    ///< end picture address; used only when it ends in ".png"
    const std::string& Ad_Id() const { return m_Ad_Id; }      ///< tracking value
    const std::string& Ad_Name() const { return m_Ad_Name; }  ///< tracking value
    const std::string& Ad_Target_App() const { return m_Ad_Target_App; }  ///< tracking value

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_UID);
        v(r.m_Plaform);
        v(r.m_Url);
        v(r.m_ClickLink);
        v(r.m_EndPic);
        v(r.m_Ad_Id);
        v(r.m_Ad_Name);
        v(r.m_Ad_Target_App);
    }

private:
    int32_t m_UID{};
    int32_t m_Plaform{};
    std::string m_Url{};
    std::string m_ClickLink{};
    std::string m_EndPic{};
    std::string m_Ad_Id{};
    std::string m_Ad_Name{};
    std::string m_Ad_Target_App{};
};

}  // namespace RKGame
