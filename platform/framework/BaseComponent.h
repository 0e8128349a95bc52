#pragma once
// Frame rate, game speed, the editor language, the log helper in use, and the resource manager
// that every loading component takes.
#include <cstdint>
#include <string>

#include "framework/FrameworkComponent.h"
#include "framework/Language.h"

namespace gf {

class IResourceManager;

/// Where the resource manager in use loads from.
enum class ResourceLoadMode : int32_t { Resource = 0, AssetBundle = 1, Editor = 2 };

class BaseComponent : public FrameworkComponent {
    ENG_TYPE(BaseComponent, FrameworkComponent)

public:
    static void Reflect(eng::Reflector<BaseComponent>& r);

    int FrameRate() const { return frameRate_; }
    void SetFrameRate(int fps);

    float GameSpeed() const { return gameSpeed_; }
    /// Negative speeds count as 0.
    void SetGameSpeed(float speed);
    bool IsGamePaused() const { return gameSpeed_ <= 0.0f; }
    bool IsNormalGameSpeed() const { return gameSpeed_ == 1.0f; }
    void PauseGame();
    /// Back to the speed before PauseGame.
    void ResumeGame();
    void ResetNormalGameSpeed() { SetGameSpeed(1.0f); }

    /// Set in the launch scene to force a language; Unspecified leaves it to the system.
    Language EditorLanguage() const { return editorLanguage_; }
    void SetEditorLanguage(Language language) { editorLanguage_ = language; }

    /// The registered log helper type to install when the component wakes ("" for the default).
    const std::string& LogHelperTypeName() const { return logHelperTypeName_; }
    void SetLogHelperTypeName(std::string name);

    // The game's resource manager and the mode it answers for.
    ResourceLoadMode StoredResourceMode() const { return resourceMode_; }
    void SetResourceMode(ResourceLoadMode mode) { resourceMode_ = mode; }
    /// The manager for the stored mode; only the resources-folder mode has one here.
    IResourceManager* UsedResourceHelper() const {
        return resourceMode_ == ResourceLoadMode::Resource ? resourceManager_ : nullptr;
    }
    /// Written by the manager when it is created, cleared when it goes away.
    void SetResourceHelper(IResourceManager* manager) { resourceManager_ = manager; }

protected:
    void Awake() override;

private:
    Language editorLanguage_ = Language::Unspecified;
    std::string logHelperTypeName_;
    int frameRate_ = 30;
    float gameSpeed_ = 1.0f;
    float gameSpeedBeforePause_ = 1.0f;

    ResourceLoadMode resourceMode_ = ResourceLoadMode::Resource;
    IResourceManager* resourceManager_ = nullptr;
};

/// The base component's resource manager, or null (with an error naming `who` when `report`).
IResourceManager* ResourceManagerInUse(const char* who, bool report = true);

}  // namespace gf
