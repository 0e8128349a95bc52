// The LRU cache's order, the pools' bookkeeping, UI slot lists and the enumerations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/LRUCache.h"
#include "data/ObjectPool.h"
#include "data/PermutationAndCombination.h"
#include "data/SlotList.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "support/GameServices.h"
#include "support/Headless.h"

using namespace RKGame;

namespace {

// Checks an LRU cache, object and list pools, a permutation generator and a list of UI slots, each
// on its own. Order matters in all of them: the cache lists its newest key first, the pool hands
// out the last released object first, and the generator's results are compared as an exact
// sequence. The slot test works on game objects and so runs on a fixture with game services, while
// the others need only local values, apart from the list pool, which is static and outlives its
// test.
TEST(LRUCacheTest, DropsTheLeastRecentlyUsed) {
    LRUCache<std::string, int> cache(2);
    cache.Add("a", 1);
    cache.Add("b", 2);
    // Get moves 'a' in front of 'b', so adding 'c' to this cache of two drops 'b'.
    ASSERT_NE(cache.Get("a"), nullptr);
    cache.Add("c", 3);
    EXPECT_TRUE(cache.ContainsKey("a"));
    EXPECT_FALSE(cache.ContainsKey("b"));
    EXPECT_TRUE(cache.ContainsKey("c"));

    // ContainsKey does not refresh "a": it is the one dropped next.
    EXPECT_TRUE(cache.ContainsKey("a"));
    cache.Add("d", 4);
    EXPECT_FALSE(cache.ContainsKey("a"));
    EXPECT_EQ(cache.Keys(), (std::list<std::string>{"d", "c"}));

    // An existing key takes the new value and the front, without dropping anything.
    cache.Add("c", 30);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(*cache.Get("c"), 30);
    EXPECT_EQ(cache.Keys(), (std::list<std::string>{"c", "d"}));
    EXPECT_EQ(cache.Get("zzz"), nullptr);
    EXPECT_EQ(cache.Keys(), (std::list<std::string>{"c", "d"}));
}

// Counts the runs of the pool's two callbacks, which shows whether a refused release still ran
// one.
struct Thing {
    int uses = 0;
    int releases = 0;
};

TEST(ObjectPoolTest, CountsAndDoubleRelease) {
    ObjectPool<Thing> pool([](Thing& t) { ++t.uses; }, [](Thing& t) { ++t.releases; });
    Thing* a = pool.Get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    Thing* b = pool.Get();
    // Releasing a before b leaves b on top, which the double releases and the order of the later
    // Gets depend on.
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(pool.countActive(), 0);

    test::LogCapture logs;
    pool.Release(a);  // released already, and not on top
    pool.Release(b);  // on top
    EXPECT_EQ(logs.Count(eng::LogType::Error), 2);
    EXPECT_TRUE(logs.Contains("Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(pool.countInactive(), 2);
    // The refused second release did not run the callback.
    EXPECT_EQ(a->releases, 1);

    Thing stranger;
    // An object the pool did not make is not taken in; otherwise a later Get could hand out this
    // local after its scope has ended.
    pool.Release(&stranger);
    EXPECT_EQ(pool.countInactive(), 2);

    EXPECT_EQ(pool.Get(), b);  // the last released comes out first
    EXPECT_EQ(pool.Get(), a);
    // Both objects were reused, so the number made is still two.
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(a->uses, 2);
}

TEST(ObjectPoolTest, ListPoolHandsOutEmptyLists) {
    std::vector<int>* list = ListPool<int>::Get();
    list->assign({1, 2, 3});
    ListPool<int>::Release(list);
    // The pool keeps the released list alive, so it can still be inspected here, already cleared.
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(ListPool<int>::Get(), list);
    ListPool<int>::Release(list);
}

TEST(PermutationTest, OrdersAndOutOfRange) {
    using P = PermutationAndCombination<char>;
    auto text = [](const P::Results& r) {
        std::vector<std::string> out;
        for (auto& v : r) out.emplace_back(v.begin(), v.end());
        return out;
    };
    const std::vector<char> abc{'A', 'B', 'C'}, abcd{'A', 'B', 'C', 'D'};
    // The order is that of swapping in place, not the alphabet: exchanging A and C gives CBA
    // first, and CAB after it.
    EXPECT_EQ(text(*P::GetPermutation(abc)), (std::vector<std::string>{"ABC", "ACB", "BAC", "BCA", "CBA", "CAB"}));
    // Both indexes are inclusive: 2 to 3 permutes C and D and leaves AB in front.
    EXPECT_EQ(text(*P::GetPermutation(abcd, 2, 3)), (std::vector<std::string>{"ABCD", "ABDC"}));
    // Pairs ending in D come first, then those ending in C, then AB.
    EXPECT_EQ(text(*P::GetCombination(abcd, 2)), (std::vector<std::string>{"CD", "BD", "AD", "BC", "AC", "AB"}));
    // Takes the pairs in combination order, BC, AC, AB, and permutes each before the next.
    EXPECT_EQ(text(*P::GetPermutation(abc, 2)), (std::vector<std::string>{"BC", "CB", "AC", "CA", "AB", "BA"}));
    // No elements give an empty result, whereas a bad index or size gives no result at all, such
    // as end index 3 for three elements.
    EXPECT_TRUE(P::GetPermutation(std::vector<char>{})->empty());
    EXPECT_FALSE(P::GetPermutation(abc, -1, 2).has_value());
    EXPECT_FALSE(P::GetPermutation(abc, 0, 3).has_value());
    for (int n : {0, -1, 4}) {
        EXPECT_FALSE(P::GetCombination(abc, n).has_value()) << n;
        EXPECT_FALSE(P::GetPermutation(abc, n).has_value()) << n;
    }
}

class Cell : public eng::Component {
    ENG_TYPE(Cell, eng::Component)
};

class SlotListTest : public test::WithGameServices<test::Headless> {};

TEST_F(SlotListTest, ShowsMakesAndHidesSlots) {
    eng::RegisterType<Cell>();
    eng::GameObject* parent = eng::GameObject::Create("Grid");
    eng::GameObject* tpl = eng::GameObject::Create("CellTemplate");
    tpl->AddComponent<Cell>();
    std::vector<Cell*> existing;
    for (int i = 0; i < 6; ++i) {
        eng::GameObject* child = eng::GameObject::Create("Child" + std::to_string(i));
        child->transform()->SetParent(parent->transform());
        if (i != 2) existing.push_back(child->AddComponent<Cell>());  // child 2 has no cell
    }
    SlotList<Cell> list;
    list.Init(tpl->GetComponent<Cell>(), parent->transform(), true);
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_EQ(list.GetSlot(1), existing[1]);
    // Slots count cells, not children: Child2 has no cell, so slot 2 is the cell of Child3.
    EXPECT_EQ(list.GetSlot(2), existing[2]);

    list.SetCount(3);
    EXPECT_EQ(list.Count(), 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(existing[i]->gameObject()->activeSelf(), i < 3) << i;

    // Five cells exist, so a count of 7 has to make slots 5 and 6, placed under the same parent.
    list.SetCount(7);
    EXPECT_EQ(list.Count(), 7);
    ASSERT_NE(list.GetSlot(6), nullptr);
    EXPECT_NE(list.GetSlot(5), existing[4]);
    EXPECT_EQ(list.GetSlot(5)->transform()->parent(), parent->transform());
    EXPECT_TRUE(list.GetSlot(6)->gameObject()->activeSelf());
    EXPECT_EQ(list.GetSlotIndex(existing[3]), 3);
    EXPECT_EQ(list.GetSlotIndex(tpl->GetComponent<Cell>()), -1);
    EXPECT_EQ(list.GetSlot(7), nullptr);
    EXPECT_EQ(list.GetSlot(-1), nullptr);

    // Hidden slots are kept, not destroyed: all seven can still be fetched.
    list.SetCount(0);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(list.GetSlot(i)->gameObject()->activeSelf()) << i;
}

}  // namespace
