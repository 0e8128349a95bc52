#pragma once
// A texture that something draws into at run time (a video player's frames). Raw images show it like
// any texture; the host uploads it again whenever its version moves.
#include <memory>

#include "engine/ui/Texture2D.h"

namespace eng {

class RenderTexture : public Texture2D {
public:
    explicit RenderTexture(int width = 256, int height = 256, int depth = 0);

    int depth() const { return depth_; }
    /// Whether it holds a picture (false once released, until the next drawing).
    bool IsCreated() const { return created_; }
    /// Makes the pixels ready to draw into (transparent black).
    void Create();
    /// Drops the picture: it shows transparent black until something draws into it again.
    void Release();
    /// Takes a full picture of its own size (RGBA, bottom row first) and marks it changed.
    void Draw(std::span<const uint8_t> rgba);

private:
    int depth_ = 0;
    bool created_ = false;
};

}  // namespace eng
