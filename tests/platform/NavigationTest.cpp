// Navigation: building the mesh, paths around buildings, agents walking them, rebuilds at run time.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBoxSource.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// A 20 x 20 m floor with its top at y = 0; the building in the middle covers |x| < 2, |z| < 2.
constexpr float kHalfFloor = 10.0f;
constexpr float kHalfBuilding = 2.0f;
// Centre and full size: 4 x 2 x 4 m around y = 1, so the box stands on the floor and its top is at
// y = 2.
const NavMeshBox kBuilding = NavMeshBox::Axis({0, 1, 0}, {2 * kHalfBuilding, 2, 2 * kHalfBuilding});

// Height is ignored, and the strict comparison leaves a point exactly on a wall outside.
bool InBuilding(Vector3 p) { return std::fabs(p.x) < kHalfBuilding && std::fabs(p.z) < kHalfBuilding; }

NavMeshBuildInput Floor() {
    NavMeshBuildInput in;
    // A slab 1 m thick centred at y = -0.5 puts its top at y = 0.
    in.groundBoxes.push_back(NavMeshBox::Axis({0, -0.5f, 0}, {2 * kHalfFloor, 1, 2 * kHalfFloor}));
    return in;
}

NavMeshBuildInput FloorWithBuilding() {
    NavMeshBuildInput in = Floor();
    in.obstacles.push_back(kBuilding);
    return in;
}

// Samples each leg at steps of a hundredth of its length, so a 12 m leg is tested about every 12
// cm. Fewer than two corners make no leg and give false.
bool PathCrossesBuilding(const std::vector<Vector3>& corners) {
    for (size_t i = 1; i < corners.size(); ++i)
        for (float t = 0; t <= 1.0f; t += 0.01f)
            if (InBuilding(Vector3::Lerp(corners[i - 1], corners[i], t))) return true;
    return false;
}

// Height is left out because the mesh surface need not lie exactly at y = 0.
float FlatDistance(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

/// Detour's tile as laid out in a kept file, to change one field.
struct KeptTile {
    std::vector<uint32_t> words;  // aligned for the structs below
    dtMeshHeader* header;
    float* verts;
    dtPoly* polys;
    dtPolyDetail* details;
    unsigned char* detailTris;
    dtBVNode* nodes;

    // Copies the bytes into whole words (10 bytes take 3 words) and finds each section from the
    // counts in the header, so the bytes must be an intact tile. The pointers lead into words,
    // which is why a change made through them shows up there. A copied KeptTile would still point
    // into the original's words, so pass it by reference.
    explicit KeptTile(std::string_view bytes) : words((bytes.size() + 3) / 4) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
        auto* base = reinterpret_cast<unsigned char*>(words.data());
        header = reinterpret_cast<dtMeshHeader*>(base);
        const dtMeshHeader& h = *header;
        // Rounds up to a multiple of 4, as Detour does for every section: 100 stays 100, 101
        // becomes 104.
        size_t at = (sizeof(dtMeshHeader) + 3) & ~size_t(3);
        // Hands out the start of a section and moves past it, so the calls must follow Detour's
        // order within the tile. Calls whose result is dropped step over the links and the detail
        // vertices, which no case changes.
        auto next = [&](size_t size) {
            unsigned char* p = base + at;
            at += (size + 3) & ~size_t(3);
            return p;
        };
        // Three floats of 4 bytes make one vertex.
        verts = reinterpret_cast<float*>(next(12 * size_t(h.vertCount)));
        polys = reinterpret_cast<dtPoly*>(next(sizeof(dtPoly) * h.polyCount));
        next(sizeof(dtLink) * h.maxLinkCount);
        details = reinterpret_cast<dtPolyDetail*>(next(sizeof(dtPolyDetail) * h.detailMeshCount));
        next(12 * size_t(h.detailVertCount));
        // A detail triangle takes four bytes: three corner indices and one byte of edge flags.
        detailTris = next(4 * size_t(h.detailTriCount));
        nodes = reinterpret_cast<dtBVNode*>(next(sizeof(dtBVNode) * h.bvNodeCount));
    }
};

