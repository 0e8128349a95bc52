// Tween values: what each kind ends at, the ease curves, delays, loops and time scales.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/Headless.h"
#include "tween/Tween.h"

using namespace eng;
using tween::Ease;
using tween::LoopType;

namespace {

constexpr float kDt = 0.125f;  // exact in binary, so durations end on frame boundaries

void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}
void ExpectNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}
// Compares the angle between the two rotations and not their components, since q and -q stand for
// the same rotation.
void ExpectSameRotation(Quaternion actual, Quaternion expected) {
    EXPECT_LT(Quaternion::Angle(actual, expected), 0.05f);
}

// Provides one target for each family of tweens: a parented transform, a UI object with a group
// and a graphic, a material and a plain float.
class TweenTest : public test::Headless {
public:
    void SetUp() override {
        Headless::SetUp();
        tween::SetDefaultEase(Ease::Linear);
        parent = GameObject::Create("parent")->transform();
        // The offset parent keeps world and local values apart: the mover's local (1, 1, 1) is
        // (11, 1, 1) in the world, so a tween that used the wrong space would fail its check.
        parent->set_position({10, 0, 0});
        t = GameObject::Create("mover", parent)->transform();
        t->set_localPosition({1, 1, 1});
        // The transform type is passed at creation, so the object gets a RectTransform from the
        // start. The cast below gives null if it did not, which the first test asserts.
        GameObject* ui = GameObject::Create("ui", nullptr, *TypeOf<RectTransform>());
        rect = dynamic_cast<RectTransform*>(ui->transform());
        group = ui->AddComponent<CanvasGroup>();
        graphic = ui->AddComponent<Graphic>();
        graphic->set_color({0.2f, 0.4f, 0.6f, 1});
        material = std::make_shared<Material>("glow");
        material->set_color(Color::white());
        // The property and the texture offset exist beforehand, so the material tweens have a
        // known start value and log no warning.
        material->SetFloat("_Glow", 1);
        material->SetTextureOffset("_MainTex", {0.5f, 0});
    }

