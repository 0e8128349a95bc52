/*
 * Shows a reward and pays it out when the popup ends. A pooled record carries the reward from its
 * creator to the popup, and Settle pays it, runs the close action and releases the record. A
 * close, a failed load, a dropped open request and replacement by another record all lead to
 * Settle, while OnDestroy only releases. After either, the record belongs to the pool and must not
 * be touched.
 */
#include "ui/GeneralRewardDialog.h"

#include <string>

#include "data/DRItem.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/DataTable.h"
#include "framework/Event.h"
#include "framework/Framework.h"
#include "framework/FrameworkEvents.h"
#include "framework/Text.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {
namespace {

int s_failureTag;  ///< owner of the load-failure subscription
// Remembers which event component already has the handler, so a repeated WatchOpenFailures call
// does not subscribe twice, while a new component gets its own subscription.
eng::Ref<gf::EventComponent> s_subscribedTo;

/// A popup whose asset fails to load never closes: its reward is settled when the failure arrives.
void OnOpenFailure(const void*, const gf::OpenUIFormFailureEventArgs& e) {
    // The pointer form of any_cast gives null for user data of another type, so failures of other
    // forms pass by without effect.
    if (GeneralRewardData* const* data = std::any_cast<GeneralRewardData*>(&e.userData))
        GeneralRewardDialog::Settle(*data);
}

}  // namespace

void GeneralRewardDialog::WatchOpenFailures() {
    // Covers user data dropped before a form takes it over; without this the reward and its record
    // would be lost. It is installed even when there is no event component yet.
    UIComponentExtend::SetDroppedUserDataHandler([](int, std::any& userData) {
        if (GeneralRewardData* const* data = std::any_cast<GeneralRewardData*>(&userData)) Settle(*data);
    });
    gf::EventComponent* events = gf::Framework::GetComponent<gf::EventComponent>();
    if (!events || s_subscribedTo == events) return;
    events->Subscribe<gf::OpenUIFormFailureEventArgs>(&OnOpenFailure, &s_failureTag);
    s_subscribedTo = events;
}

GeneralRewardData* GeneralRewardData::Create(int itemId, int count, bool putIn, std::function<void()> click,
                                             std::function<void()> close, bool showMask) {
    // The caller receives the record and must see that it reaches the popup or Settle, since it
    // has to be released exactly once.
    auto* data = gf::ReferencePool::Acquire<GeneralRewardData>();
    data->ItemId = itemId;
    data->Count = count;
    data->PutIn = putIn;
    data->ClickAction = std::move(click);
    data->CloseAction = std::move(close);
    data->ShowMask = showMask;
    ItemProxy* items = ProxyManager::ItemProxy();
    data->Item = items && items->ItemTables ? items->ItemTables->GetDataRow(itemId) : nullptr;
    return data;
}

void GeneralRewardData::Clear() {
    ItemId = 0;
    Count = 0;
    // Emptying the two functions also lets go of whatever they captured, which an idle record
    // would otherwise keep alive.
    ClickAction = nullptr;
    CloseAction = nullptr;
    Item = nullptr;
    ShowMask = false;
    PutIn = false;
}

void GeneralRewardDialog::Reflect(eng::Reflector<GeneralRewardDialog>& r) {
    r.Field("imgIcon", &GeneralRewardDialog::imgIcon)
        .Field("Mask", &GeneralRewardDialog::Mask)
        .Field("container", &GeneralRewardDialog::container)
        .Field("textCount", &GeneralRewardDialog::textCount)
        .Method("OnClickGet", &GeneralRewardDialog::OnClickGet);
}

void GeneralRewardDialog::Settle(GeneralRewardData* data) {
    if (!data) return;
    if (data->PutIn) {
        if (ItemProxy* items = ProxyManager::ItemProxy()) {
            // Added before the event is posted, so listeners that read the item count see the new
            // amount.
            items->AddItem(data->ItemId, data->Count);
            EventManager::Instance().NotifyEvent(Constant::Event::GamePropChange, EventManager::EmptyArgs());
        } else {
            // The reward is only logged here, but the close action still runs and the record is
            // still released, so whatever waits for the popup goes on.
            GameLog("GeneralRewardDialog")
                .Error("no item record; reward {0} x{1} not added", data->ItemId, data->Count);
        }
    }
    // Taken out first: the action may open another popup that reuses this pooled record.
    std::function<void()> close = std::move(data->CloseAction);
    gf::ReferencePool::Release(data);
    if (close) close();
}

void GeneralRewardDialog::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Tweens left from an earlier opening would go on changing the mask and the body.
    KillTweens();
    GeneralRewardData* const* data = std::any_cast<GeneralRewardData*>(&userData);
    // Two cases: user data of another type gives a null data, and the right type may still hold a
    // null pointer.
    if (!data || !*data) {
        GameLog("GeneralRewardDialog").Error("opened without a reward; the popup closes");
        Close();
        return;
    }
    // A record still held from an earlier life (never closed) is settled, not lost.
    if (generalRewardData && generalRewardData != *data) Settle(generalRewardData);
    // Opening again with the record already held skips the settling above, which would have
    // released the very record about to be shown.
    generalRewardData = *data;
    if (eng::Text* label = textCount.get()) label->set_text(gf::Text::Format("+{0}", generalRewardData->Count));
    eng::Transform* body = container.get();
    if (body) body->set_localScale({0, 0, 0});
    if (eng::Image* mask = Mask.get()) {
        // Cleared even when no mask is wanted, since a reused form may still carry the dark mask
        // of its last opening.
        mask->set_color(eng::Color::clear());
        if (generalRewardData->ShowMask)
            m_MaskTween = tween::Fade(mask, MaskAlpha, ShowTime).SetEase(tween::Ease::Linear);
    }
    if (body) m_ScaleTween = tween::Scale(body, 1.0f, ShowTime).SetEase(tween::Ease::Linear);
}

void GeneralRewardDialog::OnClickGet() {
    // A press while the form is not available neither runs the action nor closes the popup.
    if (!Available()) return;
    if (generalRewardData && generalRewardData->ClickAction) {
        // Called through a copy: the action may itself close the popup, and Settle then releases
        // the record that holds the original.
        std::function<void()> click = generalRewardData->ClickAction;
        click();
    }
    Close();
}

void GeneralRewardDialog::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    KillTweens();
    // The field is emptied before Settle runs, because the close action may open this popup again;
    // clearing it afterwards would wipe out the new record.
    GeneralRewardData* data = generalRewardData;
    generalRewardData = nullptr;
    Settle(data);
}

void GeneralRewardDialog::OnDestroy() {
    // Destroyed without a close (the quit closes forms first, so only a torn-down player gets here):
    // the game around it is going, so the record only goes back to the pool.
    if (GeneralRewardData* data = generalRewardData) {
        generalRewardData = nullptr;
        gf::ReferencePool::Release(data);
    }
    UGuiForm::OnDestroy();
}

void GeneralRewardDialog::KillTweens() {
    m_MaskTween.Kill();
    m_ScaleTween.Kill();
}

}  // namespace RKGame
