// Render data: camera projections, renderers and their materials, meshes, particle timelines.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/PrefabLoader.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// The tolerance applies to each axis on its own, not to the length of the difference.
void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class RenderTest : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // The pixel values expected below rest on this size: the centre is (540, 960) and the
        // aspect 0.5625.
        Screen::SetSize(1080, 1920);
    }
    // The default tag is the one Camera::main looks for. Tests that call this in a loop destroy
    // the camera at the end of each pass.
    Camera* MakeCamera(bool ortho, Vector3 position, Vector3 euler, const char* tag = "MainCamera") {
        GameObject* go = GameObject::Create("Camera");
        go->set_tag(tag);
        go->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = ortho;
        return cam;
    }
};

}  // namespace

// Projects known points around the view to check absolute positions, then sends screen points to
// the world and back. The round trip alone would not do, as two matching mistakes would cancel
// out.
TEST_F(RenderTest, WorldToScreenRoundTripsAndHitsTheEdges) {
    struct Case {
        bool ortho;
        Vector3 position, euler;
    };
    const Case cases[] = {{false, {0, 0, 0}, {0, 0, 0}},
                          {false, {3, 12, -8}, {38.8f, 20, 0}},
                          {true, {0, 0, 0}, {0, 0, 0}},
                          {true, {-2, 5, 1}, {30, -45, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ortho ? "ortho" : "perspective") + " at y " + std::to_string(c.position.y));
        Camera* cam = MakeCamera(c.ortho, c.position, c.euler);
        EXPECT_EQ(cam->pixelWidth(), 1080);
        EXPECT_EQ(cam->pixelHeight(), 1920);
        EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 1920.0f);
        Transform* t = cam->transform();

        // Straight ahead lands in the middle, z being the distance.
        ExpectNear(cam->WorldToScreenPoint(t->position() + t->forward() * 10), {540, 960, 10}, 1e-2f);
        // The top edge of the view at distance 10.
        const float halfH = c.ortho ? cam->orthographicSize : std::tan(30 * Mathf::Deg2Rad) * 10;
        // The half height of a perspective view grows with distance: tan(30°) * 10 is about 5.77,
        // the 30 being half of the full vertical angle. An orthographic view uses its size at
        // every distance. The top edge lands on y = 1920, so screen y counts upwards.
        ExpectNear(cam->WorldToScreenPoint(t->position() + t->forward() * 10 + t->up() * halfH), {540, 1920, 10},
                   1e-2f);
        // Half the width is half the height times the aspect, about 5.77 * 0.5625 = 3.25 in
        // perspective. Moving left by that much gives viewport x = 0; x and y are fractions of the
        // view, while z is still the distance.
        ExpectNear(cam->WorldToViewportPoint(t->position() + t->forward() * 10 - t->right() * halfH * cam->aspect()),
                   {0, 0.5f, 10}, 1e-4f);

        // The z given here is the distance in front of the camera. Perspective needs it, because
        // one pixel covers a whole line of world points.
        for (Vector3 screen : {Vector3{0, 0, 5}, Vector3{1080, 1920, 40}, Vector3{200, 1500, 0.5f}}) {
            Vector3 world = cam->ScreenToWorldPoint(screen);
            ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f);
        }
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(RenderTest, RayThroughTheCentreFollowsForward) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera(ortho, {1, 2, 3}, {20, 60, 0});
        Ray ray = cam->ScreenPointToRay({540, 960, 0});
        ExpectNear(ray.direction, cam->transform()->forward(), 1e-4f);
        // The ray starts on the near clip plane, not at the camera's position.
        ExpectNear(ray.origin, cam->transform()->position() + cam->transform()->forward() * cam->nearClipPlane, 1e-4f);
        // Off centre, a perspective ray fans out while an orthographic one stays parallel.
        Ray corner = cam->ScreenPointToRay({0, 0, 0});
        // The dot product of two unit vectors is the cosine of their angle, and 0.9999 is about
        // 0.8 degrees. In perspective the corner ray gives about 0.83, so the comparison must be
        // false there and true for orthographic; comparing with `ortho` checks both.
        EXPECT_EQ(Vector3::Dot(corner.direction, cam->transform()->forward()) > 0.9999f, ortho);
        DestroyImmediate(cam->gameObject());
    }
}

