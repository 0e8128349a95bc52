/*
 * Opens, closes and pools UI forms, and keeps the named groups that hold them. An open request
 * either reuses an idle instance at once or goes to the resource manager, whose callbacks only
 * queue the result; a later Update instantiates the form, puts it in its group and fires the
 * success or failure event. Closing takes the form out of its group and marks its instance idle,
 * and idle instances go when they expire or exceed the capacity. SetUp must succeed before a form
 * can open, and the calls that need it run it themselves. During shutdown new opens are refused.
 */
#include "framework/UIComponent.h"

#include <algorithm>
#include <typeindex>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/BaseComponent.h"
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "framework/Log.h"

namespace gf {
namespace {

/// A component of a registered type that is (or derives from) Base, added to `go`; null otherwise.
template <class Base>
Base* AddHelper(eng::GameObject* go, const std::string& typeName) {
    const eng::TypeInfo* type = eng::TypeRegistry::Find(typeName);
    // The type is checked before anything is added, so a wrong name leaves no stray component on
    // `go`. Callers destroy the object when they get null.
    if (!type || !type->create || !type->IsA(eng::TypeOf<Base>())) return nullptr;
    return dynamic_cast<Base*>(go->AddComponent(*type));
}

void PutOnUILayer(eng::GameObject* go) {
    const int layer = eng::LayerMask::NameToLayer("UI");
    // A negative index means there is no layer of that name; the object then keeps the layer it
    // has.
    if (layer >= 0) go->set_layer(layer);
}

}  // namespace

void UIComponent::UIGroupInfo::Reflect(eng::StructReflector<UIGroupInfo>& r) {
    r.Field("Name", &UIGroupInfo::Name).Field("Depth", &UIGroupInfo::Depth);
}

// The strings differ from the member names, so a member can be renamed here without changing the
// name it is reflected under.
void UIComponent::Reflect(eng::Reflector<UIComponent>& r) {
    r.Field("m_InstanceAutoReleaseInterval", &UIComponent::autoReleaseInterval_)
        .Field("m_InstanceCapacity", &UIComponent::capacity_)
        .Field("m_InstanceExpireTime", &UIComponent::expireTime_)
        .Field("m_InstanceRoot", &UIComponent::rootSlots_)
        .Field("m_UIFormHelperTypeName", &UIComponent::formHelperTypeName_)
        .Field("m_UIGroupHelperTypeName", &UIComponent::groupHelperTypeName_)
        .Field("m_UIGroups", &UIComponent::configuredGroups_);
}

void RegisterUITypes() {
    eng::RegisterType<UIComponent>();
    eng::RegisterType<UIForm>();
    eng::RegisterType<UIFormLogic>();
    eng::RegisterType<UIFormHelper>();
    eng::RegisterType<UIGroupHelper>();
}

// ---- settings, roots ----

void UIComponent::SetInstanceCapacity(int capacity) {
    // A negative capacity becomes 0, which keeps no idle instance at all; the release below
    // applies the new limit at once.
    capacity_ = std::max(0, capacity);
    ReleaseUnused();
}

void UIComponent::SetInstanceRoots(const std::vector<eng::RectTransform*>& roots) {
    if (state_ != State::Idle) {
        Log::Warning("UI instance roots can only be set before the UI component starts.");
        return;
    }
    // Null entries are allowed: SetUp creates a root object for each of them. After SetUp the
    // slots are no longer read, hence the state check above.
    rootSlots_.assign(roots.begin(), roots.end());
}

eng::RectTransform* UIComponent::InstanceRoot(int index) const {
    return index >= 0 && index < InstanceRootCount() ? roots_[static_cast<size_t>(index)].get() : nullptr;
}

// Null for an index out of range, and also for a root that has no Canvas.
eng::Canvas* UIComponent::MainCanvas(int index) const {
    return index >= 0 && index < MainCanvasCount() ? canvases_[static_cast<size_t>(index)].get() : nullptr;
}

eng::Camera* UIComponent::UICamera() const { return uiCamera_.get(); }

UIFormHelper* UIComponent::FormHelper() const { return formHelper_.get(); }

bool UIComponent::SetUp() {
    // Set-up runs once. Start, AddUIGroup and OpenUIForm all call this, so whichever comes first
    // does the work and the others get the stored outcome.
    if (state_ != State::Idle) return state_ == State::Ready;
    // Failed is assumed until the last step, so each early return below leaves it in place and
    // later calls return false without trying again.
    state_ = State::Failed;
    RegisterUITypes();  // the default helpers must be found by name
    if (!Framework::GetComponent<BaseComponent>()) {
        Log::Fatal("Base component is invalid.");
        return false;
    }
    if (!Framework::GetComponent<EventComponent>()) {
        Log::Fatal("Event component is invalid.");
        return false;
    }
    auto* helperObject = eng::GameObject::Create("UI Form Helper", transform());
    UIFormHelper* helper = AddHelper<UIFormHelper>(helperObject, formHelperTypeName_);
    if (!helper) {
        eng::Destroy(helperObject);
        Log::Error("Can not create UI form helper.");
        return false;
    }
    formHelper_ = helper;

    // With no roots configured, one empty slot is added, so the loop below creates a single
    // default root.
    if (rootSlots_.empty()) rootSlots_.resize(1);
    for (auto& slot : rootSlots_) {
        eng::RectTransform* root = slot.get();
        if (!root) {
            auto* go = eng::GameObject::Create("UI Form Instances", transform(), *eng::TypeOf<eng::RectTransform>());
            root = dynamic_cast<eng::RectTransform*>(go->transform());
            slot = root;
        }
        PutOnUILayer(root->gameObject());
        roots_.emplace_back(root);
        // Added even when the root has no Canvas, so that canvas i always belongs to root i.
        canvases_.emplace_back(root->gameObject()->GetComponent<eng::Canvas>());
    }
    // Only the first root's canvas supplies the UI camera; without a Canvas there, UICamera()
    // stays null.
    if (eng::Canvas* c = MainCanvas(0)) uiCamera_ = c->worldCamera();
    state_ = State::Ready;
    return true;
}

void UIComponent::Start() {
    if (!SetUp()) return;
    for (const UIGroupInfo& g : configuredGroups_)
        if (!AddUIGroup(g.Name, g.Depth)) Log::Warning("Add UI group '{0}' failure.", g.Name);
}

// ---- the game's records ----

SingleUIInfo* UIComponent::GetUIInfoFromCache(int uiType) {
    for (auto& i : cacheUIInfo_)
        if (i.uiType == uiType) return &i;
    return nullptr;
}

// The result points at the stored record itself, so it must not be used after RemoveUIInfo has
// erased that record.
SingleUIInfo* UIComponent::GetUIInfo(int uiType) {
    for (auto& i : showedUIInfo_)
        if (i.uiType == uiType) return &i;
    return nullptr;
}

void UIComponent::AddUIInfo(int uiType, std::any userData) {
    // The first record wins: a second add for the same type is logged and its user data dropped.
    if (GetUIInfo(uiType)) {
        Log::Info("AddUIInfo already exist ui  uitype = " + std::to_string(uiType));
        return;
    }
    showedUIInfo_.push_back(SingleUIInfo{uiType, std::move(userData)});
}

void UIComponent::RemoveUIInfo(int uiType) {
    auto it = std::find_if(showedUIInfo_.begin(), showedUIInfo_.end(),
                           [&](const SingleUIInfo& i) { return i.uiType == uiType; });
    if (it == showedUIInfo_.end()) {
        Log::Info("RemoveUIInfo  not exist ui  uitype = " + std::to_string(uiType));
        return;
    }
    showedUIInfo_.erase(it);
}

// ---- groups ----

UIGroup* UIComponent::GetUIGroup(const std::string& uiGroupName) const {
    for (auto& g : groups_)
        if (g->Name() == uiGroupName) return g.get();
    return nullptr;
}

std::vector<UIGroup*> UIComponent::GetAllUIGroups() const {
    std::vector<UIGroup*> out;
    for (auto& g : groups_) out.push_back(g.get());
    return out;
}

// Makes one group per instance root, named after the root's index. With two roots, "Main" yields
// "Main-0" and "Main-1", and those full names are what GetUIGroup and OpenUIForm look for.
bool UIComponent::AddUIGroup(const std::string& uiGroupName, int depth) {
    if (HasUIGroup(uiGroupName)) return false;
    SetUp();
    for (int i = 0; i < InstanceRootCount(); ++i) {
        eng::RectTransform* root = InstanceRoot(i);
        // A missing root is skipped but still uses up its index, so the suffix of a group keeps
        // matching its root.
        if (!root) continue;
        const std::string name = Text::Format("{0}-{1}", uiGroupName, i);
        if (HasUIGroup(name)) {
            Log::Warning("UI group '{0}' is already exist.", name);
            continue;
        }
        auto* go = eng::GameObject::Create("UI Group - " + name, root, *eng::TypeOf<eng::RectTransform>());
        PutOnUILayer(go);
        UIGroupHelper* helper = AddHelper<UIGroupHelper>(go, groupHelperTypeName_);
        if (!helper) {
            eng::Destroy(go);
            Log::Error("Can not create UI group helper.");
            return false;
        }
        // Groups are held by pointer, so a UIGroup* given out earlier stays valid when the list
        // grows.
        groups_.push_back(std::make_unique<UIGroup>(name, depth, helper));
    }
    return true;
}

// ---- forms ----

int UIComponent::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority,
                            bool pauseCoveredUIForm, std::any userData) {
    // The checks up to the group lookup return 0, meaning no request was made and no event
    // follows. Beyond them the caller gets a serial id, and a failure is reported through the
    // failure event.
    if (shuttingDown_) {
        Log::Warning("UI form '{0}' is not opened: the UI component is shutting down.", uiFormAssetName);
        return 0;
    }
    if (!SetUp()) {
        Log::Error("UI component is not set up; UI form '{0}' is not opened.", uiFormAssetName);
        return 0;
    }
    if (uiFormAssetName.empty()) {
        Log::Error("UI form asset name is invalid.");
        return 0;
    }
    UIGroup* group = GetUIGroup(uiGroupName);
    if (!group) {
        Log::Error("UI group '{0}' is not exist.", uiGroupName);
        return 0;
    }
    auto request = std::make_shared<OpenRequest>();
    request->serialId = ++serial_;
    request->assetName = uiFormAssetName;
    request->groupName = uiGroupName;
    request->pauseCoveredUIForm = pauseCoveredUIForm;
    request->userData = std::move(userData);
    // Remembered so that ProcessArrivals can hold the result back until a later frame.
    request->frame = eng::Time::frameCount();

    for (Instance& i : instances_) {
        if (i.inUse || i.assetName != uiFormAssetName || !i.object) continue;
        // Claimed before the form's own code runs: if OnInit or OnOpen opens the same asset again,
        // that call must not pick this instance.
        i.inUse = true;
        OpenInstance(*request, *group, i.object.get(), false, 0.0f);
        // Leaving the loop here is required, because the form's code may have opened or closed
        // others and so changed instances_. A reused form has already had its OnOpen by the time
        // the caller receives the id.
        return request->serialId;
    }

    IResourceManager* manager = ResourceManagerInUse("UI component");
    if (!manager) {
        FailOpen(*request, "There is no resource manager to load the UI form.");
        return request->serialId;
    }
    loading_.push_back(request);
    // The request itself travels as user data, which is how the shared callbacks tell one load
    // from another.
    manager->LoadAsset(uiFormAssetName, std::type_index(typeid(eng::Prefab)), priority, Callbacks(), request);
    return request->serialId;
}

