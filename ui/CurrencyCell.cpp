/*
 * Shows an amount from the player's records and redraws it when an event reports a change. Start
 * draws and subscribes, and OnDestroy unsubscribes. The derived cell replaces only the event id
 * and the source of the amount, through two virtual methods; drawing and subscription stay in the
 * base.
 */
#include "ui/CurrencyCell.h"

#include "data/MathTool.h"
#include "data/records/ProxyManager.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Text.h"
#include "shell/Constant.h"

namespace RKGame {

void CurrencyCell::Reflect(eng::Reflector<CurrencyCell>& r) {
    r.Field("m_currenty", &CurrencyCell::m_currenty).Field("animator", &CurrencyCell::animator);
}

void CurrencyCell::Start() {
    // The first draw cannot wait for an event, which comes only with a change. It sets the trigger
    // too.
    UpdateCell();
    EventManager::Instance().AddEventListener(ChangeEventId(), EventManager::EventDelegate(this, &CurrencyCell::OnCurrencyChange));
    listening = true;
}

void CurrencyCell::OnDestroy() {
    // A cell destroyed before Start ran has no listener to remove.
    if (!listening) return;
    // Names the same id, object and method as the subscription; ChangeEventId must therefore keep
    // returning one value for the life of a cell.
    EventManager::Instance().RemoveEventListener(ChangeEventId(), EventManager::EventDelegate(this, &CurrencyCell::OnCurrencyChange));
    listening = false;
}

void CurrencyCell::OnCurrencyChange(const EventArgs&) { UpdateCell(); }

int CurrencyCell::ChangeEventId() const { return Constant::Event::CurrencyChange; }

int CurrencyCell::Amount() const {
    ItemProxy* items = ProxyManager::ItemProxy();
    return items ? items->ItemCount(ItemProxy::kCoinId) : 0;
}

void CurrencyCell::UpdateCell() {
    if (eng::Text* label = m_currenty.get()) label->set_text(MathTool::TranslateNum(Amount()));
    if (eng::Animator* a = animator.get()) a->SetTrigger(FullTrigger);
}

void DiamondCell::Reflect(eng::Reflector<DiamondCell>&) {}

int DiamondCell::ChangeEventId() const { return Constant::Event::DiamondChange; }

int DiamondCell::Amount() const {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Diamond() : 0;
}

}  // namespace RKGame
