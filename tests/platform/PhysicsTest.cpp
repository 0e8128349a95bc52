// Colliders, bodies, trigger contacts, push-out and scene queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "support/Headless.h"

using namespace eng;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Where every Recorder writes. It points at the running test's own log between SetUp and TearDown
// and is null otherwise, in which case Note drops the message.
std::vector<std::string>* g_log = nullptr;

/// Logs "<object> <Enter|Stay|Exit> <other object>".
class Recorder : public Component {
    ENG_TYPE(Recorder, Component)
public:
    // The receiver's name comes first, so one contact between two objects that both carry a
    // Recorder gives two lines, one from each side.
    void Note(const char* what, Collider& other) {
        if (g_log) g_log->push_back(gameObject()->name() + " " + what + " " + other.gameObject()->name());
    }
    void OnTriggerEnter(Collider& o) override {
        // Logged before the hook runs, because onEnter may destroy either object and the line
        // needs both names.
        Note("Enter", o);
        if (onEnter) onEnter(o);
    }
    void OnTriggerStay(Collider& o) override { Note("Stay", o); }
    void OnTriggerExit(Collider& o) override { Note("Exit", o); }
    // Empty unless a test sets it; lets a test act from inside the contact callback, for example
    // by destroying the other object.
    std::function<void(Collider&)> onEnter;
};

// Gives each test a headless player and an empty log. Tests build objects, change them, then call
// Step or StepLog and compare what the Recorders wrote.
class PhysicsTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        RegisterType<Recorder>();
        g_log = &log;
    }
    void TearDown() override {
        // The base teardown runs while g_log is still set: a callback raised during it writes to a
        // log that is still alive. Only then is the pointer cleared.
        Headless::TearDown();
        g_log = nullptr;
    }

    // Runs one player frame of 0.02 s. The tests count on one call giving exactly one round of
    // contact messages.
    void Step() { player->Frame(0.02f); }
    // Clears the log first, so the result holds the messages of this one step. Step alone keeps
    // adding to what is there. The order of messages within a step is not relied upon, hence the
    // unordered matchers.
    std::vector<std::string> StepLog() {
        log.clear();
        Step();
        return log;
    }

    /// A static trigger box of size 2 at the origin.
    BoxCollider* Zone(const std::string& name = "zone") {
        // The box spans -1 to 1 on each axis. It gets no Rigidbody, so a contact with it needs a
        // body on the other side.
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Recorder>();
        auto* box = go->AddComponent<BoxCollider>();
        box->set_size({2, 2, 2});
        box->set_isTrigger(true);
        return box;
    }
    /// A kinematic sphere body of radius 0.25.
    SphereCollider* Item(Vector3 at, const std::string& name = "item") {
        // The collider stays solid, so two items never report each other, while an item and a zone
        // do. Being kinematic, the body is not pushed and stays where the test puts it.
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        go->AddComponent<Recorder>();
        go->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* s = go->AddComponent<SphereCollider>();
        s->set_radius(0.25f);
        return s;
    }

    std::vector<std::string> log;
};

// Walks one pair through the whole cycle: apart, Enter, Stay, Exit, then silence. At x = 5 the
// sphere's near side is at 4.75, far from the zone's face at 1.
TEST_F(PhysicsTest, TriggerContactFollowsMovementAndTeleport) {
    Zone();
    SphereCollider* item = Item({5, 0, 0});
    Transform* t = item->transform();
    EXPECT_THAT(StepLog(), IsEmpty());

    t->set_position({1.2f, 0, 0});  // the sphere reaches 0.95 < 1: overlapping by a little
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay item", "item Stay zone"));
    // Moving while still inside must carry the contact on as Stay, not start a new one.
    t->set_position({0.5f, 0.5f, 0});
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay item", "item Stay zone"));

    t->set_position({100, 0, 0});  // teleport far away, across many grid cells
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit item", "item Exit zone"));
    // Exit is told once; the step after it is silent.
    EXPECT_THAT(StepLog(), IsEmpty());

    t->set_position({0, 0, 0});
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
    // The near side is at 1.3 - 0.25 = 1.05, past the face at 1.
    t->set_position({1.3f, 0, 0});  // just outside
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit item", "item Exit zone"));
}