// Builds one callback set on first use and shares it between all loads. The callbacks hold a Ref
// to the component and test it, since a load can finish after the component is gone.
std::shared_ptr<LoadAssetCallbacks> UIComponent::Callbacks() {
    if (callbacks_) return callbacks_;
    auto cb = std::make_shared<LoadAssetCallbacks>();
    eng::Ref<UIComponent> self(this);
    auto requestOf = [](const std::any& userData) -> std::shared_ptr<OpenRequest> {
        auto* p = std::any_cast<std::shared_ptr<OpenRequest>>(&userData);
        return p ? *p : nullptr;
    };
    // Results wait for the next update, so a form is always "loading" for at least one frame.
    cb->success = [self, requestOf](const std::string&, const AssetPtr& asset, float duration, const std::any& data) {
        UIComponent* c = self.get();
        auto request = requestOf(data);
        if (!c || !request) {
            // Nobody is left to take the asset, so it goes straight back to the resource manager.
            if (IResourceManager* m = ResourceManagerInUse("UI component", false)) m->UnloadAsset(asset);
            return;
        }
        c->arrivals_.push_back(Arrival{std::move(request), asset, duration, true, LoadResourceStatus::Success, {}});
    };
    cb->failure = [self, requestOf](const std::string&, LoadResourceStatus status, const std::string& error,
                                    const std::any& data) {
        UIComponent* c = self.get();
        auto request = requestOf(data);
        if (c && request) c->arrivals_.push_back(Arrival{std::move(request), nullptr, 0.0f, false, status, error});
    };
    return callbacks_ = cb;
}

