// The entry object's own pieces: build information and the file log's line format.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/FileLogHelper.h"
#include "game/ProcedurePreload.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

using EntryTest = test::Headless;

// Each text goes through SetBuildInfoText and InitBuildInfo on a component of its own, and
// GetBuildInfo stays null unless parsing succeeds. Empty text gets its own message, while JSON cut
// short and a value of the wrong type share another.
TEST_F(EntryTest, BuildInfoParsesOrOnlyLogs) {
    struct Case {
        const char* text;
        bool parsed;
        const char* log;
    };
    const Case cases[] = {
        {R"({"GameVersion":"1.2.3","InternalGameVersion":7,"AndroidAppUrl":"market://x"})", true, nullptr},
        {"", false, "Build info can not be found or empty."},
        {"{\"GameVersion\":", false, "Parse build info failure."},
        {R"({"InternalGameVersion":"seven"})", false, "Parse build info failure."},
    };
    for (const Case& c : cases) {
        // Two neighbouring cases expect the same message, so a line left from the first would
        // satisfy the second.
        logs->Clear();
        auto* data = eng::GameObject::Create("Entry")->AddComponent<BuiltinDataComponent>();
        data->SetBuildInfoText(c.text);
        data->InitBuildInfo();
        EXPECT_EQ(data->GetBuildInfo() != nullptr, c.parsed) << c.text;
        if (c.log) {
            EXPECT_TRUE(logs->Contains(c.log)) << c.text;
        }
        eng::DestroyImmediate(data->gameObject());
    }
    // The loop checks only whether there is a result; a new component then shows that the fields
    // carry the parsed values.
    auto* data = eng::GameObject::Create("Entry")->AddComponent<BuiltinDataComponent>();
    data->SetBuildInfoText(cases[0].text);
    data->InitBuildInfo();
    ASSERT_NE(data->GetBuildInfo(), nullptr);
    EXPECT_EQ(data->GetBuildInfo()->GameVersion, "1.2.3");
    EXPECT_EQ(data->GetBuildInfo()->InternalGameVersion, 7);
    EXPECT_EQ(data->GetBuildInfo()->AndroidAppUrl, "market://x");
}

// A null pointer means the part is missing and is named in angle brackets, while a pointer to an
// empty string is a part that exists and prints as nothing. Each part ends with its own line
// break.
TEST(FileLogHelperFormat, MissingPartsAreNamedAndEmptyTextStaysEmpty) {
    const std::string msg = "boss moved", empty;
    EXPECT_EQ(FileLogHelper::FormatLine("2026-01-02 03:04:05.006", eng::LogType::Warning, &msg, nullptr),
              "[2026-01-02 03:04:05.006][Warning] boss moved\n<Empty StackTrace>\n");
    EXPECT_EQ(FileLogHelper::FormatLine("t", eng::LogType::Error, nullptr, &empty), "[t][Error] <Empty Message>\n\n");
    EXPECT_EQ(FileLogHelper::FormatLine("t", eng::LogType::Log, &empty, nullptr), "[t][Log] \n<Empty StackTrace>\n");
}

// Whichever of the configuration and the thirteen tables comes last, the proxies are set up once, by
// the fourteenth load, and the two shares add up to 0.3.
TEST(PreloadCounting, ProxiesOnceAtTheFourteenthLoadWhateverTheOrder) {
    // The configuration comes first, in the middle and last among the fourteen loads.
    for (int configAt : {0, 6, 13}) {
        LoadCounter counter(13, ProcedurePreload::ConfigShare, ProcedurePreload::TablesShare);
        float progress = 0;
        std::vector<int> proxiesAt;
        for (int i = 0; i < 14; ++i) {
            const LoadCounter::Step step = i == configAt ? counter.ConfigLoaded() : counter.TableLoaded();
            progress += step.progress;
            if (step.initProxies) proxiesAt.push_back(i);
        }
        // Comparing the whole list checks both rules at once: a single entry means one setup, and
        // index 13 is the fourteenth load.
        EXPECT_EQ(proxiesAt, std::vector<int>{13}) << "configuration at " << configAt;
        // Fourteen float additions leave rounding errors, hence the tolerance.
        EXPECT_NEAR(progress, 0.3f, 1e-6f) << "configuration at " << configAt;
    }
}

}  // namespace
}  // namespace RKGame
