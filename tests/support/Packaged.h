#pragma once
// Reads a file of the build's copy of the packaged resources folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

inline std::string PackagedResource(const std::string& resource) {
    std::ifstream in(std::filesystem::path(TW_RESOURCES_DIR) / "Resources" / resource, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test
