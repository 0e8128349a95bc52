/*
 * Keeps a stack of forms, top first, and works out which of them are paused or covered. Adding,
 * removing and refocusing only change the stack; the caller must run Refresh afterwards to send
 * the resulting hooks. Entries are shared, so a pass working on a copy of the stack can see that a
 * hook removed a form meanwhile.
 */
#include "framework/UIGroup.h"

#include <algorithm>

#include "framework/Log.h"
#include "framework/UIForm.h"

namespace gf {

void UIGroupHelper::SetDepth(int) {}

UIGroup::UIGroup(std::string name, int depth, UIGroupHelper* helper)
    : name_(std::move(name)), depth_(depth), helper_(helper) {
    if (helper) helper->SetDepth(depth);
}

void UIGroup::SetDepth(int depth) {
    if (depth == depth_) return;
    depth_ = depth;
    if (UIGroupHelper* h = Helper()) h->SetDepth(depth);
    Refresh();
}

void UIGroup::SetPause(bool pause) {
    if (pause == pause_) return;
    pause_ = pause;
    Refresh();
}

// Entries whose form was destroyed are skipped, so this can return a lower form until Refresh
// drops them.
UIForm* UIGroup::CurrentUIForm() const {
    for (auto& e : forms_)
        if (UIForm* f = e->form.get()) return f;
    return nullptr;
}

UIForm* UIGroup::GetUIForm(int serialId) const {
    for (auto& e : forms_)
        if (UIForm* f = e->form.get(); f && f->SerialId() == serialId) return f;
    return nullptr;
}

UIForm* UIGroup::GetUIForm(const std::string& uiFormAssetName) const {
    for (auto& e : forms_)
        if (UIForm* f = e->form.get(); f && f->UIFormAssetName() == uiFormAssetName) return f;
    return nullptr;
}

std::vector<UIForm*> UIGroup::GetUIForms(const std::string& uiFormAssetName) const {
    std::vector<UIForm*> out;
    for (auto& e : forms_)
        if (UIForm* f = e->form.get(); f && f->UIFormAssetName() == uiFormAssetName) out.push_back(f);
    return out;
}

std::vector<UIForm*> UIGroup::GetAllUIForms() const {
    std::vector<UIForm*> out;
    for (auto& e : forms_)
        if (UIForm* f = e->form.get()) out.push_back(f);
    return out;
}

std::shared_ptr<UIGroup::Entry> UIGroup::Find(const UIForm* form) const {
    for (auto& e : forms_)
        if (e->form.get() == form) return e;
    return nullptr;
}

void UIGroup::AddUIForm(UIForm* form) {
    auto e = std::make_shared<Entry>();
    e->form = form;
    forms_.insert(forms_.begin(), std::move(e));
}

void UIGroup::RemoveUIForm(UIForm* form) {
    // A null form is not looked up, since it would match an entry whose form has been destroyed.
    std::shared_ptr<Entry> e = form ? Find(form) : nullptr;
    if (!e) {
        Log::Error("Can not find UI form info for serial id '{0}', UI form asset name is '{1}'.",
                   form ? form->SerialId() : 0, form ? form->UIFormAssetName() : std::string());
        return;
    }
    // Closing undoes the states in stack order, cover before pause. Each flag is set before its
    // hook, so a form that is already covered or paused does not hear the hook twice.
    if (!e->covered) {
        e->covered = true;
        form->OnCover();
    }
    if (!e->paused) {
        e->paused = true;
        form->OnPause();
    }
    // Passes that hold a snapshot still own this entry after the erase; the flag tells them to
    // skip it.
    e->removed = true;
    std::erase(forms_, e);
}

void UIGroup::RefocusUIForm(UIForm* form, const std::any& userData) {
    std::shared_ptr<Entry> e = form ? Find(form) : nullptr;
    if (!e) {
        Log::Error("Can not find UI form info for serial id '{0}', UI form asset name is '{1}'.",
                   form ? form->SerialId() : 0, form ? form->UIFormAssetName() : std::string());
        return;
    }
    // The local pointer keeps the entry alive between erase and insert, and its paused and covered
    // flags stay as they were until the next Refresh.
    std::erase(forms_, e);
    forms_.insert(forms_.begin(), e);
    form->OnRefocus(userData);
}

void UIGroup::Refresh() {
    // A hook may open or close forms of this group; such changes run one more pass afterwards.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    int passes = 0;
    do {
        // Cleared before the pass, so that a request made by a hook during it is kept. At most 16
        // passes run, which stops hooks that change the stack every time from looping forever.
        refreshAgain_ = false;
        RefreshOnce();
    } while (refreshAgain_ && ++passes < 16);
    if (refreshAgain_) Log::Warning("UI group '{0}' keeps changing while it refreshes.", name_);
    refreshing_ = false;
}

void UIGroup::RefreshOnce() {
    std::erase_if(forms_, [](const std::shared_ptr<Entry>& e) { return !e->form; });  // destroyed from outside
    // Hooks may change forms_ while this loop runs, so it walks a copy.
    const std::vector<std::shared_ptr<Entry>> snapshot = forms_;
    bool pause = pause_;
    bool cover = false;
    int depth = static_cast<int>(snapshot.size());
    // With A, B and C from the top and B pausing covered forms, depths are 3, 2 and 1. A is
    // resumed and revealed, B is resumed but covered, and C is covered and paused.
    for (const auto& e : snapshot) {
        UIForm* f = e->form.get();
        if (e->removed || !f) continue;
        f->OnDepthChanged(depth_, depth--);
        // The depth hook may have closed this very form.
        if (e->removed) continue;
        if (pause) {
            if (!e->covered) {
                e->covered = true;
                f->OnCover();
            }
            if (!e->paused) {
                e->paused = true;
                f->OnPause();
            }
            continue;
        }
        if (e->paused) {
            e->paused = false;
            f->OnResume();
        }
        // Takes effect from the next form down; the form that asks for it keeps running.
        if (f->PauseCoveredUIForm()) pause = true;
        if (cover) {
            if (!e->covered) {
                e->covered = true;
                f->OnCover();
            }
        } else {
            if (e->covered) {
                e->covered = false;
                f->OnReveal();
            }
            cover = true;
        }
    }
}

void UIGroup::Update(float elapseSeconds, float realElapseSeconds) {
    const std::vector<std::shared_ptr<Entry>> snapshot = forms_;
    for (const auto& e : snapshot) {
        // Covered forms that are not paused still get updates.
        if (e->removed || e->paused) continue;
        if (UIForm* f = e->form.get()) f->OnUpdate(elapseSeconds, realElapseSeconds);
    }
}

}  // namespace gf
