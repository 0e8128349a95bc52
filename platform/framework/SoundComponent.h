#pragma once
// The framework's sound component: named sound groups of agents, and sounds played by asset name.
// A sound's clip loads through the resource manager in use; once it is there the group gives it a
// free agent, or the agent of a less important sound. The outcome arrives as a play-success or
// play-failure event through the event component.
#include <any>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "framework/FrameworkComponent.h"
#include "framework/ResourceManager.h"
#include "framework/SoundEvents.h"
#include "framework/SoundGroup.h"

namespace gf {

class SoundComponent : public FrameworkComponent {
    ENG_TYPE(SoundComponent, FrameworkComponent)

public:
    static constexpr int DefaultPriority = 0;

    /// A group as the launch scene configures it; made when the component starts.
    struct SoundGroupInfo {
        std::string Name;
        bool AvoidBeingReplacedBySamePriority = false;
        bool Mute = false;
        float Volume = 1;
        int AgentHelperCount = 1;
        static void Reflect(eng::StructReflector<SoundGroupInfo>& r);
    };
    static void Reflect(eng::Reflector<SoundComponent>& r);

    const std::vector<SoundGroupInfo>& ConfiguredSoundGroups() const { return configuredGroups_; }
    void SetConfiguredSoundGroups(std::vector<SoundGroupInfo> groups) { configuredGroups_ = std::move(groups); }

    int SoundGroupCount() const { return static_cast<int>(groups_.size()); }
    bool HasSoundGroup(const std::string& soundGroupName) const { return GetSoundGroup(soundGroupName) != nullptr; }
    SoundGroup* GetSoundGroup(const std::string& soundGroupName) const;
    std::vector<SoundGroup*> GetAllSoundGroups() const;
    /// False (with a warning) for an empty name or one already taken.
    bool AddSoundGroup(const std::string& soundGroupName, int agentCount, bool mute = false, float volume = 1.0f,
                       bool avoidBeingReplacedBySamePriority = false);

    std::vector<int> GetAllLoadingSoundSerialIds() const { return loading_; }
    bool IsLoadingSound(int serialId) const;

    /// The new sound's serial id. `priority` orders the asset load; the sound's own importance is
    /// params.Priority.
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority = DefaultPriority,
                  const PlaySoundParams& params = {}, std::any userData = {});
    /// As above; the sound follows `bindingObject` and ends when it is destroyed.
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                  const PlaySoundParams& params, eng::GameObject* bindingObject, std::any userData = {});
    /// As above, placed at a point in the world.
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                  const PlaySoundParams& params, eng::Vector3 worldPosition, std::any userData = {});

    /// Stops a playing sound (fading first) or drops a loading one; false when the id names neither.
    bool StopSound(int serialId, float fadeOutSeconds = 0);
    void StopAllLoadedSounds(float fadeOutSeconds = 0);
    void StopAllLoadingSounds();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct PlayRequest {
        int serialId = 0;
        std::string groupName;
        PlaySoundParams params;
        bool bound = false;
        eng::Ref<eng::GameObject> binding;
        bool placed = false;
        eng::Vector3 position;
        std::any userData;
    };
    int Play(const std::string& assetName, const std::string& groupName, int priority, PlayRequest request);
    void Fail(const std::string& assetName, const PlayRequest& request, PlaySoundErrorCode code,
              const std::string& message);
    std::shared_ptr<LoadAssetCallbacks> Callbacks();
    void OnLoaded(const std::string& assetName, const AssetPtr& asset, float duration, PlayRequest& request);
    void OnLoadFailed(const std::string& assetName, LoadResourceStatus status, const std::string& error,
                      PlayRequest& request);
    /// True when the id was stopped while it loaded: the caller drops the result.
    bool TakeReleaseOnLoad(int serialId);

    std::vector<SoundGroupInfo> configuredGroups_;
    std::vector<std::unique_ptr<SoundGroup>> groups_;
    std::vector<int> loading_;
    std::set<int> releaseOnLoad_;
    std::shared_ptr<LoadAssetCallbacks> callbacks_;
    int serial_ = 0;
    uint64_t playOrder_ = 0;
};

/// Registers the sound component so that scene files can name it.
void RegisterSoundTypes();

}  // namespace gf