/// A kept file whose body `change` rewrote, with a right hash: anyone can write one.
std::string Resealed(const std::string& file, const std::function<void(std::string&)>& change) {
    // The body lies between the first line and the 8-byte hash at the end. Both are cut off here,
    // and sealing the changed body makes a file that passes the hash check again.
    const size_t bodyStart = file.find('\n') + 1;
    std::string body = file.substr(bodyStart, file.size() - bodyStart - sizeof(uint64_t));
    change(body);
    return NavigationWorld::SealKeptForTest(body);
}

/// As Resealed, changing the tile (the body's last part).
std::string WithTile(const std::string& file, const std::function<void(KeptTile&)>& change) {
    return Resealed(file, [&](std::string& body) {
        // The tile is searched for by Detour's magic number because its offset depends on the
        // length of the key stored before it.
        const int32_t magic = DT_NAVMESH_MAGIC;
        const std::string_view tag(reinterpret_cast<const char*>(&magic), sizeof magic);
        for (size_t at = body.find(tag); at != std::string::npos; at = body.find(tag, at + 1)) {
            uint64_t size = 0;
            // The size is read from the 8 bytes before the hit, which would start ahead of the
            // body here.
            if (at < sizeof size) continue;
            std::memcpy(&size, body.data() + at - sizeof size, sizeof size);
            // The same four bytes can turn up by chance in earlier data. The real tile is the last
            // part, so its stored size reaches exactly to the end of the body.
            if (size != body.size() - at) continue;
            KeptTile tile(std::string_view(body).substr(at));
            change(tile);
            // Copies size bytes rather than all the words, since the last word may hold up to
            // three bytes of padding that would run past the body.
            std::memcpy(body.data() + at, tile.words.data(), size);
            return;
        }
        ADD_FAILURE() << "no tile in the kept file";
    });
}

class NavigationTest : public test::Headless {
protected:
    NavigationWorld& world() { return player->Service<NavigationWorld>(); }

    NavMeshAgent* MakeAgent(Vector3 at, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create("Porter", parent);
        // The object is placed before the agent is added, so the agent starts out at the wanted
        // spot.
        go->transform()->set_position(at);
        return go->AddComponent<NavMeshAgent>();
    }

    /// Steps frames until the agent stops, failing when it enters the building on the way.
    void WalkOutsideBuilding(NavMeshAgent* agent) {
        bool entered = false;
        int frames = 0;
        bool stopped = RunUntil(
            [&] {
                // Kept across frames, so a single frame inside the building fails the walk even if
                // the agent comes out again.
                entered |= InBuilding(agent->transform()->position());
                // An agent that has not set off yet also has zero velocity, so the first check
                // cannot count as a stop. Asking for a path as well keeps an agent that lost its
                // way from passing as one that arrived.
                return frames++ > 0 && agent->hasPath() && agent->velocity() == Vector3::zero();
            },
            900);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(entered);
    }
};

TEST_F(NavigationTest, PathBendsAroundABuildingAndTheAgentWalksItToTheGoal) {
    ASSERT_TRUE(world().Build(FloorWithBuilding()));
    EXPECT_GT(world().polygonCount(), 0);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A straight route has two corners, its start and its end, so a third one proves a bend.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_FALSE(PathCrossesBuilding(path.corners));
    // The straight line is 12 m long and runs through the building, so any way around it is
    // longer.
    EXPECT_GT(path.Length(), 12.0f);
    EXPECT_LT(FlatDistance(path.corners.back(), {6, 0, 0}), 0.05f);

    NavMeshAgent* agent = MakeAgent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_NEAR(agent->remainingDistance(), path.Length(), 0.05f);
    WalkOutsideBuilding(agent);
    EXPECT_LT(FlatDistance(agent->transform()->position(), {6, 0, 0}), 0.05f);
    EXPECT_NEAR(agent->remainingDistance(), 0.0f, 1e-3f);
    // The last leg runs back toward the axis at +x, so the agent ends facing roughly that way.
    EXPECT_GT(agent->transform()->forward().x, 0.0f);
}

