#pragma once
// Removes an effect after `delayTime` seconds, fading its mesh out first when asked: a pooled effect
// goes back to its pool and counts from 0 again on its next life; any other object is destroyed.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace eng {
class MeshFilter;
}

namespace RKGame {

class PoolPrefabBase;

class AutoDestroy : public eng::Component {
    ENG_TYPE(AutoDestroy, eng::Component)

public:
    static void Reflect(eng::Reflector<AutoDestroy>& r);

    float delayTime = 0.0f;  ///< seconds before removal
    bool fadout = false;     ///< fade the mesh's vertex alpha out over 1 s first

    float Elapsed() const { return time; }

protected:
    void Start() override;
    void Update() override;

private:
    eng::Routine FadeOut();
    void Remove();
    void ResetLife();

    float time = 0.0f;
    bool fading_ = false;
    bool fadeDone_ = false;
    uint32_t life_ = 0;  ///< spawn generation of the pooled instance this count belongs to
    eng::Ref<PoolPrefabBase> pooled_;
    eng::Ref<eng::MeshFilter> mMeshFilter;
    std::vector<eng::Color> mVertexColors;
    eng::RoutineHandle fade_;
};

}  // namespace RKGame
