#include "ui/UiFrameworkTypes.h"

#include "engine/Reflection.h"
#include "ui/InputManager.h"
#include "ui/UGUIEventListener.h"
#include "ui/UIDepth.h"
#include "ui/UIEffectLoader.h"
#include "ui/UIGray.h"
#include "ui/UIIgnoreRaycase.h"
#include "ui/UIRoot.h"
#include "ui/UITouchPenetrate.h"

namespace RKGame {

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
}

}  // namespace RKGame
