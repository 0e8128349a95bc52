#pragma once
// A one-shot helper object: releases the assets nothing uses any more, then calls back and goes away.
#include <functional>

#include "engine/Component.h"

namespace RKGame {

class GC : public eng::Component {
    ENG_TYPE(GC, eng::Component)

public:
    /// Puts a GC on a new object of its own and starts the release.
    static GC* Collect(std::function<void()> callback);
    void UnloadUnusedAssets(std::function<void()> callback);

protected:
    void Update() override;

private:
    std::function<void()> m_Callback;
    bool m_Running = false;
};

}  // namespace RKGame
