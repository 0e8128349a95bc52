#pragma once
// Shared between the SDK's core and its ad module.
#include <string>

#include "android/JavaValue.h"

namespace eng::java {

/// The ad-material module that KelboCore$Modules.pellum() hands out.
JavaObjectPtr MakePellumModule();

/// The host activity's cut-screen ad: shows the unit's material on the UI thread and reports to
/// the CutScreenAdListener proxy (onShowSuccess, then onClose; or onShowFail).
void SimulateCutScreenAd(const std::string& unitText, JavaObjectPtr listener);

}  // namespace eng::java
