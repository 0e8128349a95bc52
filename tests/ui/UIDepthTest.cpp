/*
 * Checks how parts of a form get sorting orders relative to the canvas above them. UIDepth adds a
 * fixed offset to that canvas's order and puts the sum on a canvas of its own or on the renderers
 * below it. UIEffectDepth spreads an effect's renderers around the canvas, some behind and some in
 * front, so the interface can sit in the middle of an effect. The rule for that spread is tested
 * first on plain numbers, then both components run inside a form whose canvas has order 10100.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/UIDepth.h"

using RKGame::UIDepth;
using RKGame::UIEffectDepth;

namespace {

TEST(UIEffectDepthRule, SpreadsGroupsAroundTheCanvas) {
    struct Case {
        std::vector<int> orders;
        int manualDepth;
        int base;
        std::vector<int> expected;
    };
    // The manual depth is subtracted from each order first. The distinct negative results then
    // count down from base - 1 and the others count up from base + 1, so the base itself stays
    // free for the canvas. In the second case -2, -1, 0 and 3 become -3, -2, -1 and 2: three
    // groups go behind at 97, 98 and 99, and one in front at 101. Equal orders stay equal, and
    // gaps between them close.
    const Case cases[] = {
        {{-2, -2, -1, 0, 3}, 0, 100, {98, 98, 99, 101, 102}},
        {{-2, -2, -1, 0, 3}, 1, 100, {97, 97, 98, 99, 101}},
        {{0, 0, 0}, 0, 50, {51, 51, 51}},                     // all in front of the canvas
        {{5, 1, 9}, 0, 10, {12, 11, 13}},                     // no negatives: lowest gets base + 1
        {{3, -7, 3, -1}, 0, 0, {1, -2, 1, -1}},               // unsorted input keeps its positions
        {{}, 0, 100, {}},
    };
    for (const Case& c : cases) {
        // SortOrders writes its results over the input, so it works on a copy and the case stays
        // const.
        std::vector<int> orders = c.orders;
        UIEffectDepth::SortOrders(orders, c.manualDepth, c.base);
        EXPECT_EQ(orders, c.expected) << "manual " << c.manualDepth << " base " << c.base;
    }
}

class UIDepthTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        auto* root = eng::GameObject::Create("Form", nullptr, *eng::TypeOf<eng::RectTransform>());
        formCanvas = root->AddComponent<eng::Canvas>();
        formCanvas->set_sortingOrder(10100);
        form = root->transform();
    }
    eng::Renderer* AddRenderer(eng::Transform* parent, const char* name, int order) {
        auto* go = eng::GameObject::Create(name, parent);
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->sortingOrder = order;
        return r;
    }

    eng::Canvas* formCanvas = nullptr;
    eng::Transform* form = nullptr;
};

TEST_F(UIDepthTest, PartFollowsItsCanvasAtAnOffset) {
    auto* part = eng::GameObject::Create("Part", form, *eng::TypeOf<eng::RectTransform>());
    auto* depth = part->AddComponent<UIDepth>();
    // An offset, not a final order: the canvas above has 10100, so the part ends up at 10102. The
    // part's own canvas is added by the refresh and must override sorting for this order to count.
    depth->sortingOrder = 2;
    EXPECT_FALSE(depth->IsRefreshed());
    RunFrames(1);  // refreshes when it starts
    ASSERT_TRUE(depth->IsRefreshed());
    auto* own = part->GetComponent<eng::Canvas>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->overrideSorting());
    EXPECT_EQ(own->sortingOrder(), 10102);

    formCanvas->set_sortingOrder(10200);
    depth->Refresh();
    EXPECT_EQ(own->sortingOrder(), 10202);

    // An order that no refresh would produce. It survives the call with the unchanged offset 2,
    // and the new offset 3 replaces it with 10200 + 3.
    own->set_sortingOrder(7);
    depth->SetSortingOrderId(2);  // same value: nothing happens
    EXPECT_EQ(own->sortingOrder(), 7);
    depth->SetSortingOrderId(3);
    EXPECT_EQ(own->sortingOrder(), 10203);
}

TEST_F(UIDepthTest, RendererPartsSkipInactiveRenderersAndCanvaslessPartsUseTheOffset) {
    auto* part = eng::GameObject::Create("Part", form);
    eng::Renderer* on = AddRenderer(part->transform(), "On", 0);
    eng::Renderer* off = AddRenderer(part->transform(), "Off", 4);
    off->gameObject()->SetActive(false);
    auto* depth = part->AddComponent<UIDepth>();
    depth->sortingOrder = -1;
    // With isUI off, the offset goes to the renderers below the part and no canvas is added: 10100
    // - 1 gives 10099. The inactive renderer keeps its 4.
    depth->isUI = false;
    depth->Refresh();
    EXPECT_EQ(on->sortingOrder, 10099);
    EXPECT_EQ(off->sortingOrder, 4);
    EXPECT_EQ(part->GetComponent<eng::Canvas>(), nullptr);

    auto* loose = eng::GameObject::Create("Loose");
    auto* looseDepth = loose->AddComponent<UIDepth>();
    looseDepth->sortingOrder = 5;
    // With no canvas above, the base counts as 0, so the order is the bare offset.
    looseDepth->Refresh();
    EXPECT_EQ(loose->GetComponent<eng::Canvas>()->sortingOrder(), 5);
}

TEST_F(UIDepthTest, AutoSortingInterleavesAnEffectWithItsCanvas) {
    auto* fx = eng::GameObject::Create("Effect", form);
    std::vector<eng::Renderer*> rs;
    for (int order : {-2, -2, -1, 0, 3}) rs.push_back(AddRenderer(fx->transform(), "R", order));
    eng::Renderer* hidden = AddRenderer(fx->transform(), "Hidden", -5);
    hidden->gameObject()->SetActive(false);
    auto* depth = fx->AddComponent<UIEffectDepth>();
    RunFrames(1);  // collects, takes the canvas order 10100 and sorts
    EXPECT_EQ(depth->BaseDepth(), 10100);
    EXPECT_EQ(depth->Renderers().size(), 5u);
    std::vector<int> got;
    for (auto* r : rs) got.push_back(r->sortingOrder);
    // The first case of the rule test with 10100 as base. The inactive renderer is not collected,
    // so its -5 neither changes nor opens a further group behind the canvas.
    EXPECT_EQ(got, (std::vector<int>{10098, 10098, 10099, 10101, 10102}));
    EXPECT_EQ(hidden->sortingOrder, -5);

    // The orders are rewritten in place: a second pass starts from them, all above the canvas.
    depth->ManualDepth(0);
    got.clear();
    for (auto* r : rs) got.push_back(r->sortingOrder);
    // After the first pass no order is negative any more, so the four distinct values count up
    // from 10101 and the part that was behind the canvas has moved in front. Sorting twice is
    // therefore not the same as sorting once.
    EXPECT_EQ(got, (std::vector<int>{10101, 10101, 10102, 10103, 10104}));

    // Without a canvas above, the last base stays.
    fx->transform()->SetParent(nullptr);
    depth->Refresh();
    EXPECT_EQ(depth->BaseDepth(), 10100);
}

}  // namespace
