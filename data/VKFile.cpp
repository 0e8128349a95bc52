/*
 * Implements whole-file reads and writes on two stream helpers, and the other operations on
 * std::filesystem. The text and byte methods share ReadWhole and WriteWhole, so they fail in the
 * same way and differ only in how they treat a byte order mark. Both Delete methods test Exists
 * first and report a missing target as false instead of throwing.
 */
#include "data/VKFile.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace RKGame {
namespace {
// Binary mode keeps line endings and byte counts unchanged.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open '" + path + "' for reading");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so an empty file yields an empty string.
    if (in.bad()) throw std::runtime_error("cannot read '" + path + "'");
    return data;
}

void WriteWhole(const std::string& path, const char* data, size_t n) {
    // Truncation happens on opening, so a write that fails later has already lost the old
    // contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open '" + path + "' for writing");
    out.write(data, static_cast<std::streamsize>(n));
    // Flushed before the check, because an error on buffered bytes would otherwise surface only in
    // the destructor, which cannot report it.
    out.flush();
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
}
}  // namespace

bool VKDirectory::Exists(const std::string& path) {
    // The error_code overload makes a failed query count as "not there" instead of throwing.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void VKDirectory::CreateDirectory(const std::string& path) { fs::create_directories(path); }

bool VKDirectory::Delete(const std::string& path, bool recursive) {
    if (!Exists(path)) return false;
    // Without the recursive flag, a directory that still has entries makes fs::remove throw.
    if (recursive)
        fs::remove_all(path);
    else
        fs::remove(path);
    return true;
}

bool VKFile::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool VKFile::Delete(const std::string& path) {
    if (!Exists(path)) return false;
    fs::remove(path);
    return true;
}

bool VKFile::Copy(const std::string& source, const std::string& destination) {
    if (fs::exists(destination)) return false;
    return fs::copy_file(source, destination, fs::copy_options::none);
}

DateTime VKFile::GetLastWriteTime(const std::string& path) {
    return eng::WallClock::ToLocal(GetLastWriteUnixMillis(path));
}

int64_t VKFile::GetLastWriteUnixMillis(const std::string& path) {
    // The epoch of file_clock depends on the platform, so the time is converted to the system
    // clock before counting from 1970.
    const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

std::string VKFile::ReadAllText(const std::string& path) {
    std::string text = ReadWhole(path);
    // Drops a UTF-8 byte order mark, which ReadAllBytes keeps; WriteAllText does not put it back.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void VKFile::WriteAllText(const std::string& path, const std::string& text) {
    WriteWhole(path, text.data(), text.size());
}

std::vector<uint8_t> VKFile::ReadAllBytes(const std::string& path) {
    const std::string data = ReadWhole(path);
    return {data.begin(), data.end()};
}

void VKFile::WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace RKGame
