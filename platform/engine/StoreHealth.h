#pragma once
// What went wrong with the stored files, kept for the game to tell the player: files whose last write
// failed (a read-only folder, a full disk) and damaged files or records that were moved aside.
// Shared by every thread; a new player starts with a clean slate.
#include <filesystem>
#include <string_view>
#include <vector>

namespace eng {

class StoreHealth {
public:
    static void WriteFailed(const std::filesystem::path& file);
    static void WriteSucceeded(const std::filesystem::path& file);
    /// `what` names a file or a record inside one.
    static void KeptAside(std::string_view what);

    /// The files whose last write failed.
    static std::vector<std::filesystem::path> FailingFiles();
    static bool Failing() { return !FailingFiles().empty(); }
    /// How many files or records were moved aside since the last call.
    static int TakeKeptAside();

    static void Reset();
};

}  // namespace eng
