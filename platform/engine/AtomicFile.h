#pragma once
// Files that are either wholly old or wholly new: a crash mid-save never leaves half a file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class AtomicFile {
public:
    /// When a write reaches the device.
    enum class Flush {
        Now,         ///< before Write returns: the temp file before the rename, then the folder
        Background,  ///< on a background thread soon after the rename; for stores saved often
    };

    /// Writes "<path>.tmp" and renames it over `path` (parents created); either way the new content is
    /// in place when Write returns and survives the process being killed. On failure logs an error and
    /// leaves the old file as it was.
    /// `mode` is the new file's permission bits (0600 for secrets).
    static bool Write(const std::filesystem::path& path, std::string_view content, Flush flush = Flush::Now,
                      unsigned mode = 0644);
    /// Waits until every background flush asked for so far has reached the device.
    static void WaitForBackgroundFlushes();

    /// The whole file; nullopt when it is missing or unreadable (the latter logged).
    static std::optional<std::string> Read(const std::filesystem::path& path);

    /// Reads `path` and hands its contents to `accept`. A file that `accept` rejects (returns false or
    /// throws; the exception's message is the reason) is moved aside, never deleted, and the caller
    /// starts from defaults; so is anything in its place that cannot be read as a file (a folder).
    /// Returns whether the file existed and was accepted.
    static bool ReadOrQuarantine(const std::filesystem::path& path,
                                 const std::function<bool(const std::string&)>& accept);

    /// Renames a damaged file to "<path>.damaged-<unix seconds>" with a warning; returns the new path
    /// (empty when even the rename failed).
    static std::filesystem::path Quarantine(const std::filesystem::path& path, std::string_view reason);

    /// FNV-1a of `content`, to name or check a file by what it holds (not against tampering).
    static uint64_t Hash(std::string_view content);

    /// Makes the next writes stop after the temp file is written and before the rename, as a crash would.
    static void SetFaultBeforeRenameForTest(bool fault);
    /// Makes the next writes fail with `error` (ENOSPC: a full disk) after opening the temp file; 0 ends it.
    static void SetWriteErrorForTest(int error);
};

}  // namespace eng
