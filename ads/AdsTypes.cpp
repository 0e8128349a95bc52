#include "ads/AdsTypes.h"

#include "ads/AdDialogUI.h"
#include "ads/VideoPlayerUI.h"
#include "ads/AdManager.h"
#include "ads/ButtonAd.h"
#include "ads/IAPDiamondAdButton.h"
#include "ads/UIInfiniteStack.h"
#include "ads/ZNAdManager.h"
#include "data/LocalizationText.h"
#include "engine/Reflection.h"

namespace RKGame {

void RegisterAdsTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
    eng::RegisterType<AdManager>();
    eng::RegisterType<ZNAdManager>();
    eng::RegisterType<ButtonAd>();
    eng::RegisterType<IAPDiamondAdButton>();
    eng::RegisterType<AdDialogUI>();
    eng::RegisterType<VideoPlayerUI>();
    eng::RegisterType<UIInfiniteStack>();
}

}  // namespace RKGame
