#pragma once
// What the entry object's engine calls lead to. The game's entry, above every other folder, installs
// its hub here when it registers its types, so the entry object needs no header from above.
namespace RKGame {

class GameEntry;

class GameLifecycle {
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

    /// The installed hub; null until the game's entry installs one (the entry object then does nothing).
    static GameLifecycle* Installed() { return installed_; }
    static void Install(GameLifecycle* hub) { installed_ = hub; }

private:
    static inline GameLifecycle* installed_ = nullptr;
};

}  // namespace RKGame
