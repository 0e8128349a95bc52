#pragma once
// Real pictures and videos, made once per test program with the ffmpeg tool (installed by
// scripts/setup), in a folder removed at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Headless.h"

namespace test {

struct MediaFiles {
    std::filesystem::path png;      ///< 8x6, every pixel (51, 102, 204)
    std::filesystem::path jpeg;     ///< 8x6, red
    std::filesystem::path gif;      ///< 8x6
    std::filesystem::path widePng;  ///< 5000x8
    /// 32x24, 10 pictures a second for 2 s; red rises and blue falls with time: 255 * t / 2.
    std::filesystem::path ramp;

    static const MediaFiles& Get() {
        static TempDir dir;
        static const MediaFiles files = [] {
            MediaFiles f;
            auto make = [](const std::filesystem::path& out, const std::string& source, const std::string& options) {
                const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i \"" + source + "\" " +
                                        options + " '" + out.string() + "' > /dev/null 2>&1";
                EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
                return out;
            };
            const auto& d = dir.path();
            f.png = make(d / "pic.png", "color=c=0x3366CC:s=8x6,format=rgb24", "-frames:v 1");
            f.jpeg = make(d / "pic.jpg", "color=c=red:s=8x6", "-frames:v 1");
            f.gif = make(d / "pic.gif", "color=c=red:s=8x6", "-frames:v 1");
            f.widePng = make(d / "wide.png", "color=c=red:s=5000x8", "-frames:v 1");
            f.ramp = make(d / "ramp.mp4", "nullsrc=s=32x24:r=10:d=2,geq=r='255*T/2':g=0:b='255-255*T/2'",
                          "-pix_fmt yuv420p -c:v libx264 -movflags +faststart");
            return f;
        }();
        return files;
    }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace test