void UIComponent::ProcessArrivals() {
    const int64_t frame = eng::Time::frameCount();
    std::vector<Arrival> due;
    for (auto it = arrivals_.begin(); it != arrivals_.end();) {
        // A request made in frame 10 that finishes loading in frame 10 stays queued; it is handled
        // from frame 11 on.
        if (it->request->frame < frame) {
            due.push_back(std::move(*it));
            it = arrivals_.erase(it);
        } else {
            ++it;
        }
    }
    // Due results are moved out first because Arrive runs form code and event handlers, which may
    // add to or clear arrivals_ and would break an iteration over it.
    for (Arrival& a : due) Arrive(a);
}

void UIComponent::Arrive(Arrival& a) {
    const OpenRequest& r = *a.request;
    // The serial id is in this set if the form was closed while loading. The asset is then
    // returned and no event is fired; a failed load has no asset to return.
    if (releaseOnLoad_.erase(r.serialId) > 0) {
        if (a.asset)
            if (IResourceManager* m = ResourceManagerInUse("UI component", false)) m->UnloadAsset(a.asset);
        return;
    }
    // Removed before any form code or event handler runs, so IsLoadingUIForm is already false for
    // this id when they ask.
    std::erase(loading_, a.request);
    if (!a.loaded) {
        FailOpen(r, Text::Format("Load UI form failure, asset name '{0}', status '{1}', error message '{2}'.",
                                 r.assetName, StatusName(a.status), a.error));
        return;
    }
    // The group is looked up again by name, as the request stores no pointer to it.
    UIGroup* group = GetUIGroup(r.groupName);
    UIFormHelper* helper = FormHelper();
    eng::GameObject* instance = group && helper ? helper->InstantiateUIForm(a.asset) : nullptr;
    if (!instance) {
        // No Instance owns the asset yet, so it has to be unloaded here.
        if (IResourceManager* m = ResourceManagerInUse("UI component", false)) m->UnloadAsset(a.asset);
        FailOpen(r, Text::Format("Can not instantiate UI form '{0}'.", r.assetName));
        return;
    }
    // Recorded before opening, because OpenInstance and Recycle both search instances_ for the
    // object: the first to free it on failure, the second if the form closes itself during OnOpen.
    instances_.push_back(Instance{r.assetName, a.asset, instance, true, 0});
    OpenInstance(r, *group, instance, true, a.duration);
}

