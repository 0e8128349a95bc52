/*
 * Runs one scene change as a procedure state. OnEnter clears the old scene's sounds and entities,
 * notes which scenes are loaded and requests the new one; the load events then drive the rest. The
 * success handler starts the music, unloads the noted scenes and sets m_IsChangeSceneComplete,
 * which the next OnUpdate turns into the state change and the final event. The request carries
 * this object as user data, so the handlers can drop events of other loads.
 */
#include "game/ProcedureChangeScene.h"

#include "data/DRScene.h"
#include "data/SoundExtension.h"
#include "framework/BaseComponent.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/EntityComponent.h"
#include "framework/SceneComponent.h"
#include "framework/SoundComponent.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "game/MainController.h"
#include "game/ProcedureTarnwick.h"

namespace RKGame {

void ProcedureChangeScene::OnEnter(gf::ProcedureOwner& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    EventManager::Instance().NotifyEvent(Constant::Event::SceneChangeUpdate, EventArgs{std::any(0.0f)});
    m_IsChangeSceneComplete = false;

    // Subscribing comes before LoadScene, so a result raised inside that call is still heard.
    if (gf::EventComponent* events = GameEntry::Event()) {
        subscriptions_ = {
            {gf::LoadSceneSuccessEventArgs::EventId,
             events->Subscribe<gf::LoadSceneSuccessEventArgs>(
                 [this](const void*, const auto& e) { OnLoadSceneSuccess(e); })},
            {gf::LoadSceneFailureEventArgs::EventId,
             events->Subscribe<gf::LoadSceneFailureEventArgs>(
                 [this](const void*, const auto& e) { OnLoadSceneFailure(e); })},
            {gf::LoadSceneUpdateEventArgs::EventId, events->Subscribe<gf::LoadSceneUpdateEventArgs>(
                                                        [this](const void*, const auto& e) { OnLoadSceneUpdate(e); })},
            {gf::LoadSceneDependencyAssetEventArgs::EventId,
             events->Subscribe<gf::LoadSceneDependencyAssetEventArgs>(
                 [this](const void*, const auto& e) { OnLoadSceneDependencyAsset(e); })},
        };
    }

    if (gf::SoundComponent* sound = GameEntry::Sound()) {
        sound->StopAllLoadingSounds();
        sound->StopAllLoadedSounds();
    }
    if (gf::EntityComponent* entity = GameEntry::Entity()) {
        entity->HideAllLoadingEntities();
        entity->HideAllLoadedEntities();
    }
    if (gf::BaseComponent* base = GameEntry::Base()) base->ResetNormalGameSpeed();

    // A missing datum reads as 0. If the table has no such row, the method logs and returns with
    // the scenes loaded so far untouched.
    const int sceneId = procedureOwner.GetData<int>(NextSceneIdKey, 0);
    gf::DataTableComponent* tables = GameEntry::DataTable();
    auto* sceneTable = tables ? tables->GetDataTable<DRScene>() : nullptr;
    const DRScene* row = sceneTable ? sceneTable->GetDataRow(sceneId) : nullptr;
    if (!row) {
        GameLog().Warning("Can not load scene '{0}' from data table.", sceneId);
        return;
    }

    // Set before the request because the success handler reads it.
    m_BackgroundMusicId = row->BackgroundMusicId();
    gf::SceneComponent* scenes = GameEntry::Scene();
    // Taken before the request so the new scene is not in it. With A loaded and B requested the
    // list is {A}; after the load only A is unloaded.
    loadedSceneAssetNames = scenes ? scenes->GetLoadedSceneAssetNames() : std::vector<std::string>{};

    const std::string sceneAssetName = AssetUtility::GetSceneAsset(row->AssetName());
    std::string refusal = RefusalReason(sceneAssetName);
    if (refusal.empty()) {
        // An empty refusal proves scenes is not null, since RefusalReason checks that first.
        scenes->LoadScene(sceneAssetName, SceneAssetPriority, std::any(this));
        // Neither finished nor loading after the call means the loader did not take the request.
        // The first test is for a load that succeeded inside LoadScene.
        if (!m_IsChangeSceneComplete && !scenes->SceneIsLoading(sceneAssetName))
            refusal = "the scene loader refused the load";
    }
    // A refused request raises no failure event of its own; report it as one.
    if (!refusal.empty()) GameLog().Error("Load scene '{0}' failure, error message '{1}'.", sceneAssetName, refusal);
}

// The first reason that applies is returned. The missing component must be ruled out before the
// checks that use scenes.
std::string ProcedureChangeScene::RefusalReason(const std::string& sceneAssetName) {
    gf::SceneComponent* scenes = GameEntry::Scene();
    if (!scenes) return "there is no scene component";
    if (gf::SceneComponent::GetSceneName(sceneAssetName).empty()) return "the scene asset name is invalid";
    if (scenes->SceneIsUnloading(sceneAssetName)) return "the scene is being unloaded";
    if (scenes->SceneIsLoading(sceneAssetName)) return "the scene is loading already";
    if (scenes->SceneIsLoaded(sceneAssetName)) return "the scene is loaded already";
    if (!gf::ResourceManagerInUse("Scene change", false)) return "there is no resource manager";
    return {};
}

void ProcedureChangeScene::OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!m_IsChangeSceneComplete) return;
    m_IsChangeSceneComplete = false;  // handled once

    const int sceneId = procedureOwner.GetData<int>(NextSceneIdKey, 0);
    gf::ConfigComponent* config = GameEntry::Config();
    // ChangeState may leave this procedure, so the lines after it use only the local sceneId.
    if (config && sceneId == config->GetInt(Constant::Config::TarnwickScene))
        ChangeState<ProcedureTarnwick>(procedureOwner);
    // The id is cast as it stands, so ids in the scene table must match the SceneType values.
    MainController::SetCurSceneType(static_cast<SceneType>(sceneId));
    EventManager::Instance().NotifyEvent(Constant::Event::SceneChangeSuccess, EventArgs{std::any(sceneId)});
}

