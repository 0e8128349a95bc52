// The shortcuts the frame loop takes must answer exactly as the slow ways they replace.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/AtomicFile.h"
#include "engine/ComponentCast.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "support/Headless.h"

using namespace eng;

namespace {

class HotPath : public test::Headless {};

// A store flushed in the background has its new content in place as soon as the write returns.
TEST_F(HotPath, BackgroundFlushedWritesAreInPlaceAtOnce) {
    const auto file = userDir.path() / "store/settings.json";
    for (int i = 0; i < 20; ++i) {
        const std::string text = "save " + std::to_string(i);
        ASSERT_TRUE(AtomicFile::Write(file, text, AtomicFile::Flush::Background));
        EXPECT_EQ(AtomicFile::Read(file), text);
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    AtomicFile::WaitForBackgroundFlushes();
    EXPECT_EQ(AtomicFile::Read(file), "save 19");

    // A folder removed before its flush ran is no error.
    ASSERT_TRUE(AtomicFile::Write(userDir.path() / "gone/a.json", "x", AtomicFile::Flush::Background));
    std::filesystem::remove_all(userDir.path() / "gone");
    AtomicFile::WaitForBackgroundFlushes();
    ASSERT_TRUE(AtomicFile::Write(file, "after", AtomicFile::Flush::Background));
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

// Remembered casts agree with dynamic_cast for classes, interfaces and misses, on every thread.
TEST_F(HotPath, RememberedCastsAgreeWithDynamicCast) {
    GameObject* go = GameObject::Create("Ui", nullptr, *TypeOf<RectTransform>());
    Component* image = go->AddComponent<Image>();
    Component* fitter = go->AddComponent<ContentSizeFitter>();
    Component* box = go->AddComponent<BoxCollider>();
    Component* rect = go->transform();
    for (int round = 0; round < 2; ++round)  // the first asks, the second remembers
        for (Component* c : {image, fitter, box, rect}) {
            SCOPED_TRACE(c->GetTypeInfo()->name);
            EXPECT_EQ(ComponentCast<Graphic>(c), dynamic_cast<Graphic*>(c));
            EXPECT_EQ(ComponentCast<ILayoutElement>(c), dynamic_cast<ILayoutElement*>(c));
            EXPECT_EQ(ComponentCast<ILayoutController>(c), dynamic_cast<ILayoutController*>(c));
            EXPECT_EQ(ComponentCast<Collider>(c), dynamic_cast<Collider*>(c));
            EXPECT_EQ(ComponentCast<const RectTransform>(static_cast<const Component*>(c)),
                      dynamic_cast<const RectTransform*>(c));
        }
    EXPECT_EQ(ComponentCast<Graphic>(static_cast<Component*>(nullptr)), nullptr);
    EXPECT_EQ(go->GetComponent<ILayoutController>(), dynamic_cast<ILayoutController*>(fitter));

    // Another thread gets the same answers.
    bool same = false;
    std::thread([&] {
        same = ComponentCast<ILayoutElement>(image) == dynamic_cast<ILayoutElement*>(image) &&
               ComponentCast<Graphic>(box) == nullptr && ComponentCast<Graphic>(image) == image;
    }).join();
    EXPECT_TRUE(same);
}

// The kept inverse follows every move of the object and of its parents.
TEST_F(HotPath, InversePointsFollowMovesOfTheObjectAndItsParents) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->transform());
    Transform* p = parent->transform();
    Transform* c = child->transform();
    const Vector3 world{3, 1, -2};
    auto expectRoundTrip = [&] {
        const Vector3 local = c->InverseTransformPoint(world);
        const Vector3 back = c->TransformPoint(local);
        EXPECT_NEAR(back.x, world.x, 1e-4f);
        EXPECT_NEAR(back.y, world.y, 1e-4f);
        EXPECT_NEAR(back.z, world.z, 1e-4f);
        const Vector3 fresh = c->localToWorldMatrix().inverse().MultiplyPoint3x4(world);
        EXPECT_EQ(local, fresh);
    };
    expectRoundTrip();
    p->set_position({1, 0, 0});
    expectRoundTrip();
    p->set_rotation(Quaternion::Euler(0, 90, 0));
    expectRoundTrip();
    c->set_localScale({2, 2, 2});
    expectRoundTrip();
    c->set_position({0, 5, 0});
    EXPECT_NEAR(c->position().y, 5, 1e-4f);
    expectRoundTrip();
}

}  // namespace
