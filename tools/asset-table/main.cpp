// tw-asset-table <resources dir> [--check]: writes <resources dir>/Configs/AssetTable.xml from the
// file names ("<Name>#<id>.<ext>"); --check only tells whether the written table is up to date.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/AtomicFile.h"
#include "tools/asset-table/AssetTableGenerator.h"

// Exit codes: 0 when the table is current or has been written, 1 for scan errors, a stale table or
// a failed write, 2 for wrong arguments.
int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[2]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: tw-asset-table <resources dir> [--check]\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const auto scan = RKGame::AssetTableTool::ScanResources(dir);
    for (const auto& e : scan.errors) std::cerr << "error: " << e << "\n";
    // All scan errors are printed first, and with even one of them the existing table stays
    // untouched.
    if (!scan.errors.empty()) return 1;
    const std::string text = RKGame::AssetTableTool::WriteTable(scan.records);
    const auto file = dir / "Configs" / "AssetTable.xml";
    // Stays empty when there is no table yet. The generated text has a header even without
    // records, so a missing file counts as out of date.
    std::string old;
    if (std::ifstream in(file, std::ios::binary); in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        old = ss.str();
    }
    if (check) {
        if (old == text) return 0;
        std::cerr << file.string() << " is out of date; " << RKGame::AssetTableTool::RegenerateHint << "\n";
        return 1;
    }
    // An unchanged table is not rewritten, which keeps its file time.
    if (old != text) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!eng::AtomicFile::Write(file, text)) {
            std::cerr << "error: could not write " << file.string() << "\n";
            return 1;
        }
    }
    std::cout << file.string() << ": " << scan.records.size() << " assets\n";
    return 0;
}
