// One physics step of a busy factory floor: 200 static boxes (most of them building triggers, some
// walls), 300 goods items riding kinematic trigger bodies across them, and the boss walking about.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "BenchPlayer.h"

using namespace eng;

namespace {

struct Floor {
    BenchPlayer player{"physics-bench"};
    std::vector<Transform*> items;
    Transform* boss = nullptr;
    int triggerContacts = 0;

    Floor() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0, 1);
        // A 20 x 10 layout of buildings on a 6-unit pitch; every fourth one a solid wall.
        for (int i = 0; i < 200; ++i) {
            GameObject* b = GameObject::Create("building");
            b->transform()->set_position({(i % 20) * 6.0f, 0, (i / 20) * 6.0f});
            b->transform()->set_eulerAngles({0, u(rng) * 90, 0});
            auto* box = b->AddComponent<BoxCollider>();
            box->set_size({2 + 2 * u(rng), 2, 2 + 2 * u(rng)});
            box->set_isTrigger(i % 4 != 0);
        }
        for (int i = 0; i < 300; ++i) {
            GameObject* g = GameObject::Create("goods");
            g->transform()->set_position({u(rng) * 114, 0.5f, u(rng) * 54});
            g->AddComponent<Rigidbody>()->set_isKinematic(true);
            auto* c = g->AddComponent<BoxCollider>();
            c->set_size({0.5f, 0.5f, 0.5f});
            c->set_isTrigger(true);
            items.push_back(g->transform());
        }
        GameObject* b = GameObject::Create("boss");
        b->transform()->set_position({3, 0, 3});
        b->AddComponent<Rigidbody>();
        b->AddComponent<CapsuleCollider>()->set_radius(0.5f);
        boss = b->transform();
    }

    void Move(int64_t step) {
        // Goods ride belts along X at 0.05 a step and wrap around the floor.
        for (Transform* t : items) {
            Vector3 p = t->localPosition();
            p.x += 0.05f;
            if (p.x > 114) p.x -= 114;
            t->set_localPosition(p);
        }
        float a = step * 0.01f;
        boss->Translate(Vector3{std::cos(a), 0, std::sin(a)} * 0.175f, Space::World);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Floor floor;
    PhysicsWorld& world = floor.player->Service<PhysicsWorld>();
    int64_t step = 0;
    for (int i = 0; i < 50; ++i) {  // warm up the grid and the contact lists
        floor.Move(step++);
        world.Step();
    }
    for (auto _ : state) {
        floor.Move(step++);
        world.Step();
    }
    state.counters["colliders"] = double(world.colliderCount());
    state.counters["contacts"] = double(world.contactCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The moving alone, to subtract from the step above.
void BM_MoveOnly(benchmark::State& state) {
    Floor floor;
    int64_t step = 0;
    for (auto _ : state) {
        floor.Move(step++);
        for (Transform* t : floor.items) benchmark::DoNotOptimize(t->localToWorldMatrix());
    }
}
BENCHMARK(BM_MoveOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