TEST_F(NavigationTest, RemainingDistanceShrinksUntilWithinStoppingDistance) {
    ASSERT_TRUE(world().Build(Floor()));
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    agent->set_stoppingDistance(1.5f);
    ASSERT_TRUE(agent->SetDestination({8, 0, 8}));
    float last = agent->remainingDistance();
    // From (-8, -8) to (8, 8) is 16 m along both axes, about 22.63 m in a straight line on the
    // open floor.
    EXPECT_NEAR(last, std::sqrt(2.0f) * 16.0f, 0.1f);
    bool shrinking = true;
    int frames = 0;
    RunUntil(
        [&] {
            float now = agent->remainingDistance();
            // The small allowance is for float rounding. One frame in which the distance grows
            // clears the flag for good.
            shrinking &= now <= last + 1e-4f;
            last = now;
            return frames++ > 0 && agent->velocity() == Vector3::zero();
        },
        900);
    EXPECT_TRUE(shrinking);
    EXPECT_LE(agent->remainingDistance(), 1.5f + 1e-3f);
    EXPECT_GT(agent->remainingDistance(), 1.3f);  // it stops there rather than running on to the end
    // Stopping short keeps the path, yet the agent must not creep on: ten more frames leave its
    // position exactly the same.
    EXPECT_TRUE(agent->hasPath());
    Vector3 at = agent->transform()->position();
    RunFrames(10);
    EXPECT_EQ(agent->transform()->position(), at);
}

TEST_F(NavigationTest, UnreachableTargetsGivePartialPathsToTheNearestReachablePoint) {
    NavMeshBuildInput in = FloorWithBuilding();
    // The pad spans x from 14 to 18 while the floor ends at x = 10, so 4 m without ground lie
    // between them.
    in.groundBoxes.push_back(NavMeshBox::Axis({16, -0.5f, 0}, {4, 1, 4}));  // a separate pad across a gap
    ASSERT_TRUE(world().Build(in));

    struct Case {
        const char* name;
        Vector3 target;
        Vector3 expectedEnd;  ///< roughly; the mesh keeps an agent radius from edges and walls
    };
    // The target inside the building is off centre, at z = -0.5, so that the wall at z = -2 is
    // clearly the nearest. From the exact middle all four walls would be equally far and the
    // expected end would be ambiguous.
    const Case cases[] = {
        {"inside the building", {0, 0, -0.5f}, {0, 0, -kHalfBuilding - 0.5f}},
        {"beyond the floor's edge", {0, 0, 30}, {0, 0, kHalfFloor - 0.5f}},
        {"high above the floor", {-6, 40, 6}, {-6, 0, 6}},
        {"on a pad that cannot be reached", {16, 0, 0}, {kHalfFloor - 0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshPath path;
        // A partial path still counts as success here, so a caller has to read the status to learn
        // that the target itself was not reached.
        ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, -6}, c.target, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
        EXPECT_LT(FlatDistance(path.corners.back(), c.expectedEnd), 0.5f);
        EXPECT_FALSE(PathCrossesBuilding(path.corners));

        NavMeshAgent* agent = MakeAgent({-6, 0, -6});
        ASSERT_TRUE(agent->SetDestination(c.target));
        EXPECT_TRUE(agent->hasPath());
        // The agent and the static query must agree on the same start and target, in status as
        // well as in end point.
        EXPECT_EQ(agent->pathStatus(), path.status);
        EXPECT_LT(Vector3::Distance(agent->pathEndPosition(), path.corners.back()), 1e-3f);
        WalkOutsideBuilding(agent);
        EXPECT_LT(Vector3::Distance(agent->transform()->position(), agent->pathEndPosition()), 0.05f);
        Destroy(agent->gameObject());
        RunFrames(1);
    }
}

TEST_F(NavigationTest, TurnedBuildingsAndTriangleGroundAreHonoured) {
    NavMeshBuildInput in;
    // The same floor as two triangles, one of them wound the other way round.
    in.groundMeshes.push_back({{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 3, 2}});
    // Turned by 45 degrees, the 4 m square has its corners on the axes, 2 * sqrt(2) or about 2.83
    // m from the centre.
    in.obstacles.push_back(NavMeshBox::Oriented({0, 1, 0}, {4, 2, 4}, Quaternion::Euler(0, 45, 0)));
    ASSERT_TRUE(world().Build(in));

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    // The floor is split along z = x, with the start in the first triangle and the goal in the
    // second. A complete path therefore needs both windings to be taken as ground.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    const float halfDiagonal = 2.0f * std::sqrt(2.0f);
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (float t = 0; t <= 1.0f; t += 0.01f) {
            Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], t);
            // The turned square is exactly the area where |x| + |z| is below half its diagonal, so
            // the sum alone tells whether a point is outside.
            ASSERT_GE(std::fabs(p.x) + std::fabs(p.z), halfDiagonal) << "at " << p.x << ", " << p.z;
        }
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-8, 0, 8}, 0.5f, hit));
}

