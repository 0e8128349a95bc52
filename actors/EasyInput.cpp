/*
 * Holds the pass-through objects as one list in a function-local static, shared by the whole
 * process and built on first use. The public calls reach it through IgnoreSet, which first drops
 * references that have become null, so they compare and return live objects. Lookup is linear and
 * by object identity.
 */
#include "actors/EasyInput.h"

#include <algorithm>

namespace RKGame {

std::vector<eng::Ref<eng::GameObject>>& EasyInput::IgnoreSet() {
    static std::vector<eng::Ref<eng::GameObject>> set;
    std::erase_if(set, [](const eng::Ref<eng::GameObject>& r) { return !r; });
    return set;
}

void EasyInput::AddIgnoreUI(eng::GameObject* obj) {
    if (!obj || IsIgnoredUI(obj)) return;
    IgnoreSet().emplace_back(obj);
}

void EasyInput::RemoveIgnoreUI(eng::GameObject* obj) {
    if (!obj) return;
    auto& set = IgnoreSet();
    auto it = std::find_if(set.begin(), set.end(), [obj](const eng::Ref<eng::GameObject>& r) { return r.get() == obj; });
    if (it != set.end()) set.erase(it);
}

bool EasyInput::IsIgnoredUI(const eng::GameObject* obj) {
    if (!obj) return false;
    auto& set = IgnoreSet();
    return std::any_of(set.begin(), set.end(), [obj](const eng::Ref<eng::GameObject>& r) { return r.get() == obj; });
}

std::vector<eng::GameObject*> EasyInput::IgnoredUIs() {
    std::vector<eng::GameObject*> out;
    for (auto& r : IgnoreSet()) out.push_back(r.get());
    return out;
}

}  // namespace RKGame
