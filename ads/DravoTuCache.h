#pragma once
// The ad-unit cache: keeps ads of every kind loaded and picks the best one to show. Its loading and
// refresh routines run on a host component that outlives scenes (the lifecycle hub). For now it
// only remembers its host; the cache itself comes with the ads work.
#include "engine/Object.h"
#include "shell/Singleton.h"

namespace eng {
class Component;
}

namespace RKGame {

class DravoTuCache : public Singleton<DravoTuCache> {
public:
    /// Starts the cache with `runner` as the host of its timed routines; once per process.
    void Init(eng::Component* runner);

    bool IsInitiated() const { return m_Initiated; }
    /// The host given to Init; null before, or once it is gone.
    eng::Component* Runner() const { return m_Runner.get(); }

private:
    eng::Ref<eng::Component> m_Runner;
    bool m_Initiated = false;
};

}  // namespace RKGame
