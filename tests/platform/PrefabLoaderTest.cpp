/*
 * Writes JSON prefabs into the test resource folder, loads them by name without the extension, and
 * checks the object tree and log lines that result. The same loaded tree then serves as the source
 * for Instantiate, so references are checked both inside the prefab and inside its copies. Bad
 * input is split by severity: a faulty part is logged and skipped while the rest loads, but a
 * broken document gives null. The fixture registers two component types before each test, and a
 * file-wide counter shows whether Awake ran. The last test stands apart and covers the layer name
 * table.
 */
#include <gtest/gtest.h>

#include "engine/Asset.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// Counts PrefabRig::Awake calls across all instances. It lives outside the class because the
// loader and Instantiate create the components; SetUp zeroes it so that counts don't carry over
// between tests.
int g_awakes = 0;

class PrefabGrip : public Component {
    ENG_TYPE(PrefabGrip, Component)
public:
    static void Reflect(Reflector<PrefabGrip>& r) { r.Field("strength", &PrefabGrip::strength); }
    int strength = 0;
};

class PrefabRig : public Component {
    ENG_TYPE(PrefabRig, Component)
public:
    // The fields cover the kinds of value a prefab can fill: a reference to an object, one to a
    // component, a plain number and an asset looked up by name. A JSON key with no field bound
    // here is logged as "no field".
    static void Reflect(Reflector<PrefabRig>& r) {
        r.Field("hand", &PrefabRig::hand)
            .Field("grip", &PrefabRig::grip)
            .Field("self", &PrefabRig::self)
            .Field("speed", &PrefabRig::speed);
        r.Field("note", &PrefabRig::note);
    }
    void Awake() override { ++g_awakes; }
    Ref<GameObject> hand;
    Ref<PrefabGrip> grip;
    Ref<GameObject> self;
    float speed = 0;
    std::shared_ptr<TextAsset> note;
};

class PrefabLoading : public test::Headless {
protected:
    // The base SetUp comes first, then the types, because a prefab can only name component types
    // that are already registered; others are logged and dropped.
    void SetUp() override {
        Headless::SetUp();
        RegisterType<PrefabGrip>();
        RegisterType<PrefabRig>();
        g_awakes = 0;
    }
};

// A string starting with "@" is a path from the prefab's root, and "@" alone is the root itself.
// Layers appear both by name and by number, and Hand is inactive, so lookups have to reach
// inactive objects too.
const char* kBoss = R"({
  "name": "Boss", "tag": "Player", "layer": "UI",
  "transform": {"localPosition": [0, 1, 0], "localRotation": [0, 90, 0], "localScale": [2, 2, 2]},
  "components": [{"type": "PrefabRig", "hand": "@Body/Hand", "grip": "@Body/Hand", "self": "@", "speed": 2.5,
                  "note": "Texts/Note"}],
  "children": [{"name": "Body", "children": [
    {"name": "Hand", "active": false, "layer": 4, "components": [{"type": "PrefabGrip", "strength": 7}]}]}]
})";

// Dereferences the result of Find unchecked, so pass only trees built from kBoss.
GameObject* HandOf(GameObject* root) { return root->transform()->Find("Body/Hand")->gameObject(); }

}  // namespace

TEST_F(PrefabLoading, BuildsOffSceneTreeWithResolvedReferences) {
    resources.Write("Prefabs/Boss#30001.prefab", kBoss);
    // The note must exist before the prefab is loaded, since the "note" field refers to it by
    // name.
    resources.Write("Texts/Note.txt", "hello");
    GameObject* root = Resources::Load<GameObject>("Prefabs/Boss#30001");
    ASSERT_NE(root, nullptr);
    // The loaded tree belongs to no scene, so even its root doesn't count as active in the
    // hierarchy.
    EXPECT_EQ(root->scene(), nullptr);
    EXPECT_FALSE(root->activeInHierarchy());
    EXPECT_EQ(g_awakes, 0);  // a prefab never wakes

    EXPECT_EQ(root->name(), "Boss");
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), LayerMask::NameToLayer("UI"));
    EXPECT_FLOAT_EQ(root->transform()->localPosition().y, 1.0f);
    EXPECT_NEAR(root->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(root->transform()->localScale().x, 2.0f);

    GameObject* hand = HandOf(root);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(hand->layer(), 4);
    auto* rig = root->GetComponent<PrefabRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->hand.get(), hand);
    // The same text "@Body/Hand" gave the object for `hand`; here the field's type makes it the
    // PrefabGrip on that object.
    EXPECT_EQ(rig->grip.get(), hand->GetComponent<PrefabGrip>());
    EXPECT_EQ(rig->self.get(), root);
    EXPECT_FLOAT_EQ(rig->speed, 2.5f);
    ASSERT_TRUE(rig->note);
    EXPECT_EQ(rig->note->text(), "hello");
    EXPECT_EQ(hand->GetComponent<PrefabGrip>()->strength, 7);
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

