// One player frame with a typical busy scene: 2,000 updating components and 500 endless yoyo moves.
#include <benchmark/benchmark.h>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "BenchPlayer.h"
#include "tween/Tween.h"

namespace {

class Spinner : public eng::Component {
    ENG_TYPE(Spinner, eng::Component)
public:
    void Update() override { angle += speed; }
    float angle = 0, speed = 0.5f;
};

// The first argument is the number of spinners and the second the number of moves, so a run with a
// 0 times one kind of work without the other. All objects are created before the loop and kept
// through it, so no iteration pays for the setup.
void BM_Frame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int tweens = static_cast<int>(state.range(1));
    BenchPlayer player("frame-bench");

    for (int i = 0; i < components; ++i) eng::GameObject::Create("spinner")->AddComponent<Spinner>();
    tween::SetCapacity(tweens, 0);
    for (int i = 0; i < tweens; ++i) {
        eng::Transform* t = eng::GameObject::Create("mover")->transform();
        // Durations rise from 0.5 s by 1 ms a move, so the last of 500 takes 0.999 s and the turns
        // spread over many frames instead of falling on one.
        tween::Move(t, {static_cast<float>(i % 10), 1, 0}, 0.5f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, tween::LoopType::Yoyo)
            .SetEase(tween::Ease::InOutSine);
    }
    player->Frame(1.0f / 60.0f);  // starts, first captures

    for (auto _ : state) player->Frame(1.0f / 60.0f);
    state.counters["tweens"] = static_cast<double>(tween::ActiveCount());
}
BENCHMARK(BM_Frame)->Args({2000, 500})->Args({2000, 0})->Args({0, 500})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
