/*
 * Holds the parts that both shops build on: hand animation, stored flags, the ad offer, the
 * dialog's open and close sequence, and the card with its buff lines. A dialog's opening makes its
 * cards, and a concrete card's Init picks one of ShowLocked, ShowOwned or ShowForSale. That choice
 * is also recorded in transportationItemUIType, which the click handler later switches on. Closing
 * the dialog leads back to the HUD, whose button then re-reads the flags.
 */
#include "screens/ShopCards.h"

#include "ads/AdDialogUI.h"
#include "ads/ZNAdManager.h"
#include "data/GameText.h"
#include "data/MathTool.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "screens/SkinDialogUI.h"
#include "screens/TransportationUI.h"
#include "screens/UIMainForm.h"
#include "services/TLog.h"
#include "shell/AtlasID.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/SpriteAtlasManager.h"
#include "tween/Tween.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

namespace {
constexpr int kFreeDiamonds = 20;
constexpr std::string_view kFreeCaption = "5002";

void SetShown(const eng::Ref<eng::GameObject>& go, bool shown) {
    if (eng::GameObject* g = go.get()) g->SetActive(shown);
}

void SetSprite(eng::Image* image, int atlasId, std::string_view name) {
    if (image) image->set_sprite(SpriteAtlasManager::Instance().GetSprite(atlasId, name));
}
}  // namespace

// Can be called again while the hand is already bobbing. With the default start {35, -45} the hand
// swings to {24, -24} in half a second and back, without end.
void ShowPointingHand(eng::RectTransform* hand, eng::Vector2 at) {
    if (!hand) return;
    hand->gameObject()->SetActive(true);
    // The old tween has to go before the position is set; otherwise two endless tweens would move
    // the same hand.
    tween::KillAll(hand);
    hand->set_anchoredPosition(at);
    tween::AnchorPos(hand, at + eng::Vector2{-11, 21}, 0.5f)
        .SetEase(tween::Ease::InSine)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetTarget(hand);
}

// Only switches the object off; the endless tween is not killed here but by the next
// ShowPointingHand.
void HidePointingHand(eng::RectTransform* hand) {
    if (hand) hand->gameObject()->SetActive(false);
}

bool IsHandShowing(const eng::RectTransform* hand) { return hand && hand->gameObject()->activeSelf(); }

// A missing settings component reads as unset, so callers treat the shop as not opened yet and
// show the hand.
bool ShopFlag(const char* key) {
    gf::SettingComponent* settings = GameEntry::Setting();
    return settings && settings->GetBool(key, false);
}

void SetShopFlag(const char* key, bool value) {
    if (gf::SettingComponent* settings = GameEntry::Setting()) settings->SetBool(key, value);
}

// Gives 0 when there is no user record, so tracking can still send a level.
int ShopPlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

void LogMissingShopPart(const char* what) { GameLog("Shop").Error("the shop's {0} is missing", what); }

// Nothing is paid when the dialog opens or its button is pressed; the diamonds are added only in
// the last callback given to ShowRewardedAD. The caller's onAdClick runs first, even if there
// turns out to be no ad manager. The same constant fills the description and sets the payment, so
// text and reward stay equal.
void OfferFreeDiamonds(std::string_view descriptionKey, std::function<void()> onAdClick) {
    auto watch = [onAdClick = std::move(onAdClick)] {
        if (onAdClick) onAdClick();
        ZNAdManager* ads = ZNAdManager::Instance();
        if (!ads) return;
        ads->ShowRewardedAD(
            AdsTuKey::tarnwick_skin_jewels_R, nullptr, nullptr, [](const std::string&) {},
            [](const std::string&, const std::string&) {
                // Fetched again here because this callback runs later than the click, and the user
                // record may be missing by then.
                UserProxy* user = ProxyManager::UserProxy();
                if (!user) return;
                user->AddDiamond(kFreeDiamonds);
                TLog::Add(TrackingPointPath::Level, "pnl_ad_diamond_suc",
                          {BoxedValue("level"), BoxedValue(user->Level())});
            });
    };
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::AdDialog,
                                  AdDialogData::Create(GameText::Format(descriptionKey, kFreeDiamonds),
                                                       GameText::Get(kFreeCaption), std::move(watch), nullptr),
                                  true);
}

