#pragma once
// Shared between the SDK's core and its ad module.
#include "android/JavaValue.h"

namespace eng::java {

/// The ad-material module that KelboCore$Modules.pellum() hands out.
JavaObjectPtr MakePellumModule();

}  // namespace eng::java
