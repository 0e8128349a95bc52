/*
 * Plays sounds by asset name through named groups of agents. Each PlaySound overload fills a
 * PlayRequest, and Play gives it a serial id, checks the group and starts the asset load with the
 * request as user data. The answer returns through shared callbacks to OnLoaded, which picks an
 * agent and starts it, or to OnLoadFailed. An id sits in loading_ while its load is awaited;
 * stopping it then moves it to releaseOnLoad_, so that the answer is dropped when it comes. Update
 * drives the agents each time it runs.
 */
#include "framework/SoundComponent.h"

#include <algorithm>
#include <typeindex>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "framework/BaseComponent.h"
#include "framework/Event.h"
#include "framework/Log.h"

namespace gf {

void SoundComponent::SoundGroupInfo::Reflect(eng::StructReflector<SoundGroupInfo>& r) {
    r.Field("Name", &SoundGroupInfo::Name)
        .Field("AvoidBeingReplacedBySamePriority", &SoundGroupInfo::AvoidBeingReplacedBySamePriority)
        .Field("Mute", &SoundGroupInfo::Mute)
        .Field("Volume", &SoundGroupInfo::Volume)
        .Field("AgentHelperCount", &SoundGroupInfo::AgentHelperCount);
}

// Exposes the configured groups under a name that differs from the C++ member; Start turns that
// list into live groups.
void SoundComponent::Reflect(eng::Reflector<SoundComponent>& r) {
    r.Field("m_SoundGroups", &SoundComponent::configuredGroups_);
}

void RegisterSoundTypes() { eng::RegisterType<SoundComponent>(); }

// A group that is refused, for an empty or repeated name, is logged and the rest are still added.
void SoundComponent::Start() {
    for (const SoundGroupInfo& g : configuredGroups_)
        if (!AddSoundGroup(g.Name, g.AgentHelperCount, g.Mute, g.Volume, g.AvoidBeingReplacedBySamePriority))
            Log::Warning("Add sound group '{0}' failure.", g.Name);
}

// Names are unique because AddSoundGroup refuses duplicates, so the first match is the only one.
// The component keeps ownership, and the pointer dies with the group in OnDestroy.
SoundGroup* SoundComponent::GetSoundGroup(const std::string& soundGroupName) const {
    for (auto& g : groups_)
        if (g->Name() == soundGroupName) return g.get();
    return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
    std::vector<SoundGroup*> out;
    for (auto& g : groups_) out.push_back(g.get());
    return out;
}

bool SoundComponent::AddSoundGroup(const std::string& soundGroupName, int agentCount, bool mute, float volume,
                                   bool avoidBeingReplacedBySamePriority) {
    if (soundGroupName.empty()) {
        Log::Warning("Sound group name is invalid.");
        return false;
    }
    if (HasSoundGroup(soundGroupName)) {
        Log::Warning("Sound group '{0}' is already exist.", soundGroupName);
        return false;
    }
    auto* object = eng::GameObject::Create("Sound Group - " + soundGroupName, transform());
    auto group = std::make_unique<SoundGroup>(soundGroupName, object);
    group->SetAvoidBeingReplacedBySamePriority(avoidBeingReplacedBySamePriority);
    group->SetMute(mute);
    group->SetVolume(volume);
    group->SetAgentCount(agentCount);
    // Added last, so a lookup by name does not find a half-configured group.
    groups_.push_back(std::move(group));
    return true;
}

bool SoundComponent::IsLoadingSound(int serialId) const {
    return std::find(loading_.begin(), loading_.end(), serialId) != loading_.end();
}

int SoundComponent::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                              const PlaySoundParams& params, std::any userData) {
    PlayRequest r;
    r.params = params;
    r.userData = std::move(userData);
    return Play(soundAssetName, soundGroupName, priority, std::move(r));
}

int SoundComponent::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                              const PlaySoundParams& params, eng::GameObject* bindingObject, std::any userData) {
    PlayRequest r;
    r.params = params;
    // Kept apart from the reference so that OnLoaded can tell "no object was given" from "the
    // object went away during the load". A null bindingObject therefore plays like the overload
    // without one.
    r.bound = bindingObject != nullptr;
    r.binding = bindingObject;
    r.userData = std::move(userData);
    return Play(soundAssetName, soundGroupName, priority, std::move(r));
}

