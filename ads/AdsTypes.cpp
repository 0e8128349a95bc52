/*
 * Adds the ads components and forms to the engine's type registry, one call per class, after the
 * localization types their prefabs use for text. It has to run before a scene or prefab naming one
 * of these classes is loaded, because the loader can create only types it knows.
 */
#include "ads/AdsTypes.h"

#include "ads/AdDialogUI.h"
#include "ads/AdModuleEntries.h"
#include "ads/AdManager.h"
#include "ads/ButtonAd.h"
#include "ads/IAPDiamondAdButton.h"
#include "ads/IAPDiamondButton.h"
#include "ads/LuckSpinUI.h"
#include "ads/OpenChestDialog.h"
#include "ads/ScratchCardUI.h"
#include "ads/TreasureUI.h"
#include "ads/UIInfiniteStack.h"
#include "ads/VideoPlayerUI.h"
#include "ads/ZNAdManager.h"
#include "data/LocalizationText.h"
#include "engine/Reflection.h"

namespace RKGame {

// A new component that a prefab names needs its own line here. ModuleEntry has none: it is the
// shared base of AdModuleEntry and LocalModuleEntry and has no fields of its own to reflect.
void RegisterAdsTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
    eng::RegisterType<AdManager>();
    eng::RegisterType<ZNAdManager>();
    eng::RegisterType<ButtonAd>();
    eng::RegisterType<IAPDiamondAdButton>();
    eng::RegisterType<IAPDiamondButton>();
    eng::RegisterType<AdDialogUI>();
    eng::RegisterType<VideoPlayerUI>();
    eng::RegisterType<UIInfiniteStack>();
    eng::RegisterType<AdModuleEntry>();
    eng::RegisterType<LocalModuleEntry>();
    eng::RegisterType<AdModulePosition>();
    eng::RegisterType<RadicalAdModules>();
    eng::RegisterType<SpinCellTest>();
    eng::RegisterType<LuckSpinUI>();
    eng::RegisterType<Chest9UITest>();
    eng::RegisterType<TreasureChest9UI>();
    eng::RegisterType<BigTreasureUI>();
    eng::RegisterType<ChestCell>();
    eng::RegisterType<OpenChestDialog>();
    eng::RegisterType<ScratchCell>();
    eng::RegisterType<ScratchGuideHand>();
    eng::RegisterType<ScratchCardUI>();
}

}  // namespace RKGame
