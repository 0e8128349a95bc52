/*
 * Owns the SDL window and its OpenGL contexts and feeds SDL's events to the engine. Open has to
 * succeed before the drawing and size calls are of use; after that Pump runs regularly and passes
 * presses, keys and scrolling to eng::Input, and focus and quit to the WindowEvents callbacks.
 * mouseDown_ and captured_ carry a press from one event to the next, so that its drag and release
 * go where the press went. Showing a frame is split in two, FrameDrawn and ShowDrawn, joined by
 * unshown_. A second context can be lent to a renderer's thread.
 */
#include "host/HostWindow.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "host/GlApi.h"
#include "host/GlRenderer.h"

namespace host {

namespace {

eng::KeyCode KeyOf(SDL_Keycode k) {
    // Letters, digits and function keys are mapped by offset, which relies on both enumerations
    // running without gaps: SDLK_c is A plus 2.
    if (k >= SDLK_a && k <= SDLK_z) return eng::KeyCode(int(eng::KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return eng::KeyCode(int(eng::KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE: return eng::KeyCode::Escape;
        // Android's back key arrives as Escape, like the desktop key above.
        case SDLK_AC_BACK: return eng::KeyCode::Escape;
        case SDLK_RETURN: return eng::KeyCode::Return;
        case SDLK_SPACE: return eng::KeyCode::Space;
        case SDLK_BACKSPACE: return eng::KeyCode::Backspace;
        case SDLK_TAB: return eng::KeyCode::Tab;
        case SDLK_DELETE: return eng::KeyCode::Delete;
        case SDLK_UP: return eng::KeyCode::UpArrow;
        case SDLK_DOWN: return eng::KeyCode::DownArrow;
        case SDLK_LEFT: return eng::KeyCode::LeftArrow;
        case SDLK_RIGHT: return eng::KeyCode::RightArrow;
        case SDLK_LSHIFT: return eng::KeyCode::LeftShift;
        case SDLK_RSHIFT: return eng::KeyCode::RightShift;
        case SDLK_LCTRL: return eng::KeyCode::LeftControl;
        case SDLK_RCTRL: return eng::KeyCode::RightControl;
        default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return eng::KeyCode(int(eng::KeyCode::F1) + (k - SDLK_F1));
    // Pump drops keys that map to None.
    return eng::KeyCode::None;
}

}  // namespace

// Contexts go before the window they were made for. Each handle is tested because Open may have
// stopped half way.
HostWindow::~HostWindow() {
    if (shared_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(shared_));
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A failure returns at once and keeps what was made so far; the destructor releases it.
bool HostWindow::Open(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no video: ").append(SDL_GetError());
        return false;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the shape, and the 1.0 keeps a small window from
        // growing. 1000 x 2000 on a usable area of 1900 x 1000 gets 0.475, about 475 x 950. If the
        // display's bounds are unknown, the requested size stands.
        const float fit =
            std::min({1.0f, float(usable.w) * 0.95f / float(width), float(usable.h) * 0.95f / float(height)});
        width = std::max(16, int(float(width) * fit));
        height = std::max(16, int(float(height) * fit));
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Tarnwick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("no window: ").append(SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ").append(SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_GL_SetSwapInterval(0);  // the host paces the frames itself
    const char* missing = nullptr;
    // Needs the context made current above, since some platforms hand out entry points per
    // context.
    if (!gl::Load(&SDL_GL_GetProcAddress, &missing)) {
        error = std::string("OpenGL lacks ").append(missing ? missing : "?");
        return false;
    }
    return true;
}

int HostWindow::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int HostWindow::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// On a high-density display the framebuffer is larger than the window. With a window of 540 x 960
// over 1080 x 1920 pixels, the mouse at (100, 200) becomes (200, 1520). The lower bound of 1
// avoids dividing by a zero size.
eng::Vector2 HostWindow::ToScreen(float x, float y) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    const float sx = float(pw) / float(std::max(1, ww)), sy = float(ph) / float(std::max(1, wh));
    return {x * sx, float(ph) - y * sy};
}

void HostWindow::Resize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

bool HostWindow::MakeSharedContext() {
    if (!shared_) {
        // Sharing refers to the context current in the calling thread, so context_ has to be
        // current here.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        shared_ = SDL_GL_CreateContext(window_);  // and makes it current here
        // The attribute is global to SDL and would otherwise apply to later contexts too.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        // Takes the main context back for this thread. It also frees the new one, as a context can
        // be current in only one thread at a time.
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    }
    return shared_ != nullptr;
}

// Run this in the thread that will draw with the context; being current is a per-thread state.
bool HostWindow::BindShared() {
    return shared_ && SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(shared_)) == 0;
}

// The context has to be let go here before another thread can take it up.
void HostWindow::UnbindShared() { SDL_GL_MakeCurrent(window_, nullptr); }

// The callbacks hold `this`, so the window has to outlive the renderer's use of them. If no second
// context can be made, the renderer is not asked at all.
bool HostWindow::LendSharedContext(GlRenderer& renderer) {
    return MakeSharedContext() &&
           renderer.DrawShadowsAhead([this] { return BindShared(); }, [this] { UnbindShared(); });
}

void HostWindow::Swap() { SDL_GL_SwapWindow(window_); }

void HostWindow::FrameDrawn() {
    // Starts the queued drawing without waiting for it to end, unlike a finish.
    gl::Flush();
    unshown_ = true;
}

void HostWindow::ShowDrawn() {
    if (unshown_) Swap();
    // Cleared so that a second call does not swap again, which would bring up a back buffer nobody
    // has redrawn.
    unshown_ = false;
}

void HostWindow::Pump(const WindowEvents& events, int waitMs) {
    SDL_Event e;
    // Only the first event may be waited for; the loop polls for the others and ends when the
    // queue is empty.
    bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
    while (have) {
        auto& in = eng::Input::Inject();
        switch (e.type) {
            case SDL_QUIT:
                // SDL also sends SDL_QUIT after the last window's close event, so the callback has
                // to bear being called twice.
                if (events.quit) events.quit();
                break;
            case SDL_WINDOWEVENT:
                // Minimised counts as sent to the background, whatever the window manager does with focus.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // A captured press never reached the game as a touch, so there is nothing to
                    // cancel for it.
                    if (mouseDown_ && !captured_) in.TouchCancel(0);  // the release will not come to this window
                    // With both flags cleared, a release that arrives later is ignored.
                    mouseDown_ = captured_ = false;
                    if (events.focus) events.focus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && events.focus)
                    events.focus(true);
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE && events.quit)
                    events.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    const eng::Vector2 p = ToScreen(float(e.button.x), float(e.button.y));
                    // Decided once, at the press, and kept until the release: a drag that begins
                    // on the host's part cannot turn into a touch midway.
                    captured_ = events.capture && events.capture(p);
                    if (!captured_) in.TouchDown(0, p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_ && !captured_) in.TouchMove(0, ToScreen(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    if (!captured_) {
                        // TouchUp takes no position, so the touch is first moved to where the
                        // button was let go.
                        in.TouchMove(0, ToScreen(float(e.button.x), float(e.button.y)));
                        in.TouchUp(0);
                    }
                    captured_ = false;
                }
                break;
            case SDL_MOUSEWHEEL: in.Scroll(float(e.wheel.y)); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is left out, so a held key gives one press and one release.
                if (!e.key.repeat)
                    if (eng::KeyCode k = KeyOf(e.key.keysym.sym); k != eng::KeyCode::None)
                        in.Key(k, e.type == SDL_KEYDOWN);
                break;
            default: break;
        }
        have = SDL_PollEvent(&e) != 0;
    }
}

void HostWindow::Placement(int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    if (!window_) return;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
}

}  // namespace host
