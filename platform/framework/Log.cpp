/*
 * Keeps one process-wide log helper and a table of named helper factories, and sends each written
 * line to the helper in use. A setting's name goes through UseHelperType to a factory and on to
 * SetHelper. The current helper is never null: it begins as the default, and null brings the
 * default back.
 */
#include "framework/Log.h"

#include <map>

#include "engine/Log.h"

namespace gf {
namespace {

std::unique_ptr<ILogHelper>& CurrentHelper() {
    static std::unique_ptr<ILogHelper> helper = std::make_unique<DefaultLogHelper>();
    return helper;
}

std::map<std::string, Log::HelperFactory, std::less<>>& HelperTypes() {
    static std::map<std::string, Log::HelperFactory, std::less<>> types;
    return types;
}

}  // namespace

void DefaultLogHelper::Log(LogLevel level, std::string_view message) {
    switch (level) {
        case LogLevel::Debug:
        case LogLevel::Info: eng::Debug::Log(message); break;
        case LogLevel::Warning: eng::Debug::LogWarning(message); break;
        case LogLevel::Error:
        case LogLevel::Fatal: eng::Debug::LogError(message); break;
    }
}

void Log::SetHelper(std::unique_ptr<ILogHelper> helper) {
    CurrentHelper() = helper ? std::move(helper) : std::make_unique<DefaultLogHelper>();
}

// The reference is good until the next SetHelper, which destroys the helper it replaces.
ILogHelper& Log::Helper() { return *CurrentHelper(); }

void Log::RegisterHelperType(std::string name, HelperFactory factory) {
    HelperTypes()[std::move(name)] = std::move(factory);
}

bool Log::UseHelperType(std::string_view name) {
    if (name.empty() || name == "Default") {
        SetHelper(nullptr);
        return true;
    }
    auto it = HelperTypes().find(name);
    // An empty factory counts as unknown, as calling it would throw; the error goes out through
    // the helper still in place.
    if (it == HelperTypes().end() || !it->second) {
        Error("Unknown log helper type '{0}'.", name);
        return false;
    }
    SetHelper(it->second());
    return true;
}

void Log::Write(LogLevel level, std::string_view message) { CurrentHelper()->Log(level, message); }

}  // namespace gf
