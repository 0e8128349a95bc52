// The SDK's ad module. The ads work fills in its classes and methods here; until then the module
// exists, so the SDK wrapper can hold it, and answers nothing.
#include "android/JavaClassRegistry.h"
#include "android/Kelbo.h"
#include "android/KelboInternal.h"

namespace eng::java {

JavaObjectPtr MakePellumModule() { return std::make_shared<JObject>(KelboClasses::kPellum); }

void RegisterKelboAdClasses() { ClassBuilder(KelboClasses::kPellum).Register(); }

}  // namespace eng::java
