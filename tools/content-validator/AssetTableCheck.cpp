/*
 * Compares the committed asset table with a fresh scan of the resources folder and adds one line
 * per difference to the caller's list. Errors of the scan come first, then the table is indexed by
 * id and compared in both directions, from files to records and from records to files. Guids and
 * bundle names take no part in the comparison.
 */
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/asset-table/AssetTableGenerator.h"
#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

void CheckAssetTable(const std::filesystem::path& resourcesDir, std::vector<std::string>& out) {
    using namespace AssetTableTool;
    const std::string where = "Configs/AssetTable.xml: ";
    const std::string hint = std::string("; ") + RegenerateHint;
    const auto scan = ScanResources(resourcesDir);
    for (const auto& e : scan.errors) out.push_back(where + e);

    std::ifstream in(resourcesDir / "Configs" / "AssetTable.xml", std::ios::binary);
    if (!in) {
        out.push_back(where + "missing" + hint);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto committed = ReadTable(text.str());
    // Stops here, since going on would report every asset on disk as having no record.
    if (committed.empty() && !scan.records.empty()) {
        out.push_back(where + "no AssetTable with AssetInfo records" + hint);
        return;
    }

    std::map<int, Record> listed;
    for (const auto& r : committed) {
        // ReadTable gives -1 to a record without an AID.
        if (r.id < 0) {
            out.push_back(where + "a record for '" + r.nameWithoutExtension + "' has no usable AID" + hint);
            continue;
        }
        // The first record of an id is kept and is the one compared with the file; later ones are
        // only reported.
        if (!listed.emplace(r.id, r).second)
            out.push_back(where + "asset id " + std::to_string(r.id) + " is listed twice" + hint);
    }
    std::set<int> onDisk;
    for (const auto& file : scan.records) {
        onDisk.insert(file.id);
        auto it = listed.find(file.id);
        if (it == listed.end()) {
            out.push_back(where + "no record for '" + file.file + "' (asset " + std::to_string(file.id) + ")" + hint);
            continue;
        }
        const Record& r = it->second;
        if (r.nameWithoutExtension != file.nameWithoutExtension || r.resourceDir != file.resourceDir ||
            r.extension != file.extension)
            out.push_back(where + "asset " + std::to_string(file.id) + " names '" + r.resourceDir + "/" +
                          r.nameWithoutExtension + "." + r.extension + "' but the file is '" + file.file + "'" + hint);
    }
    // The opposite direction: records whose file was deleted or given another id.
    for (const auto& [id, r] : listed)
        if (!onDisk.count(id))
            out.push_back(where + "asset " + std::to_string(id) + " ('" + r.nameWithoutExtension + "') has no file" +
                          hint);
}

}  // namespace RKGame