TEST_F(NavigationTest, SamplePositionFindsTheNearestMeshPointWithinReach) {
    ASSERT_TRUE(world().Build(FloorWithBuilding()));
    NavMeshHit hit;
    // The point hangs 1 m above open floor, so the nearest mesh point is straight below it, at a
    // distance of 1.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, 5}, 2.0f, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_LT(FlatDistance(hit.position, {3, 0, 5}), 1e-3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.02f);
    EXPECT_NEAR(hit.distance, 1.0f, 0.02f);

    // Six metres up is beyond the reach of 2. The hit still holds the earlier success, so a miss
    // has to clear its flag.
    EXPECT_FALSE(NavMesh::SamplePosition({3, 6, 5}, 2.0f, hit));
    EXPECT_FALSE(hit.hit);
    // This point is inside the building, 0.5 m from the wall at z = 2, and the reach of 3 is
    // enough to find mesh outside.
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 1.5f}, 3.0f, hit));
    EXPECT_FALSE(InBuilding(hit.position));
}

TEST_F(NavigationTest, ResetPathAndIsStoppedHaltTheAgent) {
    ASSERT_TRUE(world().Build(Floor()));
    NavMeshAgent* agent = MakeAgent({-8, 0, 0});
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    RunFrames(30);
    ASSERT_GT(agent->transform()->position().x, -7.5f);

    // Stopping only pauses: the path stays, and clearing the flag lets the agent walk on without a
    // new destination. ResetPath below drops the path, so remaining distance and velocity become
    // zero at once.
    agent->set_isStopped(true);
    Vector3 held = agent->transform()->position();
    RunFrames(20);
    EXPECT_EQ(agent->transform()->position(), held);
    EXPECT_TRUE(agent->hasPath());
    agent->set_isStopped(false);
    RunFrames(20);
    EXPECT_GT(agent->transform()->position().x, held.x);

    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_EQ(agent->velocity(), Vector3::zero());
    held = agent->transform()->position();
    RunFrames(20);
    EXPECT_EQ(agent->transform()->position(), held);
}

TEST_F(NavigationTest, RebuildingAfterABuildingUnlocksReroutesAgents) {
    ASSERT_TRUE(world().Build(Floor()));
    // Half a metre off the middle, so that once the building stands, the way round on the +z side
    // is the shorter one.
    NavMeshAgent* agent = MakeAgent({-6, 0, 0.5f});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0.5f}));
    EXPECT_EQ(agent->path().corners.size(), 2u);
    RunFrames(5);

    GameObject* building = GameObject::Create("Warehouse");
    building->transform()->set_position({0, 1, 0});
    building->transform()->set_localScale({2 * kHalfBuilding, 2, 2 * kHalfBuilding});
    // The input given to Build held only the floor. Rebuild picks the building up from the scene
    // through this component, with position and scale giving the same 4 x 2 x 4 m box as
    // kBuilding.
    building->AddComponent<NavMeshBoxSource>();
    ASSERT_TRUE(world().Rebuild());
    EXPECT_EQ(world().buildCount(), 2);
    // No new destination was set after the rebuild: an agent already on its way must get a new
    // path to its old goal from Rebuild itself.
    EXPECT_GE(agent->path().corners.size(), 3u);
    EXPECT_FALSE(PathCrossesBuilding(agent->path().corners));
    WalkOutsideBuilding(agent);
    EXPECT_LT(FlatDistance(agent->transform()->position(), {6, 0, 0.5f}), 0.05f);

    // Once the building is gone again the way back is straight.
    building->SetActive(false);
    // An inactive object no longer counts as an obstacle, but the mesh changes only with this
    // rebuild.
    ASSERT_TRUE(world().Rebuild());
    ASSERT_TRUE(agent->SetDestination({-6, 0, 0.5f}));
    EXPECT_EQ(agent->path().corners.size(), 2u);
}