// Colliders that lie still keep what was found for them; a change that moves nothing must still count.
TEST_F(PhysicsTest, ARestingPairNoticesChangesThatMoveNothing) {
    // One change made to a pair that has come to rest, and the messages due in the very next step.
    struct Case {
        const char* name;
        std::function<void(BoxCollider* zone, SphereCollider* item)> change;
        std::vector<std::string> expected;
    };
    const int water = 4;
    const std::vector<Case> cases = {
        {"the zone's trigger turned off",
         [](BoxCollider* z, auto*) { z->set_isTrigger(false); },
         {"zone Exit item", "item Exit zone"}},
        {"the zone shrinks",
         [](BoxCollider* z, auto*) {
             // The half width along X falls to 0.25, while the sphere reaches no further in than
             // 0.95.
             z->set_size({0.5f, 2, 2});
         },
         {"zone Exit item", "item Exit zone"}},
        {"the item's radius shrinks",
         [](auto*, SphereCollider* i) { i->set_radius(0.05f); },
         {"zone Exit item", "item Exit zone"}},
        {"the item's centre moves",
         [](auto*, SphereCollider* i) {
             // The centre is an offset from the object: 1.2 + 5 = 6.2 puts the near side at 5.95,
             // though the transform itself is untouched.
             i->set_center({5, 0, 0});
         },
         {"zone Exit item", "item Exit zone"}},
        {"the item loses its body",
         [](auto*, SphereCollider* i) { DestroyImmediate(i->GetComponent<Rigidbody>()); },
         {"zone Exit item", "item Exit zone"}},
        {"the layers stop meeting",
         [water](auto*, SphereCollider* i) {
             // The item goes to the water layer while the zone stays on layer 0; ignoring that
             // pair must end a contact already running, and with an Exit.
             i->gameObject()->set_layer(water);
             Physics::IgnoreLayerCollision(0, water);
         },
         {"zone Exit item", "item Exit zone"}},
        {"nothing", [](auto*, auto*) {}, {"zone Stay item", "item Stay zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* zone = Zone();
        SphereCollider* item = Item({1.2f, 0, 0});  // reaching 0.95, inside the zone by a little
        // A neighbour that moves every step keeps the cell busy around the resting pair.
        SphereCollider* walker = Item({-0.5f, 0, 3}, "walker");
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
        for (int i = 0; i < 3; ++i) {
            // The walker keeps z = 3, so its sphere starts at 2.75, clear of the zone's face at z
            // = 1. It disturbs the neighbourhood without adding lines to the log.
            walker->transform()->set_position({-0.5f + 0.1f * static_cast<float>(i), 0, 3});
            EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay item", "item Stay zone"));
        }
        c.change(zone, item);
        std::vector<std::string> got = StepLog();
        EXPECT_THAT(got, testing::UnorderedElementsAreArray(c.expected));
        // The ignore setting belongs to the layers, not to these objects, so it would outlive them
        // and silence the next case. For cases that never set it this changes nothing.
        Physics::IgnoreLayerCollision(0, water, false);
        DestroyImmediate(zone->gameObject());
        DestroyImmediate(item->gameObject());
        DestroyImmediate(walker->gameObject());
        // Steps once with everything destroyed, so that the next case starts from a settled world.
        // The result is not looked at.
        StepLog();
    }
}

// A resting collider is not read again until its transform's stamp changes: moves and bodies that come
// from its ancestors must still reach it.
TEST_F(PhysicsTest, ARestingColliderFollowsItsAncestors) {
    // The coin never gets a Rigidbody of its own. Whether it can meet the zone, and where it lies,
    // is decided by the objects above it.
    Zone();
    GameObject* carrier = GameObject::Create("carrier");
    carrier->AddComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* crate = GameObject::Create("crate");
    GameObject* coin = GameObject::Create("coin", crate->transform());
    coin->AddComponent<Recorder>();
    coin->AddComponent<SphereCollider>()->set_radius(0.25f);
    // The coin sits at the crate's origin, so it lands at x = 0.5, inside the zone. The silence
    // that follows is due to the lack of a body, not to distance.
    crate->transform()->set_position({0.5f, 0, 0});
    EXPECT_THAT(StepLog(), IsEmpty());  // no body: a still collider meets no still trigger
    EXPECT_THAT(StepLog(), IsEmpty());

    // Reparenting leaves the coin where it is in the world, so the only news is the body two
    // levels up.
    crate->transform()->SetParent(carrier->transform());  // the coin's grandparent now carries it
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter coin", "coin Enter zone"));
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay coin", "coin Stay zone"));
    // Moves the coin to x = 10.5 through its grandparent; neither the crate's nor the coin's local
    // placement changes.
    carrier->transform()->set_position({10, 0, 0});
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit coin", "coin Exit zone"));
    EXPECT_THAT(StepLog(), IsEmpty());
    carrier->transform()->set_position({1.5f, 0, 0});  // the coin at x = 2, still outside
    EXPECT_THAT(StepLog(), IsEmpty());
    // The carrier stays at x = 1.5; the half turn flips the coin's offset from +0.5 to -0.5. At x
    // = 1 its sphere reaches in to 0.75, so a turn alone must start the contact.
    carrier->transform()->set_eulerAngles({0, 180, 0});  // swung round to x = 1
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter coin", "coin Enter zone"));
    // The coin still overlaps the zone at x = 1. The contact ends because neither side has a body
    // any more.
    crate->transform()->SetParent(nullptr);  // off the body again, where it is
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit coin", "coin Exit zone"));
}

// Colliders that lie still leave the step; their lasting contacts go on, and any change brings them back.
TEST_F(PhysicsTest, RestingCollidersLeaveTheStepUntilSomethingChangesThem) {
    Zone();
    std::vector<SphereCollider*> pile;
    // The coins lie from x = -0.8 to -0.8 + 19 * 0.08 = 0.72, all within the zone. They overlap
    // one another too, but solid pairs report nothing.
    for (int i = 0; i < 20; ++i) pile.push_back(Item({-0.8f + 0.08f * static_cast<float>(i), 0, 0}, "coin"));
    SphereCollider* walker = Item({5, 0, 5}, "walker");
    auto& world = player->Service<PhysicsWorld>();
    // Counts the zone's line alone, which gives one per coin; the matching "coin Stay zone" lines
    // are left out.
    auto stays = [](const std::vector<std::string>& got) {
        return std::count(got.begin(), got.end(), "zone Stay coin");
    };
    // Uses up the Enter messages, so that each step in the loop below holds Stay lines for the
    // whole pile.
    Step();
    for (int i = 1; i <= 3; ++i) {
        walker->transform()->set_position({5 + 0.1f * static_cast<float>(i), 0, 5});
        EXPECT_EQ(stays(StepLog()), 20);
    }
    // The zone and its 20 coins are asleep by now, yet their Stay messages still came in that
    // step.
    EXPECT_EQ(world.awakeCount(), 1u);  // the walker, moved in that step

    // One way to wake a sleeping coin. The number of stays is read in the step right after the
    // change, and includes the 20 coins of the pile.
    struct Case {
        const char* name;
        std::function<void(SphereCollider*)> change;
        long stays;
        // True only for the coin turned trigger. It lies 0.3 from the pile's line, less than the
        // two radii of 0.25 together, so it now meets solid coins. Its contact with the zone runs
        // on as Stay, since one trigger in a pair is enough.
        bool meetsCoins;
    };
    // A coin that came later lies at z = 0.3, in the zone and over the pile.
    const std::vector<Case> cases = {
        {"moved out",
         [](SphereCollider* c) {
             // The near side is then at x = 2.75, so the zone keeps its first 20 coins.
             c->transform()->set_position({3, 0, 0.3f});
         },
         20, false},
        {"its parent moved out",
         [](SphereCollider* c) {
             // The crate starts at the origin and takes the coin as it lies; moving the crate then
             // carries the coin to x = 3.2 with no call on the coin's own transform.
             GameObject* crate = GameObject::Create("crate");
             c->transform()->SetParent(crate->transform());
             crate->transform()->set_position({3, 0, 0});
         },
         20, false},
        {"disabled", [](SphereCollider* c) { c->set_enabled(false); }, 20, false},
        {"turned into a trigger", [](SphereCollider* c) { c->set_isTrigger(true); }, 21, true},
        {"left alone", [](SphereCollider*) {}, 21, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SphereCollider* coin = Item({0.2f, 0, 0.3f}, "coin");
        // The first step brings Enter for the new coin, the second brings Stay and lets it fall
        // asleep. Nothing else moves in this loop, so awakeCount drops to 0.
        Step();
        EXPECT_EQ(stays(StepLog()), 21);
        EXPECT_EQ(world.awakeCount(), 0u);
        k.change(coin);
        const std::vector<std::string> got = StepLog();
        EXPECT_EQ(stays(got), k.stays);
        EXPECT_EQ(std::count(got.begin(), got.end(), "coin Enter coin") > 0, k.meetsCoins);
        // Taking the root removes the crate as well in the case that made one; in the others the
        // coin is its own root.
        DestroyImmediate(coin->transform()->root()->gameObject());
        Step();
    }

    // A new grid places every collider again, and the contacts stay what they were.
    world.set_cellSize(1.5f);
    // Checked before any step: the change of cell size itself wakes every collider.
    EXPECT_EQ(world.awakeCount(), world.colliderCount());
    // Stay rather than Enter: being placed in a new grid must not restart the contacts.
    EXPECT_EQ(stays(StepLog()), 20);
    EXPECT_EQ(world.awakeCount(), 0u);
    // The last coin moves from x = 0.72 to 1.4, where its near side is at 1.15. This shows that
    // the new grid still notices a coin leaving.
    pile[19]->transform()->set_position({1.4f, 0, 0});
    EXPECT_EQ(stays(StepLog()), 19);
}

// What a resting collider's shape is built from, besides its placement, wakes it too.
TEST_F(PhysicsTest, ARestingCapsuleNoticesItsOwnFields) {
    // Each change alters the capsule's shape alone; the rod's transform is never touched.
    struct Case {
        const char* name;
        std::function<void(CapsuleCollider*)> change;
    };
    // The capsule lies along X at x = 2, its end reaching x = 0.9.
    const std::vector<Case> cases = {
        {"shorter", [](CapsuleCollider* c) { c->set_height(1.5f); }},
        {"turned upright", [](CapsuleCollider* c) { c->set_direction(1); }},
        {"centre moved",
         [](CapsuleCollider* c) {
             // Shifts the whole capsule by 1, so its near end goes from 0.9 to 1.9. In the other
             // cases the shorter one ends at 2 - 0.75 = 1.25, and the upright one at 2 - 0.3 =
             // 1.7.
             c->set_center({1, 0, 0});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoxCollider* zone = Zone();
        GameObject* rod = GameObject::Create("rod");
        // The rod carries no Recorder, so each contact shows up as the zone's line only.
        rod->transform()->set_position({2, 0, 0});
        rod->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* capsule = rod->AddComponent<CapsuleCollider>();
        // Direction picks the axis: 0 is X, 1 is Y and 2 is Z.
        capsule->set_direction(0);
        capsule->set_radius(0.3f);
        // Height counts the round ends too: half of 2.2 taken from x = 2 gives the near end at
        // 0.9.
        capsule->set_height(2.2f);
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter rod"));
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay rod"));
        // The capsule must really be asleep here, or the changes below would prove nothing about
        // waking it.
        EXPECT_EQ(player->Service<PhysicsWorld>().awakeCount(), 0u);
        k.change(capsule);
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit rod"));
        DestroyImmediate(rod);
        DestroyImmediate(zone->gameObject());
    }
}

// A resting collider's body is found again when one is made above it, or when its own turns solid.
TEST_F(PhysicsTest, ARestingColliderHearsOfItsBody) {
    // The crate and coin both sit at the origin, inside the zone, and stay silent for want of a
    // body.
    Zone();
    GameObject* crate = GameObject::Create("crate");
    GameObject* coin = GameObject::Create("coin", crate->transform());
    coin->AddComponent<Recorder>();
    coin->AddComponent<SphereCollider>()->set_radius(0.25f);
    EXPECT_THAT(StepLog(), IsEmpty());
    EXPECT_THAT(StepLog(), IsEmpty());
    // Adding the body moves nothing and touches only the parent, yet the coin's next step must
    // find it.
    crate->AddComponent<Rigidbody>()->set_isKinematic(true);
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter coin", "coin Enter zone"));

    // A kinematic body inside a wall stays there; turned solid, it is pushed out.
    GameObject* wall = GameObject::Create("wall");
    wall->transform()->set_position({10, 0, 0});
    // The wall fills x from 9 to 11. The boss at 11.2 with radius 0.5 reaches in to 10.7, so it is
    // 0.3 deep.
    wall->AddComponent<BoxCollider>()->set_size({2, 4, 6});
    GameObject* boss = GameObject::Create("boss");
    boss->transform()->set_position({11.2f, 0, 0});
    auto* body = boss->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    boss->AddComponent<CapsuleCollider>()->set_height(2);
    // Two steps, so that the boss has come to rest inside the wall before its body changes.
    Step();
    Step();
    EXPECT_NEAR(boss->transform()->position().x, 11.2f, 1e-4f);
    // Only a flag on the body changes. The next step must push the boss out to 11 + 0.5 = 11.5.
    body->set_isKinematic(false);
    Step();
    EXPECT_NEAR(boss->transform()->position().x, 11.5f, 1e-3f);
}

// Overrides a trigger callback, but not Stay, so it must not count as a listener.
class Deaf : public Component {
    ENG_TYPE(Deaf, Component)
public:
    void OnTriggerEnter(Collider&) override {}
};
// Declares its override with no public label of its own; the check must find it all the same.
class HiddenListener : public Component {
    ENG_TYPE(HiddenListener, Component)
    void OnTriggerStay(Collider&) override {}
};
// Overrides nothing itself and must count through what it inherits from Recorder.
class RecorderHeir : public Recorder {
    ENG_TYPE(RecorderHeir, Recorder)
};

// Lasting contacts are told only to types that override OnTriggerStay somewhere in their line.
TEST_F(PhysicsTest, OnlyTypesThatOverrideStayHearIt) {
    // The expected flag for each type. It is kept on the TypeInfo, so no object is needed.
    // Component is false although it is the base of them all: having the callback is not the same
    // as overriding it.
    const std::vector<std::pair<const TypeInfo*, bool>> cases = {
        {TypeOf<Component>(), false},     {TypeOf<Deaf>(), false},    {TypeOf<BoxCollider>(), false},
        {TypeOf<Rigidbody>(), false},     {TypeOf<Recorder>(), true}, {TypeOf<RecorderHeir>(), true},
        {TypeOf<HiddenListener>(), true},
    };
    for (const auto& [type, hears] : cases) EXPECT_EQ(type->hearsTriggerStay, hears) << type->name;
}

// At x = 1.5 the sphere reaches in to 1.25, so the plain zone misses it. Only the zone's scale or
// rotation can bring the two together.
TEST_F(PhysicsTest, ContactsHonourRotationAndScaleOfTheObject) {
    BoxCollider* zone = Zone();
    SphereCollider* item = Item({1.5f, 0, 0});
    EXPECT_THAT(StepLog(), IsEmpty());
    zone->transform()->set_localScale({2, 1, 1});  // now reaches x = 2
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
    zone->transform()->set_localScale({1, 1, 1});
    zone->transform()->set_eulerAngles({0, 45, 0});  // a corner now points at x = 1.41
    item->transform()->set_position({1.5f, 0, 0});
    // This step's messages are dropped; the contact made under the scaled box carries on, so the
    // next step reports Stay. The corner at 1.41 is about 0.09 from the sphere's centre, well
    // within 0.25.
    StepLog();
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Stay item", "item Stay zone"));
    // Measured across the nearest rotated face, the centre is (1.5 + 0.8) / 1.414 = 1.63 out,
    // which leaves 0.63 to the face. An upright box drawn round the rotated zone would still
    // overlap the sphere, so this needs the true shape.
    item->transform()->set_position({1.5f, 0, 0.8f});  // beside the corner, clear of the rotated faces
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit item", "item Exit zone"));
}

// The porter has a body but no collider, while the hand has a collider but no body of its own. The
// zone hears once, about the hand, and both the hand and the porter hear about the zone.
TEST_F(PhysicsTest, ContactOnAChildColliderReachesTheBodyObjectToo) {
    Zone();
    GameObject* porter = GameObject::Create("porter");
    porter->AddComponent<Recorder>();
    porter->AddComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* hand = GameObject::Create("hand", porter->transform());
    hand->AddComponent<Recorder>();
    hand->AddComponent<SphereCollider>();
    // The link to the parent's body is there before any step has run.
    EXPECT_EQ(hand->GetComponent<Collider>()->attachedRigidbody(), porter->GetComponent<Rigidbody>());
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter hand", "hand Enter zone", "porter Enter zone"));

    // Taken off the body, the child meets nothing: a static collider never touches a static trigger.
    hand->transform()->SetParent(nullptr);
    EXPECT_EQ(hand->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    // The Exit goes to the zone and the hand. The porter gets none, as the hand no longer belongs
    // to its body.
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Exit hand", "hand Exit zone"));
}

// A collider that is switched off drops its contacts in silence, unlike one that moves away, which
// gets an Exit.
TEST_F(PhysicsTest, DroppedCollidersLoseContactsWithoutExitAndComeBackWithEnter) {
    struct Case {
        const char* name;
        std::function<void(SphereCollider*)> drop, restore;
    };
    const std::vector<Case> cases = {
        {"disable collider", [](SphereCollider* c) { c->set_enabled(false); },
         [](SphereCollider* c) { c->set_enabled(true); }},
        {"deactivate object", [](SphereCollider* c) { c->gameObject()->SetActive(false); },
         [](SphereCollider* c) { c->gameObject()->SetActive(true); }},
        {"deactivate parent", [](SphereCollider* c) { c->transform()->parent()->gameObject()->SetActive(false); },
         [](SphereCollider* c) { c->transform()->parent()->gameObject()->SetActive(true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoxCollider* zone = Zone();
        SphereCollider* item = Item({0, 0, 0});
        // Every case gets a parent, because one of them switches the item off through it.
        item->transform()->SetParent(GameObject::Create("pool")->transform());
        // Takes up the Enter, so that the next step can confirm a lasting contact.
        StepLog();
        ASSERT_THAT(StepLog(), UnorderedElementsAre("zone Stay item", "item Stay zone"));

        k.drop(item);
        EXPECT_THAT(StepLog(), IsEmpty());
        EXPECT_THAT(StepLog(), IsEmpty());
        k.restore(item);
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));

        // Off and on again between two steps is still a new contact.
        k.drop(item);
        k.restore(item);
        EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));

        // Destroying the parent takes the item along, and that too ends the contact without an
        // Exit.
        DestroyImmediate(item->transform()->parent()->gameObject());
        EXPECT_THAT(StepLog(), IsEmpty());
        DestroyImmediate(zone->gameObject());
    }
}

TEST_F(PhysicsTest, ColliderEnabledInsideAnOverlapGetsAFreshEnter) {
    BoxCollider* zone = Zone();
    // The item is placed while the zone is off, so nothing moves when the contact begins; enabling
    // the zone has to find what already lies inside.
    zone->set_enabled(false);
    Item({0, 0, 0});
    EXPECT_THAT(StepLog(), IsEmpty());
    zone->set_enabled(true);
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
}

// Each case starts from a pair that would meet, changes one thing, and checks whether the first
// step reports anything. The plain case shows that the setup itself makes contact.
TEST_F(PhysicsTest, PairsThatNeverMeet) {
    const int water = LayerMask::NameToLayer("Water");
    struct Case {
        const char* name;
        std::function<void(BoxCollider* zone, SphereCollider* item)> arrange;
        bool contact;
    };
    const std::vector<Case> cases = {
        {"plain", [](auto*, auto*) {}, true},
        {"both solid", [](BoxCollider* z, auto*) { z->set_isTrigger(false); }, false},
        {"no rigidbody", [](auto*, SphereCollider* i) { DestroyImmediate(i->GetComponent<Rigidbody>()); }, false},
        {"ignored layers",
         [&](BoxCollider* z, auto*) {
             z->gameObject()->set_layer(water);
             Physics::IgnoreLayerCollision(water, 0);
         },
         false},
        {"ignored then restored",
         [&](BoxCollider* z, auto*) {
             // Set as (water, 0) and cleared as (0, water): the order of the two layers must not
             // matter.
             z->gameObject()->set_layer(water);
             Physics::IgnoreLayerCollision(water, 0);
             Physics::IgnoreLayerCollision(0, water, false);
         },
         true},
        {"two parts of one body", [](BoxCollider* z, SphereCollider* i) { z->transform()->SetParent(i->transform()); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoxCollider* zone = Zone();
        SphereCollider* item = Item({0, 0, 0});
        // One case puts the zone under the item, so destroying the item destroys the zone with it.
        // A Ref turns false once its object is gone, which the cleanup below relies on.
        Ref<GameObject> z(zone->gameObject()), i(item->gameObject());
        k.arrange(zone, item);
        EXPECT_EQ(!StepLog().empty(), k.contact);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(water, 0), std::string(k.name) == "ignored layers");
        // Clears the pair for the next case, since the setting outlives the objects.
        Physics::IgnoreLayerCollision(water, 0, false);
        if (i) DestroyImmediate(i.get());
        if (z) DestroyImmediate(z.get());
    }
}

TEST_F(PhysicsTest, CallbacksMayDestroyObjectsSafely) {
    using Kill = std::function<void(Object*)>;
    // Runs the same scene with both ways of destroying, so that objects may also vanish while the
    // step is still handing out messages.
    for (Kill kill : {Kill([](Object* o) { Destroy(o); }), Kill([](Object* o) { DestroyImmediate(o); })}) {
        std::vector<Ref<GameObject>> items;
        // The items stand at x = 0, 0.1 and 0.2, all inside the zone, so several contacts are due
        // in the same step.
        for (int i = 0; i < 3; ++i)
            items.emplace_back(Item({0.1f * i, 0, 0}, "item" + std::to_string(i))->gameObject());
        Ref<GameObject> zone(Zone()->gameObject());
        // The zone eats whatever enters it; the first item takes the zone down when they meet.
        zone->GetComponent<Recorder>()->onEnter = [&](Collider& other) { kill(other.gameObject()); };
        // The zone and the first item each destroy the other on meeting, so whichever is told
        // first may remove the one still waiting for its message.
        items[0]->GetComponent<Recorder>()->onEnter = [&](Collider& other) { kill(other.gameObject()); };
        // Three steps leave time for messages that come after a destruction to show themselves.
        for (int i = 0; i < 3; ++i) Step();
        // The zone must be gone in both rounds. Which items outlive it is not checked; the ones
        // left are removed below.
        EXPECT_FALSE(zone);
        EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::HasSubstr("Exit"))));
        for (auto& r : items)
            if (r) DestroyImmediate(r.get());
        // Step does not clear the log, so the second round would otherwise search the first
        // round's lines again.
        log.clear();
    }
    // Nothing may stay registered for a destroyed object, whichever way it went.
    EXPECT_EQ(player->Service<PhysicsWorld>().colliderCount(), 0u);
}

TEST_F(PhysicsTest, BodyIsPushedOutOfSolidColliders) {
    struct Case {
        const char* name;
        // Runs after both objects are built and before the first step.
        std::function<void(GameObject* boss, BoxCollider* wall)> arrange;
        // Where the boss stands after one step: 1.5 when the plain wall pushes it to 1 + 0.5, and
        // 1.2, its start, when nothing may push it.
        float expectX;
    };
    // The wall fills x in [-1, 1]; the boss capsule (radius 0.5) stands at x = 1.2, 0.3 deep in it.
    const std::vector<Case> cases = {
        {"pushed out", [](auto*, auto*) {}, 1.5f},
        {"rotated wall",
         [](auto*, BoxCollider* w) {
             // The long side starts along X; the quarter turn lays it along Z, so the wall fills
             // the same x range of -1 to 1 as the plain one.
             w->set_size({6, 4, 2});
             w->transform()->set_eulerAngles({0, 90, 0});
         },
         1.5f},
        {"scaled wall",
         [](auto*, BoxCollider* w) {
             // The face moves from 1 to 1.5, and the radius of 0.5 on top gives 2.0.
             w->transform()->set_localScale({1.5f, 1, 1});
         },
         2.0f},
        {"kinematic wall body pushes too",
         [](auto*, BoxCollider* w) { w->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true); }, 1.5f},
        {"kinematic boss stays", [](GameObject* b, auto*) { b->GetComponent<Rigidbody>()->set_isKinematic(true); },
         1.2f},
        {"trigger wall", [](auto*, BoxCollider* w) { w->set_isTrigger(true); }, 1.2f},
        {"trigger boss", [](GameObject* b, auto*) { b->GetComponent<Collider>()->set_isTrigger(true); }, 1.2f},
        {"wall on another body", [](auto*, BoxCollider* w) { w->gameObject()->AddComponent<Rigidbody>(); }, 1.2f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* wallGo = GameObject::Create("wall");
        auto* wall = wallGo->AddComponent<BoxCollider>();
        // The boss lies 0.3 deep from the face at x = 1, while the faces in Y and Z are at 2 and
        // 3. The shortest way out is therefore along +X.
        wall->set_size({2, 4, 6});
        GameObject* boss = GameObject::Create("boss");
        boss->transform()->set_position({1.2f, 0, 0.3f});
        // Left non-kinematic, which is what makes the boss movable by walls. In the last case the
        // wall gets such a body too, and then neither shifts the boss.
        boss->AddComponent<Rigidbody>();
        boss->AddComponent<CapsuleCollider>()->set_height(2);
        k.arrange(boss, wall);
        Step();
        EXPECT_NEAR(boss->transform()->position().x, k.expectX, 1e-3f);
        // Y and Z must hold, so the push runs straight along X. This also rules out falling: at
        // 9.81 a single step of 0.02 would already give about 0.004.
        EXPECT_NEAR(boss->transform()->position().y, 0, 1e-3f);
        EXPECT_NEAR(boss->transform()->position().z, 0.3f, 1e-3f);
        DestroyImmediate(boss);
        DestroyImmediate(wallGo);
    }
}

TEST_F(PhysicsTest, WalkingBossStopsAtWallsAndCorners) {
    // Two long walls meeting at a corner: x in [3, 4] and z in [3, 4].
    for (bool alongZ : {true, false}) {
        // Each wall is 1 thick and 20 long, so both reach well past the corner at (3, 3), and the
        // boss meets both faces at once.
        GameObject* w = GameObject::Create("wall");
        w->transform()->set_position(alongZ ? Vector3{3.5f, 0, 0} : Vector3{0, 0, 3.5f});
        w->AddComponent<BoxCollider>()->set_size(alongZ ? Vector3{1, 2, 20} : Vector3{20, 2, 1});
    }
    GameObject* boss = GameObject::Create("boss");
    boss->AddComponent<Rigidbody>();
    auto* capsule = boss->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.5f);
    // Walk diagonally into the corner between the two walls, 0.175 a step as the game does.
    for (int i = 0; i < 60; ++i) {
        // Each step adds about 0.124 to x and to z. Sixty of them would carry the boss to 7.4,
        // beyond both walls, if the pushes did not hold it. A step is shorter than the radius, so
        // it cannot jump a wall.
        boss->transform()->Translate(Vector3{1, 0, 1}.normalized() * 0.175f, Space::World);
        Step();
    }
    Vector3 p = boss->transform()->position();
    // The inner faces at 3 less the radius of 0.5. Both axes must come out exact, so being pushed
    // by one wall must not leave the boss inside the other.
    EXPECT_NEAR(p.x, 2.5f, 1e-3f);
    EXPECT_NEAR(p.z, 2.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, MovePositionLandsAtTheNextStep) {
    Zone();
    SphereCollider* item = Item({5, 0, 0});
    auto* rb = item->GetComponent<Rigidbody>();
    rb->MovePosition({0, 0, 0});
    // Until the step runs, the body still reports its old place.
    EXPECT_EQ(rb->position(), Vector3(5, 0, 0));
    // The move and its contact fall in the same step; the contact does not wait for the next one.
    EXPECT_THAT(StepLog(), UnorderedElementsAre("zone Enter item", "item Enter zone"));
    EXPECT_EQ(rb->position(), Vector3(0, 0, 0));
}

// No step runs in this test, and the pond has no body: queries need neither.
TEST_F(PhysicsTest, OverlapSphereFiltersByLayerAndTriggers) {
    const int water = LayerMask::NameToLayer("Water");
    BoxCollider* zone = Zone();                 // trigger, layer 0
    SphereCollider* item = Item({1.5f, 0, 0});  // solid, layer 0
    GameObject* pond = GameObject::Create("pond");
    pond->set_layer(water);
    pond->transform()->set_position({-1.5f, 0, 0});
    pond->AddComponent<SphereCollider>();
    // A disabled collider right at the centre of the queries, which must not turn up in any of
    // them.
    Item({0, 0, 0}, "off")->set_enabled(false);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name());
        return out;
    };
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.3f)), UnorderedElementsAre("zone", "item", "pond"));
    // The last argument set to false leaves triggers out, so the zone goes.
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.3f, Physics::AllLayers, false)),
                UnorderedElementsAre("item", "pond"));
    // The mask has one bit per layer, so 1 << water admits that layer alone and its complement all
    // the others.
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.3f, 1 << water)), ElementsAre("pond"));
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.3f, ~(1 << water), false)), ElementsAre("item"));
    // The pond's sphere ends at x = -2, which is 0.5 from this point: a radius of 0.6 reaches it
    // and one of 0.4 does not.
    EXPECT_TRUE(Physics::CheckSphere({-2.5f, 0, 0}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({-2.5f, 0, 0}, 0.4f));
    // The second vector holds half sizes: the box starts at 3 - 1.3 = 1.7 and just meets the item,
    // which ends at 1.75. As full sizes they would start it at 2.35 and miss.
    EXPECT_THAT(names(Physics::OverlapBox({3, 0, 0}, {1.3f, 0.1f, 0.1f})), ElementsAre("item"));

    // Queries see transforms as they are, without waiting for a step.
    item->transform()->set_position({10, 0, 0});
    zone->transform()->set_position({10, 0, 0});
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 0}, 1.3f)), ElementsAre("pond"));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestAndAllInOrder) {
    auto wall = [](const char* name, float x, int layer) {
        GameObject* go = GameObject::Create(name);
        go->set_layer(layer);
        go->transform()->set_position({x, 0, 0});
        go->AddComponent<BoxCollider>()->set_size({1, 1, 1});
        return go;
    };
    // Made before the nearer wall, so taking colliders in order of creation would give the wrong
    // hit.
    wall("far", 10, 0);
    wall("near", 4, 0);
    wall("hidden", 2, 2);  // Ignore Raycast
    GameObject* body = GameObject::Create("body");
    body->transform()->set_position({7, 0, 0});
    body->AddComponent<Rigidbody>();
    GameObject* part = GameObject::Create("part", body->transform());
    // Lies along Z, so a ray along X meets its side at 7 - 0.5 = 6.5.
    part->AddComponent<CapsuleCollider>()->set_direction(2);

    RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 3.5 in world units. With no mask
    // given, the wall on layer 2 is passed over, though it is nearer.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "near");
    EXPECT_FLOAT_EQ(hit.distance, 3.5f);
    EXPECT_EQ(hit.point, Vector3(3.5f, 0, 0));
    EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
    // The limit of 3.4 falls just short of the face at 3.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 3.4f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
    ASSERT_TRUE(Physics::Raycast({4, 0, 0}, {1, 0, 0}, hit));  // starting inside 'near' does not hit it
    EXPECT_EQ(hit.collider->gameObject(), part);

    std::vector<std::string> order;
    // Given all layers, the result includes the hidden wall. Distances are rounded to tenths and
    // written without the point, so 1.5 becomes "hidden@15".
    for (const RaycastHit& h : Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, Physics::AllLayers))
        order.push_back(h.collider->gameObject()->name() + "@" + std::to_string(std::lround(h.distance * 10)));
    EXPECT_THAT(order, ElementsAre("hidden@15", "near@35", "part@65", "far@95"));

    // A collider on a body reports the body's transform.
    ASSERT_TRUE(Physics::Raycast({7, 5, 0}, {0, -1, 0}, hit));
    // The hit names two objects: the transform is that of the parent with the body, while the
    // collider is the child's own.
    EXPECT_EQ(hit.transform, body->transform());
    EXPECT_EQ(hit.collider->gameObject(), part);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, CopiesKeepThePhysicsFields) {
    player->Service<PhysicsWorld>();
    for (const char* type : {"BoxCollider", "SphereCollider", "CapsuleCollider", "Rigidbody"})
        EXPECT_NE(TypeRegistry::Find(type), nullptr) << type;
    GameObject* go = GameObject::Create("proto");
    auto* box = go->AddComponent<BoxCollider>();
    box->set_size({3, 4, 5});
    box->set_center({0, 1, 0});
    box->set_isTrigger(true);
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->set_radius(0.3f);
    cap->set_height(1.5f);
    cap->set_direction(0);
    go->AddComponent<Rigidbody>()->set_isKinematic(true);
    // The fields above were set on the prototype alone; whatever the copy shows below came through
    // Instantiate.
    GameObject* copy = Instantiate(*go);
    auto* box2 = copy->GetComponent<BoxCollider>();
    auto* cap2 = copy->GetComponent<CapsuleCollider>();
    EXPECT_EQ(box2->size(), Vector3(3, 4, 5));
    EXPECT_EQ(box2->center(), Vector3(0, 1, 0));
    EXPECT_TRUE(box2->isTrigger());
    EXPECT_EQ(cap2->radius(), 0.3f);
    EXPECT_EQ(cap2->height(), 1.5f);
    EXPECT_EQ(cap2->direction(), 0);
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->isKinematic());
    // A box and a capsule on each of the two objects. The copy's colliders are registered at once,
    // without a step.
    EXPECT_EQ(player->Service<PhysicsWorld>().colliderCount(), 4u);
}

