/*
 * Runs the game on an engine player and turns the command line into a window, scripted touches and
 * an exit code. Run opens the window and renderer unless headless, hooks drawing into the player's
 * Render phase, launches the game and then loops: take events, run one frame, move scripted
 * fingers, run due actions, decide whether to stop, wait for the next slot. Drawing thus happens
 * inside player->Frame, and the draw list it leaves in State is what the script searches
 * afterwards. State outlives the player, whose hook refers to it.
 */
#include "host/HostApp.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "android/HostActivity.h"
#include "android/KelboAds.h"
#include "engine/Player.h"
#include "engine/QuitSignals.h"
#include "engine/Screen.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/ui/Texture2D.h"
#include "host/DebugFloor.h"
#include "engine/SystemOpener.h"
#include "host/DrawList.h"
#include "host/GlApi.h"
#include "host/GlRenderer.h"
#include "host/GlyphAtlas.h"
#include "host/HostOverlay.h"
#include "host/HostWindow.h"
#include "host/VideoPreview.h"
#include "engine/web/WebView.h"
#include "engine/web/webkit/WebKitView.h"
#include "game/App.h"
#include "game/ProcedureLaunch.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace host {

namespace {

constexpr RKGame::GameLog kLog("tarnwick");  // the run's own failures, under the command's name
using Clock = std::chrono::steady_clock;

// CPU time of the calling thread, so sleeps and waits for other threads do not count. A reading
// means something only as a difference from another one on the same thread.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A pile a player meets in play; the drawing benchmark fills the treasuries to the top.
constexpr int kShownTreasuryCoins = 60;

}  // namespace

struct HostApp::State {
    HostOptions options;
    std::filesystem::path assets;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    GlyphAtlas atlas{2048};
    // Built from the atlas, which therefore has to stay declared before it.
    FrameCollector collector{atlas};
    // Keeps the last gathered frame, for redrawing while paused and for finding interface objects
    // by path.
    FrameDrawList list;
    UiLayer hostOverlay;
    // Set when there is a mark or a script; the Render hook then gathers even without a window.
    bool records = false;
    bool quit = false;
    bool paused = false;
    bool preparing = false;  ///< a debug start is playing its floor into shape; nothing is drawn
    double renderCpuMs = 0;  ///< this frame's drawing, taken out of the update time
    int frame = 0;           ///< frames run so far
    int mark = -1;           ///< the frame the --until-ui object was first drawn
    // One flag per entry of options.actions, at the same index. Actions left for the end of the
    // run do not set theirs.
    std::vector<bool> done;
    std::vector<int> pendingRelease;  ///< frames at which a scripted touch lifts
    struct Drag {
        // Points into options.actions, so that vector must not change while a drag is under way.
        const ScriptedAction* action;
        int start;
    };
    std::vector<Drag> drags;  ///< scripted drags under way
    // A failed action is noted here and the run goes on; Run returns the value at the end.
    int exitCode = 0;
};

HostApp::HostApp(HostOptions options, std::filesystem::path assetsRoot) : s_(std::make_unique<State>()) {
    s_->options = std::move(options);
    s_->assets = std::move(assetsRoot);
    // Sized from s_->options, because the parameter has been moved from by now.
    s_->done.assign(s_->options.actions.size(), false);
    s_->records = !s_->options.untilUi.empty() || !s_->options.actions.empty();
}

// Defined here because unique_ptr needs the complete State to delete it.
HostApp::~HostApp() = default;

