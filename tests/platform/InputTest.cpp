// Touches, mouse and keys over frames; device and app information; network reachability.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/GameObject.h"
#include "engine/input/Device.h"
#include "engine/input/Input.h"
#include "support/Headless.h"

using namespace eng;

namespace {

/// Records what Update saw, to show input is ready before game code runs.
class InputWatcher : public Component {
    ENG_TYPE(InputWatcher, Component)
public:
    // Samples in the middle of a frame, where game code would, whereas the tests' own checks look
    // only after the frame has ended.
    void Update() override { seen.push_back(read()); }
    // Must be set before the first frame: Update calls it without a check, and calling an empty
    // std::function throws.
    std::function<bool()> read;
    std::vector<bool> seen;
};

class InputTest : public test::Headless {};

}  // namespace

TEST_F(InputTest, TouchPhasesFollowFrames) {
    // Injected events are queued and show in the next frame, so each step here injects first and
    // then runs one frame.
    Input::Inject().TouchDown(3, {100, 200});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 200));
    EXPECT_EQ(t.deltaPosition, Vector2());
    EXPECT_EQ(t.tapCount, 1);

    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    // Two moves between frames merge into one. The delta is measured from the last frame's
    // position, (130, 180) - (100, 200) = (30, -20), and the stop at (110, 220) is never seen.
    Input::Inject().TouchMove(3, {110, 220}).TouchMove(3, {130, 180});
    RunFrames(1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(130, 180));
    EXPECT_EQ(t.deltaPosition, Vector2(30, -20));

    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2());

    // A lifted finger stays in the list for one frame with phase Ended, so game code can react to
    // it, and is dropped in the frame after.
    Input::Inject().TouchUp(3);
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::touches().empty());

    // Tapping again at once at about the same place counts a double tap; a canceled touch is gone
    // the frame after, like an ended one.
    Input::Inject().TouchDown(4, {132, 184}).TouchDown(5, {900, 900});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // The new touch lands about 4.5 units from where the last one ended, close and soon enough to
    // count as a second tap though the finger id differs. The touch at (900, 900) starts again at
    // 1.
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    EXPECT_EQ(Input::GetTouch(1).tapCount, 1);
    Input::Inject().TouchCancel(5);
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);

    // Cleared so that the message checked below can only come from the bad index. GetTouch logs
    // and returns a default touch in that case rather than failing.
    logs->Clear();
    EXPECT_EQ(Input::GetTouch(7).fingerId, 0);
    EXPECT_TRUE(logs->Contains("out of range"));
}