// The handlers capture this, so they must be removed before the object goes back to the pool.
void ProcedureChangeScene::OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) {
    if (gf::EventComponent* events = GameEntry::Event())
        for (auto& [id, sid] : subscriptions_)
            if (events->Check(id, sid)) events->Unsubscribe(id, sid);  // gone already when the app shuts down
    subscriptions_.clear();
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureChangeScene::OnLoadSceneSuccess(const gf::LoadSceneSuccessEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Info("Load scene '{0}' OK.", e.sceneAssetName);
    // An id of 0 or less means the scene has no music.
    if (m_BackgroundMusicId > 0)
        if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlayMusic(*sound, m_BackgroundMusicId);
    // The old scenes go only once the new one is loaded; a failed load leaves them in place.
    if (gf::SceneComponent* scenes = GameEntry::Scene())
        for (const std::string& name : loadedSceneAssetNames) scenes->UnloadScene(name);
    // Loaded assets are shared and freed with their last holder; nothing more to release here.
    m_IsChangeSceneComplete = true;
    // CurSceneType still gives the scene being left here: OnUpdate sets the new one later.
    EventManager::Instance().NotifyEvent(Constant::Event::SceneLoadedSuccess,
                                         EventArgs{std::any(static_cast<int>(MainController::CurSceneType()))});
}

void ProcedureChangeScene::OnLoadSceneFailure(const gf::LoadSceneFailureEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Error("Load scene '{0}' failure, error message '{1}'.", e.sceneAssetName, e.errorMessage);
}

void ProcedureChangeScene::OnLoadSceneUpdate(const gf::LoadSceneUpdateEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Info("Load scene '{0}' update, progress '{1}'.", e.sceneAssetName,
                   gf::Text::Format("{0:P2}", e.progress));
    EventManager::Instance().NotifyEvent(Constant::Event::SceneChangeUpdate, EventArgs{std::any(e.progress)});
}

void ProcedureChangeScene::OnLoadSceneDependencyAsset(const gf::LoadSceneDependencyAssetEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Info("Load scene '{0}' dependency asset '{1}', count '{2}/{3}'.", e.sceneAssetName, e.dependencyAssetName,
                   e.loadedCount, e.totalCount);
}

// Drops the old scene names too, so a reused object does not hold scenes noted by an earlier
// change.
void ProcedureChangeScene::Clear() {
    ProcedureBase::Clear();
    m_IsChangeSceneComplete = false;
    m_BackgroundMusicId = 0;
    loadedSceneAssetNames.clear();
    subscriptions_.clear();
}

}  // namespace RKGame
