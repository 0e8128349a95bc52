#pragma once
// The tutorial: its steps and camera tours. So far only the entry points the level driver calls.
#include "shell/MonoSingleton.h"

namespace RKGame {

class NewUserGuideManager : public MonoSingleton<NewUserGuideManager> {
    ENG_TYPE(NewUserGuideManager, MonoSingleton<NewUserGuideManager>)

public:
    bool ReceivesUpdates() const override { return false; }

    /// Starts the tutorial on the floor just built.
    void Init() {}
    /// Ends step `indexCheck` only when it is the current step.
    void NextGuide(int indexCheck) { (void)indexCheck; }
    /// The exit lift has opened: the lift's guide pointer may show.
    void CheckGuideToLift() {}
    /// The boss is in the lift: its guide pointer goes.
    void CancelGuideToLift() {}
};

}  // namespace RKGame
