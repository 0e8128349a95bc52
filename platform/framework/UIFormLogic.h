#pragma once
// The game's side of a form: a component on the form asset's root. The form manager calls its hooks;
// a subclass that overrides one calls the base version first. The base keeps the form's
// availability and visibility (a hidden form's object is inactive).
#include <any>
#include <string>

#include "engine/Component.h"

namespace gf {

class UIForm;

class UIFormLogic : public eng::Component {
    ENG_TYPE(UIFormLogic, eng::Component)

public:
    /// The framework form that drives this logic; null before the first open.
    gf::UIForm* UIForm() const;
    /// Open, and not yet closed.
    bool Available() const { return available_; }
    bool Visible() const { return available_ && visible_; }
    /// Shows or hides an open form; refused with a warning while it is not available.
    void SetVisible(bool visible);
    eng::Transform* CachedTransform() const { return cachedTransform_; }

    // Hooks, in the order of a form's life.
    /// Once per instance, before its first open, with that open's user datum.
    virtual void OnInit(const std::any& userData);
    /// After each close, when the instance goes back to the pool.
    virtual void OnRecycle();
    virtual void OnOpen(const std::any& userData);
    virtual void OnClose(bool isShutdown, const std::any& userData);
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnCover();
    virtual void OnReveal();
    virtual void OnRefocus(const std::any& userData);
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
    /// The group's order changed: `depthInUIGroup` runs from 1 (bottom) to the group's form count.
    virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);
    /// Applies a visibility change; the base (de)activates the object.
    virtual void InternalSetVisible(bool visible);

private:
    friend class UIForm;
    gf::UIForm* form_ = nullptr;
    eng::Transform* cachedTransform_ = nullptr;
    bool available_ = false;
    bool visible_ = false;
};

}  // namespace gf
