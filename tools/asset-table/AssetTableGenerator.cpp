#include "tools/asset-table/AssetTableGenerator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "shell/AssetFileInfo.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/XMLParser.h"

namespace RKGame::AssetTableTool {
namespace {

/// Which file of a shared name is the asset: the one a load by id asks for.
int Rank(const std::string& ext) {
    static const char* order[] = {"spriteatlas", "prefab", "controller", "mat", "anim", "asset", "plinth", "wav",
                                  "ogg",         "mp3",    "png",        "jpg", "jpeg", "tga",   "otf",    "ttf"};
    for (size_t i = 0; i < std::size(order); ++i)
        if (ext == order[i]) return int(i);
    return int(std::size(order));
}

uint64_t Fnv(const std::string& s, uint64_t seed) {
    uint64_t h = seed;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

/// Stable for a path, so regenerating changes nothing.
std::string GuidFor(const std::string& projectPath) {
    const uint64_t a = Fnv(projectPath, 14695981039346656037ull), b = Fnv(projectPath, 0x9e3779b97f4a7c15ull);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32), unsigned((a >> 16) & 0xffff),
                  unsigned(a & 0xffff), unsigned(b >> 48), static_cast<unsigned long long>(b & 0xffffffffffffull));
    return buf;
}

bool Writable(const std::string& s) { return s.find_first_of("\"'\t\r\n<>") == std::string::npos; }

}  // namespace

Scan ScanResources(const std::filesystem::path& resourcesDir) {
    Scan scan;
    std::error_code ec;
    if (!std::filesystem::is_directory(resourcesDir, ec)) {
        scan.errors.push_back("no resources folder at " + resourcesDir.string());
        return scan;
    }
    // (folder, name) -> candidates of one asset
    std::map<std::pair<std::string, std::string>, Record> byName;
    for (auto it = std::filesystem::recursive_directory_iterator(resourcesDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string rel = std::filesystem::relative(it->path(), resourcesDir, ec).generic_string();
        const AssetFileInfo file("Assets/GameMain/Resources/" + rel);
        if (file.IsMeta() || !file.IsDynamicAsset()) continue;
        Record r;
        r.id = file.AssetID();
        r.nameWithoutExtension = file.FileNameWithoutExtension();
        r.resourceDir = file.FullDirectoryName();
        r.extension = AssetExtensionName(file.AssetExtension());
        r.bundleName = file.SigleBundleName();
        r.file = rel;
        if (!Writable(r.resourceDir + r.nameWithoutExtension)) {
            scan.errors.push_back("asset file '" + rel + "' has a quote, tab, line end or angle bracket in its path");
            continue;
        }
        if (r.extension.empty()) {
            scan.errors.push_back("asset file '" + rel + "' has an extension the asset table does not know");
            continue;
        }
        auto key = std::make_pair(r.resourceDir, r.nameWithoutExtension);
        auto [slot, fresh] = byName.try_emplace(key, r);
        if (!fresh && (Rank(r.extension) < Rank(slot->second.extension) ||
                       (Rank(r.extension) == Rank(slot->second.extension) && r.file < slot->second.file)))
            slot->second = r;
    }
    std::map<int, Record> byId;
    for (auto& [key, r] : byName) {
        r.guid = GuidFor(r.resourceDir + "/" + r.nameWithoutExtension + "." + r.extension);
        auto [slot, fresh] = byId.try_emplace(r.id, r);
        if (!fresh)
            scan.errors.push_back("asset id " + std::to_string(r.id) + " is used by both '" + slot->second.file +
                                  "' and '" + r.file + "'");
    }
    for (auto& [id, r] : byId) scan.records.push_back(r);
    return scan;
}

std::string WriteTable(const std::vector<Record>& records) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += "<!-- Generated from the file names under Assets/GameMain/Resources; do not edit. -->\n";
    out += "<AssetTable>\n";
    for (const auto& r : records) {
        out.append("  <AssetInfo AID=\"").append(std::to_string(r.id));
        out.append("\" NWE=\"").append(r.nameWithoutExtension);
        out.append("\" GID=\"").append(r.guid);
        out.append("\" BDN=\"").append(r.bundleName);
        out.append("\" RPA=\"").append(r.resourceDir);
        out.append("\" EXT=\"").append(r.extension).append("\" />\n");
    }
    out += "</AssetTable>\n";
    return out;
}

std::vector<Record> ReadTable(const std::string& text) {
    std::vector<Record> out;
    auto root = XMLParser().Parse(text);
    auto table = Utility::Xml::SelectSingleNode(root.get(), AssetTableXMLProvider::TAG_ASSET_TABLE);
    if (!table) return out;
    auto infos = table->GetNodeList(AssetTableXMLProvider::TAG_ASSET_INFO);
    if (!infos) return out;
    for (const auto& node : *infos) {
        Record r;
        r.id = Utility::Xml::GetIntAttribute(node.get(), AssetTableXMLProvider::TAG_ASSET_ID, -1);
        r.nameWithoutExtension =
            Utility::Xml::GetStringAttribute(node.get(), AssetTableXMLProvider::TAG_NAME_WITHOUT_EXT, "");
        r.guid = Utility::Xml::GetStringAttribute(node.get(), AssetTableXMLProvider::TAG_GUID, "");
        r.bundleName = Utility::Xml::GetStringAttribute(node.get(), AssetTableXMLProvider::TAG_BUNDLE_NAME, "");
        r.resourceDir = Utility::Xml::GetStringAttribute(node.get(), AssetTableXMLProvider::TAG_RESOURCE_PATH, "");
        r.extension = Utility::Xml::GetStringAttribute(node.get(), AssetTableXMLProvider::TAG_EXTENSION, "");
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace RKGame::AssetTableTool
