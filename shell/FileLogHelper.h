#pragma once
// The framework's default log helper, plus a copy of every console line in "current.log" of the
// user data folder; the previous run's file is kept as "previous.log".
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "framework/Log.h"

namespace RKGame {

class FileLogHelper : public gf::DefaultLogHelper {
public:
    static constexpr const char* TypeName = "FileLogHelper";

    FileLogHelper();
    ~FileLogHelper() override;
    FileLogHelper(const FileLogHelper&) = delete;
    FileLogHelper& operator=(const FileLogHelper&) = delete;

    const std::string& CurrentLogPath() const { return m_CurrentLogPath; }
    const std::string& PreviousLogPath() const { return m_PreviousLogPath; }

    /// Makes the base component's log-helper setting know this class.
    static void Register();
    /// "[time][type] message<nl>stack<nl>", as appended to the file.
    static std::string FormatLine(const std::string& localTime, eng::LogType type, const std::string* message,
                                  const std::string* stackTrace);

private:
    void OnLogMessageReceived(const eng::LogEntry& entry);

    std::string m_CurrentLogPath;
    std::string m_PreviousLogPath;
    int subscription_ = 0;
    std::ofstream file_;
};

}  // namespace RKGame