TEST_F(PrefabLoading, InstancesAreIndependentAndReferToThemselves) {
    resources.Write("Prefabs/Boss.prefab", kBoss);
    resources.Write("Texts/Note.txt", "hello");
    GameObject* prefab = Resources::Load<GameObject>("Prefabs/Boss");
    ASSERT_NE(prefab, nullptr);
    GameObject* a = Instantiate(*prefab);
    GameObject* b = Instantiate(*prefab);
    // One Awake per copy, 1 + 1 = 2; loading the prefab itself added none.
    EXPECT_EQ(g_awakes, 2);
    EXPECT_EQ(a->scene(), SceneManager::GetActiveScene());

    for (GameObject* copy : {a, b}) {
        auto* rig = copy->GetComponent<PrefabRig>();
        // References must be redirected to the copy's own objects. Pointers copied as they stand
        // would still lead to the prefab's Hand.
        EXPECT_EQ(rig->hand.get(), HandOf(copy));
        EXPECT_EQ(rig->grip.get(), HandOf(copy)->GetComponent<PrefabGrip>());
        EXPECT_EQ(rig->self.get(), copy);
    }
    // Writes through the reference in `a`; the 7 in both `b` and the prefab shows that no
    // component is shared.
    a->GetComponent<PrefabRig>()->grip->strength = 99;
    EXPECT_EQ(b->GetComponent<PrefabRig>()->grip->strength, 7);
    EXPECT_EQ(HandOf(prefab)->GetComponent<PrefabGrip>()->strength, 7);

    // Destroying one copy must not clear references held by the other copy or the prefab.
    DestroyImmediate(a);
    EXPECT_EQ(b->GetComponent<PrefabRig>()->hand.get(), HandOf(b));
    EXPECT_EQ(prefab->GetComponent<PrefabRig>()->hand.get(), HandOf(prefab));
}

TEST_F(PrefabLoading, BadPartsAreLoggedAndSkipped) {
    resources.Write("Prefabs/Messy.prefab", R"({
      "name": "Messy", "layer": "NoSuchLayer", "colour": 3,
      "components": [{"type": "NoSuchThing", "x": 1}, {"nottype": 1}],
      "children": [{"name": "Child", "components": [
        {"type": "PrefabGrip", "strength": "strong", "bogus": 1},
        {"type": "PrefabRig", "hand": "@Missing/Hand", "self": "@", "speed": 3, "note": "Texts/Absent"}]}, 5]
    })");
    GameObject* root = Resources::Load<GameObject>("Prefabs/Messy");
    ASSERT_NE(root, nullptr);
    // The stray 5 in "children" is not an object, so it is skipped and only Child remains.
    ASSERT_EQ(root->childCount(), 1u);
    GameObject* child = root->child(0);
    EXPECT_EQ(root->components().size(), 1u);  // just the transform
    EXPECT_EQ(root->layer(), 0);
    ASSERT_NE(child->GetComponent<PrefabGrip>(), nullptr);
    // "strong" is not a number: the field keeps its default of 0, but the component itself stays.
    EXPECT_EQ(child->GetComponent<PrefabGrip>()->strength, 0);
    auto* rig = child->GetComponent<PrefabRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_FALSE(rig->hand);
    // "@" means the prefab's root even when the component sits on a child, so this is Messy and
    // not Child.
    EXPECT_EQ(rig->self.get(), root);
    EXPECT_FLOAT_EQ(rig->speed, 3.0f);
    EXPECT_FALSE(rig->note);

    for (const char* text :
         {"Prefabs/Messy.prefab: object 'Messy': unknown component type 'NoSuchThing'", "no layer named 'NoSuchLayer'",
          "object 'Messy/Child', component PrefabGrip, field 'strength'", "no field 'bogus' on PrefabGrip",
          "reference '@Missing/Hand' found no object", "missing asset 'Texts/Absent'", "unknown key \"colour\""})
        EXPECT_TRUE(logs->Contains(text)) << text;
}

