/*
 * Fills the skin shop from the user's skin table and handles buying and using a skin. A click
 * changes the user record and then calls ChangeState, which runs RefreshUI and re-initialises all
 * cards from that record. The cards therefore do not update each other; what they show comes from
 * the user data.
 */
#include "screens/SkinDialogUI.h"

#include "data/GameText.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "screens/UIMainForm.h"
#include "services/TLog.h"
#include "shell/AtlasID.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

namespace {
constexpr std::string_view kComingSoon = "7001";
constexpr std::string_view kFreeDiamondsForSkin = "7003";

std::vector<DRSkin*> Rows() {
    // Without a user record the list is empty, which makes FillCards remove cards that were made
    // earlier.
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->skinDataArray : std::vector<DRSkin*>{};
}
}  // namespace

void SkinItemUI::Reflect(eng::Reflector<SkinItemUI>& r) { r.Method("OnClick", &SkinItemUI::OnClick); }

void SkinItemUI::Init(const DRSkin& row) {
    // Cards are reused, so an earlier hand is hidden first; FillCards shows it again after Init if
    // it is still wanted.
    HidePointingHand(guideHand.get());
    dRSkin = row;
    UserProxy* user = ProxyManager::UserProxy();
    // Checked before ownership, so a row with asset -1 shows as locked even if the user has the
    // skin.
    if (row.AssetId() == -1)
        ShowLocked(GameText::Get(kComingSoon), 0);
    else if (user && user->HasSkin(row.Id()))
        ShowOwned(user->IsUsingSkin(row.Id()));
    else
        ShowForSale(row.Price());
    ShowPicture(AtlasID::Skin, row.IconName());
    InitBuffs();
}

void SkinItemUI::InitBuffs() {
    // The base must be named, because this class's own InitBuffs hides the version that takes
    // lists.
    if (dRSkin) ShopItemUI::InitBuffs(dRSkin->BuffType(), dRSkin->BuffValue());
}

void SkinItemUI::RefreshUI() {
    if (dRSkin) RefreshBuffs(dRSkin->BuffType(), dRSkin->BuffValue());
}

void SkinItemUI::OnClick() {
    UserProxy* user = ProxyManager::UserProxy();
    if (!dRSkin || !user) return;
    // A local copy serves the ad callback, which may run after this function, and the tracking
    // after ChangeState, when Init has already reassigned dRSkin.
    const int id = dRSkin->Id();
    switch (transportationItemUIType) {
        case SkinItemUIType::Buy:
            // Having exactly the price is enough: at a price of 100, 100 diamonds buy the skin and
            // leave 0, while 99 lead to the ad offer and change nothing.
            if (user->Diamond() < dRSkin->Price()) {
                OfferFreeDiamonds(kFreeDiamondsForSkin, [id] { TLog::skin_diamond_click(id); });
                TLog::skin_diamond_show(id);
                return;
            }
            user->AddDiamond(-dRSkin->Price());
            user->AddSkin(id);
            user->UseSkin(id);
            ChangeState();
            TLog::skin_purchase_click(id);
            return;
        case SkinItemUIType::Use:
            user->UseSkin(id);
            // Refreshes the whole dialog rather than this card, so the skin used before goes back
            // from "using" to "use".
            ChangeState();
            return;
        case SkinItemUIType::Using:
        case SkinItemUIType::Unlock: return;
    }
}

void SkinDialogUI::Reflect(eng::Reflector<SkinDialogUI>& r) {
    r.Field("skinItemUIPrefab", &SkinDialogUI::skinItemUIPrefab);
}

void SkinDialogUI::Opened() {
    TLog::skin_popup_show();
    // Set when the dialog opens, not on a purchase, despite the key's name. The hand therefore
    // shows on the first visit only, and a refresh after a purchase does not bring it back.
    SetShopFlag(Constant::Setting::HasBoughtSkinBefore, true);
}

void SkinDialogUI::RefreshHudButton(UIMainForm& hud) { hud.RefreshSkinButtonState(); }

void SkinDialogUI::RefreshUI() {
    // The cards store this callback, so it holds a Ref and checks it instead of relying on the
    // dialog still being there.
    eng::Ref<SkinDialogUI> self(this);
    FillCards(itemContent.get(), skinItemUIPrefab.get(), skinItemUIs, Rows(), Constant::Setting::HasBoughtSkinBefore,
              [self] {
                  if (SkinDialogUI* me = self.get()) me->RefreshUI();
              });
}

}  // namespace RKGame
