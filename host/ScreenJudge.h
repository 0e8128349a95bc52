#pragma once
// Tells a drawn picture from a blank or nearly one-coloured one (a window that drew nothing, a
// scene that lost its meshes, a full-screen fill), for the screenshot checks.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/ui/VertexHelper.h"

namespace host {

struct PictureVerdict {
    bool drawn = false;
    float commonShare = 0;  ///< the share of pixels in the most frequent colour cell
    int colourCells = 0;    ///< colour cells (4 bits a channel) holding at least 0.1 % of the pixels
    std::string reason;     ///< why it is not drawn; empty when it is
};

/// Judges `pixels` (row after row, any order) of a picture.
PictureVerdict JudgePicture(std::span<const eng::Color32> pixels);

/// Reads a PNG file into RGBA pixels, rows from the bottom; false with `error` when it cannot.
bool ReadPng(const std::filesystem::path& file, int& width, int& height, std::vector<eng::Color32>& pixels,
             std::string& error);
/// Writes a copy shrunk by `factor` (box filtered) as PNG; false when it cannot be written.
bool WriteShrunkPng(const std::filesystem::path& file, int width, int height, std::span<const eng::Color32> pixels,
                    int factor);

}  // namespace host
