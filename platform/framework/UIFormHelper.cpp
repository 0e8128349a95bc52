/*
 * Turns a loaded prefab into a live form instance, puts it under its group's object and finally
 * releases both asset and instance. InstantiateUIForm parents the copy to the helper itself;
 * CreateUIForm then moves it to the group.
 */
#include "framework/UIFormHelper.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/BaseComponent.h"
#include "framework/Log.h"
#include "framework/UIForm.h"
#include "framework/UIGroup.h"

namespace gf {

eng::GameObject* UIFormHelper::InstantiateUIForm(const AssetPtr& uiFormAsset) {
    auto prefab = std::dynamic_pointer_cast<eng::Prefab>(uiFormAsset);
    // An asset of another type leaves the cast null, so one test covers a missing asset, a wrong
    // type and a prefab without a root.
    if (!prefab || !prefab->root()) {
        Log::Error("The loaded UI form asset is not a prefab.");
        return nullptr;
    }
    return eng::Instantiate(*prefab->root(), transform());
}

UIForm* UIFormHelper::CreateUIForm(eng::GameObject* instance, UIGroup& group, const std::any&) {
    if (!instance) {
        Log::Error("UI form instance is invalid.");
        return nullptr;
    }
    UIGroupHelper* helper = group.Helper();
    if (helper) instance->transform()->SetParent(helper->transform(), false);
    instance->transform()->set_localScale(eng::Vector3(1, 1, 1));
    // A pooled instance already carries its UIForm; keeping it preserves the logic link made at
    // the first open.
    if (auto* form = instance->GetComponent<UIForm>()) return form;
    return instance->AddComponent<UIForm>();
}

void UIFormHelper::ReleaseUIForm(const AssetPtr& uiFormAsset, eng::GameObject* instance) {
    if (uiFormAsset)
        if (IResourceManager* m = ResourceManagerInUse("UI component", false)) m->UnloadAsset(uiFormAsset);
    if (instance) eng::Destroy(instance);
}

}  // namespace gf
