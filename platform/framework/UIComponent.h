#pragma once
// The framework's form manager. Forms live in named UI groups; every configured group exists once
// under each instance root (one root per main canvas), named "<group>-<root index>". A form opens
// from its asset, loaded through the resource manager in use (never sooner than the next frame), or
// from a closed instance of the same asset kept in the instance pool. The outcome arrives as an
// open-success or open-failure event through the event component.
//
// The component also keeps the game's records of the forms it opened by id and the queue of forms
// waiting for a mutex form to close; the game's form layer fills and reads both.
#include <any>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "framework/FrameworkComponent.h"
#include "framework/ResourceManager.h"
#include "framework/UIForm.h"
#include "framework/UIFormHelper.h"
#include "framework/UIFormLogic.h"
#include "framework/UIGroup.h"

namespace eng {
class Camera;
class Canvas;
class RectTransform;
}  // namespace eng

namespace gf {

/// One record of the game's form lists: a form id and the user datum it was opened or queued with.
struct SingleUIInfo {
    int uiType = 0;
    std::any userData;
};

class UIComponent : public FrameworkComponent {
    ENG_TYPE(UIComponent, FrameworkComponent)

public:
    static constexpr int DefaultPriority = 0;

    /// A group as the launch scene configures it.
    struct UIGroupInfo {
        std::string Name;
        int Depth = 0;
        static void Reflect(eng::StructReflector<UIGroupInfo>& r);
    };
    static void Reflect(eng::Reflector<UIComponent>& r);

    // ---- settings (read when the component starts) ----
    /// How often closed instances are checked for expiry, in real seconds.
    float InstanceAutoReleaseInterval() const { return autoReleaseInterval_; }
    void SetInstanceAutoReleaseInterval(float seconds) { autoReleaseInterval_ = seconds; }
    /// Closed instances kept at most; the oldest go first.
    int InstanceCapacity() const { return capacity_; }
    void SetInstanceCapacity(int capacity);
    /// A closed instance unused for this long (real seconds) is released at the next check.
    float InstanceExpireTime() const { return expireTime_; }
    void SetInstanceExpireTime(float seconds) { expireTime_ = seconds; }
    /// Registered component types: a UIFormHelper and a UIGroupHelper or subclasses.
    const std::string& UIFormHelperTypeName() const { return formHelperTypeName_; }
    void SetUIFormHelperTypeName(std::string name) { formHelperTypeName_ = std::move(name); }
    const std::string& UIGroupHelperTypeName() const { return groupHelperTypeName_; }
    void SetUIGroupHelperTypeName(std::string name) { groupHelperTypeName_ = std::move(name); }
    const std::vector<UIGroupInfo>& ConfiguredUIGroups() const { return configuredGroups_; }
    void SetConfiguredUIGroups(std::vector<UIGroupInfo> groups) { configuredGroups_ = std::move(groups); }
    /// One slot per main canvas; empty slots get a root of their own. None given: one slot.
    void SetInstanceRoots(const std::vector<eng::RectTransform*>& roots);

    // ---- roots, canvases, helpers ----
    int InstanceRootCount() const { return static_cast<int>(roots_.size()); }
    eng::RectTransform* InstanceRoot(int index) const;
    /// The canvas on an instance root; null when the root has none.
    eng::Canvas* MainCanvas(int index) const;
    int MainCanvasCount() const { return static_cast<int>(canvases_.size()); }
    /// The world camera of main canvas 0.
    eng::Camera* UICamera() const;
    UIFormHelper* FormHelper() const;

    // ---- the game's form records ----
    std::list<SingleUIInfo>& CacheUIInfo() { return cacheUIInfo_; }
    std::list<SingleUIInfo>& ShowedUIInfo() { return showedUIInfo_; }
    SingleUIInfo* GetUIInfoFromCache(int uiType);
    SingleUIInfo* GetUIInfo(int uiType);
    /// A second record of one id is refused (logged at info level).
    void AddUIInfo(int uiType, std::any userData);
    void RemoveUIInfo(int uiType);
    bool IsExist(int uiType) { return GetUIInfo(uiType) != nullptr; }

