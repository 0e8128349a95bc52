#include "services/LogUtil.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/Player.h"
#include "engine/WallClock.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

namespace fs = std::filesystem;

struct Writer {
    std::mutex mutex;
    std::condition_variable wake;  ///< lines queued, or stop
    std::condition_variable idle;  ///< the queue was drained
    std::deque<std::string> queue;
    bool enabled = false;
    bool stopping = false;
    bool busy = false;
    fs::path dir;
    std::thread thread;

    ~Writer() { Stop(); }

    void Stop() {
        std::thread t;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            t = std::move(thread);
        }
        wake.notify_all();
        if (t.joinable()) t.join();
        std::lock_guard lock(mutex);
        stopping = false;
    }

    void Loop() {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !queue.empty() || stopping; });
                if (queue.empty()) break;  // stopping, and every line is written
                busy = true;
            }
            WriteQueued();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
        idle.notify_all();
    }

    bool TakeLine(std::string& line) {
        std::lock_guard lock(mutex);
        if (queue.empty()) return false;
        line = std::move(queue.front());
        queue.pop_front();
        return true;
    }

    static fs::path BackupName(const fs::path& file) {
        for (int n = 1;; ++n) {
            fs::path candidate = file.string() + "." + std::to_string(n) + ".BAK";
            if (!fs::exists(candidate)) return candidate;
        }
    }

    void WriteQueued() {
        fs::path folder;
        {
            std::lock_guard lock(mutex);
            folder = dir;
        }
        std::error_code ec;
        fs::create_directories(folder, ec);
        auto now = eng::WallClock::Now();
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
        const fs::path file = folder / (std::string(date) + "-plinth.log");
        std::ofstream out(file, std::ios::app | std::ios::binary);
        std::string line;
        while (TakeLine(line)) {
            out << line << '\n';
            out.flush();
            auto bytes = fs::file_size(file, ec);
            if (ec || bytes / 1024 <= uintmax_t(LogUtil::MAXSIZE)) continue;
            // Rolled in the middle of a batch: the rest goes on into the emptied file.
            out.close();
            fs::copy_file(file, BackupName(file), ec);
            std::ofstream(file, std::ios::trunc | std::ios::binary).close();
            out.open(file, std::ios::app | std::ios::binary);
        }
    }
};

Writer& TheWriter() {
    static Writer w;
    return w;
}

}  // namespace

std::string LogUtil::FormatLine(char level, std::string_view tag, std::string_view msg) {
    auto t = eng::WallClock::Now();
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    // logFormat: "{0} {1}/{2}: {3}"
    std::string line = time;
    line += ' ';
    line += level;
    line += '/';
    line.append(tag);
    line += ": ";
    line.append(msg);
    return line;
}

void LogUtil::LogInfo(std::string_view tag, std::string_view msg) {
    std::string line = FormatLine('I', tag, msg);
    auto& w = TheWriter();
    {
        std::lock_guard lock(w.mutex);
        if (w.enabled) {
            if (!w.thread.joinable()) w.thread = std::thread([&w] { w.Loop(); });
            w.queue.push_back(line);
        }
    }
    w.wake.notify_one();
    if (debug) PrintLog(line);
}

void LogUtil::PrintLog(std::string_view log) {
    if (enableLog) GameLog().Info(log);
}

std::string LogUtil::GetFilePath() {
    std::string path =
        eng::Player::Current() ? eng::Application::persistentDataPath().string() : fs::current_path().string();
    GameLog("FilePath").Info("{0}", path);
    return path;
}

bool LogUtil::enableLog2File() {
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    return w.enabled;
}

void LogUtil::SetEnableLog2File(bool on) {
    auto& w = TheWriter();
    bool needDir;
    {
        std::lock_guard lock(w.mutex);
        needDir = on && w.dir.empty();
    }
    fs::path dir = needDir ? fs::path(GetFilePath()) : fs::path();
    std::lock_guard lock(w.mutex);
    if (needDir && w.dir.empty()) w.dir = dir;
    w.enabled = on;
}

void LogUtil::SetLogDirectory(fs::path dir) {
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    w.dir = std::move(dir);
}

void LogUtil::Flush() {
    auto& w = TheWriter();
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&] { return (w.queue.empty() && !w.busy) || !w.thread.joinable(); });
}

void LogUtil::Shutdown() { TheWriter().Stop(); }

bool LogUtil::WriterRunning() {
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    return w.thread.joinable();
}

}  // namespace RKGame
