// Start-up cost of the game data: the thirteen compiled tables, the global configuration and the
// English dictionary, read through the game's readers.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/CsvLocalizationHelper.h"
#include "framework/LocalizationComponent.h"
#include "tools/content-validator/ContentValidator.h"

namespace {

void BM_LoadAllTables(benchmark::State& state) {
    // Declared outside the loop so that the counter can read it afterwards; it stays 0 when the
    // first load already fails.
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::string> violations;
        auto content = RKGame::LoadGameContent(TW_BENCH_RESOURCES, RKGame::ContentForm::Binary, violations);
        if (!violations.empty()) {
            // Only the first violation is reported. SkipWithError does not leave the loop by
            // itself, hence the break.
            state.SkipWithError(violations.front().c_str());
            break;
        }
        // Assigned, not added up, so the counter shows the rows of three tables from one load,
        // however many iterations ran.
        rows = content.factoryUpgradeConfig->Count() + content.sound->Count() + content.uiForm->Count();
        benchmark::DoNotOptimize(content);

        std::ifstream in(std::string(TW_BENCH_RESOURCES) + "/Localization/uiText_English.csv", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A new dictionary each time, so no pass meets entries left by the one before.
        auto dictionary = std::make_unique<gf::LocalizationComponent>();
        RKGame::CsvLocalizationHelper helper;
        // The view points into the buffer of text, which therefore has to outlive the parse.
        if (!helper.ParseData(*dictionary, text.view(), {})) {
            state.SkipWithError("the English dictionary did not parse");
            break;
        }
        benchmark::DoNotOptimize(dictionary);
    }
    state.counters["rows_sampled"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