// Common last step for reused and newly loaded instances; a reused one comes with isNewInstance
// false and a duration of 0.
void UIComponent::OpenInstance(const OpenRequest& request, UIGroup& group, eng::GameObject* instance,
                               bool isNewInstance, float duration) {
    UIFormHelper* helper = FormHelper();
    UIForm* form = helper ? helper->CreateUIForm(instance, group, request.userData) : nullptr;
    if (!form) {
        // The object is not destroyed when the helper gives no form; it turns idle and is left to
        // ReleaseUnused.
        for (Instance& i : instances_)
            if (i.object == instance) i.inUse = false;
        FailOpen(request, Text::Format("Can not create UI form '{0}' in the UI form helper.", request.assetName));
        return;
    }
    // OnInit comes before AddUIForm because it hands the form the serial id and asset name by
    // which groups are searched. The success event comes last, once the group has been refreshed.
    form->OnInit(request.serialId, request.assetName, &group, request.pauseCoveredUIForm, isNewInstance,
                 request.userData);
    group.AddUIForm(form);
    form->OnOpen(request.userData);
    group.Refresh();
    FireFrameworkEvent(this, OpenUIFormSuccessEventArgs::Create(form, duration, request.userData));
}

void UIComponent::FailOpen(const OpenRequest& r, const std::string& message) {
    Log::Warning(message);
    FireFrameworkEvent(this, OpenUIFormFailureEventArgs::Create(r.serialId, r.assetName, r.groupName,
                                                                r.pauseCoveredUIForm, message, r.userData));
}