int SoundComponent::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                              const PlaySoundParams& params, eng::Vector3 worldPosition, std::any userData) {
    PlayRequest r;
    r.params = params;
    r.placed = true;
    r.position = worldPosition;
    r.userData = std::move(userData);
    return Play(soundAssetName, soundGroupName, priority, std::move(r));
}

int SoundComponent::Play(const std::string& assetName, const std::string& groupName, int priority,
                         PlayRequest request) {
    // Each call takes a new id, even one that fails at once. The caller gets that id back in
    // either case and learns of the failure from the event carrying it.
    request.serialId = ++serial_;
    request.groupName = groupName;
    // Copied out because the request is moved into the load call before the id is returned.
    const int serialId = request.serialId;
    // The checks come before the id enters loading_, so an early failure leaves nothing to clean
    // up.
    SoundGroup* group = GetSoundGroup(groupName);
    if (!group) {
        Fail(assetName, request, PlaySoundErrorCode::SoundGroupNotExist,
             Text::Format("Sound group '{0}' is not exist.", groupName));
        return serialId;
    }
    if (group->AgentCount() <= 0) {
        Fail(assetName, request, PlaySoundErrorCode::SoundGroupHasNoAgent,
             Text::Format("Sound group '{0}' is have no sound agent.", groupName));
        return serialId;
    }
    IResourceManager* manager = ResourceManagerInUse("Sound component");
    if (!manager) {
        Fail(assetName, request, PlaySoundErrorCode::LoadAssetFailure,
             "There is no resource manager to load the sound.");
        return serialId;
    }
    loading_.push_back(serialId);
    // The manager may answer before LoadAsset returns; the request is in the loading list by then.
    manager->LoadAsset(assetName, std::type_index(typeid(eng::AudioClip)), priority, Callbacks(),
                       std::make_shared<PlayRequest>(std::move(request)));
    return serialId;
}

void SoundComponent::Fail(const std::string& assetName, const PlayRequest& request, PlaySoundErrorCode code,
                          const std::string& message) {
    // The event carries this whole line, not just the short message passed in.
    const std::string line = Text::Format(
        "Play sound failure, asset name '{0}', sound group name '{1}', error code '{2}', error message '{3}'.",
        assetName, request.groupName, PlaySoundErrorName(code), message);
    Log::Warning(line);
    FireFrameworkEvent(this, PlaySoundFailureEventArgs::Create(request.serialId, assetName, request.groupName,
                                                               request.params, code, line, request.userData));
}

// Created once and shared by the loads, so what belongs to a single sound travels in the user data
// as a shared PlayRequest.
std::shared_ptr<LoadAssetCallbacks> SoundComponent::Callbacks() {
    if (callbacks_) return callbacks_;
    auto cb = std::make_shared<LoadAssetCallbacks>();
    eng::Ref<SoundComponent> self(this);
    // The pointer form of any_cast gives null for another type instead of throwing, and an empty
    // shared pointer is treated the same way.
    auto requestOf = [](const std::any& userData) -> PlayRequest* {
        auto* p = std::any_cast<std::shared_ptr<PlayRequest>>(&userData);
        return p && *p ? p->get() : nullptr;
    };
    cb->success = [self, requestOf](const std::string& name, const AssetPtr& asset, float duration,
                                    const std::any& data) {
        PlayRequest* r = requestOf(data);
        SoundComponent* c = self.get();
        // With no component or no request left, nobody can play the asset, so it is handed back to
        // the manager instead of staying loaded.
        if (!c || !r) {
            if (IResourceManager* m = ResourceManagerInUse("Sound component", false)) m->UnloadAsset(asset);
            return;
        }
        c->OnLoaded(name, asset, duration, *r);
    };
    cb->failure = [self, requestOf](const std::string& name, LoadResourceStatus status, const std::string& error,
                                    const std::any& data) {
        PlayRequest* r = requestOf(data);
        // A failed load brings no asset, so there is nothing to hand back when the component is
        // gone.
        if (SoundComponent* c = self.get(); c && r) c->OnLoadFailed(name, status, error, *r);
    };
    return callbacks_ = cb;
}

