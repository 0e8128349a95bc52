#include "ads/AdsExt.h"

#include <string>

#include "android/AndroidJava.h"
#include "android/Kelbo.h"
#include "engine/Log.h"

namespace RKGame {

void AdsExt::SetPrivacyPolicyState(bool hasAccepted) {
    using C = eng::java::KelboClasses;
    eng::AndroidJavaClass(C::kKelbo).CallStatic("setPrivacyPolicyState", hasAccepted);
    eng::AndroidJavaClass(C::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    eng::Debug::Log(std::string("SetPrivacyPolicyState called ").append(hasAccepted ? "True" : "False"));
}

}  // namespace RKGame
