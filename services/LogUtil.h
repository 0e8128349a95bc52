#pragma once
// The SDK wrapper's tagged logger. Lines go to the console; with file logging on (it is off in the
// game) they are also written, by a writer thread of their own, to a daily file in the log
// directory that rolls over to a numbered backup past MAXSIZE KiB.
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace RKGame {

class LogUtil {
public:
    static constexpr std::string_view logFormat = "{0} {1}/{2}: {3}";  ///< time, level letter, tag, message
    static constexpr std::string_view dateFormat = "yyyy-MM-dd HH:mm:sss";
    static constexpr int MAXSIZE = 5120;  ///< KiB

    static inline std::atomic<bool> enableLog{true};  ///< console output allowed
    static inline std::atomic<bool> debug{true};      ///< every line is also printed

    /// One line at level "I"; callable from any thread.
    static void LogInfo(std::string_view tag, std::string_view msg);
    /// The console output of a finished line.
    static void PrintLog(std::string_view log);
    /// The log directory: the app's data directory.
    static std::string GetFilePath();

    static bool enableLog2File();
    /// Switches file logging; the writer thread starts with the first line that goes to the file.
    static void SetEnableLog2File(bool on);
    /// Where the daily files go (default GetFilePath()); for tools and tests.
    static void SetLogDirectory(std::filesystem::path dir);
    /// Waits until every queued line is written (at once when the writer never started).
    static void Flush();
    /// Writes what is queued and joins the writer thread; it starts again when needed.
    static void Shutdown();
    static bool WriterRunning();

    /// "2024-05-01 09:03:07 I/Ads: msg" for the wall clock's local time now.
    static std::string FormatLine(char level, std::string_view tag, std::string_view msg);
};

}  // namespace RKGame
