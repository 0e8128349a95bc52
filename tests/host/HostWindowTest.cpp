// The desktop executable end to end: a virtual display shows the launch page, a scripted click on
// play leads to the floor with the HUD on top, a resized window keeps the HUD's layout, and a video
// plays over the window. The window runs need Xvfb (installed by scripts/setup) and are skipped
// without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Json.h"
#include "engine/ui/Texture2D.h"
#include "platform/MediaFiles.h"
#include "support/Headless.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<eng::Color32> px;  ///< rows from the top
    eng::Color32 At(int x, int y) const { return px[size_t(y) * width + x]; }
};

float Luma(eng::Color32 c) { return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.0f; }
float Distance(eng::Color32 a, eng::Color32 b) {
    return (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) / (3.0f * 255.0f);
}

class HostWindowTest : public test::Headless {
protected:
    static bool HaveDisplay() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

    /// Runs the host with `args` (fast, muted, on this test's user folder); the exit code.
    int Host(const std::string& args, bool window = true) {
        std::string cmd = "SDL_AUDIODRIVER=dummy ";
        // Parallel test processes start their displays from different numbers, so that -a's
        // search for a free one does not race.
#if defined(__SANITIZE_ADDRESS__)
        // The display's client libraries (D-Bus, the GL driver, unloaded before the report) leave a few
        // allocations behind; the game's own leaks are caught by the headless runs.
        if (window) cmd.append("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ");
#endif
        if (window)
            cmd.append("xvfb-run -a -n ")
                .append(std::to_string(100 + getpid() % 800))
                .append(" -s '-screen 0 1400x1800x24' ");
        cmd.append(TW_HOST_EXE).append(" --fast --mute --user-dir '").append(userDir.path().string()).append("' ");
        cmd.append(args).append(" > '").append((out.path() / "host.log").string()).append("' 2>&1");
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    /// An option writing `name` into the test's output folder at time `t`.
    std::string At(const char* option, const std::string& name, const char* t) const {
        return std::string(option).append(" '").append((out.path() / name).string()).append("@").append(t).append("' ");
    }
    std::string Log() const {
        std::ifstream f(out.path() / "host.log");
        std::stringstream s;
        s << f.rdbuf();
        std::string text = s.str();
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }
    eng::Json Dump(const std::string& name) const {
        std::ifstream f(out.path() / name);
        return eng::Json::parse(f, nullptr, false);
    }
    static const eng::Json* Graphic(const eng::Json& dump, const std::string& suffix) {
        for (auto& g : dump["graphics"]) {
            const std::string p = g["path"];
            if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) return &g;
        }
        return nullptr;
    }
    static eng::Rect RectOf(const eng::Json& g) {
        auto& r = g["rect"];
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    Shot Png(const std::string& name) const {
        std::ifstream f(out.path() / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        eng::Texture2D t;
        Shot s;
        if (!t.LoadImage(bytes)) return s;
        s.width = t.width();
        s.height = t.height();
        s.px.resize(size_t(s.width) * s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) s.px[size_t(y) * s.width + x] = t.GetPixel32(x, s.height - 1 - y);
        return s;
    }
    static size_t DistinctColours(const Shot& s) {
        std::set<uint32_t> seen;
        for (auto c : s.px) seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        return seen.size();
    }
    /// Bright text on the darker cell behind it, inside `r`.
    static void ExpectLabelDrawn(const Shot& s, eng::Rect r) {
        int bright = 0, dark = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(s.height, int(r.yMax())); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(s.width, int(r.xMax())); ++x) {
                const float l = Luma(s.At(x, y));
                bright += l > 0.85f;
                dark += l < 0.5f;
            }
        EXPECT_GT(bright, 15) << "no text in the coin label";
        EXPECT_GT(dark, 15) << "no cell behind the coin label";
    }

    test::TempDir out;
    static constexpr const char* kToHud =
        "--frames 2500 --click-ui FirstLaunch/PlayButton@30 --until-ui CoinCell/Count ";
};

TEST_F(HostWindowTest, PlayLeadsFromTheLaunchPageToTheFloorWithTheHudOnTop) {
    if (!HaveDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(Host(std::string(kToHud) + At("--screenshot", "launch.png", "30") + At("--dump-ui", "launch.json", "30") +
                   At("--screenshot", "game.png", "+20") + At("--dump-ui", "game.json", "+20")),
              0)
        << Log();

    const Shot launch = Png("launch.png"), game = Png("game.png");
    ASSERT_EQ(game.width, 540);
    ASSERT_EQ(game.height, 1200);
    ASSERT_EQ(launch.width, 540);
    EXPECT_GT(DistinctColours(launch), 50u) << "the launch page looks blank";
    const eng::Json launchDump = Dump("launch.json");
    ASSERT_TRUE(launchDump.is_object());
    EXPECT_NE(Graphic(launchDump, "FirstLaunch/PlayButton"), nullptr);

    const eng::Json dump = Dump("game.json");
    ASSERT_TRUE(dump.is_object());
    const eng::Json* coin = Graphic(dump, "CoinCell/Count");
    ASSERT_NE(coin, nullptr);
    const eng::Rect label = RectOf(*coin);
    EXPECT_LT(label.yMax(), game.height * 0.2f) << "the coin label is not at the top";
    ExpectLabelDrawn(game, label);
    EXPECT_GT(DistinctColours(game), 8u);

    // The floor: the camera clears to its background, and whatever meshes it draws show over it.
    ASSERT_FALSE(dump["passes"].empty());
    const auto& pass = dump["passes"][0];
    ASSERT_TRUE(pass["clears"].get<bool>());
    const eng::Color32 bg(eng::Color(pass["background"][0], pass["background"][1], pass["background"][2]));
    int other = 0, total = 0;
    for (int y = int(game.height * 0.3f); y < int(game.height * 0.8f); y += 3)
        for (int x = 0; x < game.width; x += 3) {
            ++total;
            other += Distance(game.At(x, y), bg) > 0.08f;
        }
    if (pass["meshes"].get<int>() > 0)
        EXPECT_GT(other, total / 20) << "meshes were drawn but the floor shows only the background";
    else
        EXPECT_LT(other, total / 2) << "the empty floor is not the camera's background";
    // Not the launch page any more.
    EXPECT_GT(Distance(game.At(game.width / 2, game.height / 2), launch.At(launch.width / 2, launch.height / 2)),
              0.05f);
}

TEST_F(HostWindowTest, AResizedWindowKeepsTheHudLayout) {
    if (!HaveDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(Host(std::string(kToHud) + At("--dump-ui", "before.json", "+30") + "--resize 720x1280@+31 " +
                   At("--dump-ui", "after.json", "+70") + At("--screenshot", "after.png", "+70")),
              0)
        << Log();
    const eng::Json before = Dump("before.json"), after = Dump("after.json");
    ASSERT_TRUE(before.is_object() && after.is_object());
    ASSERT_EQ(before["width"], 540);
    ASSERT_EQ(after["width"], 720);
    ASSERT_EQ(after["height"], 1280);
    // The canvas matches the width, so everything hanging from the top scales with it.
    const float k = 720.0f / 540.0f;
    for (const char* name : {"CoinCell", "CoinCell/Count", "DiamondCell", "SettingsButton"}) {
        const eng::Json* a = Graphic(before, name);
        const eng::Json* b = Graphic(after, name);
        ASSERT_TRUE(a && b) << name;
        const eng::Rect ra = RectOf(*a), rb = RectOf(*b);
        EXPECT_NEAR(rb.x, ra.x * k, 2) << name;
        EXPECT_NEAR(rb.y, ra.y * k, 2) << name;
        EXPECT_NEAR(rb.width, ra.width * k, 2) << name;
        EXPECT_NEAR(rb.height, ra.height * k, 2) << name;
    }
    const Shot shot = Png("after.png");
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 1280);
    ExpectLabelDrawn(shot, RectOf(*Graphic(after, "CoinCell/Count")));
}

TEST_F(HostWindowTest, HeadlessPlayClicksThroughAndQuittingKeepsTheConsent) {
    ASSERT_EQ(Host(std::string(kToHud) + "--headless " + At("--dump-ui", "hud.json", "+2"), false), 0) << Log();
    const eng::Json hud = Dump("hud.json");
    ASSERT_TRUE(hud.is_object());
    EXPECT_NE(Graphic(hud, "CoinCell/Count"), nullptr);
    std::ifstream f(userDir.path() / "settings.json");
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_NE(s.str().find("EULA"), std::string::npos) << "the consent was not saved on quitting";
}

TEST_F(HostWindowTest, AClickTargetThatNeverAppearsFailsTheRun) {
    EXPECT_EQ(Host("--headless --frames 60 --until-ui NoSuchObject", false), 3) << Log();
    EXPECT_NE(Log().find("NoSuchObject was not drawn"), std::string::npos);
}

}  // namespace

TEST_F(HostWindowTest, AVideoPlaysOverTheWindowAndItsPicturesChange) {
#ifdef TW_HOST_NO_WINDOW_RUN
    GTEST_SKIP() << "the window run is left to the release build";
#endif
    if (!HaveDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
    // The ramp video: red rises and blue falls over its two seconds.
    const std::string video = test::MediaFiles::Get().ramp.string();
    ASSERT_EQ(Host("--frames 40 --video '" + video + "' " + At("--screenshot", "early.png", "3") +
                   At("--screenshot", "late.png", "40")),
              0)
        << Log();
    const Shot early = Png("early.png"), late = Png("late.png");
    ASSERT_EQ(early.width, 540);
    ASSERT_EQ(late.width, 540);
    const eng::Color32 a = early.At(270, 600), b = late.At(270, 600);
    EXPECT_LT(int(a.r), 40);
    EXPECT_GT(int(a.b), 215);
    EXPECT_LT(int(a.g), 30);
    EXPECT_LT(int(b.g), 30);
    EXPECT_GT(int(b.r), int(a.r) + 40);
    EXPECT_LT(int(b.b), int(a.b) - 40);
    // The picture covers the window, the launch page under it hidden.
    EXPECT_LT(Distance(early.At(5, 5), a), 0.1f);
    EXPECT_LT(Distance(late.At(530, 1190), b), 0.1f);
}
