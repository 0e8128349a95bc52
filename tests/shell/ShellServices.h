#pragma once
// A fixture for the foundation's own code: every fresh player gets this layer's managers, in the launch's
// order, so each test starts from a clean world; the layers above are not linked.
#include "shell/AssetTable.h"
#include "shell/EventManager.h"
#include "shell/SpriteAtlasManager.h"

namespace test {

template <class Base>
class WithShellServices : public Base {
protected:
    void PlayerStarted() override {
        Base::PlayerStarted();
        RKGame::EventManager::CreateInstance();
        RKGame::AssetTable::CreateInstance();
        RKGame::SpriteAtlasManager::CreateInstance();
    }
};

}  // namespace test
