#pragma once
// How the form manager makes, places and releases form instances. The default makes a live copy of
// the form's prefab and parents it under the group's object; games may name a subclass instead.
#include <any>

#include "engine/Component.h"
#include "framework/ResourceManager.h"

namespace gf {

class UIForm;
class UIGroup;

class UIFormHelper : public eng::Component {
    ENG_TYPE(UIFormHelper, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }

    /// A live copy of a loaded form asset; null (with an error) when the asset is no prefab.
    virtual eng::GameObject* InstantiateUIForm(const AssetPtr& uiFormAsset);
    /// Moves the instance (new or pooled) under `group` and gives it its framework form.
    virtual UIForm* CreateUIForm(eng::GameObject* instance, UIGroup& group, const std::any& userData);
    /// Gives the asset back to the resource manager and destroys the instance.
    virtual void ReleaseUIForm(const AssetPtr& uiFormAsset, eng::GameObject* instance);
};

}  // namespace gf