TEST_F(NavigationTest, DisabledAgentDoesNotMoveAndRefusesDestinations) {
    ASSERT_TRUE(world().Build(Floor()));
    NavMeshAgent* agent = MakeAgent({-8, 0, 0});
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    RunFrames(10);

    // Unlike isStopped, disabling drops the path, so the agent needs a new destination once it is
    // enabled again.
    agent->set_enabled(false);
    Vector3 held = agent->transform()->position();
    RunFrames(30);
    EXPECT_EQ(agent->transform()->position(), held);
    EXPECT_FALSE(agent->hasPath());
    // Cleared so that the count of one below belongs to the refused call alone.
    logs->Clear();
    EXPECT_FALSE(agent->SetDestination({8, 0, 0}));
    EXPECT_EQ(logs->Count(LogType::Error), 1);

    // The object may be moved while its agent is off (a tween back to its pad); it starts from there.
    agent->transform()->set_position({0, 0, 5});
    agent->set_enabled(true);
    ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
    // From (0, 0, 5) to (0, 0, 8) is 3 m. A position remembered from before the agent was
    // disabled, near x = -8, would give far more.
    EXPECT_NEAR(agent->remainingDistance(), 3.0f, 0.05f);
    RunFrames(10);
    EXPECT_GT(agent->transform()->position().z, 5.0f);
}

TEST_F(NavigationTest, AgentUnderAMovingParentWalksInWorldSpace) {
    ASSERT_TRUE(world().Build(Floor()));
    GameObject* cart = GameObject::Create("Cart");
    NavMeshAgent* agent = MakeAgent({-5, 0, 0}, cart->transform());
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    int frames = 0;
    RunUntil([&] {
        if (frames++ > 0 && agent->velocity() == Vector3::zero()) return true;
        // The cart carries its child 0.1 m along z in every frame, so the agent has to make up for
        // that drift to stay on its path in the world.
        cart->transform()->Translate({0, 0, 0.1f});
        return false;
    });
    // More than 10 m of drift means the walk lasted over a hundred frames. An agent that moved in
    // the cart's space would end that far from its goal.
    EXPECT_GT(cart->transform()->position().z, 10.0f);
    EXPECT_LT(FlatDistance(agent->transform()->position(), {5, 0, 0}), 0.05f);
}

TEST_F(NavigationTest, BadInputIsLoggedAndRefused) {
    // The agent is made before any mesh exists, which must be allowed; only asking it for a path
    // fails.
    NavMeshAgent* agent = MakeAgent({0, 0, 0});
    logs->Clear();
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));  // nothing built yet
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    // A failed query also marks the path invalid, so a caller that reuses the object cannot take
    // an older status for the new answer.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);

    ASSERT_TRUE(world().Build(Floor()));
    NavMeshBuildInput broken = Floor();
    broken.settings.cellSize = 0;
    EXPECT_FALSE(world().Build(broken));
    EXPECT_FALSE(world().Build(NavMeshBuildInput{}));  // no ground
    // Neither refused build replaces the mesh or raises the count: the one from the good input
    // stays in use.
    EXPECT_TRUE(world().hasMesh());
    EXPECT_EQ(world().buildCount(), 1);

    // A target high above the floor is brought down to the mesh, as the test of unreachable
    // targets shows, but an agent this far off it has nowhere to start from.
    agent->transform()->set_position({0, 30, 0});  // far above the floor
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_FALSE(agent->hasPath());
    // NaN makes every ordered comparison false, so it needs a refusal of its own.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {NAN, 0, 0}, path));
    EXPECT_GE(logs->Count(LogType::Error), 4);
}

