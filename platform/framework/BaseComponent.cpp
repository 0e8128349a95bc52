/*
 * Pushes the stored frame rate and game speed into the engine's global settings, once on waking
 * and again whenever a setter changes them. Pausing is just a game speed of 0, with the earlier
 * speed kept aside for resuming. ResourceManagerInUse finds this component through the framework
 * and hands out the manager it holds.
 */
#include "framework/BaseComponent.h"

#include <algorithm>

#include "engine/Player.h"
#include "framework/Log.h"

namespace gf {

void BaseComponent::Reflect(eng::Reflector<BaseComponent>& r) {
    r.Field("m_EditorLanguage", &BaseComponent::editorLanguage_)
        .Field("m_LogHelperTypeName", &BaseComponent::logHelperTypeName_)
        .Field("m_FrameRate", &BaseComponent::frameRate_)
        .Field("m_GameSpeed", &BaseComponent::gameSpeed_)
        .Field("m_ResourceMode", &BaseComponent::resourceMode_);
}

void BaseComponent::Awake() {
    FrameworkComponent::Awake();
    if (!logHelperTypeName_.empty()) Log::UseHelperType(logHelperTypeName_);
    SetFrameRate(frameRate_);
    SetGameSpeed(gameSpeed_);
    // A component that wakes with speed 0 has no earlier speed to return to, so ResumeGame will
    // then give 1.
    gameSpeedBeforePause_ = IsGamePaused() ? 1.0f : gameSpeed_;
}

void BaseComponent::SetFrameRate(int fps) {
    frameRate_ = fps;
    eng::Application::set_targetFrameRate(fps);
}

void BaseComponent::SetGameSpeed(float speed) {
    gameSpeed_ = std::max(0.0f, speed);
    eng::Time::set_timeScale(gameSpeed_);
}

void BaseComponent::PauseGame() {
    if (IsGamePaused()) return;
    // Must be saved before SetGameSpeed overwrites it; the return above keeps a second PauseGame
    // from saving 0.
    gameSpeedBeforePause_ = gameSpeed_;
    SetGameSpeed(0.0f);
}

void BaseComponent::ResumeGame() {
    if (!IsGamePaused()) return;
    SetGameSpeed(gameSpeedBeforePause_);
}

void BaseComponent::SetLogHelperTypeName(std::string name) {
    logHelperTypeName_ = std::move(name);
    Log::UseHelperType(logHelperTypeName_);
}

IResourceManager* ResourceManagerInUse(const char* who, bool report) {
    auto* base = Framework::GetComponent<BaseComponent>();
    if (!base) {
        if (report) Log::Fatal("The framework root has no base component.");
        return nullptr;
    }
    IResourceManager* m = base->UsedResourceHelper();
    if (!m && report) Log::Error("{0} has no resource manager: the base component hands out none.", who);
    return m;
}

}  // namespace gf