// Stays true while a finished load waits in arrivals_, since the request leaves loading_ only in
// Arrive or when it is closed.
bool UIComponent::IsLoadingUIForm(int serialId) const {
    return std::any_of(loading_.begin(), loading_.end(), [&](const auto& r) { return r->serialId == serialId; });
}

bool UIComponent::IsLoadingUIForm(const std::string& uiFormAssetName) const {
    return std::any_of(loading_.begin(), loading_.end(),
                       [&](const auto& r) { return r->assetName == uiFormAssetName; });
}

std::vector<int> UIComponent::GetAllLoadingUIFormSerialIds() const {
    std::vector<int> out;
    for (auto& r : loading_) out.push_back(r->serialId);
    return out;
}

UIForm* UIComponent::GetUIForm(int serialId) const {
    for (auto& g : groups_)
        if (UIForm* f = g->GetUIForm(serialId)) return f;
    return nullptr;
}

// Several open forms may share an asset name; this returns the first in group order, while
// GetUIForms returns them all.
UIForm* UIComponent::GetUIForm(const std::string& uiFormAssetName) const {
    for (auto& g : groups_)
        if (UIForm* f = g->GetUIForm(uiFormAssetName)) return f;
    return nullptr;
}

std::vector<UIForm*> UIComponent::GetUIForms(const std::string& uiFormAssetName) const {
    std::vector<UIForm*> out;
    for (auto& g : groups_)
        for (UIForm* f : g->GetUIForms(uiFormAssetName)) out.push_back(f);
    return out;
}

std::vector<UIForm*> UIComponent::GetAllLoadedUIForms() const {
    std::vector<UIForm*> out;
    for (auto& g : groups_)
        for (UIForm* f : g->GetAllUIForms()) out.push_back(f);
    return out;
}

// Reads the serial id from the form, so the pointer must be null or refer to a live object. The
// final comparison makes sure the group holds this very form under that id.
bool UIComponent::IsValidUIForm(const UIForm* form) const {
    if (!form || form->SerialId() == 0) return false;
    for (auto& g : groups_)
        if (g->GetUIForm(form->SerialId()) == form) return true;
    return false;
}

void UIComponent::CloseUIForm(int serialId, std::any userData) {
    auto it = std::find_if(loading_.begin(), loading_.end(), [&](const auto& r) { return r->serialId == serialId; });
    if (it != loading_.end()) {
        // A running load is not cancelled. Its id is noted here, and Arrive discards the result
        // when it comes.
        releaseOnLoad_.insert(serialId);
        loading_.erase(it);
        return;
    }
    UIForm* form = GetUIForm(serialId);
    if (!form) {
        Log::Error("Can not find UI form '{0}'.", serialId);
        return;
    }
    CloseUIForm(form, std::move(userData));
}

void UIComponent::CloseUIForm(UIForm* form, std::any userData) {
    if (!form) {
        Log::Error("UI form is invalid.");
        return;
    }
    if (!IsValidUIForm(form)) {
        Log::Error("UI form '{0}' is not open.", form->UIFormAssetName());
        return;
    }
    UIGroup* group = form->UIGroup();
    // OnClose may destroy the form, so Recycle runs only if this reference still holds.
    eng::Ref<UIForm> alive(form);
    // Removed before OnClose, so a second close requested from inside OnClose finds the form no
    // longer open and stops there.
    group->RemoveUIForm(form);
    form->OnClose(shuttingDown_, userData);
    group->Refresh();
    if (alive) Recycle(form);
}

void UIComponent::Recycle(UIForm* form) {
    form->OnRecycle();
    eng::GameObject* go = form->gameObject();
    for (Instance& i : instances_)
        if (i.object == go) {
            // Only now can OpenUIForm reuse the instance; the time starts its expiry and sets its
            // place in the release order.
            i.inUse = false;
            i.lastUse = eng::Time::realtimeSinceStartup();
        }
    // With an expire time of 0, the instance just recycled is released right here.
    if (!shuttingDown_) ReleaseUnused();
}