// A later run loads the kept mesh instead of building it; a damaged or torn one is built again.
TEST_F(NavigationTest, AKeptMeshIsLoadedByALaterRunAndADamagedOneIsBuiltAgain) {
    namespace fs = std::filesystem;
    const test::TempDir store;
    NavMeshBuildInput input = FloorWithBuilding();
    input.groundMeshes.push_back({{{11, 0, -2}, {11, 0, 2}, {15, 0, 2}, {15, 0, -2}}, {0, 1, 2, 0, 2, 3}});  // a pad
    input.storeFolder = store.path() / "NavMeshes";
    // Drops the meshes held in memory, so that Build has to turn to the folder.
    NavigationWorld::ForgetBuiltMeshesForTest();
    ASSERT_TRUE(world().Build(input));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(input.storeFolder)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const fs::path kept = files[0];
    NavMeshPath built;
    // This path and the polygon count are the reference that every later load or rebuild must
    // match.
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, built));
    const int polygons = world().polygonCount();
    // Contents cannot tell a file that was read from one that was rebuilt, because a rebuild
    // writes the same bytes. A replaced file gets another inode, which does tell them apart. Zero
    // stands for a file that could not be examined.
    auto inode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // Each case damages this intact copy, so the damage of one case does not carry over into the
    // next.
    const std::string good = *AtomicFile::Read(kept);
    auto tile = [](std::function<void(KeptTile&)> change) {
        // Captures by value because the returned function outlives this call.
        return [change](const std::string& s) { return WithTile(s, change); };
    };

    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;  ///< null: the file is left as it is
        // The default is for damage that the hash reveals. Resealed files pass the hash, so they
        // name the later check that has to stop them.
        const char* said = "torn or changed";            ///< why the warning calls it damaged
    };
    // The undamaged case comes first, while the file is still the one the first build wrote.
    const Case cases[] = {
        {"kept", nullptr},
        {"one byte of the mesh changed",
         [](std::string s) {
             // XOR with a value other than zero is sure to change the byte, whatever it held.
             s[s.size() / 2] ^= 0x5a;
             return s;
         }},
        {"torn", [](std::string s) { return s.substr(0, s.size() - 9); }},
        {"empty", [](std::string) { return std::string(); }},
        // Written with a right hash: only the tile check stands between these and Detour's reads.
        {"another tile version", tile([](KeptTile& t) { t.header->version = DT_NAVMESH_VERSION - 1; }),
         "bad tile magic or version"},
        {"counts that do not fit the size", tile([](KeptTile& t) { ++t.header->vertCount; }), "bad tile size"},
        {"a negative count", tile([](KeptTile& t) { t.header->detailTriCount = -1; }), "bad tile counts"},
        {"no room for links", tile([](KeptTile& t) { t.header->maxLinkCount = 0; }), "bad tile counts"},
        {"an off-mesh polygon", tile([](KeptTile& t) { t.polys[0].setType(DT_POLYTYPE_OFFMESH_CONNECTION); }),
         "bad tile polygon"},
        {"a polygon of seven corners", tile([](KeptTile& t) { t.polys[0].vertCount = DT_VERTS_PER_POLYGON + 1; }),
         "bad tile polygon"},
        {"a corner past the vertices",
         tile([](KeptTile& t) { t.polys[0].verts[1] = static_cast<unsigned short>(t.header->vertCount); }),
         "bad tile polygon"},
        {"a neighbour past the polygons",
         tile([](KeptTile& t) { t.polys[0].neis[0] = static_cast<unsigned short>(t.header->polyCount + 1); }),
         "bad tile polygon"},
        {"a detail mesh past the triangles",
         tile([](KeptTile& t) { t.details[0].triBase = static_cast<unsigned>(t.header->detailTriCount); }),
         "bad tile detail mesh"},
        {"a polygon without detail triangles", tile([](KeptTile& t) { t.details[0].triCount = 0; }),
         "bad tile detail mesh"},
        {"a detail triangle of one corner",
         tile([](KeptTile& t) { std::memset(t.detailTris + 4 * t.details[0].triBase, 0, 4 * t.details[0].triCount); }),
         "bad tile detail mesh"},
        {"a polygon whose detail has no outline", tile([](KeptTile& t) {
             // The fourth byte of a detail triangle marks the edges that lie on the polygon's
             // outline. With all of them zero, no triangle has an outer edge.
             for (int i = 0; i < t.details[0].triCount; ++i) t.detailTris[4 * (t.details[0].triBase + i) + 3] = 0;
         }),
         "bad tile detail mesh"},
        {"a detail corner past its polygon's", tile([](KeptTile& t) { t.detailTris[0] = 200; }),
         "bad tile detail mesh"},
        {"a bounding-volume leaf past the polygons", tile([](KeptTile& t) { t.nodes[0].i = t.header->polyCount; }),
         "bad tile bounding volumes"},
        {"a bounding-volume skip past the end", tile([](KeptTile& t) {
             // A negative index in Detour's tree is the number of nodes to skip when a box is
             // missed. A skip of the node count plus one leaves the array from any node.
             for (int i = 0; i < t.header->bvNodeCount; ++i)
                 if (t.nodes[i].i < 0) t.nodes[i].i = -t.header->bvNodeCount - 1;
         }),
         "bad tile bounding volumes"},
        {"a tile of no width", tile([](KeptTile& t) { t.header->bmax[0] = t.header->bmin[0]; }), "bad tile bounds"},
        {"a vertex not a number", tile([](KeptTile& t) { t.verts[4] = NAN; }), "bad tile vertices"},
        {"a vertex far off its tile", tile([](KeptTile& t) { t.verts[3] = 1e30f; }), "bad tile vertices"},
        {"a tile far from its ground, with bounds to match",
         [](const std::string& s) {
             // The bounds stored in the body and those in the tile move together by 1000, so they
             // still agree with each other. Only a comparison with the input's own ground can
             // notice.
             const std::string moved = Resealed(s, [](std::string& body) {
                 uint64_t keySize = 0;
                 std::memcpy(&keySize, body.data(), sizeof keySize);
                 float bounds[6];  // after the settings
                 // The body starts with an 8-byte key size, the key and the settings; the bounds
                 // come next.
                 char* at = body.data() + sizeof keySize + keySize + sizeof(NavMeshBuildSettings);
                 std::memcpy(bounds, at, sizeof bounds);
                 // The six floats are the lowest x, y, z and then the highest, so 0 and 3 are the
                 // two x values.
                 bounds[0] += 1000, bounds[3] += 1000;
                 std::memcpy(at, bounds, sizeof bounds);
             });
             return WithTile(moved, [](KeptTile& t) {
                 t.header->bmin[0] += 1000, t.header->bmax[0] += 1000;
                 for (int i = 0; i < t.header->vertCount; ++i) t.verts[3 * i] += 1000;
             });
         },
         "bad tile bounds"},
        {"settings other than the input's",
         [](const std::string& s) {
             return Resealed(s, [](std::string& body) {
                 uint64_t keySize = 0;
                 std::memcpy(&keySize, body.data(), sizeof keySize);
                 const float radius = 5;  // the settings start with the agent's radius
                 // The key stays that of the input while the stored radius differs, so matching
                 // the key alone would accept a mesh made for another agent.
                 std::memcpy(body.data() + sizeof keySize + keySize, &radius, sizeof radius);
             });
         },
         "its settings are not those of its input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damage) {
            ASSERT_TRUE(AtomicFile::Write(kept, c.damage(good)));
        }
        // Taken after the damage is written, so that a different inode afterwards can come only
        // from Build.
        const ino_t before = inode(kept);
        NavigationWorld::ForgetBuiltMeshesForTest();
        logs->Clear();
        ASSERT_TRUE(world().Build(input));
        EXPECT_EQ(world().polygonCount(), polygons);
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
        EXPECT_EQ(path.corners, built.corners);
        EXPECT_EQ(inode(kept) == before, !c.damage) << "a kept mesh is read, a damaged one replaced";
        EXPECT_EQ(logs->Count(LogType::Warning), c.damage ? 1 : 0);
        if (c.damage) {
            EXPECT_TRUE(logs->Contains(std::string("is damaged (") + c.said + ")"));
        }
        // After every case the file is again byte for byte the first one, which also requires a
        // build to be repeatable.
        EXPECT_EQ(*AtomicFile::Read(kept), good);
    }
    EXPECT_TRUE(world().LoadKeptForTest(good));
    // Without its first byte the file is refused, and the mesh already in use stays.
    EXPECT_FALSE(world().LoadKeptForTest(good.substr(1)));
    EXPECT_EQ(world().polygonCount(), polygons);

    // Meshes of layouts that changed do not pile up.
    for (int i = 0; i < 20; ++i) {
        const fs::path old = input.storeFolder / ("old" + std::to_string(i) + ".navmesh");
        ASSERT_TRUE(AtomicFile::Write(old, "x"));
        // The ages run from 20 hours for old0 down to 1 hour for old19, all older than the kept
        // mesh.
        fs::last_write_time(old, fs::last_write_time(kept) - std::chrono::hours(20 - i));
    }
    NavigationWorld::ForgetBuiltMeshesForTest();
    NavMeshBuildInput moved = input;
    // Moving an obstacle by 1 m makes this another input, so a second mesh is built and stored
    // beside the first.
    moved.obstacles[0].center.x += 1;
    ASSERT_TRUE(world().Build(moved));
    int count = 0;
    for (const auto& e : fs::directory_iterator(input.storeFolder)) count += e.path().extension() == ".navmesh";
    // Twenty old files, the kept one and the new one make 22, and storing trims them to 16. The
    // six that go are the oldest, so old0 is gone while the kept mesh remains.
    EXPECT_EQ(count, 16);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(input.storeFolder / "old0.navmesh"));
}

