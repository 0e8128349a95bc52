#pragma once
// Everything the game's entry registers, and a way to put the components on a root object.
#include "framework/BaseComponent.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/EntityComponent.h"
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "framework/Fsm.h"
#include "framework/LocalizationComponent.h"
#include "framework/Procedure.h"
#include "framework/ResourceComponent.h"
#include "framework/SceneComponent.h"
#include "framework/SettingComponent.h"
#include "framework/ShellComponents.h"
#include "framework/SoundComponent.h"
#include "framework/UIComponent.h"

namespace eng {
class GameObject;
}

namespace gf {

/// Registers the component types so that scene files can name them.
void RegisterFrameworkTypes();

/// Adds the framework's twenty components to `root` in registry order, the base component first.
void AddFrameworkComponents(eng::GameObject* root);

}  // namespace gf