// Tests the shape functions on their own, with no player or scene. Random pairs are compared with
// a slow but simple distance sampling, and the push vector is checked by applying it.
TEST(PhysicsGeometry, OverlapTestsAgreeWithBruteForce) {
    // The fixed seed gives the same pairs on every run, so the number printed on a failure can be
    // traced again.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    auto vec = [&](float s) { return Vector3{u(rng), u(rng), u(rng)} * s; };
    // Each half size is at least 0.2 - 0.1 = 0.1, so no box is flat or inside out.
    auto box = [&] {
        return phys::Shape::Box(vec(1.5f), Quaternion::Euler(vec(180)),
                                Vector3{0.2f, 0.2f, 0.2f} + Vector3::one() * 0.8f * std::fabs(u(rng)) + vec(0.1f));
    };
    auto capsule = [&] { return phys::Shape::Capsule(vec(1.5f), vec(1.5f), 0.1f + 0.5f * std::fabs(u(rng))); };
    // Distance from a point to a shape, and a dense sampling of a capsule's core.
    auto distance = [](const phys::Shape& s, Vector3 p) {
        if (s.kind == phys::Shape::Kind::Box) {
            Vector3 d = p - s.center, out;
            for (int i = 0; i < 3; ++i) {
                float l = Vector3::Dot(d, s.axis[i]);
                // What sticks out past the half size along each of the box's own axes; a point
                // inside gives 0 on all three.
                out[i] = std::max(std::fabs(l) - s.half[i], 0.0f);
            }
            return out.magnitude();
        }
        Vector3 ab = s.b - s.a;
        // The nearest point on the core, held between its ends. A core of no length would divide
        // by zero, so its first end is used.
        float t = ab.sqrMagnitude() > 0 ? std::clamp(Vector3::Dot(p - s.a, ab) / ab.sqrMagnitude(), 0.0f, 1.0f) : 0.0f;
        return std::max((p - (s.a + ab * t)).magnitude() - s.radius, 0.0f);
    };
    // Below zero means overlap. Once the core itself enters the other shape the distance stays 0
    // and the gap stops at minus the radius, so its sign counts, not its depth.
    auto gap = [&](const phys::Shape& cap, const phys::Shape& other) {
        float best = 1e9f;
        for (int i = 0; i <= 1000; ++i)
            best = std::min(best, distance(other, Vector3::LerpUnclamped(cap.a, cap.b, i / 1000.0f)));
        return best - cap.radius;
    };
    int checked = 0, touching = 0;
    for (int n = 0; n < 1500; ++n) {
        // The remainder of n picks the pair: 0 gives two boxes, 1 a capsule and a box, 2 two
        // capsules. A mixed pair always has the capsule first, which gap needs for its core.
        phys::Shape s = n % 3 == 0 ? box() : capsule(), t = n % 3 == 2 ? capsule() : box();
        bool overlap = phys::Overlap(s, t);
        // The answer must not depend on which shape is given first.
        EXPECT_EQ(overlap, phys::Overlap(t, s)) << n;
        Vector3 push;
        // Both functions must agree on whether the shapes meet; push then says how to move s, not
        // t, to part them.
        EXPECT_EQ(phys::Penetration(s, t, push), overlap) << n;
        // Pairs of two boxes have no core to sample, so they are checked only by symmetry,
        // agreement and the push.
        if (s.kind == phys::Shape::Kind::Capsule) {
            float g = gap(s, t);
            // Also skips the push check below for this pair, since at such a small depth the extra
            // margin would say little.
            if (std::fabs(g) < 2e-3f) continue;  // too close to call by sampling
            EXPECT_EQ(overlap, g < 0) << n << " gap " << g;
            touching += g < 0;
            ++checked;
        }
        // Leaves out pushes of almost no length, whose direction would be mostly rounding error.
        if (overlap && push.sqrMagnitude() > 1e-8f) {
            // The push separates them, and half of it does not.
            phys::Shape moved = s;
            // One percent and a millimetre more than the push, so that rounding cannot leave the
            // shapes touching.
            moved.Translate(push * 1.01f + push.normalized() * 1e-3f);
            EXPECT_FALSE(phys::Overlap(moved, t)) << n;
            moved = s;
            moved.Translate(push * 0.5f);
            EXPECT_TRUE(phys::Overlap(moved, t)) << n;
        }
    }
    // These two guard the test itself: if nearly all pairs were skipped or lay apart, the
    // comparisons above would pass while proving little.
    EXPECT_GT(checked, 800);
    EXPECT_GT(touching, 150);
}

