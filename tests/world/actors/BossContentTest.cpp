// The packaged boss skins, vehicles and slap hand carry everything their code reaches for.
#include <gtest/gtest.h>

#include <filesystem>

#include "BossFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace RKGame {
namespace {

// Reads prefab files straight from the resources folder and inspects the parsed objects, without
// booting a floor or putting a boss in play. Load finds a file by its asset id and parses it, and
// HasStates checks an animator for state names. The tests walk from each prefab's root through its
// component references. Both open a log capture before the first Load, so errors logged while
// parsing count against them too.
class BossContentTest : public test::BossWorld {
protected:
    /// The packaged prefab of an asset id in a folder, parsed.
    static std::shared_ptr<eng::Prefab> Load(const std::string& folder, int id) {
        const auto dir = std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Prefabs" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // The '#' is part of the match, so the whole id must agree: 26000 finds
            // "BossSuit#26000.prefab" but not a name ending in "#126000.prefab".
            if (name.ends_with("#" + std::to_string(id) + ".prefab"))
                return eng::PrefabLoader::ParsePrefab(Packaged(folder + "/" + name), name);
        }
        // This failure doesn't stop the test, so callers must assert the returned pointer before
        // using it.
        ADD_FAILURE() << "no prefab for " << id;
        return nullptr;
    }
    static bool HasStates(eng::Animator* a, int layer, std::initializer_list<const char*> states) {
        // A missing animator counts as lacking the states, so callers can pass an unchecked
        // reference and get a failed expectation instead of a crash.
        if (!a) return false;
        for (const char* s : states)
            if (!a->HasState(layer, s)) return false;
        return true;
    }
};

TEST_F(BossContentTest, EverySkinIsAFullyWiredBoss) {
    test::LogCapture capture;
    for (int id : {26000, 26001, 26002, 26003, 26004}) {
        SCOPED_TRACE(id);
        auto prefab = Load("World/Boss", id);
        // The assertions guard pointers that later lines dereference. One failing ends the whole
        // test, leaving the remaining skins unchecked.
        ASSERT_TRUE(prefab);
        eng::GameObject* root = prefab->root();
        auto* boss = root->GetComponent<Boss>();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(root->tag(), "Player");
        // The cast yields null both for a missing collider and for one of another shape, so one
        // check covers both.
        EXPECT_NE(dynamic_cast<eng::CapsuleCollider*>(boss->selfCollider.get()), nullptr);
        ASSERT_NE(boss->selfRigidbody.get(), nullptr);
        EXPECT_FALSE(boss->selfRigidbody->isKinematic());
        EXPECT_NE(boss->dustEffect.get(), nullptr);
        EXPECT_NE(boss->collectPoint.get(), nullptr);
        ASSERT_NE(boss->carryItemHelper.get(), nullptr);
        EXPECT_NE(boss->carryItemHelper->liftPoint.get(), nullptr);
        EXPECT_NE(boss->carryItemHelper->liftPointAnimator.get(), nullptr);
        BossContorl* c = boss->bossContorl.get();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(HasStates(c->bossAniamtor.get(), 0, {"Idle", "Run", "Idle_BossChair", "Idle_IronMan"}));
        EXPECT_TRUE(HasStates(c->bossAniamtor.get(), 1, {"None", "Idle_getsomething"}));
        ASSERT_NE(c->suitcase.get(), nullptr);
        // Not being null isn't enough: the suitcase must point back to the controller of this same
        // prefab.
        EXPECT_EQ(c->suitcase->bossContorl.get(), c);
        EXPECT_TRUE(HasStates(c->suitcase->AtSuitcase.get(), 0, {"None", "CollectMoney", "SpendMoney"}));
        EXPECT_NE(c->transfLiftPoint.get(), nullptr);
    }
    EXPECT_EQ(capture.Count(eng::LogType::Error), 0);
}

TEST_F(BossContentTest, VehiclesAndTheSlapHand) {
    test::LogCapture capture;
    for (int id : {25001, 25002, 25003, 25004}) {
        SCOPED_TRACE(id);
        auto prefab = Load("World/Vehicles", id);
        ASSERT_TRUE(prefab);
        auto* vehicle = prefab->root()->GetComponent<Transportation>();
        ASSERT_NE(vehicle, nullptr);
        EXPECT_NE(vehicle->mountPoint.get(), nullptr);
        EXPECT_NE(vehicle->selfCollider.get(), nullptr);
        EXPECT_TRUE(HasStates(vehicle->animator.get(), 0, {"Idle", "Move"}));
    }
    // The hand lies in the same folder as the skins, so only its id tells it apart.
    auto hand = Load("World/Boss", 20051);
    ASSERT_TRUE(hand);
    auto* slap = hand->root()->GetComponent<SlapHand>();
    ASSERT_NE(slap, nullptr);
    EXPECT_TRUE(HasStates(slap->animator.get(), 0, {"Slap_L", "Slap_R"}));
    EXPECT_EQ(capture.Count(eng::LogType::Error), 0);
}

}  // namespace
}  // namespace RKGame
