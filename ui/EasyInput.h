#pragma once
// Touch dispatch to the game world. The first touch of each frame becomes down, move, click and up
// events for the registered listeners. A touch that begins on UI reaches the world only when the
// topmost hit is in the pass-through set and "Default-0" shows at most one form.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/input/Input.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void OnMouseDown(eng::Vector2 position) = 0;
    virtual void OnMouseUp() = 0;
    virtual void OnMouseClick() = 0;
    virtual void OnMouseMove(eng::Vector2 position) = 0;
};

class EasyInput : public MonoSingleton<EasyInput> {
    ENG_TYPE(EasyInput, MonoSingleton<EasyInput>)

public:
    /// Nothing when the object is null or already in the set.
    static void AddIgnoreUI(eng::GameObject* obj);
    /// Nothing when it is not in the set.
    static void RemoveIgnoreUI(eng::GameObject* obj);
    static bool IsIgnoredUI(const eng::GameObject* obj);
    /// The live objects of the set.
    static std::vector<eng::GameObject*> IgnoredUIs();

    void Register(InputListener* listener);
    void UnRegister(InputListener* listener);
    bool IsRegistered(const InputListener* listener) const;

    /// True without UI under the pointer or when the topmost hit is in the pass-through set; false
    /// without an event system.
    static bool CanRaycase();

    /// What the current frame's touch amounts to, once the UI questions are answered.
    struct TouchFacts {
        eng::TouchPhase phase = eng::TouchPhase::Began;
        eng::Vector2 position;
        bool overUI = false;      ///< the touch is over a UI element
        bool canRaycase = false;  ///< the pointer's topmost hit lets touches through
        int defaultForms = 0;     ///< forms open in "Default-0"
    };
    void Dispatch(const TouchFacts& touch);

    void ExecuteMouseDown(eng::Vector2 position);
    void ExecuteMouseMove(eng::Vector2 position);
    void ExecuteMouseClick();
    void ExecuteMouseUp();

    bool isClick = false;

    void Update() override;

private:
    static std::vector<eng::Ref<eng::GameObject>>& IgnoreSet();
    std::vector<InputListener*> inputListerners;
};

}  // namespace RKGame
