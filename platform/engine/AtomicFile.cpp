#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/WallClock.h"

namespace eng {
namespace {
std::atomic<bool> g_faultBeforeRename{false};

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    // Makes the rename itself durable; best effort, as some file systems refuse directory fsync.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view content) {
    std::error_code ec;
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            Debug::LogError("cannot create folder " + parent.string() + ": " + ec.message());
            return false;
        }
    }
    const std::filesystem::path tmp = path.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Debug::LogError("cannot write " + tmp.string() + ": " + Errno());
        return false;
    }
    bool ok = WriteAll(fd, content);
    std::string why = ok ? "" : Errno();
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = Errno();
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        Debug::LogError("cannot write " + tmp.string() + ": " + why + "; " + path.string() + " is unchanged");
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (g_faultBeforeRename) return false;  // the temp file stays behind, as after a crash
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Debug::LogError("cannot replace " + path.string() + ": " + ec.message() + "; it is unchanged");
        std::filesystem::remove(tmp, ec);
        return false;
    }
    SyncDirectory(parent);
    return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("cannot read " + path.string());
        return std::nullopt;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        Debug::LogError("cannot read " + path.string());
        return std::nullopt;
    }
    return std::move(buf).str();
}

bool AtomicFile::ReadOrQuarantine(const std::filesystem::path& path,
                                  const std::function<bool(const std::string&)>& accept) {
    std::optional<std::string> content = Read(path);
    if (!content) return false;
    std::string reason = "rejected";
    bool accepted = false;
    try {
        accepted = accept(*content);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!accepted) Quarantine(path, reason);
    return accepted;
}

std::filesystem::path AtomicFile::Quarantine(const std::filesystem::path& path, std::string_view reason) {
    const std::string base = path.string() + ".damaged-" + std::to_string(WallClock::UnixSeconds());
    std::error_code ec;
    std::filesystem::path aside = base;
    for (int i = 1; std::filesystem::exists(aside, ec); ++i) aside = base + "-" + std::to_string(i);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Debug::LogError(path.string() + " is damaged (" + std::string(reason) + ") and could not be moved aside: " +
                        ec.message());
        return {};
    }
    Debug::LogWarning(path.string() + " is damaged (" + std::string(reason) + "); kept as " + aside.string() +
                      ", starting from defaults");
    return aside;
}

void AtomicFile::SetFaultBeforeRenameForTest(bool fault) { g_faultBeforeRename = fault; }

}  // namespace eng