// Moves through the ways a camera can drop out: wrong tag, disabled component, inactive object.
// Null is the result when no camera qualifies.
TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera(false, {}, {}, "Untagged");
    Camera* first = MakeCamera(false, {}, {});
    Camera* second = MakeCamera(false, {}, {});
    EXPECT_EQ(Camera::main(), first);
    first->set_enabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other->depth = -1;
    first->set_enabled(true);
    // `second` is on an inactive object, which leaves two. The list takes any tag, so `other` is
    // in it, and with its depth at -1 it is expected at the front.
    ASSERT_EQ(Camera::allCameras().size(), 2u);
    EXPECT_EQ(Camera::allCameras()[0], other);
}

// sharedMaterial hands out the asset that copies have in common, while material and materials give
// the renderer private copies on first access. Changing a colour through the wrong one would
// recolour every user of the asset.
TEST_F(RenderTest, InstanceMaterialsLeaveTheSharedOneAlone) {
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Pair", "children": [
        {"name": "A", "components": [{"type": "MeshFilter", "mesh": "Cube"},
           {"type": "MeshRenderer", "sharedMaterials": [{"name": "skin", "color": [1, 1, 1, 0.5], "floats": {"_Angle": 30}}, {"name": "trim"}]}]}]})",
                                            "Pair.prefab");
    ASSERT_TRUE(prefab);
    GameObject* one = Instantiate(*prefab->root());
    GameObject* two = Instantiate(*prefab->root());
    auto* r1 = one->transform()->Find("A")->GetComponent<MeshRenderer>();
    auto* r2 = two->transform()->Find("A")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r1 && r2);
    // Fetched before material() is called, because that call replaces what r1 holds and the common
    // material could no longer be reached through it.
    const std::shared_ptr<Material> shared = r1->sharedMaterial();
    ASSERT_TRUE(shared);
    EXPECT_EQ(r2->sharedMaterial(), shared);  // copies of a prefab share its materials
    EXPECT_FLOAT_EQ(shared->GetFloat("_Angle"), 30.0f);

    auto mine = r1->material();
    ASSERT_NE(mine, shared);
    EXPECT_EQ(mine->name(), "skin (Instance)");
    EXPECT_FLOAT_EQ(mine->GetFloat("_Angle"), 30.0f);
    mine->set_color(Color::red());
    EXPECT_EQ(shared->color(), Color(1, 1, 1, 0.5f));
    // r2 makes its copy from the common material, not from r1's, so the red doesn't show up here.
    EXPECT_EQ(r2->material()->color(), Color(1, 1, 1, 0.5f));

    // Later accesses return the same copies, and they are now what the renderer holds.
    EXPECT_EQ(r1->materials()[0], mine);
    // The sharedMaterials of a renderer are whatever it currently holds, so after the copying they
    // are the private ones.
    EXPECT_EQ(r1->sharedMaterials()[0], mine);
    EXPECT_EQ(r1->materials()[1]->name(), "trim (Instance)");

    // A material assigned afterwards is copied again on the next access.
    r1->set_sharedMaterials({shared});
    EXPECT_NE(r1->material(), shared);
    EXPECT_EQ(logs->Count(LogType::Error), 0);
}

