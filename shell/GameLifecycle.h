#pragma once
// What the entry object's engine calls lead to. The game's entry, above every other folder, installs
// its hub here when it registers its types, so the entry object needs no header from above; until
// then the entry object does nothing.
#include "shell/Installable.h"

namespace RKGame {

class GameEntry;

class GameLifecycle : public Installable<GameLifecycle> {
public:
    virtual ~GameLifecycle() = default;

    /// The entry object starts, its framework components looked up.
    virtual void Start(GameEntry& entry) = 0;
    virtual void Update() = 0;
    virtual void FixedUpdate() = 0;
    virtual void LateUpdate() = 0;
    virtual void OnPause(bool pause) = 0;
    virtual void OnFocus(bool focus) = 0;
    virtual void OnQuit() = 0;
    virtual void OnLevelLoaded(int level) = 0;
    /// The entry object goes.
    virtual void OnDestroy() = 0;
};

}  // namespace RKGame