TEST_F(InputTest, PressesAndReleasesShowForExactlyOneFrame) {
    // One row per input source. The same press and release script runs against each, so a new
    // source needs only a way to inject it and its three queries.
    struct Case {
        const char* what;
        std::function<void(bool)> inject;
        std::function<bool()> held, down, up;
    };
    const Case cases[] = {
        {"mouse button 0", [](bool d) { Input::Inject().MouseButton(0, d); }, [] { return Input::GetMouseButton(0); },
         [] { return Input::GetMouseButtonDown(0); }, [] { return Input::GetMouseButtonUp(0); }},
        {"escape key", [](bool d) { Input::Inject().Key(KeyCode::Escape, d); },
         [] { return Input::GetKey(KeyCode::Escape); }, [] { return Input::GetKeyDown(KeyCode::Escape); },
         [] { return Input::GetKeyUp(KeyCode::Escape); }},
        {"Fire1 from the mouse", [](bool d) { Input::Inject().MouseButton(0, d); },
         [] { return Input::GetButton("Fire1"); }, [] { return Input::GetButtonDown("Fire1"); },
         [] { return Input::GetButtonUp("Fire1"); }},
        {"Fire1 from a touch",
         [](bool d) {
             d ? Input::Inject().TouchDown(1, {5, 5}) : Input::Inject().TouchUp(1);
         },
         [] { return Input::GetButton("Fire1"); }, [] { return Input::GetButtonDown("Fire1"); },
         [] { return Input::GetButtonUp("Fire1"); }},
        {"Cancel from escape", [](bool d) { Input::Inject().Key(KeyCode::Escape, d); },
         [] { return Input::GetButton("Cancel"); }, [] { return Input::GetButtonDown("Cancel"); },
         [] { return Input::GetButtonUp("Cancel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with a fresh player, so no button or touch left by the previous row can
        // show up in this one.
        StartPlayer();
        auto* watcher = GameObject::Create("watcher")->AddComponent<InputWatcher>();
        // Update records the same "down" query that is checked after each frame, so the two views
        // of a press can be compared at the end.
        watcher->read = c.down;
        auto state = [&] { return std::vector<bool>{c.held(), c.down(), c.up()}; };
        using S = std::vector<bool>;

        c.inject(true);
        RunFrames(1);
        EXPECT_EQ(state(), S({true, true, false}));
        RunFrames(1);
        EXPECT_EQ(state(), S({true, false, false}));
        c.inject(false);
        RunFrames(1);
        EXPECT_EQ(state(), S({false, false, true}));
        RunFrames(1);
        EXPECT_EQ(state(), S({false, false, false}));

        // Pressed and released between two frames: down on one frame, up on the next.
        c.inject(true);
        // Both events arrive before one frame. Handling them together would hide the press, so the
        // release is held back a frame: held and down now, up in the next.
        c.inject(false);
        RunFrames(1);
        EXPECT_EQ(state(), S({true, true, false}));
        RunFrames(1);
        EXPECT_EQ(state(), S({false, false, true}));
        // Six frames ran in this case, and "down" was true in the first and the fifth, the frames
        // in which the two presses began.
        EXPECT_EQ(watcher->seen, std::vector<bool>({true, false, false, false, true, false}));
    }
}

TEST_F(InputTest, TheFirstTouchDrivesTheMouse) {
    Input::Inject().TouchDown(2, {40, 60});
    RunFrames(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(40, 60, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::anyKey());

    Input::Inject().TouchDown(8, {500, 500}).TouchMove(2, {45, 70});
    RunFrames(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(45, 70, 0));  // the second finger does not take over
    Input::Inject().TouchUp(2);
    // The mouse follows finger 2 alone, so button 0 is released with it. Fire1 counts any finger,
    // and so stays held by finger 8 without reporting a release.
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetButtonUp("Fire1"));  // finger 8 still holds Fire1
    EXPECT_TRUE(Input::GetButton("Fire1"));

    StartPlayer();
    Input::set_simulateMouseWithTouches(false);
    Input::set_multiTouchEnabled(false);
    // With simulation off, the touches leave the mouse at (7, 9) and button 0 up, yet a touch
    // still presses Fire1 directly.
    Input::Inject().MouseMove({7, 9}).TouchDown(1, {300, 300}).TouchDown(2, {10, 10});
    RunFrames(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(7, 9, 0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_EQ(Input::touchCount(), 1);  // the second finger is ignored without multi-touch
    // Finger 2 was ignored when it went down, so lifting it must be ignored quietly as well; the
    // log check below makes sure of that. Of the two frames, the first shows finger 1 as ended and
    // the second drops it.
    Input::Inject().TouchUp(2).TouchUp(1);
    RunFrames(2);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(logs->Contains("not down"));
}

TEST_F(InputTest, AxesLastForTheirFrame) {
    // The first move only sets a starting point for the mouse axes, which are checked after the
    // next move.
    Input::Inject().Scroll(2.5f).Key(KeyCode::LeftArrow, true).MouseMove({100, 100});
    RunFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 2.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    Input::Inject().MouseMove({120, 90});
    RunFrames(1);
    // Scroll is an amount for one frame and falls back to zero, while the arrow key is still held
    // and keeps its axis at -1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    // Mouse axes are the pixel movement times 0.1: from (100, 100) to (120, 90) is (20, -10),
    // which gives 2 and -1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);

    // Unknown names give a neutral value and a log line, with separate messages for axes and
    // buttons.
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Throttle"));
    EXPECT_TRUE(logs->Contains("axis 'Throttle' is not set up"));
    EXPECT_TRUE(logs->Contains("button 'Throttle' is not set up"));
}

// ---- device ----

TEST_F(InputTest, DeviceInfoHasDefaultsAndAStableId) {
    EXPECT_EQ(SystemInfo::deviceModel(), "Desktop");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Linux");
    EXPECT_EQ(AppInfo::version(), "1.0.0");
    EXPECT_EQ(AppInfo::identifier(), "com.tarnwick.game");
    EXPECT_EQ(AppInfo::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(AppInfo::isMobilePlatform());
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);

    // A new player reads the id back rather than making another, so it has to be stored in the
    // user folder between starts.
    StartPlayer();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);

    // A damaged id file is set aside and a fresh id made.
    userDir.Write("device_id", "not an id!\n");
    StartPlayer();
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), id);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier().size(), 32u);
}

TEST_F(InputTest, DeviceFileOverridesTheDefaults) {
    // The number given for "identifier" is wrong on purpose: that one entry falls back to its
    // default with a log line while the others still apply.
    userDir.Write("device.json", R"({"deviceModel": "Pixel 7", "operatingSystem": "Android OS 13 / API-33",
        "platform": "Android", "version": "2.3.1", "reachability": "NotReachable", "identifier": 7})");
    StartPlayer();
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(AppInfo::platform(), RuntimePlatform::Android);
    EXPECT_TRUE(AppInfo::isMobilePlatform());
    EXPECT_EQ(AppInfo::version(), "2.3.1");
    EXPECT_EQ(AppInfo::identifier(), "com.tarnwick.game");
    EXPECT_TRUE(logs->Contains("'identifier' must be a non-empty string"));
    EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);

    // The text breaks off before a value, so the file cannot be parsed at all and every setting
    // checked here returns to its default instead of keeping the one from the previous start.
    userDir.Write("device.json", "{\"deviceModel\": ");
    StartPlayer();
    EXPECT_EQ(SystemInfo::deviceModel(), "Desktop");
    EXPECT_TRUE(logs->Contains("device.json is not valid JSON"));
}