    // ---- groups ----
    int UIGroupCount() const { return static_cast<int>(groups_.size()); }
    bool HasUIGroup(const std::string& uiGroupName) const { return GetUIGroup(uiGroupName) != nullptr; }
    UIGroup* GetUIGroup(const std::string& uiGroupName) const;
    std::vector<UIGroup*> GetAllUIGroups() const;
    /// Makes "<name>-<i>" under every instance root i, all of that depth. False when a group named
    /// exactly `uiGroupName` exists or a helper cannot be made; true and nothing made without roots.
    bool AddUIGroup(const std::string& uiGroupName, int depth = 0);

    // ---- forms ----
    /// The new form's serial id; 0 (with an error) for an empty asset name, an unknown group or while
    /// shutting down.
    int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority = DefaultPriority,
                   bool pauseCoveredUIForm = false, std::any userData = {});
    bool IsLoadingUIForm(int serialId) const;
    bool IsLoadingUIForm(const std::string& uiFormAssetName) const;
    std::vector<int> GetAllLoadingUIFormSerialIds() const;
    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }
    UIForm* GetUIForm(int serialId) const;
    /// The first open form of that asset, groups in the order they were added.
    UIForm* GetUIForm(const std::string& uiFormAssetName) const;
    std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
    std::vector<UIForm*> GetAllLoadedUIForms() const;
    /// Open in one of this component's groups.
    bool IsValidUIForm(const UIForm* form) const;

    /// A loading form is dropped when it arrives; an open one closes now.
    void CloseUIForm(int serialId, std::any userData = {});
    void CloseUIForm(UIForm* form, std::any userData = {});
    void CloseAllLoadedUIForms(std::any userData = {});
    void CloseAllLoadingUIForms();
    /// Brings an open form to the top of its group.
    void RefocusUIForm(UIForm* form, std::any userData = {});

    /// Closed instances waiting in the pool.
    int PooledInstanceCount() const;

protected:
    void Start() override;
    void Update() override;
    /// Closes every form while the scene still stands.
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct OpenRequest {
        int serialId = 0;
        std::string assetName;
        std::string groupName;
        bool pauseCoveredUIForm = false;
        std::any userData;
        int64_t frame = 0;
    };
    struct Arrival {
        std::shared_ptr<OpenRequest> request;
        AssetPtr asset;
        float duration = 0;
        bool loaded = false;
        LoadResourceStatus status = LoadResourceStatus::Success;
        std::string error;
    };
    struct Instance {
        std::string assetName;
        AssetPtr asset;
        eng::Ref<eng::GameObject> object;
        bool inUse = false;
        double lastUse = 0;
    };

    bool SetUp();
    void Shutdown();
    std::shared_ptr<LoadAssetCallbacks> Callbacks();
    void ProcessArrivals();
    void Arrive(Arrival& a);
    void OpenInstance(const OpenRequest& request, UIGroup& group, eng::GameObject* instance, bool isNewInstance,
                      float duration);
    void FailOpen(const OpenRequest& request, const std::string& message);
    void Recycle(UIForm* form);
    void ReleaseInstance(Instance& instance);
    /// Releases closed instances that expired or are over capacity.
    void ReleaseUnused();

    // settings
    float autoReleaseInterval_ = 60;
    int capacity_ = 16;
    float expireTime_ = 60;
    std::string formHelperTypeName_ = "UIFormHelper";
    std::string groupHelperTypeName_ = "UIGroupHelper";
    std::vector<UIGroupInfo> configuredGroups_;
    std::vector<eng::Ref<eng::RectTransform>> rootSlots_;

    enum class State { Idle, Ready, Failed };
    State state_ = State::Idle;
    std::vector<eng::Ref<eng::RectTransform>> roots_;
    std::vector<eng::Ref<eng::Canvas>> canvases_;
    eng::Ref<eng::Camera> uiCamera_;
    eng::Ref<UIFormHelper> formHelper_;

    std::list<SingleUIInfo> cacheUIInfo_;
    std::list<SingleUIInfo> showedUIInfo_;

    std::vector<std::unique_ptr<UIGroup>> groups_;
    std::vector<std::shared_ptr<OpenRequest>> loading_;
    std::vector<Arrival> arrivals_;
    std::set<int> releaseOnLoad_;
    std::vector<Instance> instances_;
    std::shared_ptr<LoadAssetCallbacks> callbacks_;
    int serial_ = 0;
    float sinceRelease_ = 0;
    bool shuttingDown_ = false;
};

/// Registers the form manager's component types so that scene files can name them.
void RegisterUITypes();

}  // namespace gf