// Ends the waiting state of an id and tells whether it was stopped meanwhile. The answer is used
// up by asking: a second call for the same id gives false, so ask once per load result.
bool SoundComponent::TakeReleaseOnLoad(int serialId) {
    std::erase(loading_, serialId);
    return releaseOnLoad_.erase(serialId) > 0;
}

void SoundComponent::OnLoaded(const std::string& assetName, const AssetPtr& asset, float duration,
                              PlayRequest& request) {
    auto unload = [&] {
        if (IResourceManager* m = ResourceManagerInUse("Sound component", false)) m->UnloadAsset(asset);
    };
    // Comes first so that a sound stopped while loading takes no agent and fires no event.
    if (TakeReleaseOnLoad(request.serialId)) {
        unload();
        return;
    }
    // Looked up again by name, since the request does not hold a group pointer across the load.
    SoundGroup* group = GetSoundGroup(request.groupName);
    // The cast gives null both for a null asset and for one of another type, and both end in the
    // failure below.
    auto clip = std::dynamic_pointer_cast<eng::AudioClip>(asset);
    if (!clip) {
        unload();
        Fail(assetName, request, PlaySoundErrorCode::SetSoundAssetFailure, "The asset is not an audio clip.");
        return;
    }
    // This is the priority in the play parameters, which decides between sounds; the priority
    // argument of PlaySound goes to the resource manager for the load.
    SoundAgent* agent = group ? group->PickAgent(request.params.Priority) : nullptr;
    if (!agent) {
        unload();
        Fail(assetName, request, PlaySoundErrorCode::IgnoredDueToLowPriority,
             "Every agent of the group plays a sound at least as important.");
        return;
    }
    // From here the asset is with the agent, so this path does not unload it. The rising play
    // order gives a later sound a higher number than an earlier one.
    agent->Play(request.serialId, assetName, asset, std::move(clip), request.params, ++playOrder_);
    if (request.bound) {
        if (eng::GameObject* target = request.binding.get()) {
            agent->Bind(target, nullptr);
        } else {
            agent->Stop(0);  // what it should follow went away while it loaded
        }
    } else if (request.placed) {
        agent->Bind(nullptr, &request.position);
    }
    // Also reached when the bound object was lost and the agent has just been stopped, so a
    // success event does not prove that the sound is still playing.
    FireFrameworkEvent(
        this, PlaySoundSuccessEventArgs::Create(request.serialId, assetName, agent, duration, request.userData));
}

void SoundComponent::OnLoadFailed(const std::string& assetName, LoadResourceStatus status, const std::string& error,
                                  PlayRequest& request) {
    // A sound that was stopped and then failed to load ends silently, with no warning or event.
    if (TakeReleaseOnLoad(request.serialId)) return;
    Fail(assetName, request, PlaySoundErrorCode::LoadAssetFailure,
         Text::Format("Load sound failure, status '{0}', error message '{1}'.", StatusName(status), error));
}

// Covers both stages of a sound. One still loading is only marked, and the fade time is unused
// because nothing is heard yet; one held by an agent is stopped with the fade. False means the id
// is neither loading nor held by an agent.
bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
    if (IsLoadingSound(serialId)) {
        std::erase(loading_, serialId);
        releaseOnLoad_.insert(serialId);
        return true;
    }
    for (auto& g : groups_)
        if (SoundAgent* a = g->FindAgent(serialId)) {
            a->Stop(fadeOutSeconds);
            return true;
        }
    return false;
}

// Sounds still loading are left alone and will start when their assets arrive;
// StopAllLoadingSounds deals with those.
void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
    for (auto& g : groups_) g->StopAllLoadedSounds(fadeOutSeconds);
}

void SoundComponent::StopAllLoadingSounds() {
    // The ids must be copied before the list is cleared, or the assets would play on arrival.
    releaseOnLoad_.insert(loading_.begin(), loading_.end());
    loading_.clear();
}

void SoundComponent::Update() {
    // Unscaled time keeps the agents ticking at the normal rate when the game's time is slowed or
    // paused.
    const float dt = eng::Time::unscaledDeltaTime();
    for (auto& g : groups_)
        for (auto& a : g->Agents()) a->Tick(dt);
}

// Group pointers handed out earlier are invalid after this.
void SoundComponent::OnDestroy() {
    groups_.clear();  // the agents stop their sources; their objects go with this one
    loading_.clear();
    releaseOnLoad_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