void UIComponent::CloseAllLoadedUIForms(std::any userData) {
    // Iterates over a separate list, as each close changes a group. The validity check skips forms
    // that an earlier form's OnClose has already closed.
    for (UIForm* f : GetAllLoadedUIForms()) {
        eng::Ref<UIForm> alive(f);
        if (alive && IsValidUIForm(f)) CloseUIForm(f, userData);
    }
}

void UIComponent::CloseAllLoadingUIForms() {
    for (auto& r : loading_) releaseOnLoad_.insert(r->serialId);
    loading_.clear();
}

void UIComponent::RefocusUIForm(UIForm* form, std::any userData) {
    if (!IsValidUIForm(form)) {
        Log::Error("UI form is invalid.");
        return;
    }
    UIGroup* group = form->UIGroup();
    group->RefocusUIForm(form, userData);
    group->Refresh();
}

// ---- the instance pool ----

int UIComponent::PooledInstanceCount() const {
    return static_cast<int>(
        std::count_if(instances_.begin(), instances_.end(), [](const Instance& i) { return !i.inUse && i.object; }));
}

void UIComponent::ReleaseInstance(Instance& instance) {
    if (UIFormHelper* h = FormHelper()) h->ReleaseUIForm(instance.asset, instance.object.get());
    // The empty object reference marks the entry as dead, which is what ReleaseUnused looks for
    // when it erases.
    instance.object.reset();
    instance.asset.reset();
}

void UIComponent::ReleaseUnused() {
    const double now = eng::Time::realtimeSinceStartup();
    std::vector<size_t> idle;
    for (size_t k = 0; k < instances_.size(); ++k) {
        Instance& i = instances_[k];
        if (i.inUse || !i.object) continue;
        // With an expire time of 60 and a last use at 100, the instance is kept at 159 and
        // released at 160.
        if (now - i.lastUse >= expireTime_)
            ReleaseInstance(i);
        else
            idle.push_back(k);
    }
    // Over capacity: the longest unused go first.
    std::sort(idle.begin(), idle.end(),
              [&](size_t a, size_t b) { return instances_[a].lastUse < instances_[b].lastUse; });
    // Adding on the left avoids an unsigned underflow when fewer are idle than the capacity. With
    // five idle and a capacity of 2, n runs from 0 to 2 and the three oldest go.
    for (size_t n = 0; n + static_cast<size_t>(capacity_) < idle.size(); ++n) ReleaseInstance(instances_[idle[n]]);
    // Erased only at the end, because `idle` holds positions in instances_ that an earlier erase
    // would shift.
    std::erase_if(instances_, [](const Instance& i) { return !i.object; });
}

// ---- frame ----

void UIComponent::Update() {
    // Arrivals go first, so the group of a form opened here is updated in the same frame.
    ProcessArrivals();
    const float elapse = eng::Time::deltaTime();
    const float real = eng::Time::unscaledDeltaTime();
    // Walks by index because code run by a group's update may add groups, which would invalidate
    // iterators.
    for (size_t k = 0; k < groups_.size(); ++k) groups_[k]->Update(elapse, real);
    // Counts unscaled time, so idle instances are still released while game time is slowed or
    // stopped.
    sinceRelease_ += real;
    if (sinceRelease_ >= autoReleaseInterval_) {
        sinceRelease_ = 0;
        ReleaseUnused();
    }
}

void UIComponent::Shutdown() {
    // Every open form closes as in a shutdown; opens asked for meanwhile are refused.
    if (shuttingDown_) return;
    // Set before closing anything: OnClose receives it as its first argument, and Recycle then
    // skips releasing instances.
    shuttingDown_ = true;
    CloseAllLoadingUIForms();
    CloseAllLoadedUIForms();
    arrivals_.clear();
}

void UIComponent::OnApplicationQuit() { Shutdown(); }

void UIComponent::OnDestroy() {
    // Does nothing if the application quit has already run it. Forms must close before the groups
    // are cleared, since closing works through the form's group.
    Shutdown();
    instances_.clear();
    groups_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
