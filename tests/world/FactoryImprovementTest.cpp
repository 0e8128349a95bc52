// The factory office: its decoration per level, the dialog it opens and closes, and the boss put
// outside the door whenever the dialog closes.
#include <gtest/gtest.h>

#include <optional>

#include "PropsFixture.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Selectable.h"
#include "screens/UIFactoryImprovement.h"
#include "world/FactoryImprovement.h"

namespace test {
namespace {

using namespace RKGame;

// Boots a fresh world for each test and drives the office from outside: the boss's collider is
// handed straight to TriggerEnter and TriggerExit, so nobody has to walk. The tests then read back
// what the player would see: the active decoration, whether form 10012 is open, where the boss
// stands and how large the model is. Each action is followed by a short stretch of frames, because
// opening, closing and growing are checked only after time has passed. Most tests use the floor's
// own office; the decoration test spawns one for each level.
class FactoryImprovementTest : public PropsWorld {
protected:
    void SetUp() override {
        PropsWorld::SetUp();
        BootWorld();
    }
    static FactoryImprovement* Office() { return GM().FactoryImprovement(); }
    static eng::Vector3 BossAt() { return GM().GetBossTransform()->position(); }
};

TEST_F(FactoryImprovementTest, EachLevelFromTheThirdShowsItsOwnDecoration) {
    struct Case {
        int level;
        std::optional<size_t> shown;
    };
    // An empty optional equals no index, so levels 1, 2 and 6 require every decoration to be off,
    // while level 4 requires index 1 on and 0 and 2 off.
    for (Case c : {Case{1, {}}, Case{2, {}}, Case{3, 0}, Case{4, 1}, Case{5, 2}, Case{6, {}}}) {
        SCOPED_TRACE(c.level);
        User().SetLevel(c.level);
        auto* office = Spawn<FactoryImprovement>(propIds::Office);
        ASSERT_NE(office, nullptr);
        ASSERT_EQ(office->levelObjs.size(), 3u);
        for (size_t i = 0; i < office->levelObjs.size(); ++i)
            EXPECT_EQ(office->levelObjs[i]->activeSelf(), c.shown == i) << i;
        // The office is recycled and a frame run before the next round changes the level and
        // spawns another.
        office->DoRecycle();
        RunFrames(1, kFrame);
    }
}

TEST_F(FactoryImprovementTest, WalkingInOpensTheDialogAndWalkingOutClosesItAndPutsTheBossOutside) {
    FactoryImprovement* office = Office();
    ASSERT_NE(office, nullptr);
    office->TriggerEnter(BossCollider());
    Advance(0.2f);
    ASSERT_TRUE(IsOpen(10012));
    office->TriggerExit(BossCollider());
    Advance(0.2f);
    EXPECT_FALSE(IsOpen(10012));
    EXPECT_NEAR(eng::Vector3::Distance(BossAt(), office->ExitPoint->position()), 0.0f, 1e-3f);
}

TEST_F(FactoryImprovementTest, ClosingTheDialogItselfPutsTheBossOutsideTheDoor) {
    FactoryImprovement* office = Office();
    ASSERT_NE(office, nullptr);
    // Starting on the office itself means that ending at ExitPoint shows a move, not a boss who
    // happened to be there.
    GM().GetBossTransform()->set_position(office->transform()->position());
    office->TriggerEnter(BossCollider());
    Advance(0.2f);
    auto* dialog = Form<UIFactoryImprovement>(10012);
    ASSERT_NE(dialog, nullptr);
    dialog->transform()->Find("Panel/CloseButton")->GetComponent<eng::Button>()->Press();
    Advance(0.6f);
    EXPECT_FALSE(IsOpen(10012));
    EXPECT_NEAR(eng::Vector3::Distance(BossAt(), office->ExitPoint->position()), 0.0f, 1e-3f);
}

TEST_F(FactoryImprovementTest, AnOfficeGoneBeforeTheDialogClosesMovesNobody) {
    FactoryImprovement* office = Office();
    ASSERT_NE(office, nullptr);
    office->TriggerEnter(BossCollider());
    Advance(0.2f);
    ASSERT_TRUE(IsOpen(10012));
    // The exit is read before the recycle, so the last check doesn't ask a recycled office for it.
    const eng::Vector3 exit = office->ExitPoint->position();
    office->DoRecycle();
    Advance(0.1f);
    GM().GetBossTransform()->set_position({-3, 0, -3});
    UIComponentExtend::CloseUIForm(GameEntry::UI(), 10012);
    Advance(0.2f);
    EXPECT_NEAR(eng::Vector3::Distance(BossAt(), {-3, 0, -3}), 0.0f, 1e-3f);
    // Staying put proves something only if the chosen spot is well away from the exit, hence the
    // second distance check.
    EXPECT_GT(eng::Vector3::Distance(BossAt(), exit), 1.0f);
}

TEST_F(FactoryImprovementTest, TheClerkStretchesEveryTwentySeconds) {
    FactoryImprovement* office = Office();
    ASSERT_NE(office, nullptr);
    eng::Animator* clerk = office->animator.get();
    ASSERT_NE(clerk, nullptr);
    int stretches = 0;
    bool was = false;
    // Steps one frame at a time and counts entries into the idle state, so a stretch lasting many
    // frames counts once. Entries near 20, 40 and 60 seconds give three, with a second to spare.
    for (int frame = 0; frame < static_cast<int>(61.0f / kFrame); ++frame) {
        RunFrames(1, kFrame);
        const bool now = clerk->GetCurrentAnimatorStateInfo(0).IsName(FactoryImprovement::ClerkIdleState);
        if (now && !was) ++stretches;
        was = now;
    }
    EXPECT_EQ(stretches, 3);
}

TEST_F(FactoryImprovementTest, TheUnlockShowGrowsTheModelBackFromNothing) {
    FactoryImprovement* office = Office();
    ASSERT_NE(office, nullptr);
    office->Hide();
    EXPECT_FLOAT_EQ(office->parent->localScale().x, 0.0f);
    office->PlayUnlockEffect();
    // The growth is given 0.6 seconds and must have reached full scale by then.
    Advance(0.6f);
    EXPECT_NEAR(office->parent->localScale().x, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace test
