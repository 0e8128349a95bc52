/*
 * Pins down the event bus: delegates are registered under an event id, optionally owned by a UI
 * form, and a post calls them newest first. Listeners append their names to one global list, so
 * each test compares the exact call order. Refused registrations and failed removals show up only
 * as logged errors, which the tests count. The last test changes the list from inside a running
 * post, where the order of removals and calls matters most.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "ShellServices.h"
#include "support/Headless.h"
#include "framework/UIFormLogic.h"

namespace RKGame {
namespace {

// Shared by all listeners; it is emptied in SetUp and again before a further post is compared,
// since entries otherwise accumulate.
std::vector<std::string> g_calls;

// Identity is the object's address together with the method. D() builds a new delegate on every
// call, yet it equals the earlier ones, so a listener can be removed without keeping the delegate
// that was registered.
struct Listener {
    // Left implicit so that an array of listeners can be initialised straight from string
    // literals.
    Listener(const char* n) : name(n) {}
    std::string name;
    std::function<void()> onCall;  ///< what the listener does to the bus while it runs
    void On(const EventArgs&) {
        g_calls.push_back(name);
        if (onCall) onCall();
    }
    void Other(const EventArgs&) { g_calls.push_back(name + "'"); }
    EventDelegate D() { return EventDelegate(this, &Listener::On); }
};

// Records the number of arguments, which shows that they reached the listener.
void FreeListener(const EventArgs& args) { g_calls.push_back("free:" + std::to_string(args.size())); }

class EventBusTest : public test::WithShellServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        g_calls.clear();
    }
    void TearDown() override { Headless::TearDown(); }
    static EventManager& Bus() { return EventManager::Instance(); }
    gf::UIFormLogic* MakeForm(const std::string& name) {
        return eng::GameObject::Create(name)->AddComponent<gf::UIFormLogic>();
    }
    // The count runs on through a test, so expected values grow from step to step.
    int Errors() const { return logs->Count(eng::LogType::Error); }
};

TEST_F(EventBusTest, DelegatesCompareByTargetAndMethod) {
    Listener a("a"), b("b");
    EXPECT_EQ(a.D(), EventDelegate(&a, &Listener::On));
    EXPECT_FALSE(a.D() == b.D());
    EXPECT_FALSE(a.D() == EventDelegate(&a, &Listener::Other));
    EXPECT_EQ(EventDelegate(&FreeListener), EventDelegate(&FreeListener));
    EXPECT_FALSE(EventDelegate(&FreeListener) == a.D());
    // Lambdas cannot be compared, so the key "tick" takes the place of the method: same target and
    // same key are equal even though the two lambdas differ.
    EXPECT_EQ(EventDelegate(&a, "tick", [](const EventArgs&) {}), EventDelegate(&a, "tick", [](const EventArgs&) {}));
    EXPECT_FALSE(EventDelegate(&a, "tick", [](const EventArgs&) {}) ==
                 EventDelegate(&b, "tick", [](const EventArgs&) {}));
    EXPECT_NE(a.D().ToString().find("Listener"), std::string::npos);
}

TEST_F(EventBusTest, NewestFirstAndDuplicatesRefused) {
    Listener a("a"), b("b");
    Bus().AddEventListener(Constant::Event::CurrencyChange, a.D());
    Bus().AddEventListener(Constant::Event::CurrencyChange, b.D());
    Bus().AddEventListener(Constant::Event::CurrencyChange, a.D());
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(logs->Contains("重复添加事件监听,eventId=203,eventFunc = "));
    Bus().AddEventListener(Constant::Event::DiamondChange, a.D());  // another id is another list
    Bus().AddEventListener(Constant::Event::DiamondChange, EventDelegate(&FreeListener));
    EXPECT_EQ(Errors(), 1);

    Bus().NotifyEvent(Constant::Event::CurrencyChange, EventManager::EmptyArgs());
    // The refused second registration of a did not move it: b is still the newest and runs first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b", "a"}));
    g_calls.clear();
    Bus().NotifyEvent(Constant::Event::DiamondChange, EventArgs{1, 2});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"free:2", "a"}));
    g_calls.clear();
    Bus().NotifyEvent(999, EventManager::EmptyArgs());  // nobody listens
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(&EventManager::EmptyArgs(), &EventManager::EmptyArgs());
}

TEST_F(EventBusTest, FormOwnedRegistrationsAndRemoval) {
    Listener a("a");
    gf::UIFormLogic* x = MakeForm("FormX");
    gf::UIFormLogic* y = MakeForm("FormY");

    // Form-owned then plain: the plain test ignores forms, so it is refused.
    Bus().AddUIEventListener(x, 1, a.D());
    Bus().AddEventListener(1, a.D());
    EXPECT_EQ(Errors(), 1);
    // Plain then form-owned: the existing entry has no form, so it is accepted; so is a second form.
    Bus().AddEventListener(2, a.D());
    Bus().AddUIEventListener(x, 2, a.D());
    Bus().AddUIEventListener(y, 2, a.D());
    Bus().AddUIEventListener(y, 2, a.D());
    // Only the repeated pair of form Y and the same delegate is refused, which adds one error to
    // the earlier one.
    EXPECT_EQ(Errors(), 2);
    EXPECT_TRUE(logs->Contains("uiGui = FormY"));
    // The plain entry, X's and Y's.
    EXPECT_EQ(Bus().ListenerCount(2), 3u);

    // A plain removal takes the most recent match (Y's); X's entry stays.
    Bus().AddUIEventListener(x, 3, a.D());
    Bus().AddUIEventListener(y, 3, a.D());
    Bus().RemoveEventListener(3, a.D());
    // Y's entry went with the plain removal above, so this finds no match and logs the third
    // error, though X still has an entry under the same id.
    Bus().RemoveUIEventListener(y, 3, a.D());
    EXPECT_TRUE(logs->Contains("－－－－－－－》要删除的事件监听不存在eventId= 3 "));
    EXPECT_EQ(Errors(), 3);
    Bus().RemoveUIEventListener(x, 3, a.D());
    EXPECT_EQ(Bus().ListenerCount(3), 0u);
    EXPECT_EQ(Errors(), 3);

    // An id never registered logs nothing on removal.
    Bus().RemoveEventListener(77, a.D());
    EXPECT_EQ(Errors(), 3);
}

TEST_F(EventBusTest, ListenerOfDestroyedFormIsNotCalled) {
    Listener a("a"), b("b");
    gf::UIFormLogic* form = MakeForm("Gone");
    Bus().AddEventListener(5, a.D());
    Bus().AddUIEventListener(form, 5, b.D());
    eng::Destroy(form->gameObject());
    // Lets the destruction take effect before the post.
    RunFrames(1);
    Bus().NotifyEvent(5, EventManager::EmptyArgs());
    // Being newest, b would have run first; it is skipped although nothing removed its
    // registration explicitly.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
}

// Listeners that change the list while a post runs: each live entry older than the one running is
// called once; removed entries are skipped; new ones wait for the next post.
TEST_F(EventBusTest, ChangesDuringNotification) {
    struct Case {
        const char* what;
        std::function<void(Listener (&)[4])> arrange;  ///< sets what the listeners do
        // Expected call order of the first post, during which the list changes; the next field is
        // that of a second post on the changed list.
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const std::vector<Case> cases = {
        {"self removal",
         [](Listener(&l)[4]) { l[2].onCall = [&] { Bus().RemoveEventListener(9, l[2].D()); }; },
         {"d", "c", "b", "a"},
         {"d", "b", "a"}},
        {"removes itself and the next two",
         [](Listener(&l)[4]) {
             // d is newest and runs first, so c and b are gone before their turn and only a is
             // left to call.
             l[3].onCall = [&] {
                 Bus().RemoveEventListener(9, l[3].D());
                 Bus().RemoveEventListener(9, l[2].D());
                 Bus().RemoveEventListener(9, l[1].D());
             };
         },
         {"d", "a"},
         {"a"}},
        {"removes older ones and itself, leaving the list shorter than the position",
         [](Listener(&l)[4]) {
             // The list shrinks from four entries to c alone while the post is still at its first
             // call; c is older than d and must still run.
             l[3].onCall = [&] {
                 Bus().RemoveEventListener(9, l[0].D());
                 Bus().RemoveEventListener(9, l[1].D());
                 Bus().RemoveEventListener(9, l[3].D());
             };
         },
         {"d", "c"},
         {"c"}},
        {"removes everything",
         [](Listener(&l)[4]) {
             // d has already run when c empties the list, so b and a are never reached.
             l[2].onCall = [&] {
                 for (Listener& x : l) Bus().RemoveEventListener(9, x.D());
             };
         },
         {"d", "c"},
         {}},
        {"adds a listener",
         [](Listener(&l)[4]) {
             l[1].onCall = [&] {
                 // Static because the bus still refers to it after this callback returns, and the
                 // second post calls it.
                 static Listener late("late");
                 // b runs in both posts, so without this check the second would attempt a
                 // duplicate registration and log an error.
                 if (!Bus().HasListener(9, late.D())) Bus().AddEventListener(9, late.D());
             };
         },
         {"d", "c", "b", "a"},
         {"late", "d", "c", "b", "a"}},
        {"posts again inside the post",
         [](Listener(&l)[4]) {
             // The flag lets only the first call post again; without it d would nest posts without
             // end. The inner post runs d, c, b, a completely, then the outer one resumes with c,
             // b, a.
             l[3].onCall = [&, posted = std::make_shared<bool>(false)] {
                 if (*posted) return;
                 *posted = true;
                 Bus().NotifyEvent(9, EventManager::EmptyArgs());
             };
         },
         {"d", "d", "c", "b", "a", "c", "b", "a"},
         {"d", "c", "b", "a"}},
    };
    for (const Case& c : cases) {
        // A new bus drops the previous case's registrations, whose listeners no longer exist.
        EventManager::DestroyInstance();
        EventManager::CreateInstance();
        Listener l[4] = {"a", "b", "c", "d"};
        for (Listener& x : l) Bus().AddEventListener(9, x.D());
        c.arrange(l);
        g_calls.clear();
        Bus().NotifyEvent(9, EventManager::EmptyArgs());
        EXPECT_EQ(g_calls, c.first) << c.what;
        g_calls.clear();
        Bus().NotifyEvent(9, EventManager::EmptyArgs());
        EXPECT_EQ(g_calls, c.second) << c.what;
    }
    // Covers all cases together: no removal or registration made inside a post was refused.
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace RKGame
