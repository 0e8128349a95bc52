#pragma once
// The desktop host's command line. Scripted actions (clicks, resizes, screenshots, UI dumps) run at
// a frame number, or at "+N": N frames after the frame where the --until-ui object was first drawn.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Language.h"

namespace host {

/// When a scripted action runs.
struct ActionTime {
    int frame = 0;
    bool afterMark = false;  ///< frame counts from the --until-ui mark
};

struct ScriptedAction {
    enum class Kind { Click, ClickUi, Drag, Resize, Screenshot, DumpUi, OpenForm };
    Kind kind = Kind::Click;
    ActionTime at;
    float x = 0, y = 0;         ///< Click, Drag: window pixels from the top-left corner
    float toX = 0, toY = 0;     ///< Drag: where the finger ends, after kDragFrames frames
    int width = 0, height = 0;  ///< Resize
    int formId = 0;             ///< OpenForm
    std::string target;         ///< ClickUi: object path suffix; Screenshot and DumpUi: the file
};

/// Frames a scripted drag takes from press to release.
inline constexpr int kDragFrames = 20;

struct HostOptions {
    bool headless = false;
    bool fast = false;   ///< fixed frame time and no waiting between frames
    bool stats = false;  ///< print the time spent in the game's update and in drawing
    bool mute = false;
    bool oneThread = false;  ///< --one-draw-thread: the shadow map too on the drawing thread
    int frames = -1;         ///< stop after this many frames; -1 runs until closed
    int width = 540, height = 1200;
    int floor = 0;                  ///< debug: start on this floor fully open and busy (0: the normal launch)
    std::filesystem::path userDir;  ///< empty: the engine's default user folder
    std::filesystem::path video;    ///< --video: a video file played over the game, looping
    std::filesystem::path videoAd;  ///< --video-ad: a video shown in the self-operated video-ad form
    gf::Language language = gf::Language::Unspecified;  ///< --language; Unspecified: stored or system language
    std::string untilUi;                                ///< object path suffix that sets the mark when first drawn
    std::vector<ScriptedAction> actions;
};

/// Parses argv[1..]; nullopt with `error` set for anything it does not understand.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string& error);
/// The usage text.
std::string_view HostUsage();

}  // namespace host