    // Rounds to whole frames, so times should be multiples of kDt: 0.25 is 2 frames.
    void Run(float seconds) { RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    /// A float tween from 0 to `to` over `duration`, read back through `value`.
    tween::Tween Counter(float to, float duration) {
        value = 0;
        // Both lambdas hold the fixture's address and write the same field. Two counters alive at
        // once would overwrite each other, so a test has to finish or kill one before starting the
        // next.
        return tween::To<float>([this] { return value; }, [this](float v) { value = v; }, to, duration);
    }

    Transform* parent = nullptr;
    Transform* t = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    std::shared_ptr<Material> material;
    float value = 0;
    Vector3 v3{};
};

TEST_F(TweenTest, UiTransformsComeFromTheirRegisteredType) {
    ASSERT_NE(rect, nullptr);
    EXPECT_NE(TypeRegistry::Find("RectTransform"), nullptr);
    EXPECT_EQ(rect->pivot(), (Vector2{0.5f, 0.5f}));

    GameObject* plain = GameObject::Create("plain");
    plain->transform()->set_localPosition({3, 4, 5});
    // Adding a RectTransform replaces the object's plain Transform and takes over its local
    // position, so a Transform pointer fetched earlier should not be relied on after this.
    auto* replaced = plain->AddComponent<RectTransform>();
    EXPECT_EQ(plain->transform(), replaced);
    EXPECT_EQ(replaced->localPosition(), (Vector3{3, 4, 5}));
}

// Runs each row of the table in a fresh fixture: start builds a one-second tween, and check reads
// the target once the second is over.
TEST_F(TweenTest, EachKindEndsAtItsTargetValue) {
    struct Case {
        const char* name;
        std::function<tween::Tween(TweenTest&)> start;
        std::function<void(TweenTest&)> check;
    };
    const Case cases[] = {
        {"Move",
         [](TweenTest& f) {
             return tween::Move(f.t, {1, 2, 3}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->position(), {1, 2, 3});
             // World x 1 under a parent at x 10 is local x -9, which shows that Move works in
             // world space.
             ExpectNear(f.t->localPosition(), {-9, 2, 3});
         }},
        {"LocalMove",
         [](TweenTest& f) {
             return tween::LocalMove(f.t, {1, 2, 3}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->localPosition(), {1, 2, 3});
         }},
        {"MoveX", [](TweenTest& f) { return tween::MoveX(f.t, 5, 1); },
         [](TweenTest& f) {
             // A single-axis tween leaves the other two at their start values, here y 1 and z 1;
             // the y and z versions keep the world x of 11.
             ExpectNear(f.t->position(), {5, 1, 1});
         }},
        {"MoveY", [](TweenTest& f) { return tween::MoveY(f.t, 5, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->position(), {11, 5, 1});
         }},
        {"MoveZ", [](TweenTest& f) { return tween::MoveZ(f.t, 5, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->position(), {11, 1, 5});
         }},
        {"LocalMoveX", [](TweenTest& f) { return tween::LocalMoveX(f.t, 5, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->localPosition(), {5, 1, 1});
         }},
        {"LocalMoveY", [](TweenTest& f) { return tween::LocalMoveY(f.t, 5, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->localPosition(), {1, 5, 1});
         }},
        {"LocalMoveZ", [](TweenTest& f) { return tween::LocalMoveZ(f.t, 5, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->localPosition(), {1, 1, 5});
         }},
        {"Rotate",
         [](TweenTest& f) {
             return tween::Rotate(f.t, {0, 90, 0}, 1);
         },
         [](TweenTest& f) { ExpectSameRotation(f.t->rotation(), Quaternion::Euler(0, 90, 0)); }},
        {"LocalRotate",
         [](TweenTest& f) {
             // The turned parent makes local and world rotation differ, so the check can tell
             // which of them was tweened.
             f.parent->set_rotation(Quaternion::Euler(0, 30, 0));
             return tween::LocalRotate(f.t, {0, 0, 45}, 1);
         },
         [](TweenTest& f) { ExpectSameRotation(f.t->localRotation(), Quaternion::Euler(0, 0, 45)); }},
        {"RotateBy",
         [](TweenTest& f) {
             f.t->set_rotation(Quaternion::Euler(0, 10, 0));
             // More than a full turn is allowed: 10 + 450 = 460 degrees, which is the same heading
             // as 100.
             return tween::RotateBy(f.t, {0, 450, 0}, 1);
         },
         [](TweenTest& f) { ExpectSameRotation(f.t->rotation(), Quaternion::Euler(0, 100, 0)); }},
        {"LocalRotateBy",
         [](TweenTest& f) {
             return tween::LocalRotateBy(f.t, {30, 0, 0}, 1);
         },
         [](TweenTest& f) { ExpectSameRotation(f.t->localRotation(), Quaternion::Euler(30, 0, 0)); }},
        {"RotateAdd",
         [](TweenTest& f) {
             f.t->set_rotation(Quaternion::Euler(20, 0, 0));
             return tween::RotateAdd(f.t, {0, 90, 0}, 1);
         },
         [](TweenTest& f) {
             // The added turn is the left factor, so it is applied about the outer axes, after the
             // tilt of 20 degrees already there.
             ExpectSameRotation(f.t->rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(20, 0, 0));
         }},
        {"LookAt",
         [](TweenTest& f) {
             // The mover stands at world (11, 1, 1), so this point lies 10 units behind it and the
             // forward vector has to end at (0, 0, -1).
             return tween::LookAt(f.t, {11, 1, -9}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->forward(), {0, 0, -1});
         }},
        {"Scale",
         [](TweenTest& f) {
             return tween::Scale(f.t, Vector3{2, 3, 4}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->localScale(), {2, 3, 4});
         }},
        {"ScaleUniform", [](TweenTest& f) { return tween::Scale(f.t, 0.5f, 1); },
         [](TweenTest& f) {
             ExpectNear(f.t->localScale(), {0.5f, 0.5f, 0.5f});
         }},
        {"Jump",
         [](TweenTest& f) {
             // Three hops of height 2 in one second; whatever the hop count, the last one lands
             // exactly on the target.
             return tween::Jump(f.t, {15, 1, 1}, 2, 3, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->position(), {15, 1, 1});
         }},
        {"LocalJump",
         [](TweenTest& f) {
             return tween::LocalJump(f.t, {0, 0, 0}, 2, 1, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.t->localPosition(), {0, 0, 0});
         }},
        {"FadeGroup", [](TweenTest& f) { return tween::Fade(f.group, 0.25f, 1); },
         [](TweenTest& f) { EXPECT_NEAR(f.group->alpha(), 0.25f, 1e-5f); }},
        {"FadeGraphic", [](TweenTest& f) { return tween::Fade(f.graphic, 0.5f, 1); },
         [](TweenTest& f) {
             // Fading a graphic changes its alpha alone, and red, green and blue stay as SetUp
             // left them.
             ExpectNear(f.graphic->color(), {0.2f, 0.4f, 0.6f, 0.5f});
         }},
        {"ColorTo",
         [](TweenTest& f) {
             return tween::ColorTo(f.graphic, {1, 0, 0.5f, 0.8f}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.graphic->color(), {1, 0, 0.5f, 0.8f});
         }},
        {"SizeDelta",
         [](TweenTest& f) {
             return tween::SizeDelta(f.rect, {200, 50}, 1);
         },
         [](TweenTest& f) {
             // The two-part value is widened with z 0, so the Vector3 helper can compare it.
             ExpectNear(Vector3(f.rect->sizeDelta()), {200, 50, 0});
         }},
        {"AnchorPos",
         [](TweenTest& f) {
             return tween::AnchorPos(f.rect, {-30, 40}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(Vector3(f.rect->anchoredPosition()), {-30, 40, 0});
         }},
        {"MaterialFloat", [](TweenTest& f) { return tween::MaterialFloat(f.material, 3, 1, "_Glow"); },
         [](TweenTest& f) { EXPECT_NEAR(f.material->GetFloat("_Glow"), 3, 1e-5f); }},
        {"MaterialColor",
         [](TweenTest& f) {
             return tween::MaterialColor(f.material, {0, 1, 0, 0.5f}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.material->color(), {0, 1, 0, 0.5f});
         }},
        {"MaterialOffset",
         [](TweenTest& f) {
             return tween::MaterialOffset(f.material, {1, 2}, 1);
         },
         [](TweenTest& f) {
             // The tween was given no property name, and the offset is found on _MainTex.
             ExpectNear(Vector3(f.material->GetTextureOffset("_MainTex")), {1, 2, 0});
         }},
        {"ToFloat", [](TweenTest& f) { return f.Counter(7, 1); }, [](TweenTest& f) { EXPECT_NEAR(f.value, 7, 1e-5f); }},
        {"ToVector3",
         [](TweenTest& f) {
             // Works on any value type through a getter and a setter. They capture the fixture by
             // reference, so it must outlive the tween.
             return tween::To<Vector3>([&f] { return f.v3; }, [&f](Vector3 v) { f.v3 = v; }, Vector3{1, -2, 3}, 1);
         },
         [](TweenTest& f) {
             ExpectNear(f.v3, {1, -2, 3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from scratch for each row, so that no earlier row's changes leak in. This has to
        // come before c.start, which reads the pointers that SetUp makes.
        TearDown();
        SetUp();
        tween::Tween tw = c.start(*this);
        Run(0.5f);
        // Still active at half time and inactive at the full second: the tween takes its whole
        // duration and ends on that very frame, not one later.
        EXPECT_TRUE(tw.IsActive());
        Run(0.5f);
        c.check(*this);
        EXPECT_FALSE(tw.IsActive());
        EXPECT_EQ(tween::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, JumpArcsOnYWhileXAndZMoveStraight) {
    t->set_localPosition({0, 0, 0});
    // The returned handle is dropped and the tween runs on, so a handle does not own its tween.
    tween::LocalJump(t, {4, 0, 2}, 3, 2, 1);
    Run(0.25f);  // top of the first of two hops
    ExpectNear(t->localPosition(), {1, 3, 0.5f});
    Run(0.25f);  // landing between the hops
    ExpectNear(t->localPosition(), {2, 0, 1});
    Run(0.125f);
    // Each hop takes 0.5 seconds, so 0.125 into the second one is a quarter of the arc. The height
    // is 3 * 4 * p * (1 - p), which gives 2.25 for p = 0.25.
    EXPECT_NEAR(t->localPosition().y, 3 * 4 * 0.25f * 0.75f, 1e-3f);
}

TEST_F(TweenTest, RotationsTakeTheShortWayUnlessRelative) {
    t->set_rotation(Quaternion::Euler(0, 350, 0));
    tween::Rotate(t, {0, 10, 0}, 1);
    Run(0.5f);
    ExpectSameRotation(t->rotation(), Quaternion::Euler(0, 0, 0));  // through 0, not back through 180

    TearDown();
    SetUp();
    // A full turn starts and ends at the same rotation, so the short way would be no movement at
    // all. Being at 180 halfway shows that the turn is really made.
    tween::RotateBy(t, {0, 360, 0}, 1);
    Run(0.5f);
    ExpectSameRotation(t->rotation(), Quaternion::Euler(0, 180, 0));
}

// Both tweens run at once on one transform and each adds its own share every frame, giving 180
// together. If they wrote absolute rotations, the later one would win and the result would be 90.
TEST_F(TweenTest, RotateAddCombinesWithOtherRotation) {
    tween::RotateAdd(t, {0, 90, 0}, 1);
    tween::RotateAdd(t, {0, 90, 0}, 1);
    Run(1);
    ExpectSameRotation(t->rotation(), Quaternion::Euler(0, 180, 0));
}

// Works out the curves separately from the engine, for x from 0 to 1. An ease missing from the
// switch gives NAN, which fails any EXPECT_NEAR.
float Reference(Ease e, float x) {
    // c1 sets how far the Back curves overshoot. c3 is one more than c1, so InBack still ends at
    // c3 - c1 = 1.
    const float c1 = 1.70158f, c3 = c1 + 1, pi = 3.14159265f;
    switch (e) {
        case Ease::Linear: return x;
        case Ease::InSine: return 1 - std::cos(x * pi / 2);
        case Ease::OutSine: return std::sin(x * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * x) - 1) / 2;
        case Ease::InQuad: return x * x;
        case Ease::OutQuad: return 1 - (1 - x) * (1 - x);
        // The two halves meet at x = 0.5, where both give 0.5.
        case Ease::InOutQuad: return x < 0.5f ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2.0f) / 2;
        case Ease::InCubic: return x * x * x;
        case Ease::OutCubic: return 1 - std::pow(1 - x, 3.0f);
        case Ease::InBack: return c3 * x * x * x - c1 * x * x;
        case Ease::OutBack: return 1 + c3 * std::pow(x - 1, 3.0f) + c1 * std::pow(x - 1, 2.0f);
    }
    return NAN;
}

TEST_F(TweenTest, EasesFollowTheirCurves) {
    const Ease eases[] = {Ease::Linear,    Ease::InSine,  Ease::OutSine,  Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                          Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InBack,    Ease::OutBack};
    for (Ease e : eases) {
        SCOPED_TRACE(static_cast<int>(e));
        // Both ends are pinned for every ease, so a tween starts and stops on its exact values
        // whatever the curve does in between.
        EXPECT_NEAR(tween::Evaluate(e, 0), 0, 1e-6f);
        EXPECT_NEAR(tween::Evaluate(e, 1), 1, 1e-6f);
        Counter(10, 1).SetEase(e);
        for (float at : {0.25f, 0.5f, 0.75f}) {
            Run(0.25f);
            EXPECT_NEAR(value, 10 * Reference(e, at), 1e-4f) << "at " << at;
        }
        // Finishes the tween before the next ease starts its own counter on the same field.
        Run(0.25f);
    }
    // OutBack rises to about 1.1 near x = 0.58 before settling at 1, and InBack dips to about
    // -0.06 at 0.25. Code that applies an ease must therefore accept values outside 0 to 1.
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, tween::Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(tween::Evaluate(Ease::InBack, 0.25f), 0);
}

TEST_F(TweenTest, NewTweensTakeTheDefaultEase) {
    TearDown();
    Headless::SetUp();  // a fresh player, without the fixture's Linear default
    EXPECT_EQ(tween::DefaultEase(), Ease::OutQuad);
    Counter(1, 1);
    RunFrames(4, kDt);
    // Four frames are half the duration, where OutQuad gives 1 - 0.5 * 0.5 = 0.75; InQuad below
    // gives 0.25.
    EXPECT_NEAR(value, 0.75f, 1e-5f);
    // The first counter is only halfway and would keep writing to the shared value beside the
    // second one.
    tween::KillAll();
    tween::SetDefaultEase(Ease::InQuad);
    Counter(1, 1);
    RunFrames(4, kDt);
    EXPECT_NEAR(value, 0.25f, 1e-5f);
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenTheTweenStarts) {
    t->set_localPosition({0, 0, 0});
    bool started = false;
    auto tw = tween::LocalMoveX(t, 10, 1).SetDelay(0.5f).OnStart([&] { started = true; });
    Run(0.25f);
    t->set_localPosition({4, 0, 0});  // moved by game code while the tween waits
    Run(0.25f);
    // The delay of 0.5 has just run out. OnStart has been called, while x still equals the start
    // value because no progress has been made yet.
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(t->localPosition().x, 4);
    Run(0.5f);
    // Halfway from 4 to 10 is 7. Had the start been read when the tween was created, x would be 5
    // here.
    EXPECT_NEAR(t->localPosition().x, 7, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(t->localPosition().x, 10, 1e-4f);
    EXPECT_FALSE(tw.IsActive());
}

// At 0.75 the second half-second loop is halfway. Yoyo ends at 0 after an even number of loops and
// at 10 after an odd one; Incremental adds 10 per loop.
TEST_F(TweenTest, LoopsEndWhereTheirTypeLeadsThem) {
    struct Case {
        LoopType type;
        int loops;
        float at0_75, atEnd;
    } cases[] = {
        {LoopType::Restart, 3, 5, 10},
        {LoopType::Yoyo, 2, 5, 0},
        {LoopType::Yoyo, 3, 5, 10},
        {LoopType::Incremental, 3, 15, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " x" << c.loops);
        auto tw = Counter(10, 0.5f).SetLoops(c.loops, c.type);
        Run(0.75f);
        EXPECT_NEAR(value, c.at0_75, 1e-4f);
        // Runs whatever is left of all loops: 0.75 seconds for three loops, 0.25 for two.
        Run(0.5f * c.loops - 0.75f);
        EXPECT_NEAR(value, c.atEnd, 1e-4f);
        RunFrames(1, kDt);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(TweenTest, EndlessYoyoKeepsGoing) {
    auto tw = Counter(10, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // 10.25 seconds are 20.5 loops. Counted from 0, loop 20 is an even one and runs upward, so the
    // value is 5 and then 7.5; on the way down the second value would be 2.5.
    Run(10.25f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_NEAR(value, 5, 1e-3f);
    Run(0.125f);
    EXPECT_NEAR(value, 7.5f, 1e-3f);  // loop 20 heads up again
}

TEST_F(TweenTest, TimeScalesAndUnscaledTime) {
    auto scaled = tween::Fade(group, 0, 1);
    // SetUpdate(true) puts this tween on unscaled time, so it goes on while the game's time scale
    // is 0 and finishes after one real second.
    auto unscaled = Counter(1, 1).SetUpdate(true);
    auto fast = tween::LocalMoveX(t, 3, 1).SetTimeScale(2);
    Time::set_timeScale(0);
    Run(0.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
    Time::set_timeScale(0.5f);
    Run(0.5f);
    // Half a real second at scale 0.5 is 0.25 of game time, and none was gained while the scale
    // was 0, so alpha has dropped by just a quarter.
    EXPECT_NEAR(group->alpha(), 0.75f, 1e-5f);
    EXPECT_NEAR(t->localPosition().x, 2, 1e-4f);  // half of the way at twice a half speed
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_TRUE(scaled.IsActive());
    Run(0.5f);
    EXPECT_FALSE(fast.IsActive());
    EXPECT_NEAR(t->localPosition().x, 3, 1e-4f);
}

// A missing property is only a warning, logged when the tween is made. The tween still runs and
// leaves its end value under that name.
TEST_F(TweenTest, MaterialTweensWarnAboutMissingProperties) {
    tween::MaterialFloat(material, 2, 1, "_Missing");
    EXPECT_TRUE(logs->Contains("has no property _Missing"));
    Run(1);
    EXPECT_NEAR(material->GetFloat("_Missing"), 2, 1e-5f);
}

TEST_F(TweenTest, NullTargetsLogAndGiveEmptyHandles) {
    // The setters can be chained on the empty handle without a check, so calling code need not
    // test the target first.
    auto tw = tween::Move(nullptr, {1, 1, 1}, 1).SetEase(Ease::OutBack).SetLoops(2);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_GE(logs->Count(LogType::Error), 1);
    // The cast picks an overload, since a bare nullptr would fit both the CanvasGroup and the
    // Graphic version of Fade.
    EXPECT_FALSE(tween::Fade(static_cast<CanvasGroup*>(nullptr), 0, 1).IsActive());
    EXPECT_FALSE(tween::MaterialColor(nullptr, Color::red(), 1).IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
}

}  // namespace
