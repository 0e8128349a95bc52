#pragma once
// Thin file and directory wrappers on device paths. Read and write failures throw
// std::runtime_error (std::filesystem::filesystem_error for directory operations).
#include <cstdint>
#include <string>
#include <vector>

#include "data/TimeUtil.h"

namespace RKGame {

class VKDirectory {
public:
    static bool Exists(const std::string& path);
    /// With every missing parent.
    static void CreateDirectory(const std::string& path);
    /// False when there is no such directory.
    static bool Delete(const std::string& path, bool recursive);
};

class VKFile {
public:
    static bool Exists(const std::string& path);
    /// False when there is no such file.
    static bool Delete(const std::string& path);
    /// Never overwrites: false when the destination exists.
    static bool Copy(const std::string& source, const std::string& destination);
    static DateTime GetLastWriteTime(const std::string& path);  ///< local time
    static int64_t GetLastWriteUnixMillis(const std::string& path);
    static std::string ReadAllText(const std::string& path);
    static void WriteAllText(const std::string& path, const std::string& text);
    static std::vector<uint8_t> ReadAllBytes(const std::string& path);
    static void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);
};

}  // namespace RKGame