// ---- ShopDialog ----

void ShopDialog::Reflect(eng::Reflector<ShopDialog>& r) {
    r.Field("itemContent", &ShopDialog::itemContent).Method("OnClickClose", &ShopDialog::OnClickClose);
}

void ShopDialog::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // The cards come before Opened on purpose: SkinDialogUI::Opened sets the very flag that
    // FillCards reads to decide on the pointing hand. In the opposite order the hand would not
    // show even on the first visit.
    Init();
    Opened();
}

void ShopDialog::OnClose(bool isShutdown, const std::any& userData) {
    BaseDialog::OnClose(isShutdown, userData);
    // The flags may have changed while the shop was open, so the HUD button is refreshed now; if
    // the main form is not there, the step is skipped.
    if (auto* hud = UIComponentExtend::GetUIForm<UIMainForm>(GameEntry::UI(), UIFormType::UIMainForm))
        RefreshHudButton(*hud);
}

// ---- BuffItemUI ----

void BuffItemUI::Reflect(eng::Reflector<BuffItemUI>& r) {
    r.Field("icon", &BuffItemUI::icon).Field("buffText", &BuffItemUI::buffText);
}

// Speed and cash values are totals with 100 as the base, so 120 reads "+20%"; a carry value is
// already the extra, so 3 reads "+3".
void BuffItemUI::Init(PlayerBuffType buffType, int value) {
    const char* sprite = nullptr;
    std::string text;
    switch (buffType) {
        case PlayerBuffType::Speed:
            sprite = "speed";
            text = "+" + std::to_string(value - 100) + "%";
            break;
        case PlayerBuffType::Cash:
            sprite = "cash";
            text = "+" + std::to_string(value - 100) + "%";
            break;
        case PlayerBuffType::Carry:
            sprite = "carry";
            text = "+" + std::to_string(value);
            break;
        default: return;
    }
    SetSprite(icon.get(), AtlasID::Transportation, sprite);
    if (eng::Text* t = buffText.get()) t->set_text(text);
}

// ---- ShopItemUI ----

void ShopItemUI::Reflect(eng::Reflector<ShopItemUI>& r) {
    r.Field("BottomImageUsing", &ShopItemUI::BottomImageUsing)
        .Field("BottomImageBuy", &ShopItemUI::BottomImageBuy)
        .Field("BottomImageUse", &ShopItemUI::BottomImageUse)
        .Field("LockImage", &ShopItemUI::LockImage)
        .Field("guideHand", &ShopItemUI::guideHand)
        .Field("cashText", &ShopItemUI::cashText)
        .Field("levelToUnlockText", &ShopItemUI::levelToUnlockText)
        .Field("transportImage", &ShopItemUI::transportImage)
        .Field("bgImage", &ShopItemUI::bgImage)
        .Field("itemContent", &ShopItemUI::itemContent)
        .Field("buffItemUIPrefab", &ShopItemUI::buffItemUIPrefab);
}

void ShopItemUI::ShowGuide() { ShowPointingHand(guideHand.get(), GuideHandAt); }

// Sets all four parts on every call, so nothing of the card's previous look remains when it is
// re-initialised in place.
void ShopItemUI::SetBottom(bool usingShown, bool buyShown, bool useShown, bool lockShown) {
    SetShown(BottomImageUsing, usingShown);
    SetShown(BottomImageBuy, buyShown);
    SetShown(BottomImageUse, useShown);
    SetShown(LockImage, lockShown);
}

void ShopItemUI::SetBackground(std::string_view sprite) { SetSprite(bgImage.get(), AtlasID::Transportation, sprite); }

