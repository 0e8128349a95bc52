#pragma once
// A fixture for the game's own code: every fresh player gets the game's managers, made by the
// launch's own order, so each test starts from a clean world without resetting anything by hand.
#include "game/App.h"

namespace test {

template <class Base>
class WithGameServices : public Base {
protected:
    void PlayerStarted() override {
        Base::PlayerStarted();
        RKGame::App::StartServices();
    }
};

}  // namespace test
