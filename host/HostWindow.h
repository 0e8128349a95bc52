#pragma once
// The SDL window with its OpenGL 3.3 core context, and the translation of its events into the
// engine's input (the mouse is touch 0, Escape the back key) and the host's lifecycle calls.
#include <functional>
#include <string>

#include "engine/Math.h"

struct SDL_Window;

namespace host {

class GlRenderer;

struct WindowEvents {
    std::function<void()> quit;       ///< the window was closed
    std::function<void(bool)> focus;  ///< focus gained (true), or lost or minimised (false)
    /// A press at screen pixels; true keeps it (and its drag and release) from the game.
    std::function<bool(eng::Vector2)> capture;
};

class HostWindow {
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /// Opens a resizable window of about `width` x `height` (shrunk to fit the display, keeping the
    /// shape) with a current context and the GL entry points loaded; false with `error` otherwise.
    bool Open(int width, int height, std::string& error);
    /// Handles every waiting event; `waitMs` > 0 blocks that long for the first one.
    void Pump(const WindowEvents& events, int waitMs = 0);
    void Swap();
    /// The frame just drawn goes to the rasteriser's threads and waits to be shown (ShowDrawn), so
    /// that they finish it while the next one is prepared.
    void FrameDrawn();
    /// Shows the frame drawn last, once it is finished; nothing when it is shown already.
    void ShowDrawn();
    void Resize(int width, int height);

    /// The framebuffer's size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    /// Window coordinates (top-left origin, as the mouse reports them) to framebuffer pixels from
    /// the bottom-left, as touches are given to the engine.
    eng::Vector2 ToScreen(float windowX, float windowY) const;
    bool mouseDown() const { return mouseDown_; }
    /// Where the window is on the display and its size, in display pixels.
    void Placement(int& x, int& y, int& width, int& height) const;
    /// Gives `renderer` the second context for its shadow thread (GlRenderer::DrawShadowsAhead); false
    /// when there is none or the thread cannot start. The renderer must go before the window.
    bool LendSharedContext(GlRenderer& renderer);

private:
    /// Makes a second context that shares this one's objects, for another thread; false when the
    /// driver gives none. It lives as long as the window.
    bool MakeSharedContext();
    /// Makes the second context current in the calling thread, or lets it go there.
    bool BindShared();
    void UnbindShared();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    void* shared_ = nullptr;   // SDL_GLContext of another thread
    bool mouseDown_ = false;
    bool captured_ = false;  ///< the current press belongs to the host
    bool unshown_ = false;   ///< a drawn frame waits for ShowDrawn
};

}  // namespace host
