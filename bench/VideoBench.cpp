// The video player's share of a frame while an ad video plays: one new picture of a 720x1280 H.264
// video decoded and drawn into its render texture, on the main thread. Also the same picture scaled
// into a half-size texture. The video is made with the ffmpeg tool when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchPlayer.h"
#include "engine/GameObject.h"
#include "engine/video/VideoPlayer.h"

namespace {

std::filesystem::path MakeVideo() {
    static const std::filesystem::path file = [] {
        auto p = std::filesystem::temp_directory_path() / "tarnwick-video-bench.mp4";
        const std::string cmd =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=720x1280:r=30:d=4 "
            "-pix_fmt yuv420p -c:v libx264 '" +
            p.string() + "' > /dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 ? p : std::filesystem::path();
    }();
    return file;
}

void BM_VideoPicture(benchmark::State& state) {
    const auto file = MakeVideo();
    if (file.empty()) {
        state.SkipWithError("the ffmpeg tool could not make the video");
        return;
    }
    BenchPlayer player("video-bench");
    auto* v = eng::GameObject::Create("Video")->AddComponent<eng::VideoPlayer>();
    v->set_playOnAwake(false);
    v->set_isLooping(true);
    v->set_url(file.string());
    const int side = int(state.range(0));
    v->set_targetTexture(std::make_shared<eng::RenderTexture>(720 * side / 100, 1280 * side / 100));
    v->Play();
    player->Frame(1.0f / 30);
    int64_t pictures = 0;
    for (auto _ : state) {
        const int64_t before = v->frame();
        player->Frame(1.0f / 30);
        pictures += v->frame() != before;
    }
    state.counters["pictures"] = benchmark::Counter(double(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideoPicture)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