TEST_F(RenderTest, PrefabFieldsReachTheComponents) {
    // The colour is red, green, blue, alpha in hex, two digits each; the final 80 is 128, which
    // the check on "_TintColor" expects.
    resources.Write("Materials/Ring.mat",
                    R"({"colors": {"_TintColor": "#FF000080"}, "textureScales": {"_MainTex": [1, 4]}})");
    // One object carries many component types so that a single parse covers numbers, rects, enum
    // names, colours and asset names. The last Light has an enum value that doesn't exist.
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Stage",
      "transform": {"localScale": [2, 1, 1]},
      "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 8, "rect": [0, 0, 0.5, 1], "clearFlags": "SolidColor"},
        {"type": "Light", "lightType": "Directional", "intensity": 0.8},
        {"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "materials": ["Materials/Ring"]},
        {"type": "SpriteRenderer", "sprite": "ring_fill", "flipX": true, "sortingOrder": 3},
        {"type": "TextLabel3D", "text": "x2", "anchor": "UpperLeft", "fontSize": 40},
        {"type": "Light", "shadows": "Sometimes"}]})",
                                            "Stage.prefab");
    ASSERT_TRUE(prefab);
    GameObject* go = Instantiate(*prefab->root());
    auto* cam = go->GetComponent<Camera>();
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The rect takes half the screen's width and all of its height: 1080 * 0.5 = 540 pixels, which
    // also halves the aspect.
    EXPECT_EQ(cam->pixelWidth(), 540);
    EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 1920.0f);
    // orthographicSize is half the view's height, so the matrix scales y by 1/8 to bring 8 units
    // up to 1.
    EXPECT_FLOAT_EQ(cam->projectionMatrix().m[1][1], 1.0f / 8);

    // The object has two Lights and GetComponent returns the first, the directional one.
    EXPECT_EQ(go->GetComponent<Light>()->type, LightType::Directional);
    auto* mesh = go->GetComponent<MeshRenderer>();
    ExpectNear(mesh->bounds().extents, {1, 0.5f, 0.5f}, 1e-4f);  // sphere of radius 0.5, scaled x2 on x
    EXPECT_EQ(mesh->sharedMaterial()->GetColor("_TintColor"), Color::FromBytes(255, 0, 0, 128));
    EXPECT_EQ(mesh->sharedMaterial()->GetTextureScale("_MainTex"), Vector2(1, 4));
    auto* sprite = go->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, "ring_fill");
    EXPECT_TRUE(sprite->flipX);
    EXPECT_EQ(sprite->sortingOrder, 3);
    auto* label = go->GetComponent<TextLabel3D>();
    EXPECT_EQ(label->anchor, TextAnchor::UpperLeft);
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_TRUE(logs->Contains("unknown value 'Sometimes'"));
}

TEST_F(RenderTest, PrimitiveAndFileMeshBounds) {
    struct Case {
        PrimitiveType type;
        Vector3 extents;
    };
    // Extents are half sizes: the capsule and cylinder are 2 high, the plane is 10 by 10, and
    // plane and quad have no thickness on one axis.
    const Case cases[] = {{PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}}, {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
                          {PrimitiveType::Capsule, {0.5f, 1, 0.5f}}, {PrimitiveType::Cylinder, {0.5f, 1, 0.5f}},
                          {PrimitiveType::Plane, {5, 0, 5}},         {PrimitiveType::Quad, {0.5f, 0.5f, 0}}};
    for (const Case& c : cases) {
        auto m = Mesh::Primitive(c.type);
        SCOPED_TRACE(m->name());
        ExpectNear(m->bounds().center, {}, 1e-5f);
        ExpectNear(m->bounds().extents, c.extents, 1e-5f);
        // An assert, because the loop below reads i + 1 and i + 2 and would run past the end of an
        // incomplete triple.
        ASSERT_EQ(m->triangles.size() % 3, 0u);
        // Every triangle faces the way its vertices' normals point.
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            const auto& v = m->vertices;
            int a = m->triangles[i], b = m->triangles[i + 1], d = m->triangles[i + 2];
            // The order of the corners decides which way the cross product points. A positive dot
            // product with the summed normals means winding and normals agree; a triangle without
            // area gives 0 and fails too.
            Vector3 n = Vector3::Cross(v[b] - v[a], v[d] - v[a]);
            ASSERT_GT(Vector3::Dot(n, m->normals[a] + m->normals[b] + m->normals[d]), 0) << "triangle " << i / 3;
        }
    }

    // There are three indices, but 5 points past the three vertices, so the whole list is dropped
    // while the vertices stay. The bounds come from those: x 0 to 1, y 0 to 2 and z -1 to 0 put
    // the centre at (0.5, 1, -0.5).
    auto made = Mesh::Parse(R"({"vertices": [[0, 0, 0], [0, 2, 0], [1, 0, -1]], "triangles": [0, 1, 5]})", "Bad.mesh");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->triangles.empty());
    EXPECT_TRUE(logs->Contains("Bad.mesh: triangles must be whole triples"));
    ExpectNear(made->bounds().center, {0.5f, 1, -0.5f}, 1e-6f);
}

