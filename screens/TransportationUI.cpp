/*
 * Builds the vehicle shop's cards from the player record and handles a click on one. Init chooses
 * a card's look from the player's floor and the vehicles owned, and OnClick acts on the card's
 * current state: it sells, switches vehicle or does nothing. A sale takes payment first, then adds
 * the vehicle, puts it to use and notifies listeners. RefreshUI hands the rows to FillCards with a
 * callback that fills them again. Two saved settings, both written in Opened, drive the pointing
 * hand and the new-vehicle badge.
 */
#include "screens/TransportationUI.h"

#include "data/GameText.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/ui/Image.h"
#include "screens/UIMainForm.h"
#include "services/TLog.h"
#include "shell/AtlasID.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/SpriteAtlasManager.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

namespace {
constexpr std::string_view kUnlockOnFloor = "38";
constexpr std::string_view kFreeDiamondsForVehicle = "7002";
constexpr std::string_view kNotEnoughMoney = "7004";

// The vector is a copy but its pointers still refer to the player record's rows; without a record
// the shop gets no cards.
std::vector<DRTransportation*> Rows() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->transportationDataArray : std::vector<DRTransportation*>{};
}
}  // namespace

void TransportationItemUI::Reflect(eng::Reflector<TransportationItemUI>& r) {
    r.Field("NewImage", &TransportationItemUI::NewImage)
        .Field("cashImage", &TransportationItemUI::cashImage)
        .Method("OnClick", &TransportationItemUI::OnClick);
}

// A card can be filled more than once, so the hand is hidden first and the look, picture and badge
// are set anew. The row is copied into the card, which lets OnClick work without the table.
void TransportationItemUI::Init(const DRTransportation& row) {
    HidePointingHand(guideHand.get());
    dRTransportation = row;
    UserProxy* user = ProxyManager::UserProxy();
    const int level = user ? user->Level() : 0;
    // The floor is tested before ownership, so a vehicle above the player's floor shows as locked
    // even if owned. With unlock level 3, a player on 2 sees the lock and a player on 3 sees the
    // price.
    if (level < row.UnlockLevel()) {
        ShowLocked(GameText::Format(kUnlockOnFloor, row.UnlockLevel()), 0.6f);
    } else if (user && user->HasTransportation(row.Id())) {
        ShowOwned(user->IsUsingTransportation(row.Id()));
    } else {
        ShowForSale(row.Price());
        // A price type other than 0 or 1 leaves the prefab's sprite in place; OnClick refuses to
        // sell such a row.
        const char* icon = row.PrticeType() == 1 ? "diamond@2x" : row.PrticeType() == 0 ? "cash" : nullptr;
        if (eng::Image* image = cashImage.get(); image && icon)
            image->set_sprite(SpriteAtlasManager::Instance().GetSprite(AtlasID::Main, icon));
    }
    ShowPicture(AtlasID::Transportation, row.IconName());
    if (eng::GameObject* badge = NewImage.get())
        badge->SetActive(ShopFlag(Constant::Setting::HasUnlockNewTransportation) && level == row.UnlockLevel());
    InitBuffs();
}

void TransportationItemUI::InitBuffs() {
    if (dRTransportation) ShopItemUI::InitBuffs(dRTransportation->BuffType(), dRTransportation->BuffValue());
}

void TransportationItemUI::RefreshUI() {
    if (dRTransportation) RefreshBuffs(dRTransportation->BuffType(), dRTransportation->BuffValue());
}

void TransportationItemUI::OnClick() {
    UserProxy* user = ProxyManager::UserProxy();
    if (!dRTransportation || !user) return;
    const DRTransportation& row = *dRTransportation;
    switch (transportationItemUIType) {
        case TransportationItemUIType::Buy: {
            if (row.PrticeType() == 0) {
                ItemProxy* items = ProxyManager::ItemProxy();
                // A missing item record counts as too few coins. A balance equal to the price is
                // enough.
                if (!items || items->ItemCount(ItemProxy::kCoinId) < row.Price()) {
                    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::GlobalToast,
                                                  GameText::Get(kNotEnoughMoney), true);
                    return;
                }
                items->UseItem(ItemProxy::kCoinId, row.Price());
            } else if (row.PrticeType() == 1) {
                if (user->Diamond() < row.Price()) {
                    // The id is copied because the callback may run after this card has been
                    // filled with another row.
                    const int id = row.Id();
                    OfferFreeDiamonds(kFreeDiamondsForVehicle, [id] { TLog::transport_diamond_click(id); });
                    TLog::transport_diamond_show(id);
                    return;
                }
                user->AddDiamond(-row.Price());
            } else {
                // Leaving here keeps an unknown price type from falling through to the unpaid
                // grant below.
                return;
            }
            user->AddTransportation(row.Id());
            user->UseTransportation(row.Id());
            // Sent after the vehicle is both owned and in use, so listeners read the finished
            // state.
            EventManager::Instance().NotifyEvent(Constant::Event::OnUnlockATransportation, EventManager::EmptyArgs());
            TLog::transport_popup_click(row.Id());
            ChangeState();
            return;
        }
        case TransportationItemUIType::Use:
            user->UseTransportation(row.Id());
            ChangeState();
            TLog::Add(TrackingPointPath::Level, "transport_used",
                      {BoxedValue("ID"), BoxedValue(row.Id()), BoxedValue("level"), BoxedValue(user->Level())});
            return;
        case TransportationItemUIType::Using:
        case TransportationItemUIType::Unlock: return;
    }
}

void TransportationUI::Reflect(eng::Reflector<TransportationUI>& r) {
    r.Field("transportationItemUIPrefab", &TransportationUI::transportationItemUIPrefab);
}

// The cards are made first, so the first opening still shows the hand and the badge.
void TransportationUI::Opened() {
    TLog::transport_popup_show();
    SetShopFlag(Constant::Setting::HasBoughtTransportationBefore, true);
    // Cards already built keep their badge until Init runs on them again.
    SetShopFlag(Constant::Setting::HasUnlockNewTransportation, false);
}

void TransportationUI::RefreshHudButton(UIMainForm& hud) { hud.RefreshTransportButtonState(); }

void TransportationUI::RefreshUI() {
    // The callback holds a Ref and checks it, because it can outlive the dialog.
    eng::Ref<TransportationUI> self(this);
    FillCards(itemContent.get(), transportationItemUIPrefab.get(), transportationItemUIs, Rows(),
              Constant::Setting::HasBoughtTransportationBefore, [self] {
                  if (TransportationUI* me = self.get()) me->RefreshUI();
              });
}

}  // namespace RKGame
