/*
 * Drives touch input on a headless engine and checks what comes out at the far end. EasyInput
 * turns the facts of a touch into listener calls, and Joystick, one of those listeners, turns the
 * calls into a boss velocity and a drawn ring and knob. The first fixture registers a listener
 * that records its calls, so a test compares whole sequences. The second builds the ring, level
 * and boss by hand and reads the velocity back from the level. Touches are fed as single phases or
 * direct joystick calls, except for one drag that runs through simulated frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "world/actors/Boss.h"
#include "ui/EasyInput.h"
#include "world/actors/Joystick.h"
#include "world/actors/JoystickUI.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "world/GameManager.h"

using namespace RKGame;
using eng::TouchPhase;
using eng::Vector2;

namespace {

// Stores the name of each call in order of arrival, so one vector comparison shows which calls
// came, how often and in what order. Positions are dropped.
class Recorder : public InputListener {
public:
    std::vector<std::string> seen;
    void OnMouseDown(Vector2) override { seen.push_back("down"); }
    void OnMouseUp() override { seen.push_back("up"); }
    void OnMouseClick() override { seen.push_back("click"); }
    void OnMouseMove(Vector2) override { seen.push_back("move"); }
};

class TouchInputTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        input = EasyInput::Instance();
        ASSERT_NE(input, nullptr);
        input->Register(&rec);
    }
    void TearDown() override {
        // The listener list holds a pointer to a member of this fixture, so it has to go before
        // the fixture dies. One test has already unregistered the recorder by now, so a second
        // removal must be harmless.
        EasyInput::Instance()->UnRegister(&rec);
        Headless::TearDown();
    }
    EasyInput* input = nullptr;
    Recorder rec;
};

// Each row sends the same facts through a whole touch. Two rows withhold the press yet still
// deliver move and up, so a listener must cope with a move that had no down before it. The number
// of open forms matters only over a pass-through element: in the game area two forms change
// nothing.
TEST_F(TouchInputTest, DispatchTable) {
    struct Case {
        const char* name;
        bool overUI;
        bool canRaycase;
        int forms;
        std::vector<std::string> expected;  // for a press, a move and a lift
    };
    const std::vector<Case> cases = {
        {"game area", false, false, 1, {"down", "move", "up"}},
        {"game area under a dialog", false, false, 2, {"down", "move", "up"}},
        {"blocking button", true, false, 1, {"move", "up"}},
        {"pass-through element", true, true, 1, {"down", "move", "click", "up"}},
        {"pass-through under a dialog", true, true, 2, {"move", "up"}},
    };
    for (const Case& c : cases) {
        // One recorder and one input object serve all the rows, so entries left from the row
        // before would spoil the comparison.
        rec.seen.clear();
        EasyInput::TouchFacts f;
        f.overUI = c.overUI;
        f.canRaycase = c.canRaycase;
        f.defaultForms = c.forms;
        f.phase = TouchPhase::Began;
        input->Dispatch(f);
        // A resting finger adds no entry to any of the expected lists.
        f.phase = TouchPhase::Stationary;
        input->Dispatch(f);
        f.phase = TouchPhase::Moved;
        input->Dispatch(f);
        f.phase = TouchPhase::Ended;
        input->Dispatch(f);
        EXPECT_EQ(rec.seen, c.expected) << c.name;
        // The flag must be down again after the lift, or it would carry over into the next touch.
        EXPECT_FALSE(input->isClick) << c.name;
    }
}

TEST_F(TouchInputTest, ClickNeedsLiftWhereGameMayReceiveInput) {
    EasyInput::TouchFacts f;
    f.phase = TouchPhase::Began;
    input->Dispatch(f);
    f.phase = TouchPhase::Ended;
    // The facts change between press and lift. The up still arrives, so a listener that saw the
    // down can finish, and only the click is withheld.
    f.overUI = true;
    f.canRaycase = false;  // lifted over a blocking element
    input->Dispatch(f);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"down", "up"}));
}

TEST_F(TouchInputTest, CancelEndsTouchWithoutClick) {
    EasyInput::TouchFacts f;
    // With pass-through allowed, the missing click is due to the cancel and not to a blocking
    // element. Listeners still get their up.
    f.canRaycase = true;
    f.phase = TouchPhase::Began;
    input->Dispatch(f);
    f.phase = TouchPhase::Canceled;
    input->Dispatch(f);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(input->isClick);
}

TEST_F(TouchInputTest, RegistrationAndPassThroughSetHaveNoDuplicates) {
    // The fixture has registered the recorder already. If this call added it again, one click
    // would be recorded twice, and the single removal below would leave one entry behind.
    input->Register(&rec);
    input->ExecuteMouseClick();
    EXPECT_EQ(rec.seen.size(), 1u);
    input->UnRegister(&rec);
    input->ExecuteMouseClick();
    EXPECT_EQ(rec.seen.size(), 1u);

    auto* go = eng::GameObject::Create("Button");
    EasyInput::AddIgnoreUI(go);
    EasyInput::AddIgnoreUI(go);
    // The set is shared by the whole class, so this count also relies on it being empty when the
    // test starts.
    EXPECT_EQ(EasyInput::IgnoredUIs().size(), 1u);
    EasyInput::RemoveIgnoreUI(go);
    EXPECT_FALSE(EasyInput::IsIgnoredUI(go));
    EXPECT_FALSE(EasyInput::CanRaycase());  // no event system
}

TEST_F(TouchInputTest, RealDragReachesListenersOncePerPhase) {
    Drag({100, 100}, {300, 100}, 5);
    RunFrames(2);
    // Down, at least one move, and up. How many moves the drag yields is left open, and front()
    // and back() need a non-empty vector.
    ASSERT_GE(rec.seen.size(), 3u);
    EXPECT_EQ(rec.seen.front(), "down");
    EXPECT_EQ(rec.seen.back(), "up");
    // Without an event system nothing lets a click through.
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), "click"), 0);
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), "down"), 1);
}

// The ring is 200 units wide with the knob as its child, so the knob may travel 100 units from the
// centre, a figure the expected values below rest on.
class JoystickTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        // Asking for a RectTransform at creation is what makes the cast of transform() on the next
        // line valid.
        auto* ring = eng::GameObject::Create("Ring", nullptr, *eng::TypeOf<eng::RectTransform>());
        ringRt = static_cast<eng::RectTransform*>(ring->transform());
        ringRt->set_sizeDelta({200, 200});
        auto* knob = eng::GameObject::Create("Knob", ring->transform(), *eng::TypeOf<eng::RectTransform>());
        knobRt = static_cast<eng::RectTransform*>(knob->transform());
        visuals = ring->AddComponent<JoystickUI>();
        visuals->joystickBase = ringRt;
        visuals->joystickKnob = knobRt;

        level = eng::GameObject::Create("Level")->AddComponent<GameManager>();
        level->m_boss = eng::GameObject::Create("Boss")->AddComponent<Boss>();
        joystick = Joystick::Instance();
        ASSERT_NE(joystick, nullptr);
        joystick->Init();
        joystick->joystickUI = visuals;
        // Presses are ignored in other states, so every test starts in play and leaves it only on
        // purpose.
        level->SetGameState(GameState::Playing);
    }
    float Speed() const {
        Vector2 v = level->BossVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y);
    }
    eng::RectTransform* ringRt = nullptr;
    eng::RectTransform* knobRt = nullptr;
    JoystickUI* visuals = nullptr;
    GameManager* level = nullptr;
    Joystick* joystick = nullptr;
};

TEST_F(JoystickTest, DragSteersAlongItsVectorAndKnobStaysInRing) {
    struct Case {
        Vector2 to;
        float expectedKnobLength;
    };
    joystick->canvasScaleFactor = 2;
    // Drags of 1, 500 and 60 pixels. The second would carry the knob far outside the ring and is
    // held at the radius of 100; the others keep their length.
    for (const Case& c : {Case{{101, 100}, 1}, Case{{600, 100}, 100}, Case{{100, 40}, 60}}) {
        joystick->OnMouseDown({100, 100});
        EXPECT_TRUE(visuals->gameObject()->activeSelf());
        // From the second case on this also shows that a new press recentres a knob that the last
        // drag had moved.
        EXPECT_FLOAT_EQ(knobRt->anchoredPosition().x, 0);
        joystick->OnMouseMove(c.to);
        // The boss walks at full speed along the drag, however short it is.
        Vector2 v = level->BossVelocity();
        const float dx = c.to.x - 100, dy = c.to.y - 100, len = std::sqrt(dx * dx + dy * dy);
        // For the drag to (100, 40), dx is 0 and dy is -60, so the expected velocity is (0,
        // -maxSpeed).
        EXPECT_FLOAT_EQ(v.x, dx / len * level->m_boss->maxSpeed);
        EXPECT_FLOAT_EQ(v.y, dy / len * level->m_boss->maxSpeed);
        Vector2 k = knobRt->anchoredPosition();
        EXPECT_NEAR(std::sqrt(k.x * k.x + k.y * k.y), c.expectedKnobLength, 1e-3);
        joystick->OnMouseUp();
        EXPECT_FALSE(visuals->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(Speed(), 0);
    }
}

TEST_F(JoystickTest, ShowScalesScreenToCanvas) {
    // The canvas is half the screen in both directions, so (540, 1200) lands at (270, 600) and a
    // drag of 40 pixels covers 20 canvas units. The ring is drawn at 0.81 here (30% of 540 is 162,
    // over 200), so the knob's own offset is about 24.7.
    visuals->Show({540, 1200}, {1080 / 2.0f, 2400 / 2.0f}, {1080, 2400});
    EXPECT_FLOAT_EQ(ringRt->anchoredPosition().x, 270);
    EXPECT_FLOAT_EQ(ringRt->anchoredPosition().y, 600);
    visuals->Move({40, 0}, {540, 1200}, {1080, 2400});
    // On the canvas, whatever the ring's scale.
    EXPECT_FLOAT_EQ(knobRt->anchoredPosition().x * ringRt->localScale().x, 20);
}

TEST_F(JoystickTest, TheRingKeepsWithinThirtyPercentOfTheShorterSide) {
    struct Case {
        Vector2 canvas;
        float expectedScale;
    };
    // The ring is 200 wide.
    for (const Case& c : {Case{{1080, 1920}, 1}, Case{{1080, 486}, 145.8f / 200}, Case{{600, 600}, 180.0f / 200}}) {
        visuals->Show({10, 10}, c.canvas, c.canvas);
        EXPECT_NEAR(ringRt->localScale().x, c.expectedScale, 1e-4) << c.canvas.x << "x" << c.canvas.y;
        // Dragged far, the knob stops at the edge of the ring as drawn.
        visuals->Move({500, 0}, c.canvas, c.canvas);
        EXPECT_NEAR(knobRt->anchoredPosition().x * ringRt->localScale().x, 100 * c.expectedScale, 1e-3);
    }
}

TEST_F(JoystickTest, NothingOutsidePlayingAndStopEndsTheDrag) {
    level->SetGameState(GameState::Guide);
    joystick->OnMouseDown({10, 10});
    joystick->OnMouseMove({50, 10});
    EXPECT_FALSE(joystick->IsPressed());
    EXPECT_FLOAT_EQ(Speed(), 0);

    // A drag begun outside play stays ignored when play resumes mid-touch.
    level->SetGameState(GameState::Playing);
    joystick->OnMouseMove({80, 10});
    EXPECT_FLOAT_EQ(Speed(), 0);

    joystick->OnMouseDown({10, 10});
    joystick->OnMouseMove({50, 10});
    EXPECT_GT(Speed(), 0);
    joystick->StopBossMoving();
    EXPECT_FALSE(joystick->IsPressed());
    EXPECT_FLOAT_EQ(Speed(), 0);
    // The finger is still down after the stop, but its moves and its lift must not start the boss
    // again. That takes a new press.
    joystick->OnMouseMove({90, 10});
    joystick->OnMouseUp();
    EXPECT_FLOAT_EQ(Speed(), 0);
}

TEST_F(JoystickTest, CancelledTouchStopsTheBoss) {
    EasyInput* input = EasyInput::Instance();
    ASSERT_TRUE(input->IsRegistered(joystick));
    EasyInput::TouchFacts f;
    f.position = {10, 10};
    // The phase is left at its default, which has to act as a press for the speed check below to
    // hold.
    input->Dispatch(f);
    f.phase = TouchPhase::Moved;
    f.position = {60, 10};
    input->Dispatch(f);
    EXPECT_GT(Speed(), 0);
    f.phase = TouchPhase::Canceled;
    input->Dispatch(f);
    EXPECT_FALSE(joystick->IsPressed());
    EXPECT_FLOAT_EQ(Speed(), 0);
    EXPECT_FALSE(visuals->gameObject()->activeSelf());
}

TEST_F(JoystickTest, Guards) {
    // No visuals: inoperable, and stopping still works.
    joystick->joystickUI = nullptr;
    EXPECT_FALSE(joystick->CanOperate());
    joystick->OnMouseDown({1, 1});
    EXPECT_FALSE(joystick->IsPressed());
    joystick->StopBossMoving();
    joystick->joystickUI = visuals;

    // No boss: the drag runs but steers nothing.
    eng::Destroy(level->m_boss.get()->gameObject());
    level->m_boss.reset();
    joystick->OnMouseDown({1, 1});
    joystick->OnMouseMove({30, 1});
    EXPECT_FLOAT_EQ(Speed(), 0);
    joystick->OnMouseUp();

    // A zero scale factor falls back to 1 instead of dividing by zero.
    joystick->canvasScaleFactor = 0;
    level->m_boss = eng::GameObject::Create("Boss")->AddComponent<Boss>();
    joystick->OnMouseDown({0, 0});
    // A drag of (3, 4) has length 5, so the x part of the velocity is 3/5 of full speed.
    joystick->OnMouseMove({3, 4});
    EXPECT_FLOAT_EQ(Speed(), level->m_boss->maxSpeed);
    EXPECT_FLOAT_EQ(level->BossVelocity().x, 0.6f * level->m_boss->maxSpeed);
}

}  // namespace
