/*
 * Makes the framework's UI components known to the engine's type registry in one run of calls that
 * keeps no state and returns nothing. A further component that prefabs or scenes should name needs
 * its own call here, plus the include of the header that declares it.
 */
#include "ui/UiFrameworkTypes.h"

#include "engine/Reflection.h"
#include "ui/CommonButton.h"
#include "ui/FadeUI.h"
#include "ui/GameProcess.h"
#include "ui/ImageWithMaterial.h"
#include "ui/InputManager.h"
#include "ui/PageView.h"
#include "ui/RebuildLayoutOnEnable.h"
#include "ui/ShowFPS.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageLocalization.h"
#include "ui/UGUIEventListener.h"
#include "ui/UIDepth.h"
#include "ui/UIEffectLoader.h"
#include "ui/UIGray.h"
#include "ui/UIIgnoreRaycase.h"
#include "ui/UIRoot.h"
#include "ui/UITouchPenetrate.h"

namespace RKGame {

// Call this before loading a prefab or scene that names one of these types, since the engine finds
// a component by its registration.
void RegisterUiFrameworkTypes() {
    eng::RegisterType<UIRoot>();
    eng::RegisterType<UIDepth>();
    eng::RegisterType<UIEffectDepth>();
    eng::RegisterType<UIEffectLoader>();
    eng::RegisterType<UGUIEventListener>();
    eng::RegisterType<PointerListener>();
    eng::RegisterType<UITouchPenetrate>();
    eng::RegisterType<UIIgnoreRaycase>();
    eng::RegisterType<UIGray>();
    eng::RegisterType<InputManager>();
    eng::RegisterType<CommonButton>();
    eng::RegisterType<FadeUI>();
    eng::RegisterType<PageView>();
    eng::RegisterType<RebuildLayoutOnEnable>();
    eng::RegisterType<GameProcess>();
    eng::RegisterType<ImageWithMaterial>();
    eng::RegisterType<ThemeImage>();
    eng::RegisterType<ThemeText>();
    eng::RegisterType<UIImageLocalization>();
    eng::RegisterType<LocalizationForUndeal>();
    eng::RegisterType<ShowFPS>();
}

}  // namespace RKGame