// Returns 1 when the start fails, otherwise the exit code the script left, which is 0 when nothing
// went wrong.
int HostApp::Run() {
    State& s = *s_;
    const HostOptions& o = s.options;
    // Window and renderer come as a pair: past this block either both exist or neither does, so
    // later code may test one and use the other.
    if (!o.headless) {
        s.window = std::make_unique<HostWindow>();
        std::string error;
        if (!s.window->Open(o.width, o.height, error)) {
            kLog.Error("{0}", error);
            return 1;
        }
        s.renderer = std::make_unique<GlRenderer>();
        if (!s.renderer->Init(error)) {
            kLog.Error("{0}", error);
            return 1;
        }
        if (!o.oneThread) s.window->LendSharedContext(*s.renderer);
    }

    // Without a window there is no close event, so the loop polls the quit signals instead.
    if (!s.window) eng::QuitSignals::Install();

    eng::PlayerOptions po;
    po.userDataDir = o.userDir;
    po.resourcesRoot = s.assets / "Resources";
    po.scenesRoot = s.assets / "Scenes";
    auto player = std::make_unique<eng::Player>(po);
    // Passes the picture size to the engine, from the window or from the options when headless. A
    // zero size is skipped, which keeps the last usable one.
    auto syncScreen = [&] {
        const int w = s.window ? s.window->pixelWidth() : o.width, h = s.window ? s.window->pixelHeight() : o.height;
        if (w > 0 && h > 0 && (w != eng::Screen::width() || h != eng::Screen::height())) eng::Screen::SetSize(w, h);
    };
    // Done once before the launch, so that the first scene already sees the right size.
    syncScreen();
    if (s.window && !o.mute)
        if (auto audio = eng::SdlAudioBackend::Open()) eng::Audio::SetBackend(std::move(audio));

    // Step 9 of the frame: draw what the frame left.
    player->AddSystem(eng::FramePhase::Render, [&] {
        // Headless scripted runs still gather the list and skip the OpenGL part below. Frames run
        // while the debug floor is prepared pass through here too and leave at once.
        if ((!s.window && !s.records) || s.preparing) return;
        const double cpu0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        s.collector.Collect(*player, s.list, s.records);
        const auto t1 = Clock::now();
        if (s.renderer) {
            // A frame that had no time to spare is shown only now: the rasteriser's threads finished
            // it while this one was updated and gathered.
            s.window->ShowDrawn();
            const int w = s.window->pixelWidth(), h = s.window->pixelHeight();
            const Shake shake = VibrationShake(eng::java::HostActivity::LastVibration(), Clock::now());
            s.renderer->SetShake(shake.dx, shake.dy);
            s.renderer->Draw(s.list, s.atlas, w, h);
            // Rebuilt for each frame and drawn after the game's picture, so it lies on top.
            s.hostOverlay.Clear();
            BuildHostOverlay(s.hostOverlay, s.atlas, w, h);
            s.renderer->DrawOverlay(s.hostOverlay, s.atlas, w, h);
            // Waits for the OpenGL work to complete, so that the measured time covers more than
            // issuing it. The wait costs time itself, hence only with --stats.
            if (o.stats) gl::Finish();
            // The picture is ready but not yet shown. ShowDrawn follows in the wait at the end of
            // the loop or, for a late frame or with --fast, at the next draw.
            s.window->FrameDrawn();
        }
        const auto t2 = Clock::now();
        // These two are elapsed time while the update is CPU time, so the three do not add up to
        // the length of a frame.
        stats_.collectMs += Ms(t1 - t0);
        stats_.glMs += Ms(t2 - t1);
        s.renderCpuMs = ThreadCpuMs() - cpu0;
    });

    // Comes before both ways of starting below, so either one finds the choice made.
    RKGame::ProcedureLaunch::SetLaunchLanguage(o.language);
    if (o.floor > 0) {
        s.preparing = true;
        const bool up = StartBusyFloor(*player, o.floor);
        // The fillers need a floor that is up, and they run while drawing is still off.
        if (up) {
            FillBossStack(*player);
            FillTreasuries(*player, kShownTreasuryCoins);
            SettleAds(*player);
        }
        s.preparing = false;
        if (!up) {
            kLog.Error("floor {0} did not come up", o.floor);
            return 1;
        }
    } else if (!RKGame::App::Launch()) {
        kLog.Error("the launch scene did not load");
        return 1;
    }
    if (!o.video.empty()) ShowVideoPreview(o.video);
    if (!o.videoAd.empty()) ShowVideoAd(o.videoAd);
    if (s.window) {
        // Pages cover the game window, where it is now.
        eng::WebKitViews::Install();
        HostWindow* window = s.window.get();
        eng::WebView::SetPlacement([window] {
            eng::WebView::Frame f;
            window->Placement(f.x, f.y, f.width, f.height);
            return f;
        });
    }

    // A person closes a finished ad with its close button; scripted runs let shows end by themselves.
    const bool interactive = s.window && o.actions.empty() && o.untilUi.empty();
    eng::java::KelboAds::SetAutoClose(!interactive);
    // Pages and system pages reach the desktop only when a person plays; scripted runs record them.
    eng::SystemOpener::UseDesktop(interactive);
    WindowEvents events;
    events.quit = [&] { s.quit = true; };
    // Uses the window unchecked, since the events are handed only to the window's own Pump.
    events.capture = [&](eng::Vector2 p) { return PressOnAd(p, s.window->pixelWidth(), s.window->pixelHeight()); };
    events.focus = [&](bool focused) {
        // As a phone does: losing focus sends the app to the background, regaining it brings it back
        // (the activity pauses the engine and tells the game how long it was away).
        if (focused == !s.paused) return;
        // The two branches mirror each other: the player loses focus before the activity pauses,
        // and the activity resumes before the player regains focus. Repeated events were dropped
        // above, so pauses and resumes stay paired.
        if (!focused) {
            player->Focus(false);
            eng::java::HostActivity::OnPause();
        } else {
            eng::java::HostActivity::OnResume();
            player->Focus(true);
        }
        s.paused = !focused;
    };

    // The absolute frame of an action, or -1 while its mark has not been seen. With the mark at
    // 120, +30 gives 150.
    auto timeOf = [&](const ActionTime& t) { return t.afterMark ? (s.mark < 0 ? -1 : s.mark + t.frame) : t.frame; };
    // True once each timed action is done and no scripted finger is down. With --until-ui the mark
    // must have been reached too; without it, a script of end actions alone stays unfinished and
    // --frames has to stop the run.
    auto scriptDone = [&] {
        bool timed = false;
        for (size_t i = 0; i < o.actions.size(); ++i)
            if (o.actions[i].at.frame >= 0) {
                timed = true;
                if (!s.done[i]) return false;
            }
        const bool lifted = s.pendingRelease.empty() && s.drags.empty();
        if (!o.untilUi.empty()) return s.mark >= 0 && lifted;
        return timed && lifted;
    };
    auto takeScreenshot = [&](const std::string& file) {
        return s.renderer && s.renderer->SavePng(s.window->pixelWidth(), s.window->pixelHeight(), file);
    };
    // Script coordinates count down from the top, the engine's y counts up from the bottom:
    // headless at height 1200, y 200 becomes 1000.
    auto toScreen = [&](float x, float y) {
        return s.window ? s.window->ToScreen(x, y) : eng::Vector2(x, float(eng::Screen::height()) - y);
    };
    // Asks for another try only when the object is not drawn or the UI component is not there yet.
    // A failed save counts as done, so it is not repeated each frame.
    auto runAction = [&](const ScriptedAction& a) -> bool {  // false: try again next frame
        switch (a.kind) {
            case ScriptedAction::Kind::Click: {
                eng::Input::Inject().TouchDown(0, toScreen(a.x, a.y));
                // Lifted one frame later, so the game runs a frame with the finger down: pressed
                // after frame 50, held through 51, then released.
                s.pendingRelease.push_back(s.frame + 1);
                return true;
            }
            case ScriptedAction::Kind::Drag: {
                eng::Input::Inject().TouchDown(0, toScreen(a.x, a.y));
                s.drags.push_back({&a, s.frame});
                return true;
            }
            case ScriptedAction::Kind::ClickUi: {
                const UiRecord* r = s.list.FindRecord(a.target);
                if (!r) return false;
                // The middle of the rectangle, flipped because records measure y from the top.
                // With list height 1200, y 100 and height 50 give 1075.
                eng::Vector2 p{r->rect.x + r->rect.width * 0.5f,
                               float(s.list.height) - (r->rect.y + r->rect.height * 0.5f)};
                eng::Input::Inject().TouchDown(0, p);
                s.pendingRelease.push_back(s.frame + 1);
                return true;
            }
            case ScriptedAction::Kind::Resize:
                // The engine learns the new size from syncScreen on the next turn.
                if (s.window) s.window->Resize(a.width, a.height);
                return true;
            case ScriptedAction::Kind::Screenshot:
                if (!takeScreenshot(a.target)) {
                    kLog.Error("cannot save the screenshot {0}", a.target);
                    s.exitCode = kExitWriteFailed;
                }
                return true;
            case ScriptedAction::Kind::OpenForm:
                if (!RKGame::GameEntry::UI()) return false;
                RKGame::UIComponentExtend::OpenUIForm(RKGame::GameEntry::UI(), a.formId, {}, true);
                return true;
            case ScriptedAction::Kind::DumpUi:
                if (!WriteUiRecords(s.list, a.target)) {
                    kLog.Error("cannot write {0}", a.target);
                    s.exitCode = kExitWriteFailed;
                }
                return true;
        }
        return true;
    };

    // 1350 frames, 30 seconds at 45 frames a second, counted from the time the action was due. An
    // --open-form that finds no UI component is held to the same limit.
    const int clickPatience = 45 * 30;  // frames a --click-ui waits for its target
    auto last = Clock::now();
    auto deadline = last;
    while (!s.quit && !player->quitRequested()) {
        if (s.window)
            s.window->Pump(events, s.paused ? 100 : 0);
        else if (eng::QuitSignals::Raised())
            s.quit = true;
        if (s.quit) break;
        if (s.paused) {
            // The app is in the background: no frames run, the last picture stays.
            if (s.renderer) {
                // Draws the kept list again without running the game, so the window still has a
                // picture.
                const int w = s.window->pixelWidth(), h = s.window->pixelHeight();
                s.renderer->Draw(s.list, s.atlas, w, h);
                s.window->FrameDrawn();
                s.window->ShowDrawn();
            }
            // Both clocks restart, so the time away is neither handed to the game as one huge step
            // nor treated as frames to catch up.
            last = deadline = Clock::now();
            continue;
        }
        syncScreen();
        // Read each turn because the game may change it; the lower bound keeps the division below
        // valid for zero or negative rates.
        const int fps = std::max(1, player->targetFrameRate());
        const float step = 1.0f / float(fps);
        const auto now = Clock::now();
        const float dt = o.fast ? step : float(std::chrono::duration<double>(now - last).count());
        last = now;

        // Cleared first because the Render hook may leave early and would otherwise keep the
        // previous frame's value.
        s.renderCpuMs = 0;
        const double cpu0 = ThreadCpuMs();
        // The first turn has no earlier frame to measure from, so it gets the nominal step.
        player->Frame(s.frame == 0 ? step : dt);
        // Frame includes the Render hook: 9 ms of CPU time with 3 ms of drawing counts as 6 ms of
        // update.
        stats_.updateCpuMs += ThreadCpuMs() - cpu0 - s.renderCpuMs;
        ++stats_.frames;
        // Counted after the frame, so actions timed at 0 and at 1 both run after the first one.
        ++s.frame;

        if (s.mark < 0 && !o.untilUi.empty() && s.list.FindRecord(o.untilUi)) s.mark = s.frame;
        // Moves each finger along a straight line. Pressed at frame 50, a drag from x 100 to 300
        // is at 200 on frame 60 and lifts at 300 on frame 70.
        for (auto it = s.drags.begin(); it != s.drags.end();) {
            const ScriptedAction& a = *it->action;
            const float t = std::min(1.0f, float(s.frame - it->start) / float(kDragFrames));
            eng::Input::Inject().TouchMove(0, toScreen(a.x + (a.toX - a.x) * t, a.y + (a.toY - a.y) * t));
            if (t >= 1.0f) {
                eng::Input::Inject().TouchUp(0);
                it = s.drags.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = s.pendingRelease.begin(); it != s.pendingRelease.end();) {
            if (*it <= s.frame) {
                eng::Input::Inject().TouchUp(0);
                it = s.pendingRelease.erase(it);
            } else {
                ++it;
            }
        }
        // Runs after the lifts above, because all scripted touches share finger 0: one click can
        // end and another begin in the same turn.
        for (size_t i = 0; i < o.actions.size(); ++i) {
            if (s.done[i] || o.actions[i].at.frame < 0) continue;
            const int at = timeOf(o.actions[i].at);
            if (at < 0 || s.frame < at) continue;
            if (runAction(o.actions[i])) {
                s.done[i] = true;
            } else if (s.frame - at > clickPatience) {
                kLog.Error("nothing drawn matches {0}", o.actions[i].target);
                s.exitCode = kExitTargetMissing;
                // Marked done although it failed, so that it no longer holds up the end of the
                // script.
                s.done[i] = true;
            }
        }
        const bool outOfFrames = o.frames >= 0 && s.frame >= o.frames;
        const bool finished = (!o.untilUi.empty() || !o.actions.empty()) && scriptDone();
        if (outOfFrames || finished) {
            // Actions without a time run now, on the last frame's picture and list.
            for (size_t i = 0; i < o.actions.size(); ++i)
                if (o.actions[i].at.frame < 0) runAction(o.actions[i]);
            if (!o.untilUi.empty() && s.mark < 0) {
                kLog.Error("{0} was not drawn within {1} frames", o.untilUi, s.frame);
                s.exitCode = kExitMarkMissed;
            }
            // Reports at most one leftover action, and none when an earlier failure has already
            // set a code.
            for (size_t i = 0; i < o.actions.size(); ++i)
                if (!s.done[i] && o.actions[i].at.frame >= 0 && s.exitCode == 0) {
                    kLog.Error("a scripted action did not run within {0} frames", s.frame);
                    s.exitCode = kExitTargetMissing;
                }
            s.quit = true;
        }
        if (!o.fast) {
            // Advances by whole slots instead of starting from the present time, so oversleeping
            // is made up: with 20 ms slots, waking 3 ms late leaves 17 ms for the next frame.
            deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
            const auto after = Clock::now();
            if (deadline < after - std::chrono::milliseconds(100)) deadline = after;  // fell behind: do not rush
            if (after < deadline) {
                // Ahead of time: the frame is shown at once, and the wait is what is left of its slot.
                if (s.window) s.window->ShowDrawn();
                std::this_thread::sleep_until(deadline);
            }
        }
    }

    // Closing: the components hear the quit (records are flushed there) before the player goes.
    player->Quit();
    // The player goes first because its Render hook uses the renderer and window; the renderer
    // goes before the window whose context it draws with.
    player.reset();
    s.renderer.reset();
    s.window.reset();

    if (o.stats && stats_.frames > 0) {
        const double n = double(stats_.frames);
        // Fixed at 45 frames a second, about 22.2 ms, whatever rate the game has set; an update of
        // 2.22 ms prints as 10%.
        const double budget = 1000.0 / 45.0;
        std::printf(
            "host stats: %d frames; game update %.3f ms/frame (CPU, %.2f%% of the %.1f ms budget), "
            "drawing %.3f ms/frame (gathering %.3f, OpenGL %.3f)\n",
            stats_.frames, stats_.updateCpuMs / n, 100.0 * stats_.updateCpuMs / n / budget, budget,
            (stats_.collectMs + stats_.glMs) / n, stats_.collectMs / n, stats_.glMs / n);
    }
    return s.exitCode;
}

}  // namespace host
