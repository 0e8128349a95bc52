#pragma once
// Loads the scene of the "Scene" row named by the procedure datum "NextSceneId", starts its music
// and unloads the scenes loaded before; posts 202 (progress), 200 (loaded) and 201 (changed).
#include <string>
#include <utility>
#include <vector>

#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "shell/ProcedureBase.h"

namespace RKGame {

class ProcedureChangeScene : public ProcedureBase {
public:
    /// Procedures come from the reference pool: a reused one starts as new.
    void Clear() override;
    static constexpr int SceneAssetPriority = 0;

    void OnEnter(gf::ProcedureOwner& procedureOwner) override;
    void OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) override;

    bool IsChangeSceneComplete() const { return m_IsChangeSceneComplete; }

private:
    void OnLoadSceneSuccess(const gf::LoadSceneSuccessEventArgs& e);
    void OnLoadSceneFailure(const gf::LoadSceneFailureEventArgs& e);
    void OnLoadSceneUpdate(const gf::LoadSceneUpdateEventArgs& e);
    void OnLoadSceneDependencyAsset(const gf::LoadSceneDependencyAssetEventArgs& e);
    /// Why the scene loader would refuse the load; empty when it would take it.
    static std::string RefusalReason(const std::string& sceneAssetName);

    bool m_IsChangeSceneComplete = false;
    int m_BackgroundMusicId = 0;
    std::vector<std::string> loadedSceneAssetNames;
    std::vector<std::pair<int, gf::SubscriptionId>> subscriptions_;
};

}  // namespace RKGame
