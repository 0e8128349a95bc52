/*
 * Turns the command line into a HostOptions, or into nothing plus an error text. ParseHostOptions
 * walks the arguments once, pulling in the next argument where an option takes a value, and the
 * small helpers split and convert that value without copying it. The script options share one
 * branch, which splits off the time first and then reads the rest by kind. Rules that involve
 * several options are checked after the walk, so their order on the command line does not matter.
 */
#include "host/HostOptions.h"

#include <charconv>
#include <cstdlib>

namespace host {

namespace {

// Takes the whole string or fails: from_chars accepts no leading space or plus sign, and trailing
// text or overflow is refused. "12px" returns false yet leaves 12 in `out`, so use `out` only
// after true.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The same whole-string rule. The decimal separator is a point whatever the locale, so "1.5"
// passes and "1,5" does not.
bool ParseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

/// "VALUE@FRAME" or "VALUE@+N"; a missing "@" means `fallback`.
bool SplitTime(std::string_view arg, std::string_view& value, ActionTime& at, std::optional<ActionTime> fallback) {
    auto pos = arg.rfind('@');
    if (pos == std::string_view::npos) {
        if (!fallback) return false;
        value = arg;
        at = *fallback;
        return true;
    }
    value = arg.substr(0, pos);
    std::string_view t = arg.substr(pos + 1);
    at.afterMark = !t.empty() && t[0] == '+';
    // ParseInt refuses a plus sign, so it is cut off first. A bare "@+" leaves an empty string and
    // fails.
    if (at.afterMark) t.remove_prefix(1);
    // Negative frames are refused because a negative frame stands for the end of the run.
    return ParseInt(t, at.frame) && at.frame >= 0 && !value.empty();
}

// Splits at the first separator and leaves the rest whole in `b`. "1x2x3" gives "1" and "2x3",
// which then fails as a number.
bool ParsePair(std::string_view s, char sep, std::string_view& a, std::string_view& b) {
    auto pos = s.find(sep);
    if (pos == std::string_view::npos) return false;
    a = s.substr(0, pos);
    b = s.substr(pos + 1);
    return true;
}

}  // namespace

// The text is a literal, so the view stays valid for the whole run. It repeats the default size,
// the 20 frames of kDragFrames and the option names, which have to be changed together with it.
std::string_view HostUsage() {
    return "usage: tarnwick [options]\n"
           "  --headless            run without a window\n"
           "  --frames N            stop after N frames\n"
           "  --size WxH            window size in pixels (default 540x1200)\n"
           "  --fast                fixed frame time, no waiting between frames\n"
           "  --stats               print the time per frame spent updating and drawing\n"
           "  --mute                no sound output\n"
           "  --one-draw-thread     draw the shadow map on the drawing thread, in step with the picture\n"
           "  --floor N             debug: start on floor N with everything open and at work, the boss's\n"
           "                        stack full and coins in the treasuries\n"
           "  --user-dir DIR        the folder for saved records and preferences\n"
           "  --video FILE          play an MP4 video over the whole window, looping (to look at ad videos)\n"
           "  --video-ad FILE       debug: after 1 s open the video-ad form on an MP4 file put in the ad cache\n"
           "  --language NAME       the game's language: English, Japanese, ... or a locale such as ja_JP\n"
           "                        (default: the stored choice, else LC_ALL / LC_MESSAGES / LANG)\n"
           "  --until-ui PATH       mark the first frame an interface object ending in PATH is drawn\n"
           "  --click X,Y@T         a click at window pixels (top-left origin)\n"
           "  --click-ui PATH@T     a click on the middle of a drawn interface object (waits until drawn)\n"
           "  --open-form ID@T      debug: open the form with that id (forms no game event opens)\n"
           "  --drag X,Y,X2,Y2@T    a finger pressed at X,Y and moved to X2,Y2 over 20 frames, then lifted\n"
           "  --resize WxH@T        resize the window\n"
           "  --screenshot FILE@T   save the window as PNG (without @T: at the end)\n"
           "  --dump-ui FILE@T      save the drawn interface objects and their rectangles as JSON\n"
           "  T is a frame number, or +N for N frames after the --until-ui mark.\n";
}

// The first problem ends the parse. A nullopt with an empty `error` means that help was asked for.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string& error) {
    HostOptions o;
    bool atEnd = false;  // a screenshot or dump without a time
    std::vector<size_t> endActions;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Moves `i` on to the value, and the loop's own step then passes it. The value is taken as
        // it stands, even if it looks like an option: "--user-dir --fast" names a folder.
        auto next = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(a).append(" needs a value");
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        // Quotes the whole argument from `v`, not the piece that failed, and returns nullopt so
        // that a caller can report and leave in one statement.
        auto bad = [&](std::string_view what) {
            error = std::string("bad ").append(a).append(" value '").append(v).append("': expected ").append(what);
            return std::nullopt;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fast")
            o.fast = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--mute")
            o.mute = true;
        else if (a == "--one-draw-thread")
            o.oneThread = true;
        else if (a == "--frames") {
            if (!next(v)) return std::nullopt;
            // Zero passes; negative counts are refused because -1 stands for no limit.
            if (!ParseInt(v, o.frames) || o.frames < 0) return bad("a frame count");
        } else if (a == "--size") {
            if (!next(v)) return std::nullopt;
            std::string_view w, h;
            // The checks run left to right, so the limits are tested only on numbers that parsed.
            // Both 16 and 8192 are allowed.
            if (!ParsePair(v, 'x', w, h) || !ParseInt(w, o.width) || !ParseInt(h, o.height) || o.width < 16 ||
                o.height < 16 || o.width > 8192 || o.height > 8192)
                return bad("WxH between 16 and 8192");
        } else if (a == "--floor") {
            if (!next(v)) return std::nullopt;
            // Zero cannot be given, since it means the normal launch.
            if (!ParseInt(v, o.floor) || o.floor < 1 || o.floor > 999) return bad("a floor number from 1");
        } else if (a == "--user-dir") {
            if (!next(v)) return std::nullopt;
            o.userDir = std::string(v);
        } else if (a == "--video") {
            if (!next(v)) return std::nullopt;
            // An empty path would later read as the option not being given.
            if (v.empty()) return bad("a video file");
            o.video = std::string(v);
        } else if (a == "--video-ad") {
            if (!next(v)) return std::nullopt;
            if (v.empty()) return bad("a video file");
            o.videoAd = std::string(v);
        } else if (a == "--language") {
            if (!next(v)) return std::nullopt;
            // A language name is tried before a locale. Text that neither recognises ends as
            // Unspecified, which stands for no choice and so cannot be accepted here.
            const auto named = gf::ParseLanguage(v);
            o.language = named ? *named : gf::LanguageFromLocale(v);
            if (o.language == gf::Language::Unspecified)
                return bad("a language name (English, Japanese, ...) or a locale (ja_JP)");
        } else if (a == "--until-ui") {
            if (!next(v)) return std::nullopt;
            o.untilUi = std::string(v);
        } else if (a == "--click" || a == "--click-ui" || a == "--drag" || a == "--resize" || a == "--screenshot" ||
                   a == "--dump-ui" || a == "--open-form") {
            if (!next(v)) return std::nullopt;
            ScriptedAction act;
            std::string_view value;
            const bool file = a == "--screenshot" || a == "--dump-ui";
            // Only files may leave out the time; they then get frame -1, the end of the run. For
            // the other kinds a missing "@" is an error.
            if (!SplitTime(v, value, act.at, file ? std::optional<ActionTime>(ActionTime{-1, false}) : std::nullopt))
                return bad("VALUE@FRAME or VALUE@+N");
            if (a == "--click") {
                act.kind = ScriptedAction::Kind::Click;
                std::string_view x, y;
                if (!ParsePair(value, ',', x, y) || !ParseFloat(x, act.x) || !ParseFloat(y, act.y)) return bad("X,Y@T");
            } else if (a == "--drag") {
                act.kind = ScriptedAction::Kind::Drag;
                std::string_view x, rest, y, rest2, x2, y2;
                // Peels off one number at a time: "10,20,30,40" gives x 10 and rest "20,30,40",
                // then y 20 and rest2 "30,40", then 30 and 40.
                if (!ParsePair(value, ',', x, rest) || !ParsePair(rest, ',', y, rest2) ||
                    !ParsePair(rest2, ',', x2, y2) || !ParseFloat(x, act.x) || !ParseFloat(y, act.y) ||
                    !ParseFloat(x2, act.toX) || !ParseFloat(y2, act.toY))
                    return bad("X,Y,X2,Y2@T");
            } else if (a == "--open-form") {
                act.kind = ScriptedAction::Kind::OpenForm;
                if (!ParseInt(value, act.formId) || act.formId < 1) return bad("ID@T, a form id");
            } else if (a == "--click-ui") {
                act.kind = ScriptedAction::Kind::ClickUi;
                // Kept as text; whether such an object exists shows only once frames are drawn.
                act.target = std::string(value);
            } else if (a == "--resize") {
                act.kind = ScriptedAction::Kind::Resize;
                std::string_view w, h;
                // The same limits as --size.
                if (!ParsePair(value, 'x', w, h) || !ParseInt(w, act.width) || !ParseInt(h, act.height) ||
                    act.width < 16 || act.height < 16 || act.width > 8192 || act.height > 8192)
                    return bad("WxH@T between 16 and 8192");
            } else {
                // Takes whatever the branches above left, so an option added to the outer
                // condition needs its own branch before this one.
                act.kind = a == "--screenshot" ? ScriptedAction::Kind::Screenshot : ScriptedAction::Kind::DumpUi;
                act.target = std::string(value);
                // Can only come from the fallback, since SplitTime refuses a negative frame that
                // was typed.
                if (act.at.frame < 0) {
                    atEnd = true;
                    endActions.push_back(o.actions.size());
                }
            }
            o.actions.push_back(std::move(act));
        } else if (a == "--help" || a == "-h") {
            error.clear();
            return std::nullopt;
        } else {
            error = std::string("unknown option ").append(a);
            return std::nullopt;
        }
    }
    if (o.headless) {
        // Waits until all arguments are read, because --headless may follow the action. Clicks,
        // drags and dumps work without a window.
        for (auto& act : o.actions)
            if (act.kind == ScriptedAction::Kind::Screenshot || act.kind == ScriptedAction::Kind::Resize) {
                error = "--screenshot and --resize need the window (not --headless)";
                return std::nullopt;
            }
    }
    // Without a mark a +N time would not come due, and the action would wait for the whole run.
    for (auto& act : o.actions)
        if (act.at.afterMark && o.untilUi.empty()) {
            error = "a +N time needs --until-ui";
            return std::nullopt;
        }
    // An end action needs something that ends the run: "--screenshot a.png" alone has no timed
    // action, so its script would stay unfinished. A timed action elsewhere does not lift this
    // demand.
    if (atEnd && o.frames < 0 && o.untilUi.empty()) {
        error = "a screenshot or dump without @T needs --frames or --until-ui";
        return std::nullopt;
    }
    return o;
}

}  // namespace host
