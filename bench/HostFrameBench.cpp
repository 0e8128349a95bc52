// The busy tenth floor with full treasuries in the desktop host's 540 x 1200 window, drawn by the
// host's own renderer (Mesa's software rasteriser when there is no GPU): per frame, the CPU time of
// the game's update and of the drawing. Needs a display that fits the window; run it as
// `xvfb-run -a -s '-screen 0 1400x1800x24' build/release/bench/HostFrameBench`.
// As in the host, a frame is shown while the next one is gathered, so that the rasteriser's threads
// finish it during the next update.
// Wall times need the CPUs: with the kernel's autogroups every other session's busy process takes an
// equal share whatever its nice level, and the rasteriser threads then wait in the run queue.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchPlayer.h"
#include "BusyFloor.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "host/DebugFloor.h"
#include "host/DrawList.h"
#include "host/GlApi.h"
#include "host/GlRenderer.h"
#include "host/GlyphAtlas.h"
#include "host/HostOverlay.h"
#include "host/HostWindow.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 45.0;

double CpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
double ThreadMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
double ProcessMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double WallMs() { return CpuMs(CLOCK_MONOTONIC); }

void BM_HostFloor10Frame(benchmark::State& state) {
    // Measure the software path even where a GPU is present; an explicit setting wins.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    eng::Debug::SetEchoToStderr(false);

    host::HostWindow window;
    std::string error;
    if (!window.Open(540, 1200, error)) {
        state.SkipWithError(std::string("cannot open the host window (")
                                .append(error)
                                .append("); run under a display, e.g. xvfb-run -a HostFrameBench")
                                .c_str());
        return;
    }
    host::GlRenderer renderer;
    if (!renderer.Init(error)) {
        state.SkipWithError(std::string("the host renderer did not start: ").append(error).c_str());
        return;
    }
    // HOSTFRAME_ONE_THREAD=1 draws the shadow map on the drawing thread, as --one-draw-thread does.
    if (!std::getenv("HOSTFRAME_ONE_THREAD")) window.LendSharedContext(renderer);
    host::GlyphAtlas atlas{2048};
    host::FrameCollector collector{atlas};
    host::FrameDrawList list;
    host::UiLayer overlay;
    const host::WindowEvents events;
    const int width = window.pixelWidth(), height = window.pixelHeight();

    const BenchDir userDir("hostframe");
    const std::filesystem::path& user = userDir.path();
    {
        eng::Player player(PackagedGameOptions(user));
        eng::Screen::SetSize(width, height);
        // Drawing runs inside the frame, as in the host; its time is taken out of the update's.
        bool drawing = false;
        double collectMs = 0, glMs = 0, glAllThreadsMs = 0, drawWallMs = 0, presentWallMs = 0;
        player.AddSystem(eng::FramePhase::Render, [&] {
            if (!drawing) return;
            const double t0 = ThreadMs(), w0 = WallMs();
            collector.Collect(player, list, false);
            const double t1 = ThreadMs(), p1 = ProcessMs(), s0 = WallMs();
            window.ShowDrawn();
            presentWallMs += WallMs() - s0;
            renderer.Draw(list, atlas, width, height);
            overlay.Clear();
            host::BuildHostOverlay(overlay, atlas, width, height);
            renderer.DrawOverlay(overlay, atlas, width, height);
            window.FrameDrawn();
            collectMs += t1 - t0;
            glMs += ThreadMs() - t1;
            glAllThreadsMs += ProcessMs() - p1;
            drawWallMs += WallMs() - w0;
        });

        if (!host::StartBusyFloor(player, 10)) {
            state.SkipWithError("floor 10 did not come up");
        } else {
            host::FillBossStack(player);
            host::FillTreasuries(player);
            host::SettleAds(player);
            const size_t riding = busyfloor::RidingItems();
            drawing = state.range(0) != 0;
            // Warm the renderer's caches and the glyph atlas before measuring.
            for (int i = 0; i < 30; ++i) {
                window.Pump(events);
                player.Frame(busyfloor::kFrame);
                if (!drawing) window.Swap();
            }
            collectMs = glMs = glAllThreadsMs = drawWallMs = presentWallMs = 0;
            double updateMs = 0;
            for (auto _ : state) {
                window.Pump(events);
                const double drawn = collectMs + glMs;
                const double t0 = ThreadMs();
                player.Frame(busyfloor::kFrame);
                updateMs += ThreadMs() - t0 - (collectMs + glMs - drawn);
                if (!drawing) window.Swap();
            }
            // HOSTFRAME_SHOT=FILE keeps a picture of the drawn frame, to compare looks before and after.
            const double n = double(state.iterations());
            if (const char* shot = std::getenv("HOSTFRAME_SHOT"); shot && drawing) {
                player.Frame(busyfloor::kFrame);
                if (!renderer.SavePng(width, height, shot)) state.SkipWithError("cannot save HOSTFRAME_SHOT");
            }
            if (n > 0 && drawing) {
                state.counters["update_ms"] = updateMs / n;
                state.counters["update_budget_pct"] = 100.0 * updateMs / n / kBudgetMs;
                state.counters["collect_ms"] = collectMs / n;
                state.counters["gl_ms"] = glMs / n;
                state.counters["draw_ms"] = (collectMs + glMs) / n;
                state.counters["gl_all_threads_ms"] = glAllThreadsMs / n;
                state.counters["draw_wall_ms"] = drawWallMs / n;
                state.counters["present_wall_ms"] = presentWallMs / n;
            } else if (n > 0) {
                state.counters["update_ms"] = updateMs / n;
                state.counters["update_budget_pct"] = 100.0 * updateMs / n / kBudgetMs;
            }
            state.counters["meshes"] = double(renderer.meshCacheSize());
            state.counters["mesh_calls"] = double(renderer.meshCalls());
            state.counters["instances"] = double(renderer.meshInstances());
            state.counters["triangles"] = double(renderer.meshTriangles());
            state.counters["riding"] = double(riding);
            state.counters["width"] = width;
            state.counters["height"] = height;
            if (const GLubyte* name = host::gl::GetString(GL_RENDERER))
                state.SetLabel(reinterpret_cast<const char*>(name));
        }
    }
}
// draw:0 runs the same frames in the open window without drawing them.
BENCHMARK(BM_HostFloor10Frame)->ArgName("draw")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
