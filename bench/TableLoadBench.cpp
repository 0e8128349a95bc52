// Start-up cost of the game data: the thirteen compiled tables and the global configuration, read
// through the game's readers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/content-validator/ContentValidator.h"

namespace {

void BM_LoadAllTables(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::string> violations;
        auto content = RKGame::LoadGameContent(TW_BENCH_RESOURCES, RKGame::ContentForm::Binary, violations);
        if (!violations.empty()) {
            state.SkipWithError(violations.front().c_str());
            break;
        }
        rows = content.factoryUpgradeConfig->Count() + content.sound->Count() + content.uiForm->Count();
        benchmark::DoNotOptimize(content);
    }
    state.counters["rows_sampled"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
