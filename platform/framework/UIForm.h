#pragma once
// The framework's record of one open form, a component the form manager puts on the form
// instance's root beside the form's logic. It forwards the manager's calls to the logic.
#include <any>
#include <string>

#include "engine/Component.h"

namespace gf {

class UIFormLogic;
class UIGroup;

class UIForm : public eng::Component {
    ENG_TYPE(UIForm, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    /// Changes with every open of the instance.
    int SerialId() const { return serialId_; }
    const std::string& UIFormAssetName() const { return assetName_; }
    /// The instance's root object.
    eng::GameObject* Handle() const { return gameObject(); }
    gf::UIGroup* UIGroup() const { return group_; }
    /// 1 for the bottom form of its group up to the group's form count for the top one.
    int DepthInUIGroup() const { return depthInUIGroup_; }
    bool PauseCoveredUIForm() const { return pauseCoveredUIForm_; }
    /// The logic on the root; null when the asset has none.
    UIFormLogic* Logic() const;

    // Driven by the form manager.
    void OnInit(int serialId, const std::string& assetName, gf::UIGroup* group, bool pauseCoveredUIForm,
                bool isNewInstance, const std::any& userData);
    void OnRecycle();
    void OnOpen(const std::any& userData);
    void OnClose(bool isShutdown, const std::any& userData);
    void OnPause();
    void OnResume();
    void OnCover();
    void OnReveal();
    void OnRefocus(const std::any& userData);
    void OnUpdate(float elapseSeconds, float realElapseSeconds);
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

private:
    int serialId_ = 0;
    std::string assetName_;
    gf::UIGroup* group_ = nullptr;
    int depthInUIGroup_ = 0;
    bool pauseCoveredUIForm_ = false;
    eng::Ref<UIFormLogic> logic_;
};

}  // namespace gf
