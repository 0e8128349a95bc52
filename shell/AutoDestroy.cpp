/*
 * Counts an object's age in Update and removes it once delayTime has passed. If a fade is wanted
 * and there are vertex colours, a coroutine lowers their alpha first and sets a flag, and a later
 * Update does the removal. For pooled objects the spawn generation tells one life from the next,
 * so the count restarts on reuse.
 */
#include "shell/AutoDestroy.h"

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "shell/GameLog.h"
#include "shell/PoolPrefabBase.h"
#include "shell/PrefabPoolManager.h"

namespace RKGame {

void AutoDestroy::Reflect(eng::Reflector<AutoDestroy>& r) {
    r.Field("delayTime", &AutoDestroy::delayTime).Field("fadout", &AutoDestroy::fadout);
}

void AutoDestroy::Start() {
    PoolPrefabBase* pooled = GetComponent<PoolPrefabBase>();
    pooled_ = pooled;
    // Taken here so the first Update does not mistake the current life for a new one.
    if (pooled) life_ = pooled->SpawnGeneration();
    eng::MeshFilter* filter = GetComponent<eng::MeshFilter>();
    mMeshFilter = filter;
    if (filter) {
        const auto mesh = filter->sharedMesh();
        if (mesh) {
            mVertexColors = mesh->colors;
            // A mesh without colours gets opaque white, one per vertex, so the fade has an alpha
            // to lower.
            if (mVertexColors.empty()) mVertexColors.assign(mesh->vertices.size(), eng::Color(1, 1, 1, 1));
        }
    }
}

void AutoDestroy::ResetLife() {
    time = 0.0f;
    fading_ = false;
    fadeDone_ = false;
    StopCoroutine(fade_);
}

void AutoDestroy::Update() {
    if (PoolPrefabBase* pooled = pooled_.get()) {
        if (!pooled->IsSpawned()) return;  // back in its pool; only a new life counts again
        if (pooled->SpawnGeneration() != life_) {
            life_ = pooled->SpawnGeneration();
            ResetLife();
        }
    }
    if (fadeDone_) {
        Remove();
        return;
    }
    time += eng::Time::deltaTime();
    // The fading_ test keeps a second fade from starting while the first runs.
    if (time < delayTime || fading_) return;
    if (fadout && mMeshFilter && !mVertexColors.empty()) {
        fading_ = true;
        fade_ = StartCoroutine(FadeOut());
    } else {
        Remove();
    }
}

eng::Routine AutoDestroy::FadeOut() {
    // Alpha follows elapsed time: at t = 0.25 it is 0.75. The loop ends once t reaches 1.
    for (float t = 0.0f; t < 1.0f; t += eng::Time::deltaTime()) {
        // Fetched again each frame, as the filter may be gone after a wait.
        if (eng::MeshFilter* f = mMeshFilter.get()) {
            for (eng::Color& c : mVertexColors) c.a = 1.0f - t;
            std::shared_ptr<eng::Mesh> mesh = f->mesh();
            if (mesh) mesh->colors = mVertexColors;
        }
        co_await eng::WaitForFrame();
    }
    fadeDone_ = true;  // removed from Update: a routine must not deactivate its own owner
}

void AutoDestroy::Remove() {
    if (PoolPrefabBase* pooled = pooled_.get()) {
        // Read before ResetLife, which clears the flag.
        const bool faded = fading_;
        ResetLife();
        // The next life starts opaque.
        if (eng::MeshFilter* f = mMeshFilter.get(); f && faded) {
            for (eng::Color& c : mVertexColors) c.a = 1.0f;
            if (std::shared_ptr<eng::Mesh> mesh = f->mesh()) mesh->colors = mVertexColors;
        }
        if (PrefabPoolManager* ppm = PrefabPoolManager::Instance()) {
            ppm->Despawn(pooled);
            return;
        }
        GameLog().Warning("No pool manager takes {0} back; it is destroyed.", gameObject()->name());
    }
    eng::Destroy(gameObject());
}

}  // namespace RKGame
