/*
 * Plays short scripts of mouse and key input and compares the events the input hub raises with an
 * expected list. SetUp builds a screen with one UI panel and subscribes a recorder to the hub;
 * Play turns script words into injected input and steps frames, and the recorder appends to the
 * shared events list as the hub reacts. Order and timing both matter, since a gesture depends on
 * how many frames lie between two inputs.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/InputManager.h"

using RKGame::InputManager;

namespace {

// Seconds per frame. The scripts count in frames, so "w 2" is 0.1 s and "w 10" is 0.5 s; another
// value would move the cases across the hub's time limits.
constexpr float kFrame = 0.05f;

class InputManagerTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::Screen::SetSize(1080, 2400);
        // A UI panel over the bottom-left 200 x 200 pixels.
        auto* canvas = eng::GameObject::Create("Canvas", nullptr, *eng::TypeOf<eng::RectTransform>());
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::GraphicRaycaster>();
        auto* panel = eng::GameObject::Create("Panel", canvas->transform(), *eng::TypeOf<eng::RectTransform>());
        // Both anchors and the pivot sit in the bottom-left corner, so sizeDelta is the plain size
        // and the panel covers (0, 0) to (200, 200). A press at 100 100 hits it and one at 500 500
        // misses.
        auto* rt = static_cast<eng::RectTransform*>(panel->transform());
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_pivot({0, 0});
        rt->set_sizeDelta({200, 200});
        rt->set_anchoredPosition({0, 0});
        // The Image gives the GraphicRaycaster something to hit; a bare RectTransform would not
        // count as UI under the pointer.
        panel->AddComponent<eng::Image>();
        eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
        Listen(InputManager::Instance());
    }

    void Listen(InputManager* hub) {
        ASSERT_NE(hub, nullptr);
        // Builds one listener per event name. The inner lambda keeps the pointer to a string
        // literal, which stays valid for the whole run.
        auto note = [this](const char* what) { return [this, what] { Note(what); }; };
        hub->doubleClick.AddListener(note("double"));
        hub->mouseDown.AddListener(note("down"));
        hub->mouseUp.AddListener(note("up"));
        hub->mouseHover.AddListener(note("hover"));
        hub->mouseDragStart.AddListener(note("dragstart"));
        // Drag and slide carry a vector, which is written into the recorded name so that amounts
        // are compared along with the order.
        hub->mouseDrag.AddListener([this](eng::Vector2 d) { Note("drag" + Vec(d)); });
        hub->mouseSlide.AddListener([this](eng::Vector2 d) { Note("slide" + Vec(d)); });
        hub->escapeClick.AddListener(note("esc"));
    }
    // Default stream formatting prints whole floats without decimals, so a 20 pixel move reads
    // "(20,0)" in the expected lists.
    static std::string Vec(eng::Vector2 v) {
        std::ostringstream s;
        s << "(" << v.x << "," << v.y << ")";
        return s.str();
    }
    /// A hover repeated on consecutive frames is written once.
    void Note(const std::string& what) {
        // Only an unbroken run of hovers is merged. A hover after another event is written again,
        // which is why the flick case lists it three times.
        if (what == "hover" && !events.empty() && events.back() == "hover") return;
        events.push_back(what);
    }

    /// Commands, one frame each: "d x y" press, "m x y" move, "u" release, "e" escape, "w n" n idle frames.
    void Play(const std::string& script) {
        std::istringstream in(script);
        std::string cmd;
        while (in >> cmd) {
            float x = 0, y = 0;
            int frames = 1;
            if (cmd == "d") {
                in >> x >> y;
                // The move goes in with the press, so the button goes down at the given point and
                // not at the previous one.
                eng::Input::Inject().MouseMove({x, y}).MouseButton(0, true);
            } else if (cmd == "m") {
                in >> x >> y;
                eng::Input::Inject().MouseMove({x, y});
            } else if (cmd == "u") {
                eng::Input::Inject().MouseButton(0, false);
            } else if (cmd == "e") {
                eng::Input::Inject().Key(eng::KeyCode::Escape, true);
                // The key needs a frame of its own while held down, otherwise press and release
                // would fall into the same frame. Escape therefore takes two frames: this one and
                // the one from the loop below.
                Step();
                eng::Input::Inject().Key(eng::KeyCode::Escape, false);
            } else if (cmd == "w") {
                in >> frames;
            }
            for (int i = 0; i < frames; ++i) Step();
        }
    }
    void Step() { RunFrames(1, kFrame); }

    std::vector<std::string> events;
};

TEST_F(InputManagerTest, GesturesFromThePrimaryButton) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> expected;
    };
    // From press to press the first case takes 4 frames (0.2 s) and 10 pixels, so "double"
    // replaces the second "down". The others miss by distance (60 pixels) or by time (10 frames,
    // 0.5 s). In the flick the drag delta is the last move, 580 to 600, while the slide is a
    // direction of length one. A 0.5 s hold before moving 100 pixels raises no drag or slide.
    const Case cases[] = {
        {"double press, then a new sequence",
         "d 500 500 u w 2 d 510 500 u w 2 d 510 500 u",
         {"down", "up", "double", "up", "down", "up"}},
        {"far second press is no double", "d 500 500 u w 2 d 560 500 u", {"down", "up", "down", "up"}},
        {"late second press is no double", "d 500 500 u w 8 d 500 500 u", {"down", "up", "down", "up"}},
        {"press over UI raises only hover and release", "d 100 100 w 3 u", {"hover", "up"}},
        {"flick", "d 500 500 m 540 500 m 580 500 m 600 500 u",
         {"down", "hover", "dragstart", "hover", "drag(20,0)", "hover", "slide(1,0)", "up"}},
        {"slow drag", "d 500 500 w 10 m 600 500 w 1 u", {"down", "hover", "up"}},
        {"escape key", "e", {"esc"}},
    };
    for (const Case& c : cases) {
        // Without a new hub, the last press of one case could pair with the first press of the
        // next and become a double.
        SetUp();  // a fresh player and hub
        events.clear();
        Play(c.script);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(InputManagerTest, DisabledHubIsSilentAndNeutral) {
    InputManager* hub = InputManager::Instance();
    EXPECT_EQ(InputManager::Instance(), hub);
    EXPECT_EQ(hub->gameObject()->name(), "InputManager");
    // The listeners stay subscribed while the hub is off, so the empty list below means the hub
    // raised nothing.
    hub->SetEnable(false);
    Play("d 500 500 w 2 u e");
    EXPECT_TRUE(events.empty());
    // The pointer was moved to 500 500 by the script, yet a disabled hub reports the zero vector,
    // and null in place of a touch list.
    EXPECT_EQ(hub->mousePosition(), eng::Vector3());
    EXPECT_EQ(hub->touchs(), nullptr);
    EXPECT_FALSE(hub->GetKey(eng::KeyCode::Escape));
    EXPECT_EQ(hub->mouseScrollWheelAxis(), 0.0f);

    hub->SetEnable(true);
    // The old subscriptions work again after enabling, and this press arrives as a plain "down"
    // although the disabled hub was given one at the same point.
    Play("d 500 500 u");
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(hub->mousePosition(), eng::Vector3(500, 500, 0));
    ASSERT_NE(hub->touchs(), nullptr);
}

}  // namespace