TEST_F(RenderTest, ParticleSystemsPlayOnAwakeAndStopAfterTheirDuration) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        GameObject* go = GameObject::Create("Fx");
        // Inactive while it is set up, so that duration and loop are in place before the system
        // wakes and starts by itself.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->duration = 0.5f;
        ps->loop = loop;
        auto* child = GameObject::Create("Spark", go->transform())->AddComponent<ParticleSystem>();
        child->playOnAwake = false;
        EXPECT_FALSE(ps->isPlaying());
        go->SetActive(true);
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_FALSE(child->isPlaying());
        // 7 * 0.1 = 0.7 seconds, past the duration of 0.5. The single run has ended; the looping
        // one has wrapped to 0.7 - 0.5 = 0.2.
        RunFrames(7, 0.1f);
        EXPECT_EQ(ps->isPlaying(), loop);
        if (loop) {
            EXPECT_NEAR(ps->time(), 0.2f, 1e-3f);
        }

        ps->Play();  // with children
        EXPECT_TRUE(child->isPlaying());
        // With false only this system stops, and the child that Play started keeps running.
        ps->Stop(false);
        EXPECT_TRUE(ps->isStopped());
        EXPECT_TRUE(child->isPlaying());
    }
}

namespace {

TEST_F(RenderTest, HostsFindTheVisibleRenderersAndLightsWithoutWalkingTheScene) {
    auto prefab = PrefabLoader::ParsePrefab(R"({"name": "Row", "children": [
        {"name": "A", "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]},
        {"name": "B", "components": [{"type": "SpriteRenderer"}, {"type": "Light", "lightType": "Directional"}]},
        {"name": "C", "components": [{"type": "ParticleSystem", "maxParticles": 3, "burst": true, "startColor": "#FF0000"},
                                     {"type": "ParticleSystemRenderer"}]}]})",
                                            "Row.prefab");
    ASSERT_TRUE(prefab);
    // Renderers that are already listed are left out by counting from here. This holds as long as
    // none of them goes away during the test, since that would shift the later entries.
    const size_t before = Renderer::allVisible().size();
    GameObject* row = Instantiate(*prefab->root());
    // Reads the list afresh on each call, so the string shows both which renderers are visible now
    // and their order.
    auto names = [&] {
        std::string out;
        for (size_t i = before; i < Renderer::allVisible().size(); ++i)
            out += Renderer::allVisible()[i]->gameObject()->name();
        return out;
    };
    EXPECT_EQ(names(), "ABC");
    ASSERT_EQ(Light::allLights().size(), 1u);

    Transform* t = row->transform();
    // Disabling the component and deactivating the object both take a renderer off the list; B
    // goes the first way, A the second.
    t->GetChild(1)->GetComponent<SpriteRenderer>()->set_enabled(false);
    t->GetChild(0)->gameObject()->SetActive(false);
    EXPECT_EQ(names(), "C");
    t->GetChild(0)->gameObject()->SetActive(true);
    EXPECT_EQ(names(), "CA");  // in the order they came back
    // B's sprite was already off, so this changes only the lights: its Light leaves the list along
    // with the object.
    t->GetChild(1)->gameObject()->SetActive(false);
    EXPECT_TRUE(Light::allLights().empty());
    // Inactive children still count for GetChild, so index 2 is still C.
    DestroyImmediate(t->GetChild(2)->gameObject());
    EXPECT_EQ(names(), "A");
    DestroyImmediate(row);
    EXPECT_EQ(names(), "");

    // A new copy made after the first was destroyed, which shows the prefab is unaffected. Child 2
    // is C with the particle fields; a colour without alpha digits comes out fully opaque.
    auto* ps = Instantiate(*prefab->root())->transform()->GetChild(2)->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->maxParticles, 3);
    EXPECT_TRUE(ps->burst);
    EXPECT_EQ(ps->startColor, Color(1, 0, 0, 1));
}

}  // namespace