TEST_F(PrefabLoading, MalformedFilesGiveNullAndAnError) {
    struct Case {
        const char* name;
        const char* json;
        const char* message;
    } cases[] = {
        {"Cut", R"({"name": "Boss", "children": [)", "Prefabs/Cut.prefab: malformed JSON"},
        {"Empty", "", "Prefabs/Empty.prefab: malformed JSON"},
        {"List", "[1, 2]", "Prefabs/List.prefab: a prefab must be one JSON object"},
    };
    for (auto& c : cases) {
        resources.Write(std::string("Prefabs/") + c.name + ".prefab", c.json);
        // Cleared for each case so that the expected message can't come from an earlier one.
        logs->Clear();
        EXPECT_EQ(Resources::Load<Prefab>(std::string("Prefabs/") + c.name), nullptr) << c.name;
        EXPECT_TRUE(logs->Contains(c.message)) << c.name;
    }
}

TEST_F(PrefabLoading, NumbersOutsideAFieldKeepItsDefault) {
    struct Case {
        const char* fields;
        const char* message;
    };
    // Each value is a valid JSON number that an int can't hold exactly. 3.7 is refused rather than
    // cut to 3, and 4294967303 is 2^32 + 7.
    const Case cases[] = {
        {R"("strength": 1e30)", "bad value 1e+30"},
        {R"("strength": 3.7)", "bad value 3.7"},
        {R"("strength": 4294967303)", "bad value 4294967303"},  // would wrap to 7
        {R"("strength": -1e300)", "bad value -1e+300"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each case needs its own name, Odd0 to Odd3: loaded assets are cached by name, so a
        // reused one would return the first result.
        const std::string name = "Prefabs/Odd" + std::to_string(n++);
        resources.Write(name + ".prefab",
                        std::string(R"({"name": "Odd", "components": [{"type": "PrefabGrip", )") + c.fields + "}]}");
        logs->Clear();
        GameObject* root = Resources::Load<GameObject>(name);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetComponent<PrefabGrip>()->strength, 0);
        EXPECT_TRUE(logs->Contains(c.message));
    }
    // 4294967300 is 2^32 + 4 and would wrap to the valid layer 4; 1e300 is far above the largest
    // float, about 3.4e38.
    resources.Write("Prefabs/Far.prefab", R"({"name": "Far", "layer": 4294967300,
        "components": [{"type": "PrefabRig", "speed": 1e300}]})");
    logs->Clear();
    GameObject* far = Resources::Load<GameObject>("Prefabs/Far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->layer(), 0);
    EXPECT_FLOAT_EQ(far->GetComponent<PrefabRig>()->speed, 0.0f);
    EXPECT_TRUE(logs->Contains("layer 4294967300 is out of range"));
    EXPECT_TRUE(logs->Contains("field 'speed'"));
}

TEST_F(PrefabLoading, DeeplyNestedFilesAreRefused) {
    std::string deep = R"({"name": "Deep", "children": )";
    // Each round opens an array and an object, two levels, and nothing is ever closed. The
    // 256-level limit is therefore passed after about 128 rounds, long before the text breaks off,
    // and the message must name the depth.
    for (int i = 0; i < 50000; ++i) deep += R"([{"name": "C", "children": )";
    resources.Write("Prefabs/Deep.prefab", deep);
    EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Deep"), nullptr);
    EXPECT_TRUE(logs->Contains("Prefabs/Deep.prefab: malformed JSON: JSON nests deeper than 256 levels"));
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
    // Unknown names add no bits: UI gives 32 and Water 16, so the mask is 48.
    EXPECT_EQ(LayerMask::GetMask("UI", "Water", "Nope"), (1 << 5) | (1 << 4));
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Enemy"));
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 8);
    // A mask has 32 bits, so layers run from 0 to 31 and 32 is refused.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Out"));
    // The name table is static, so without this reset "Enemy" would stay known to tests that run
    // later.
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
}