TEST_F(NavigationTest, PrefabsCanSetTheAgentsFields) {
    const TypeInfo* type = TypeRegistry::Find("NavMeshAgent");
    ASSERT_NE(type, nullptr);
    // Plain numbers need neither object references nor assets, so those two do nothing here, while
    // any error reported during loading fails the test.
    struct NoContext : LoadContext {
        void DeferReference(const std::string&, std::function<void(GameObject*)>) override {}
        std::shared_ptr<Asset> LoadAsset(const std::string&, std::type_index) override { return nullptr; }
        void Error(const std::string& m) override { ADD_FAILURE() << m; }
    } ctx;
    NavMeshAgent* agent = MakeAgent({0, 0, 0});
    const std::pair<const char*, float> values[] = {{"speed", 2},         {"angularSpeed", 240},
                                                    {"acceleration", 12}, {"stoppingDistance", 0.8f},
                                                    {"radius", 0.3f},     {"height", 1.7f}};
    for (auto& [name, value] : values) {
        auto it =
            std::find_if(type->fields.begin(), type->fields.end(), [&](const FieldInfo& f) { return f.name == name; });
        ASSERT_NE(it, type->fields.end()) << name;
        it->load(*agent, Json(value), ctx);
    }
    // Exact comparison is fine: a float survives the trip through a JSON number and back
    // unchanged.
    EXPECT_EQ(agent->speed(), 2.0f);
    EXPECT_EQ(agent->angularSpeed(), 240.0f);
    EXPECT_EQ(agent->acceleration(), 12.0f);
    EXPECT_EQ(agent->stoppingDistance(), 0.8f);
    EXPECT_EQ(agent->radius(), 0.3f);
    EXPECT_EQ(agent->height(), 1.7f);
}

}  // namespace