TEST_F(InputTest, ReachabilityCanBeSwitched) {
    EXPECT_EQ(Network::reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Network::SetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);
    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Network::reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // A reachability set by code lasts only as long as the player; a new start goes back to the
    // default.
    StartPlayer();
    EXPECT_EQ(Network::reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

namespace {
// Counts touch phases as game code would see them, one look per Update, so it notices any phase
// the helpers skip or repeat.
class TapProbe : public eng::Component {
    ENG_TYPE(TapProbe, eng::Component)
public:
    void Update() override {
        for (int i = 0; i < eng::Input::touchCount(); ++i) {
            auto t = eng::Input::GetTouch(i);
            if (t.phase == eng::TouchPhase::Began) ++began;
            if (t.phase == eng::TouchPhase::Moved) ++moved;
            // Taken only when the finger lifts, so it tells where a gesture ended and stays unset
            // if the helper never completes the release.
            if (t.phase == eng::TouchPhase::Ended) last = t.position;
        }
    }
    int began = 0, moved = 0;
    eng::Vector2 last;
};
class FixtureInput : public test::Headless {};
}  // namespace

TEST_F(FixtureInput, TapAndDragHelpersDriveTouchesThroughFrames) {
    auto* probe = eng::GameObject::Create("probe")->AddComponent<TapProbe>();
    // The helper runs the frames itself, from press to release, which is why the results can be
    // checked straight after the call.
    Tap({100, 200});
    EXPECT_EQ(probe->began, 1);
    EXPECT_EQ(probe->last, (eng::Vector2{100, 200}));
    Drag({0, 0}, {300, 0}, 3);
    EXPECT_EQ(probe->began, 2);
    // The count covers both gestures: the tap added no movement, and the drag's three steps gave
    // one Moved frame each.
    EXPECT_EQ(probe->moved, 3);
    EXPECT_EQ(probe->last, (eng::Vector2{300, 0}));
}
