#pragma once
// The game's one way to log: a tag and a composite format ("{0}", as gf::Text::Format reads it)
// over the engine's console log. A line reads "tag: message", or the message alone without a tag.
// A format given without arguments is logged as it stands, braces and all.
#include <exception>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "framework/Text.h"

namespace RKGame {

class GameLog {
public:
    constexpr GameLog() = default;
    constexpr explicit GameLog(std::string_view tag) : tag_(tag) {}

    template <class... A>
    void Info(std::string_view format, const A&... args) const {
        eng::Debug::Write(eng::LogType::Log, Line(format, args...));
    }
    template <class... A>
    void Warning(std::string_view format, const A&... args) const {
        eng::Debug::Write(eng::LogType::Warning, Line(format, args...));
    }
    template <class... A>
    void Error(std::string_view format, const A&... args) const {
        eng::Debug::Write(eng::LogType::Error, Line(format, args...));
    }
    void Exception(const std::exception& e) const { eng::Debug::Write(eng::LogType::Exception, Line(e.what())); }

    /// The line as it is logged.
    template <class... A>
    std::string Line(std::string_view format, const A&... args) const {
        std::string line;
        if (!tag_.empty()) line.append(tag_).append(": ");
        if constexpr (sizeof...(A) == 0) {
            line.append(format);
        } else {
            try {
                line.append(gf::Text::Format(format, args...));
            } catch (const gf::FormatError& e) {
                line.append(format).append(" (").append(e.what()).append(")");
            }
        }
        return line;
    }

    std::string_view Tag() const { return tag_; }

private:
    std::string_view tag_;
};

}  // namespace RKGame
