#pragma once
// Opening, finding and closing forms by form id. The "UIForm" row of an id names its group
// ("<UIGroupName>-<UIResolution>"), multi-instance, pause-covered and mutex flags; the asset path
// comes from the asset table. The UI component keeps the records of the forms opened here
// (ShowedUIInfo) and the queue of mutex forms waiting for the shown one to close (CacheUIInfo).
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "ui/UIFormType.h"

namespace gf {
class UIComponent;
class UIForm;
}  // namespace gf

namespace RKGame {

class DRUIForm;
class UGuiForm;

class UIComponentExtend {
public:
    static constexpr int FormPriority = 50;  ///< load priority of every form opened by id

    /// The framework's serial id of the opening form; -1 when the request waits in the mutex queue;
    /// no value when nothing opens (no row, no asset, a single-instance form already loading or open).
    static std::optional<int> OpenUIForm(gf::UIComponent* ui, int formId, std::any userData = {},
                                         bool isEnQueue = true);
    static std::optional<int> OpenUIForm(gf::UIComponent* ui, UIFormType formId, std::any userData = {},
                                         bool isEnQueue = true) {
        return OpenUIForm(ui, static_cast<int>(formId), std::move(userData), isEnQueue);
    }

    /// Receives the user data of a queued form that could not open when the queue moved on, so that
    /// a record it carries (a reward) is settled rather than lost. One handler; null removes it.
    using DroppedUserDataHandler = std::function<void(int formId, std::any& userData)>;
    static void SetDroppedUserDataHandler(DroppedUserDataHandler handler);

    /// Drops the form's record, then asks the framework to close it.
    static void CloseUIForm(gf::UIComponent* ui, UGuiForm* form);
    /// Closes the open form of that id; nothing when none is open.
    static void CloseUIForm(gf::UIComponent* ui, int formId);
    static void CloseUIForm(gf::UIComponent* ui, UIFormType formId) { CloseUIForm(ui, static_cast<int>(formId)); }

    /// The open form of that id: in any group when `uiGroupName` is empty, else in that group only.
    static UGuiForm* GetUIForm(gf::UIComponent* ui, int formId, const std::string& uiGroupName = {});
    static UGuiForm* GetUIForm(gf::UIComponent* ui, UIFormType formId, const std::string& uiGroupName = {}) {
        return GetUIForm(ui, static_cast<int>(formId), uiGroupName);
    }
    /// Typed lookup: null when the open form is not a T.
    template <class T>
    static T* GetUIForm(gf::UIComponent* ui, UIFormType formId, const std::string& uiGroupName = {}) {
        return dynamic_cast<T*>(GetUIForm(ui, formId, uiGroupName));
    }

    static bool HasUIForm(gf::UIComponent* ui, int formId, const std::string& uiGroupName = {});
    static bool HasUIForm(gf::UIComponent* ui, UIFormType formId, const std::string& uiGroupName = {}) {
        return HasUIForm(ui, static_cast<int>(formId), uiGroupName);
    }

    /// Some recorded form is a mutex form.
    static bool HasMutexUI(gf::UIComponent* ui);

    /// The "UIForm" row of an id, or null.
    static const DRUIForm* GetFormRow(int formId);
    /// The asset path of a form id from the asset table; empty when unknown.
    static std::string GetFormAssetPath(int formId);
    /// The id in an asset name "<Name>#<id>.<ext>" (between the last '#' and the last '.'); 0 when
    /// there is none or it is no decimal integer.
    static int FormIdFromAssetName(const std::string& assetName);
    /// Opens the oldest queued mutex form when no mutex form is shown any more; at most one opens.
    static void ReleaseQueuedUIForm(gf::UIComponent* ui);
};

}  // namespace RKGame
