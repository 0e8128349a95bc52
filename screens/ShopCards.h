#pragma once
// What the vehicle and skin shops share: the buff line, the card with its four looks (in use, for
// sale, owned, locked), the pointing hand, the rebuilding of a dialog's cards from a table, and the
// offer of free diamonds for an ad when the player is short.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseDialog.h"
#include "world/PlayerBuffHelper.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace RKGame {

/// Shared by the vehicle and the skin cards.
enum class TransportationItemUIType { Using = 0, Buy = 1, Use = 2, Unlock = 3 };
using SkinItemUIType = TransportationItemUIType;

/// Shows the hand at `at` (its anchored position) and bobs it towards the upper left for ever.
void ShowPointingHand(eng::RectTransform* hand, eng::Vector2 at = {35, -45});
void HidePointingHand(eng::RectTransform* hand);
bool IsHandShowing(const eng::RectTransform* hand);

class BuffItemUI : public eng::Component {
    ENG_TYPE(BuffItemUI, eng::Component)

public:
    static void Reflect(eng::Reflector<BuffItemUI>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Speed and cash read as percent above 100, carry as extra items; other types leave the line as it is.
    void Init(PlayerBuffType buffType, int value);

    eng::Ref<eng::Image> icon;
    eng::Ref<eng::Text> buffText;
};

class ShopItemUI : public eng::Component {
    ENG_TYPE(ShopItemUI, eng::Component)

public:
    static void Reflect(eng::Reflector<ShopItemUI>& r);
    bool ReceivesUpdates() const override { return false; }

    /// On the buy button's right end, beside the price rather than over it.
    static constexpr eng::Vector2 GuideHandAt{140, -45};

    void ShowGuide();
    TransportationItemUIType State() const { return transportationItemUIType; }

    eng::Ref<eng::GameObject> BottomImageUsing, BottomImageBuy, BottomImageUse, LockImage;
    eng::Ref<eng::RectTransform> guideHand;
    eng::Ref<eng::Text> cashText, levelToUnlockText;
    eng::Ref<eng::Image> transportImage, bgImage;
    eng::Ref<eng::Transform> itemContent;
    eng::Ref<BuffItemUI> buffItemUIPrefab;

    std::function<void()> OnChangeState;
    TransportationItemUIType transportationItemUIType = TransportationItemUIType::Buy;
    std::vector<eng::Ref<BuffItemUI>> buffItemUIs;

protected:
    void ShowLocked(const std::string& label, float pictureAlpha);
    void ShowOwned(bool inUse);
    void ShowForSale(int price);
    void ShowPicture(int atlasId, const std::string& sprite);
    /// No lines for a list starting with -1; lines made once, then refreshed in place.
    void InitBuffs(const std::vector<int32_t>& types, const std::vector<int32_t>& values);
    void RefreshBuffs(const std::vector<int32_t>& types, const std::vector<int32_t>& values);
    void ChangeState() {
        if (OnChangeState) OnChangeState();
    }

private:
    void SetBottom(bool usingShown, bool buyShown, bool useShown, bool lockShown);
    void SetBackground(std::string_view sprite);
    void SetPictureAlpha(float alpha);
};

class UIMainForm;

/// A shop dialog: its cards are (re)made on every opening; closing refreshes the HUD's button.
class ShopDialog : public BaseDialog {
    ENG_TYPE(ShopDialog, BaseDialog)

public:
    static void Reflect(eng::Reflector<ShopDialog>& r);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    virtual void Init() = 0;
    void OnClickClose() { Close(); }

    eng::Ref<eng::Transform> itemContent;

protected:
    /// After the cards are made: tracking and the shop's flags.
    virtual void Opened() = 0;
    virtual void RefreshHudButton(UIMainForm& hud) = 0;
};

/// Makes one card per row under `content` from `templ` on the first call (or when the row count
/// changed), else re-initialises the cards in place; the second card points while `handFlag` is unset.
template <class Card, class Row>
void FillCards(eng::Transform* content, const Card* templ, std::vector<eng::Ref<Card>>& cards,
               const std::vector<Row*>& rows, const char* handFlag, const std::function<void()>& onChange);

bool ShopFlag(const char* key);
void SetShopFlag(const char* key, bool value);
int ShopPlayerLevel();
/// Opens the watch-ad dialog: an ad of the shops' placement pays 20 diamonds.
void OfferFreeDiamonds(std::string_view descriptionKey, std::function<void()> onAdClick);

/// Registers the shops' component types.
void RegisterShopTypes();

// ---- template ----

void LogMissingShopPart(const char* what);

template <class Card, class Row>
void FillCards(eng::Transform* content, const Card* templ, std::vector<eng::Ref<Card>>& cards,
               const std::vector<Row*>& rows, const char* handFlag, const std::function<void()>& onChange) {
    const bool pointing = !ShopFlag(handFlag);
    if (!cards.empty() && cards.size() != rows.size()) {
        for (auto& card : cards)
            if (Card* c = card.get()) eng::Destroy(c->gameObject());
        cards.clear();
    }
    if (cards.empty()) {
        if (!content || !templ) return LogMissingShopPart("card template or content");
        for (size_t i = 0; i < rows.size(); ++i) {
            Card* card = eng::Instantiate(*templ, content);
            if (!card) continue;
            card->gameObject()->SetActive(true);
            card->OnChangeState = onChange;
            cards.emplace_back(card);
        }
    }
    for (size_t i = 0; i < cards.size() && i < rows.size(); ++i) {
        Card* card = cards[i].get();
        if (!card || !rows[i]) continue;
        card->Init(*rows[i]);
        if (i == 1 && pointing) card->ShowGuide();
    }
}

}  // namespace RKGame
