#pragma once
// Touch dispatch to the game world. The pass-through set holds UI objects that do not keep a touch
// from reaching the world when they are the topmost hit.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace RKGame {

class EasyInput {
public:
    /// Nothing when the object is null or already in the set.
    static void AddIgnoreUI(eng::GameObject* obj);
    /// Nothing when it is not in the set.
    static void RemoveIgnoreUI(eng::GameObject* obj);
    static bool IsIgnoredUI(const eng::GameObject* obj);
    /// The live objects of the set.
    static std::vector<eng::GameObject*> IgnoredUIs();

private:
    static std::vector<eng::Ref<eng::GameObject>>& IgnoreSet();
};

}  // namespace RKGame