void ShopItemUI::SetPictureAlpha(float alpha) {
    if (eng::Image* picture = transportImage.get()) picture->set_color({1, 1, 1, alpha});
}

// The state is named Unlock but stands for a card that is still locked. The alpha applies to the
// picture alone; 0 makes it invisible while the label stays readable.
void ShopItemUI::ShowLocked(const std::string& label, float pictureAlpha) {
    SetBottom(false, false, false, true);
    transportationItemUIType = TransportationItemUIType::Unlock;
    if (eng::Text* t = levelToUnlockText.get()) t->set_text(label);
    SetBackground("re2");
    SetPictureAlpha(pictureAlpha);
}

// Exactly one of the "using" and "use" bottoms shows, and the state and background follow the same
// flag.
void ShopItemUI::ShowOwned(bool inUse) {
    SetBottom(inUse, false, !inUse, false);
    transportationItemUIType = inUse ? TransportationItemUIType::Using : TransportationItemUIType::Use;
    SetBackground(inUse ? "re3" : "re1");
    SetPictureAlpha(1);
}

void ShopItemUI::ShowForSale(int price) {
    SetBottom(false, true, false, false);
    if (eng::Text* t = cashText.get()) t->set_text(MathTool::TranslateNum(price));
    transportationItemUIType = TransportationItemUIType::Buy;
    SetBackground("re1");
    SetPictureAlpha(1);
}

void ShopItemUI::ShowPicture(int atlasId, const std::string& sprite) {
    SetSprite(transportImage.get(), atlasId, sprite);
}

// Works as a pair with RefreshBuffs: this one makes lines when there are none, the other updates
// them or clears them and comes back here.
void ShopItemUI::InitBuffs(const std::vector<int32_t>& types, const std::vector<int32_t>& values) {
    if (types.empty() || types.front() == -1) return;
    if (!buffItemUIs.empty()) return RefreshBuffs(types, values);
    BuffItemUI* templ = buffItemUIPrefab.get();
    if (!templ) return LogMissingShopPart("buff line template");
    for (size_t k = 0; k < types.size(); ++k) {
        BuffItemUI* line = eng::Instantiate(*templ, itemContent.get());
        if (!line) continue;
        line->gameObject()->SetActive(true);
        // A value list shorter than the type list is allowed: types without a value get 0.
        line->Init(static_cast<PlayerBuffType>(types[k]), k < values.size() ? values[k] : 0);
        buffItemUIs.emplace_back(line);
    }
}

void ShopItemUI::RefreshBuffs(const std::vector<int32_t>& types, const std::vector<int32_t>& values) {
    // With 2 lines and 3 types, both lines are destroyed and 3 new ones are made. A card without
    // lines and the list {-1} also lands here, as 0 differs from 1, and InitBuffs then returns at
    // its first check.
    if (buffItemUIs.size() != types.size()) {
        for (auto& line : buffItemUIs)
            if (BuffItemUI* l = line.get()) eng::Destroy(l->gameObject());
        // Must happen before InitBuffs, which would otherwise see existing lines and call back
        // here without end.
        buffItemUIs.clear();
        return InitBuffs(types, values);
    }
    for (size_t k = 0; k < buffItemUIs.size(); ++k)
        if (BuffItemUI* line = buffItemUIs[k].get())
            line->Init(static_cast<PlayerBuffType>(types[k]), k < values.size() ? values[k] : 0);
}

// Also registers the concrete cards and dialogs of both shops, so a new shop type belongs in this
// list.
void RegisterShopTypes() {
    eng::RegisterType<BuffItemUI>();
    eng::RegisterType<ShopItemUI>();
    eng::RegisterType<ShopDialog>();
    eng::RegisterType<TransportationItemUI>();
    eng::RegisterType<TransportationUI>();
    eng::RegisterType<SkinItemUI>();
    eng::RegisterType<SkinDialogUI>();
}

}  // namespace RKGame
