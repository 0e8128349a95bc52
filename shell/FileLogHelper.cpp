/*
 * Listens to the engine's log and appends each entry to a file. The constructor settles the two
 * paths, subscribes and moves the last run's file aside; the file itself is opened when the first
 * entry arrives. The destructor ends the subscription.
 */
#include "shell/FileLogHelper.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/Player.h"

namespace RKGame {
namespace {

const char* LogTypeName(eng::LogType type) {
    switch (type) {
        case eng::LogType::Log: return "Log";
        case eng::LogType::Warning: return "Warning";
        case eng::LogType::Error: return "Error";
        case eng::LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string LocalTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Keeps the part below one second: 1234567 ms since the epoch gives 567.
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

std::string RegularPath(const std::filesystem::path& p) { return p.generic_string(); }

}  // namespace

FileLogHelper::FileLogHelper() {
    std::filesystem::path folder;
    // Without a current player the folder stays empty and both paths are relative to the working
    // directory.
    if (eng::Player::Current()) folder = eng::Application::persistentDataPath();
    m_CurrentLogPath = RegularPath(folder / "current.log");
    m_PreviousLogPath = RegularPath(folder / "previous.log");
    subscription_ = eng::Debug::Subscribe([this](const eng::LogEntry& e) { OnLogMessageReceived(e); });

    std::error_code ec;  // a failed rotation only costs the old lines
    // The older file goes first to free its name for the rename.
    if (std::filesystem::exists(m_PreviousLogPath, ec)) std::filesystem::remove(m_PreviousLogPath, ec);
    if (std::filesystem::exists(m_CurrentLogPath, ec)) std::filesystem::rename(m_CurrentLogPath, m_PreviousLogPath, ec);
}

// The callback holds this object's address, so it must be gone before the members are destroyed.
FileLogHelper::~FileLogHelper() { eng::Debug::Unsubscribe(subscription_); }

void FileLogHelper::Register() {
    gf::Log::RegisterHelperType(TypeName, [] { return std::make_unique<FileLogHelper>(); });
}

std::string FileLogHelper::FormatLine(const std::string& localTime, eng::LogType type, const std::string* message,
                                      const std::string* stackTrace) {
    std::string line;
    line.append("[").append(localTime).append("][").append(LogTypeName(type)).append("] ");
    // A null pointer gives the placeholder, while an empty string is written as it is.
    line.append(message ? *message : std::string("<Empty Message>")).append("\n");
    line.append(stackTrace ? *stackTrace : std::string("<Empty StackTrace>")).append("\n");
    return line;
}

void FileLogHelper::OnLogMessageReceived(const eng::LogEntry& entry) {
    try {
        // Once open, the stream is kept for later entries; a failed open is tried again with the
        // next one.
        if (!file_.is_open()) file_.open(m_CurrentLogPath, std::ios::app | std::ios::binary);
        if (!file_) return;
        // The stack is passed as null, so each message in the file is followed by the <Empty
        // StackTrace> line.
        file_ << FormatLine(LocalTimeNow(), entry.type, &entry.message, nullptr);
        file_.flush();  // the lines matter most when the process dies next
    } catch (...) {
        // a log line must never take the game down
    }
}

}  // namespace RKGame
