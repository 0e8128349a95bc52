/*
 * Turns form ids into framework calls by way of the form's table row and asset path, and keeps the
 * UI component's records in step with what the framework does. OpenUIForm adds a record before
 * asking for the load; a close, a refusal or a failed load takes it away again. Those records
 * decide whether a mutex form may open or has to queue, so a stale one would block the queue. The
 * dropped-data handler and the failure subscription are shared by the whole process.
 */
#include "ui/UIComponentExtend.h"

#include <charconv>

#include "data/DRUIForm.h"
#include "framework/DataTable.h"
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "framework/Text.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "shell/AssetTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UGuiForm.h"

namespace RKGame {
namespace {

/// A form whose load failed never closes, so its record is dropped when the failure arrives.
void OnOpenFailure(const void* sender, const gf::OpenUIFormFailureEventArgs& e) {
    // The cast from void is unchecked, so the event's sender has to be the UI component itself.
    auto* ui = const_cast<gf::UIComponent*>(static_cast<const gf::UIComponent*>(sender));
    if (!ui) return;
    const int formId = UIComponentExtend::FormIdFromAssetName(e.uiFormAssetName);
    // Id 0 means the asset name carries no form id, and an id without a record was not opened
    // through OpenUIForm or has already been closed; in both cases there is nothing to undo.
    if (formId == 0 || !ui->GetUIInfo(formId)) return;
    // Another request of the same asset may still stand for the record.
    if (ui->HasUIForm(e.uiFormAssetName) || ui->IsLoadingUIForm(e.uiFormAssetName)) return;
    ui->RemoveUIInfo(formId);
    // The dropped record may have been the mutex form that the queue was waiting for.
    UIComponentExtend::ReleaseQueuedUIForm(ui);
}

UIComponentExtend::DroppedUserDataHandler s_droppedHandler;

int s_failureTag;  ///< owner of the failure subscription
eng::Ref<gf::EventComponent> s_subscribedTo;

void EnsureFailureListener() {
    gf::EventComponent* events = gf::Framework::GetComponent<gf::EventComponent>();
    // Called on every open, so it remembers which event component it subscribed to: the same one
    // is not subscribed again, while a replacement gets its own subscription.
    if (!events || s_subscribedTo == events) return;
    events->Subscribe<gf::OpenUIFormFailureEventArgs>(&OnOpenFailure, &s_failureTag);
    s_subscribedTo = events;
}

}  // namespace

const DRUIForm* UIComponentExtend::GetFormRow(int formId) {
    gf::DataTableComponent* tables = GameEntry::DataTable();
    gf::DataTable<DRUIForm>* table = tables ? tables->GetDataTable<DRUIForm>() : nullptr;
    return table ? table->GetDataRow(formId) : nullptr;
}

std::string UIComponentExtend::GetFormAssetPath(int formId) {
    std::shared_ptr<AssetInfo> info = AssetTable::AssetInfoByAssetID(formId);
    return info ? info->ProjectPath() : std::string();
}

int UIComponentExtend::FormIdFromAssetName(const std::string& assetName) {
    const size_t hash = assetName.rfind('#');
    const size_t dot = assetName.rfind('.');
    // The last test needs at least one character between '#' and '.'. For "Shop#10015.prefab" the
    // hash is at 4 and the dot at 10, so characters 5 to 9 are parsed and give 10015;
    // "Shop#.prefab" stops here with 0.
    if (hash == std::string::npos || dot == std::string::npos || dot <= hash + 1) return 0;
    int id = 0;
    const char* first = assetName.data() + hash + 1;
    const char* last = assetName.data() + dot;
    const auto [end, ec] = std::from_chars(first, last, id);
    // The whole span must be consumed, so "12a" gives 0, as does a number too large for int.
    return ec == std::errc() && end == last ? id : 0;
}

std::optional<int> UIComponentExtend::OpenUIForm(gf::UIComponent* ui, int formId, std::any userData, bool isEnQueue) {
    if (!ui) {
        GameLog().Error("UI component is invalid; UI form '{0}' is not opened.", formId);
        return std::nullopt;
    }
    const DRUIForm* row = GetFormRow(formId);
    if (!row) {
        GameLog().Warning("Can not load UI form '{0}' from data table.", formId);
        return std::nullopt;
    }
    // The form waits behind any recorded mutex form, including one that is still loading. Callers
    // that pass isEnQueue as false skip this test and open regardless.
    if (row->Mutex() && isEnQueue && HasMutexUI(ui)) {
        if (!ui->GetUIInfoFromCache(formId)) ui->CacheUIInfo().push_back(gf::SingleUIInfo{formId, std::move(userData)});
        return -1;
    }
    const std::string assetPath = GetFormAssetPath(row->Id());
    if (assetPath.empty()) return std::nullopt;
    if (!row->AllowMultiInstance() && (ui->IsLoadingUIForm(assetPath) || ui->HasUIForm(assetPath))) return std::nullopt;

    const std::string group = gf::Text::Format("{0}-{1}", row->UIGroupName(), row->UIResolution());
    // Remembered because another instance of the same form may already have a record. If this
    // request is then refused, only a record that was not there before may be removed.
    const bool hadRecord = ui->GetUIInfo(row->Id()) != nullptr;
    // Recorded before the framework call, so the form counts as shown while it loads. The user
    // data is copied here because the call below moves it away.
    ui->AddUIInfo(row->Id(), userData);
    EnsureFailureListener();
    const int serialId = ui->OpenUIForm(assetPath, group, FormPriority, row->PauseCoveredUIForm(), std::move(userData));
    if (serialId == 0) {
        // Refused outright (unknown group, shutting down): no close will ever drop the record.
        if (!hadRecord) ui->RemoveUIInfo(row->Id());
        return std::nullopt;
    }
    return serialId;
}

void UIComponentExtend::CloseUIForm(gf::UIComponent* ui, UGuiForm* form) {
    if (!ui || !form) return;
    gf::UIForm* framed = form->UIForm();
    if (!framed || !ui->IsValidUIForm(framed)) return;  // already closed: nothing to close twice
    // The record goes first, so that during OnClose the closing form no longer counts as shown.
    ui->RemoveUIInfo(static_cast<int>(form->UIType()));
    ui->CloseUIForm(framed);
}

void UIComponentExtend::CloseUIForm(gf::UIComponent* ui, int formId) {
    UGuiForm* form = GetUIForm(ui, formId);
    if (!form) return;
    CloseUIForm(ui, form);
}

UGuiForm* UIComponentExtend::GetUIForm(gf::UIComponent* ui, int formId, const std::string& uiGroupName) {
    if (!ui) return nullptr;
    const DRUIForm* row = GetFormRow(formId);
    if (!row) return nullptr;
    const std::string assetPath = GetFormAssetPath(row->Id());
    if (assetPath.empty()) return nullptr;
    gf::UIForm* form = nullptr;
    if (uiGroupName.empty()) {
        form = ui->GetUIForm(assetPath);
    } else {
        gf::UIGroup* group = ui->GetUIGroup(uiGroupName);
        form = group ? group->GetUIForm(assetPath) : nullptr;
    }
    // A form whose logic is not a UGuiForm is reported as null, so HasUIForm answers false for it
    // too.
    return form ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

bool UIComponentExtend::HasUIForm(gf::UIComponent* ui, int formId, const std::string& uiGroupName) {
    return GetUIForm(ui, formId, uiGroupName) != nullptr;
}

bool UIComponentExtend::HasMutexUI(gf::UIComponent* ui) {
    if (!ui) return false;
    // An id whose table row cannot be found is passed over and does not count as mutex.
    for (const gf::SingleUIInfo& info : ui->ShowedUIInfo())
        if (const DRUIForm* row = GetFormRow(info.uiType); row && row->Mutex()) return true;
    return false;
}

void UIComponentExtend::ReleaseQueuedUIForm(gf::UIComponent* ui) {
    if (!ui) return;
    auto& queue = ui->CacheUIInfo();
    // An entry that cannot open (its row or asset gone) must not hold back the ones behind it.
    while (!queue.empty() && !HasMutexUI(ui)) {
        gf::SingleUIInfo next = std::move(queue.front());
        queue.pop_front();
        // Queueing is switched off so that the request cannot land back in the queue and return
        // -1, which would pass for success here. The user data goes in as a copy because the
        // handler below still needs it if the open fails. With an unopenable A ahead of B, A is
        // dropped and handed over, then B opens and the loop ends.
        if (OpenUIForm(ui, next.uiType, next.userData, false)) return;
        GameLog().Warning("Queued UI form '{0}' could not open and is dropped.", next.uiType);
        if (s_droppedHandler) s_droppedHandler(next.uiType, next.userData);
    }
}

void UIComponentExtend::SetDroppedUserDataHandler(DroppedUserDataHandler handler) {
    s_droppedHandler = std::move(handler);
}

}  // namespace RKGame
