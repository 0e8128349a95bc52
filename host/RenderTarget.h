#pragma once
// An off-screen picture a camera draws into (the unlock preview's bubble shows one): a colour
// texture with its own depth, kept by name while cameras keep drawing into it.
#include <string>

namespace host {

/// A new texture of that size and format without contents, clamped at its edges.
unsigned NewTexture(int internalFormat, unsigned format, unsigned type, int width, int height, int filter);
/// A new framebuffer drawing into `colour` (depth only when 0) and `depth`; `complete` says whether the
/// driver can draw into it.
unsigned NewFramebuffer(unsigned colour, unsigned depth, bool& complete);

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// Needs a current context; false with `error` when the target cannot be made.
    bool Init(int width, int height, std::string& error);
    /// Draws into the picture from now on, over all of it.
    void Bind() const;
    unsigned texture() const { return colour_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool used = false;  ///< drawn into this frame

private:
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace host
