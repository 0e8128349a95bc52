// tw-table-compiler: turns the text form of a data table into its binary form.
//   tw-table-compiler <Table.txt> <Table.bytes>
// The row class comes from the file name ("Item.txt" and "Item_Extra.txt" are rows of DRItem);
// rows are read by the game's own row classes, so both forms of a table say the same.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "data/DataRowTypes.h"
#include "data/DataTableExtension.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tw-table-compiler <Table.txt> <Table.bytes>\n";
        return 2;
    }
    const fs::path input = argv[1], output = argv[2];
    std::string rowClass, tableName;
    if (!RKGame::DataTableExtension::SplitDataTableName(input.stem().string(), rowClass, tableName)) {
        std::cerr << input.string() << ": Data table name is invalid.\n";
        return 1;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input.string() << ": can not be read.\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<uint8_t> bytes;
    std::string error;
    if (!RKGame::CompileDataTable(rowClass, text, bytes, error)) {
        std::cerr << input.string() << ": " << error << "\n";
        return 1;
    }

    // Write beside the target and rename, so a failed run never leaves half a table.
    std::error_code ec;
    if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
    const fs::path temp = output.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::cerr << temp.string() << ": can not be written.\n";
            return 1;
        }
    }
    fs::rename(temp, output, ec);
    if (ec) {
        std::cerr << output.string() << ": " << ec.message() << "\n";
        fs::remove(temp, ec);
        return 1;
    }
    return 0;
}
