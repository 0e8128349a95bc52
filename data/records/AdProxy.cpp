/*
 * Keeps one small stored ad record and the list of video rows for one platform. Rows come from the
 * data table in OnRegister, or later from remote JSON, and pass through m_allVideoConfigs to
 * Refresh, which filters them into VideoConfigs for CacheAllVideo. Both lists hold plain pointers,
 * into the table's rows or into m_remoteRows, so they have to be rebuilt whenever those rows are
 * replaced.
 */
#include "data/records/AdProxy.h"

#include "engine/Json.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "data/ImageLoader.h"

namespace RKGame {

bool AdProxy::UseSelfAd = false;
bool AdProxy::UseInners = false;

AdProxy::AdProxy() : BaseProxy(NAME) {
    auto stored = ReadModel<AdModel>();
    auto* tables = GameEntry::DataTable();
    VideoTable = tables ? tables->GetDataTable<DRVideoConfig>() : nullptr;
    if (!VideoTable) GameLog("AdProxy").Error("the \"VideoConfig\" table is not loaded.");
    if (stored) {
        m_model = *stored;
        if (m_model.AdIndex < 0) m_model.AdIndex = 0;
        // An index raised to 0 above is mended in memory only; the store keeps the old number
        // until the next Save.
        return;
    }
    m_model = AdModel{};
    Save();
}

void AdProxy::OnRegister() {
    m_allVideoConfigs.clear();
    if (VideoTable)
        for (const DRVideoConfig* row : VideoTable->GetAllDataRows()) m_allVideoConfigs.push_back(row);
    Refresh();
}

void AdProxy::Save() {
    WriteToStore();
    FlushStore();
}

void AdProxy::SetAdIndex(int value) {
    m_model.AdIndex = value;
    Save();
}

void AdProxy::Refresh() {
    VideoConfigs.clear();
    for (const DRVideoConfig* row : m_allVideoConfigs)
        if (row->Plaform() == kPlatform) VideoConfigs.push_back(row);
    if (UseSelfAd) CacheAllVideo();
}

void AdProxy::CacheAllVideo() {
    auto* loader = ImageLoader::Instance();
    if (!loader) return;
    for (const DRVideoConfig* row : VideoConfigs)
        if (!loader->HasFileInRAM(row->Url())) loader->Preload(row->Url());
}

void AdProxy::OnRemoteConfig(std::string_view config) {
    try {
        const eng::Json j = eng::ParseJson(config);
        if (!j.is_array()) throw std::runtime_error("the video configuration is not an array");
        // Rows gather in a local vector first, so a throw on a later item leaves m_remoteRows and
        // both pointer lists as they were.
        std::vector<std::unique_ptr<DRVideoConfig>> rows;
        for (const eng::Json& item : j) {
            if (!item.is_object()) throw std::runtime_error("a video configuration row is not an object");
            // One text row in table order; the row's own parser checks every cell.
            std::string line;
            for (const char* column :
                 {"Id", "UID", "Plaform", "Url", "ClickLink", "EndPic", "Ad_Id", "Ad_Name", "Ad_Target_App"}) {
                auto it = item.find(column);
                // A missing or null column leaves an empty cell, which keeps the columns after it
                // in place.
                std::string cell;
                if (it != item.end() && it->is_string())
                    cell = it->get<std::string>();
                else if (it != item.end() && it->is_number_integer())
                    cell = std::to_string(it->get<int64_t>());
                else if (it != item.end() && !it->is_null())
                    throw std::runtime_error(std::string("bad value of ") + column);
                // Cells are joined with bars, so a bar inside one would shift the cells after it.
                // Id 7 and UID "a" begin the line as "|7|a".
                if (cell.find_first_of("|\"\r\n") != std::string::npos)
                    throw std::runtime_error(std::string("unusable text in ") + column);
                line.append("|").append(cell);
            }
            auto row = std::make_unique<DRVideoConfig>();
            row->ParseDataRow(std::string_view(line), {});
            rows.push_back(std::move(row));
        }
        // This frees the rows of an earlier call, which both lists may still point to, so the
        // clear and Refresh must follow before anything reads them.
        m_remoteRows = std::move(rows);
        m_allVideoConfigs.clear();
        for (auto& r : m_remoteRows) m_allVideoConfigs.push_back(r.get());
        Refresh();
        GameLog().Info("======== Video Config Update Success!! ");
    } catch (const std::exception& e) {
        GameLog().Error(e.what());
    }
}

}  // namespace RKGame
