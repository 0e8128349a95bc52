/*
 * Looks texts up by key in the framework's localization component, which is fetched anew on each
 * call and never stored. Without that component the key comes back in brackets, and FormatWith
 * then ignores its arguments.
 */
#include "data/GameText.h"

#include "framework/Framework.h"
#include "framework/LocalizationComponent.h"

namespace RKGame {

namespace {
gf::LocalizationComponent* Dictionary() { return gf::Framework::GetComponent<gf::LocalizationComponent>(); }
std::string Bracketed(std::string_view key) { return std::string("[").append(key).append("]"); }
}  // namespace

std::string GameText::Get(std::string_view key) {
    gf::LocalizationComponent* dictionary = Dictionary();
    return dictionary ? dictionary->GetString(key) : Bracketed(key);
}

std::string GameText::FormatWith(std::string_view key, std::span<const gf::FormatArg> args) {
    gf::LocalizationComponent* dictionary = Dictionary();
    return dictionary ? dictionary->GetStringWith(key, args) : Bracketed(key);
}

}  // namespace RKGame
