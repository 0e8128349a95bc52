// Checks screenshots: fails when one is blank or nearly one colour. With --shrink DIR it also writes
// a copy of each, half as wide and high, into DIR (the pictures the README shows).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ScreenJudge.h"

int main(int argc, char** argv) {
    std::filesystem::path shrinkDir;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shrink") == 0 && i + 1 < argc)
            shrinkDir = argv[++i];
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: tw-screens-check [--shrink DIR] PICTURE.png...\n");
        return 2;
    }
    int bad = 0;
    for (const auto& file : files) {
        int w = 0, h = 0;
        std::vector<eng::Color32> px;
        std::string error;
        if (!host::ReadPng(file, w, h, px, error)) {
            std::fprintf(stderr, "tw-screens-check: %s\n", error.c_str());
            ++bad;
            continue;
        }
        const host::PictureVerdict v = host::JudgePicture(px);
        if (!v.drawn) {
            std::fprintf(stderr, "tw-screens-check: %s looks blank: %s\n", file.c_str(), v.reason.c_str());
            ++bad;
        } else {
            std::printf("%s: %dx%d, %d colours, the commonest on %.1f %%\n", file.c_str(), w, h, v.colourCells,
                        100.0 * v.commonShare);
        }
        if (!shrinkDir.empty() && !host::WriteShrunkPng(shrinkDir / file.filename(), w, h, px, 2)) {
            std::fprintf(stderr, "tw-screens-check: cannot write into %s\n", shrinkDir.c_str());
            ++bad;
        }
    }
    return bad == 0 ? 0 : 1;
}
