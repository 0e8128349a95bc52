#pragma once
// The framework's leveled log. Lines go through a log helper; the default one writes to the
// engine's console log (debug and info as plain lines, warnings as warnings, errors and fatal
// errors as errors).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Text.h"

namespace gf {

enum class LogLevel { Debug, Info, Warning, Error, Fatal };

class ILogHelper {
public:
    virtual ~ILogHelper() = default;
    virtual void Log(LogLevel level, std::string_view message) = 0;
};

/// Writes to eng::Debug.
class DefaultLogHelper : public ILogHelper {
public:
    void Log(LogLevel level, std::string_view message) override;
};

class Log {
public:
    /// Replaces the helper; null restores the default one.
    static void SetHelper(std::unique_ptr<ILogHelper> helper);
    static ILogHelper& Helper();

    /// Log helpers that a setting may name (the base component's log helper choice).
    using HelperFactory = std::function<std::unique_ptr<ILogHelper>()>;
    static void RegisterHelperType(std::string name, HelperFactory factory);
    /// Installs the helper registered under `name` ("" or "Default" for the default one); false,
    /// with an error, for an unknown name.
    static bool UseHelperType(std::string_view name);

    static void Write(LogLevel level, std::string_view message);

    /// A message as it stands, or a composite format with its arguments.
    template <class... A>
    static void Debug(std::string_view format, const A&... args) {
        Emit(LogLevel::Debug, format, args...);
    }
    template <class... A>
    static void Info(std::string_view format, const A&... args) {
        Emit(LogLevel::Info, format, args...);
    }
    template <class... A>
    static void Warning(std::string_view format, const A&... args) {
        Emit(LogLevel::Warning, format, args...);
    }
    template <class... A>
    static void Error(std::string_view format, const A&... args) {
        Emit(LogLevel::Error, format, args...);
    }
    template <class... A>
    static void Fatal(std::string_view format, const A&... args) {
        Emit(LogLevel::Fatal, format, args...);
    }

private:
    template <class... A>
    static void Emit(LogLevel level, std::string_view format, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            Write(level, format);
        } else {
            std::string line;
            try {
                line = Text::Format(format, args...);
            } catch (const FormatError& e) {
                line = std::string(format) + " (" + e.what() + ")";
            }
            Write(level, line);
        }
    }
};

}  // namespace gf
