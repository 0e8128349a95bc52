/*
 * Creates textures and framebuffers and joins a colour and a depth texture into a target that can
 * be drawn into. Init builds the target through the two free functions, Bind directs drawing to
 * it, and the destructor deletes its names, all with a current context.
 */
#include "host/RenderTarget.h"

#include "host/GlApi.h"

namespace host {

RenderTarget::~RenderTarget() {
    // The entry point is null if the GL functions were never loaded.
    if (!gl::DeleteFramebuffers) return;
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (colour_) gl::DeleteTextures(1, &colour_);
    if (depth_) gl::DeleteTextures(1, &depth_);
}

unsigned NewTexture(int internalFormat, unsigned format, unsigned type, int width, int height, int filter) {
    unsigned id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    // Only level 0 exists, so the filter must not be one that uses mipmaps, or the texture would
    // be incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

unsigned NewFramebuffer(unsigned colour, unsigned depth, bool& complete) {
    unsigned fbo = 0;
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colour) {
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    } else {
        // A framebuffer without colour has to say so, or OpenGL 3.3 reports it as incomplete.
        gl::DrawBuffer(GL_NONE);
        gl::ReadBuffer(GL_NONE);
    }
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the default framebuffer bound, not the one bound before the call.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return fbo;
}

// Call it once per object, as the new names replace the stored ones. After a failure they stay for
// the destructor.
bool RenderTarget::Init(int width, int height, std::string& error) {
    width_ = width;
    height_ = height;
    colour_ = NewTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height, GL_LINEAR);
    depth_ = NewTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width, height, GL_NEAREST);
    bool ok = false;
    fbo_ = NewFramebuffer(colour_, depth_, ok);
    if (!ok) error = "an off-screen picture's target is incomplete";
    return ok;
}

void RenderTarget::Bind() const {
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Viewport and scissor are global state, so whoever draws elsewhere next has to set them
    // again.
    gl::Viewport(0, 0, width_, height_);
    gl::Scissor(0, 0, width_, height_);
}

}  // namespace host
