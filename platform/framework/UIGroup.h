#pragma once
// A UI group: a stack of open forms, the top one current. Whenever the stack changes every form hears
// its new place (OnDepthChanged); forms below one that pauses covered forms are paused, and every
// form below the top is covered.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace gf {

class UIForm;

/// The component on a group's object; the form manager tells it the group's depth. Games derive
/// their own (one that sorts the group's canvas, say) and name the type in the UI component.
class UIGroupHelper : public eng::Component {
    ENG_TYPE(UIGroupHelper, eng::Component)

public:
    /// Called when the group is made and whenever its depth changes.
    virtual void SetDepth(int depth);
};

class UIGroup {
public:
    UIGroup(std::string name, int depth, UIGroupHelper* helper);
    UIGroup(const UIGroup&) = delete;
    UIGroup& operator=(const UIGroup&) = delete;

    const std::string& Name() const { return name_; }
    int Depth() const { return depth_; }
    /// Tells the helper and every form.
    void SetDepth(int depth);
    /// A paused group pauses all its forms.
    bool Pause() const { return pause_; }
    void SetPause(bool pause);
    UIGroupHelper* Helper() const { return helper_.get(); }

    int UIFormCount() const { return static_cast<int>(forms_.size()); }
    /// The top form, or null.
    UIForm* CurrentUIForm() const;
    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }
    UIForm* GetUIForm(int serialId) const;
    /// The topmost form of that asset.
    UIForm* GetUIForm(const std::string& uiFormAssetName) const;
    std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
    /// Top first.
    std::vector<UIForm*> GetAllUIForms() const;

    // Used by the form manager.
    /// Puts the form on top, paused and covered until the next Refresh.
    void AddUIForm(UIForm* form);
    /// Covers and pauses the form (if it was not) and takes it off the stack.
    void RemoveUIForm(UIForm* form);
    /// Moves the form to the top and tells it.
    void RefocusUIForm(UIForm* form, const std::any& userData);
    /// Tells every form its place and pauses, resumes, covers and reveals as the stack now asks.
    void Refresh();
    void Update(float elapseSeconds, float realElapseSeconds);

private:
    struct Entry {
        eng::Ref<UIForm> form;
        bool paused = true;
        bool covered = true;
        bool removed = false;
    };
    std::shared_ptr<Entry> Find(const UIForm* form) const;
    void RefreshOnce();

    std::string name_;
    int depth_;
    bool pause_ = false;
    eng::Ref<UIGroupHelper> helper_;
    std::vector<std::shared_ptr<Entry>> forms_;  ///< top first
    bool refreshing_ = false;
    bool refreshAgain_ = false;
};

}  // namespace gf