// Crowded cells, colliders straddling cell lines, huge colliders and an ignored layer pair: every
// pair that should meet meets exactly once, seen from both sides.
TEST_F(PhysicsTest, CrowdedSceneFindsEachContactOnce) {
    // The plain data of one sphere. The scene and the expected contacts are both built from this
    // list, so the expectation does not rest on the physics code.
    struct Ball {
        Vector3 at;
        float r;
        bool body, trigger;
        int layer;
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-6, 6), height(0, 3), radius(0.1f, 0.6f);
    std::vector<Ball> balls;
    for (int i = 0; i < 240; ++i) {
        // A dense pile near one cell corner, the rest spread out.
        Vector3 at = i < 120 ? Vector3{pos(rng) * 0.2f + 4, height(rng), pos(rng) * 0.2f + 4}
                             : Vector3{pos(rng), height(rng), pos(rng)};
        // The remainders mix the roles: two thirds have a body, three quarters are triggers and
        // one in seven is on layer 9. Every combination of body and trigger occurs.
        balls.push_back({at, radius(rng), i % 3 != 0, i % 4 != 1, i % 7 == 0 ? 9 : 8});
    }
    balls.push_back({{0, 1, 0}, 25, false, true, 8});  // far wider than the grid takes
    // Overlaps the wide one above; those two must meet as well, since both are triggers on layer 8
    // and this one has a body.
    balls.push_back({{3, 1, 3}, 30, true, true, 8});
    balls.push_back({{-2, 1, 1}, 22, true, false, 9});
    Physics::IgnoreLayerCollision(8, 9);
    for (size_t i = 0; i < balls.size(); ++i) {
        const Ball& b = balls[i];
        // The index makes each name unique, so a log line points to exactly one pair.
        GameObject* go = GameObject::Create("o" + std::to_string(i));
        go->transform()->set_position(b.at);
        go->set_layer(b.layer);
        go->AddComponent<Recorder>();
        if (b.body) go->AddComponent<Rigidbody>()->set_isKinematic(true);
        auto* s = go->AddComponent<SphereCollider>();
        s->set_radius(b.r);
        s->set_isTrigger(b.trigger);
    }
    std::vector<std::string> expected;
    // Starting j after i visits each pair once; both directions are added together below.
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j) {
            const Ball &a = balls[i], &b = balls[j];
            // The rules of contact in short: at least one body, at least one trigger, and equal
            // layers, as 8 and 9 ignore each other.
            if (!(a.body || b.body) || !(a.trigger || b.trigger) || a.layer != b.layer) continue;
            const float gap = Vector3::Distance(a.at, b.at) - a.r - b.r;
            // Stops the test if a pair touches so closely that rounding could decide it either
            // way, in which case neither answer would be wrong.
            ASSERT_GT(std::fabs(gap), 1e-4f) << "too close to call";
            if (gap > 0) continue;
            expected.push_back("o" + std::to_string(i) + " Enter o" + std::to_string(j));
            expected.push_back("o" + std::to_string(j) + " Enter o" + std::to_string(i));
        }
    std::vector<std::string> seen = StepLog();
    // Messages come in no promised order, so both lists are sorted. Duplicates survive the sort,
    // so a pair found twice, say through two shared cells, makes the lists differ.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    // Makes sure that the scene is really crowded: more than 200 pairs have to meet.
    EXPECT_GT(expected.size(), 400u);
    EXPECT_EQ(seen, expected);
    // The world counts pairs, while the list holds two lines for each.
    EXPECT_EQ(Player::Get().Service<PhysicsWorld>().contactCount(), expected.size() / 2);
}

}  // namespace
