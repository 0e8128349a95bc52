/*
 * Replaces files by writing a temp file beside the target and renaming it over, and reads them
 * back, moving damaged ones aside. Write either syncs file and folder itself or hands the path to
 * Flusher, whose worker thread syncs in batches; an error found there waits in failure_ until the
 * next background Write logs it. Reading goes through Read, and ReadOrQuarantine adds the caller's
 * check and Quarantine on top. StoreHealth hears of real failures, successes and files set aside.
 * The two switches at the top let tests provoke failures and stay in force until changed.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/StoreHealth.h"
#include "engine/WallClock.h"

namespace eng {
namespace {
std::atomic<bool> g_faultBeforeRename{false};
std::atomic<int> g_writeErrno{0};

// Reads the calling thread's errno, so it must run before another system call can overwrite the
// value.
std::string Errno() { return std::strerror(errno); }

/// With TW_TRACE_STORES set, each completed replacement is told on stderr with the hash of what now
/// stands in the file, so a test that kills the process can tell what the last completed write was.
void TraceWrite(const std::filesystem::path& path, std::string_view content) {
    // The environment is read once, on the first completed write; changing the variable later has
    // no effect.
    static const bool on = std::getenv("TW_TRACE_STORES") != nullptr;
    if (!on) return;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(AtomicFile::Hash(content)));
    // The line is built whole and sent with one unbuffered write, so nothing waits in a stdio
    // buffer when the process is killed.
    const std::string line = "[store] wrote " + path.string() + " " + hex + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// Loops because write may take only part of the data: if 4 of 10 bytes go out, p moves on by 4 and
// 6 are left. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// An empty dir stands for the current directory, which is what parent_path gives for a bare file
// name.
void SyncDirectory(const std::filesystem::path& dir) {
    // Makes the rename itself durable; best effort, as some file systems refuse directory fsync.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Kept outside Flusher because it is read after that object has been destroyed.
std::atomic<bool> g_flusherGone{false};

/// Flushes replaced files and their folders to the device off the caller's thread, so a store saved
/// every second of play does not wait for the disk each time. Only the main thread logs: a failure
/// is kept for the next write to report.
class Flusher {
public:
    /// Null once the process is exiting and the flusher has finished.
    static Flusher* Get() {
        static Flusher flusher;
        return g_flusherGone ? nullptr : &flusher;
    }

    // Starts the worker on first use. A path already waiting is not added again, yet the request
    // still counts: three calls for one file leave one entry and raise asked_ by 3. A file
    // rewritten while its batch is being flushed is queued afresh, since Run has emptied queue_ by
    // then.
    void Queue(const std::filesystem::path& file) {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        if (std::find(queue_.begin(), queue_.end(), file) == queue_.end()) queue_.push_back(file);
        ++asked_;
        wake_.notify_one();
    }

    // Takes the count at entry as its goal, so requests made by other threads during the wait do
    // not prolong it.
    void Wait() {
        std::unique_lock lock(mutex_);
        const uint64_t target = asked_;
        done_.wait(lock, [&] { return flushed_ >= target; });
    }

    // Hands the message over and clears it, so one failure is reported once.
    std::string TakeFailure() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, {});
    }

    ~Flusher() {
        {
            // stop_ changes under the mutex; otherwise the worker could test its condition, miss
            // the notification and sleep for good while the join below waits.
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (worker_.joinable()) worker_.join();
        // Set only after the worker has drained the queue and ended. From here Get returns null
        // and a Background write syncs on its own thread instead.
        g_flusherGone = true;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping with nothing left
            std::vector<std::filesystem::path> batch;
            // Taking the whole queue along with the current count means that every request up to
            // upTo is covered by this batch.
            batch.swap(queue_);
            const uint64_t upTo = asked_;
            // The disk work runs unlocked, so Queue does not block behind an fsync.
            lock.unlock();
            std::string failure;
            std::vector<std::filesystem::path> folders;
            for (const auto& file : batch) {
                // A file removed since (a deleted user folder) has nothing left to keep.
                int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                if (::fsync(fd) != 0) failure = "cannot flush " + file.string() + " to disk: " + Errno();
                ::close(fd);
                // Files sharing a folder need just one folder sync, done after the files
                // themselves.
                if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
                    folders.push_back(file.parent_path());
            }
            for (const auto& folder : folders) SyncDirectory(folder);
            lock.lock();
            // Advances after a failed fsync too, so Wait cannot hang; the error travels through
            // failure_.
            flushed_ = upTo;
            if (!failure.empty()) failure_ = std::move(failure);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::filesystem::path> queue_;
    uint64_t asked_ = 0, flushed_ = 0;
    std::string failure_;
    bool stop_ = false;
    std::thread worker_;
};
}  // namespace

uint64_t AtomicFile::Hash(std::string_view content) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : content) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view content, Flush flush, unsigned mode) {
    // A null flusher means this call syncs by itself, either because Now was asked for or because
    // the process is exiting.
    Flusher* flusher = flush == Flush::Background ? Flusher::Get() : nullptr;
    if (flusher)
        if (std::string failure = flusher->TakeFailure(); !failure.empty()) Debug::LogError(failure);
    std::error_code ec;
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            Debug::LogError("cannot create folder " + parent.string() + ": " + ec.message());
            StoreHealth::WriteFailed(path);
            return false;
        }
    }
    // The temp file sits in the target's own folder because a rename is atomic only within one
    // file system.
    const std::filesystem::path tmp = path.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        Debug::LogError("cannot write " + tmp.string() + ": " + Errno());
        StoreHealth::WriteFailed(path);
        return false;
    }
    // A temp file left by a crash keeps its old mode through O_TRUNC; a private file must not.
    bool ok = ((mode & 077) != 0 || ::fchmod(fd, mode) == 0) && WriteAll(fd, content);
    // The simulated error goes through errno, so the code below handles it just like a real one.
    if (const int simulated = g_writeErrno; ok && simulated != 0) {
        errno = simulated;
        ok = false;
    }
    // The text is taken now, before close or remove can change errno.
    std::string why = ok ? "" : Errno();
    // The data must be on the device before the rename; otherwise a power loss could keep the new
    // name but not its contents. A background write accepts that window until the worker gets to
    // the file.
    if (ok && !flusher && ::fsync(fd) != 0) {
        ok = false;
        why = Errno();
    }
    // close can report a delayed write error. It runs in any case, but an earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        Debug::LogError("cannot write " + tmp.string() + ": " + why + "; " + path.string() + " is unchanged");
        std::filesystem::remove(tmp, ec);
        StoreHealth::WriteFailed(path);
        return false;
    }
    if (g_faultBeforeRename) return false;  // the temp file stays behind, as after a crash
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Debug::LogError("cannot replace " + path.string() + ": " + ec.message() + "; it is unchanged");
        std::filesystem::remove(tmp, ec);
        StoreHealth::WriteFailed(path);
        return false;
    }
    StoreHealth::WriteSucceeded(path);
    TraceWrite(path, content);
    if (flusher)
        flusher->Queue(path);
    else
        SyncDirectory(parent);
    return true;
}

void AtomicFile::WaitForBackgroundFlushes() {
    if (Flusher* flusher = Flusher::Get()) flusher->Wait();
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
    // An empty file sets a fail flag on buf, which is not tested, so the result is an empty string
    // and not nullopt.
    buf << in.rdbuf();
    if (in.bad()) {
        Debug::LogError("cannot read " + path.string());
        return std::nullopt;
    }
    return std::move(buf).str();
}

bool AtomicFile::ReadOrQuarantine(const std::filesystem::path& path,
                                  const std::function<bool(const std::string&)>& accept) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::optional<std::string> content = Read(path);
    if (!content) {
        // A folder or an unreadable file in the store's place would block every later save.
        Quarantine(path, std::filesystem::is_regular_file(path, ec) ? "cannot be read" : "not a file");
        return false;
    }
    std::string reason = "rejected";
    // Stays false when accept throws, so a throw and a plain refusal both lead to Quarantine. An
    // exception not derived from std::exception passes to the caller and the file stays where it
    // is.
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
    // A rename would overwrite an earlier damaged copy, so a second one within the same second
    // gets "-1" appended, the next "-2".
    for (int i = 1; std::filesystem::exists(aside, ec); ++i) aside = base + "-" + std::to_string(i);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Debug::LogError(path.string() + " is damaged (" + std::string(reason) +
                        ") and could not be moved aside: " + ec.message());
        return {};
    }
    Debug::LogWarning(path.string() + " is damaged (" + std::string(reason) + "); kept as " + aside.string() +
                      ", starting from defaults");
    StoreHealth::KeptAside(path.string());
    return aside;
}

void AtomicFile::SetFaultBeforeRenameForTest(bool fault) { g_faultBeforeRename = fault; }
void AtomicFile::SetWriteErrorForTest(int error) { g_writeErrno = error; }

}  // namespace eng
