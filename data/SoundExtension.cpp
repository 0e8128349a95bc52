/*
 * Turns ids into calls on the sound component: an id finds its DRSound row, the row's asset id
 * finds a path through the installed lookup, and the row's columns fill the play parameters. A
 * failed step is logged and ends the call with nullopt. The serial ids of the music and of the
 * last sound played by row, with the music's id and user data, sit in one state that the stop and
 * replay calls read. Mute and volume go to the sound group first and then to the settings store,
 * from which InitSoundSettings reads the mutes at start-up.
 */
#include "data/SoundExtension.h"

#include "data/DRSound.h"
#include "engine/Player.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "framework/SoundComponent.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

// Held as a service of the current player, so the lookup shares the life of the serial ids: a new
// player begins without one and needs SetAssetPathLookup again.
struct State : eng::PlayerService {
    SoundExtension::AssetPathLookup lookup;
    // Cleared by StopMusic, not by a clip that ends on its own.
    std::optional<int> s_MusicSerialId;
    std::optional<int> s_SoundSerialId;
    // 0 means nothing remembered, which is what EnsureMusic tests.
    int s_lastMusicId = 0;
    std::any s_lastUserData;
};

State& state() { return eng::Player::Get().Service<State>(); }
SoundExtension::AssetPathLookup& Lookup() { return state().lookup; }

std::optional<std::string> AssetPath(int assetId) {
    auto& lookup = Lookup();
    // Calling an empty std::function throws, so a lookup not yet installed is treated like an
    // asset without an entry.
    std::optional<std::string> path = lookup ? lookup(assetId) : std::nullopt;
    if (!path) GameLog().Warning("Can not load sound '{0}' from AssetTable.xml.", assetId);
    return path;
}

// Component, table and row may each be absent; all three cases give null and the same warning, so
// callers test only the row.
const DRSound* SoundRow(int id) {
    auto* tables = gf::Framework::GetComponent<gf::DataTableComponent>();
    auto* table = tables ? tables->GetDataTable<DRSound>() : nullptr;
    const DRSound* row = table ? table->GetDataRow(id) : nullptr;
    if (!row) GameLog().Warning("Can not load sound '{0}' from data table.", id);
    return row;
}

gf::SoundGroup* ValidGroup(gf::SoundComponent& sound, const std::string& name) {
    if (name.empty()) {
        GameLog().Warning("Sound group is invalid.");
        return nullptr;
    }
    gf::SoundGroup* group = sound.GetSoundGroup(name);
    if (!group) GameLog().Warning("Sound group '{0}' is invalid.", name);
    return group;
}

// Saves after every write, so InitSoundSettings, with two settings for each of four groups, saves
// up to eight times.
void StoreSetting(const std::function<void(gf::SettingComponent&)>& write) {
    auto* settings = gf::Framework::GetComponent<gf::SettingComponent>();
    if (!settings) {
        GameLog().Warning("No settings store: the sound setting is not kept.");
        return;
    }
    write(*settings);
    settings->Save();
}

}  // namespace

void SoundExtension::SetAssetPathLookup(AssetPathLookup lookup) { Lookup() = std::move(lookup); }

std::optional<int> SoundExtension::PlaySound(gf::SoundComponent& sound, int soundId) {
    // A negative id is skipped without the warning that an unknown id gets.
    if (soundId < 0) return std::nullopt;
    const DRSound* row = SoundRow(soundId);
    if (!row) return std::nullopt;
    auto path = AssetPath(row->AssetId());
    if (!path) return std::nullopt;
    gf::PlaySoundParams p;
    p.Priority = row->Priority();
    p.Loop = row->Loop();
    p.VolumeInSoundGroup = row->Volume();
    p.SpatialBlend = row->SpatialBlend();
    p.Time = row->Time();
    p.MaxDistance = row->MaxDistance();
    p.DopplerLevel = row->DopplerLevel();
    p.Pitch = row->Pitch();
    // Replaces the earlier serial id without stopping that sound, so StopSound reaches only the
    // latest one. The early returns above leave the old id in place.
    state().s_SoundSerialId = sound.PlaySound(*path, row->SoundGroup(), SoundAssetPriority, p);
    return state().s_SoundSerialId;
}

std::optional<int> SoundExtension::PlayMusic(gf::SoundComponent& sound, int musicId, std::any userData) {
    // With a serial id on record this also forgets the remembered music, so a bad id below leaves
    // EnsureMusic nothing to bring back.
    StopMusic(sound);
    const DRSound* row = SoundRow(musicId);
    if (!row) return std::nullopt;
    auto path = AssetPath(row->AssetId());
    if (!path) return std::nullopt;
    // Remembered before the start, so EnsureMusic can try again even if the component returns no
    // serial id.
    state().s_lastMusicId = musicId;
    // A copy, because the play call below moves userData away.
    state().s_lastUserData = userData;
    gf::PlaySoundParams p;
    p.Priority = MusicPriority;
    p.Loop = row->Loop();
    p.FadeInSeconds = FadeVolumeDuration;
    p.VolumeInSoundGroup = row->Volume();
    p.SpatialBlend = row->SpatialBlend();
    state().s_MusicSerialId = sound.PlaySound(*path, row->SoundGroup(), MusicAssetPriority, p, std::move(userData));
    return state().s_MusicSerialId;
}

void SoundExtension::StopMusic(gf::SoundComponent& sound) {
    // Without a serial id the remembered music is left as it is.
    if (!state().s_MusicSerialId) return;
    sound.StopSound(*state().s_MusicSerialId, FadeVolumeDuration);
    state().s_MusicSerialId.reset();
    state().s_lastMusicId = 0;
    state().s_lastUserData.reset();
}

void SoundExtension::EnsureMusic(gf::SoundComponent& sound) {
    if (state().s_lastMusicId == 0) return;
    // Both values are copied out first because PlayMusic begins with StopMusic, which resets the
    // state they come from.
    const int id = state().s_lastMusicId;
    std::any userData = state().s_lastUserData;
    PlayMusic(sound, id, std::move(userData));
}

void SoundExtension::StopSound(gf::SoundComponent& sound) {
    if (!state().s_SoundSerialId) return;
    sound.StopSound(*state().s_SoundSerialId, FadeVolumeDuration);
    state().s_SoundSerialId.reset();
}

// The serial id goes only to the caller and is not recorded here, so StopSound does not reach this
// sound; a looping one has to be stopped through the returned id.
std::optional<int> SoundExtension::PlaySound(gf::SoundComponent& sound, int assetId, float volume, bool loop,
                                             eng::GameObject* bindingEntity, std::any userData) {
    auto path = AssetPath(assetId);
    if (!path) return std::nullopt;
    gf::PlaySoundParams p;
    p.Loop = loop;
    p.Priority = 0;
    p.VolumeInSoundGroup = volume;
    p.SpatialBlend = 0;
    if (bindingEntity)
        return sound.PlaySound(*path, "Sound", SoundAssetPriority, p, bindingEntity, std::move(userData));
    return sound.PlaySound(*path, "Sound", SoundAssetPriority, p, std::move(userData));
}

// The int is an asset id here but a table row id in the two-argument form; the bool picks between
// them.
std::optional<int> SoundExtension::PlaySound(gf::SoundComponent& sound, int assetId, bool loop) {
    return PlaySound(sound, assetId, 1.0f, loop, nullptr);
}

bool SoundExtension::IsMuted(gf::SoundComponent& sound, const std::string& soundGroupName) {
    gf::SoundGroup* group = ValidGroup(sound, soundGroupName);
    return group ? group->Mute() : true;
}

void SoundExtension::Mute(gf::SoundComponent& sound, const std::string& soundGroupName, bool mute) {
    gf::SoundGroup* group = ValidGroup(sound, soundGroupName);
    if (!group) return;
    group->SetMute(mute);
    // For the group "Music" the key is "Setting.MusicMuted", the same one InitSoundSettings reads,
    // so the format and those literals must change together.
    StoreSetting([&](gf::SettingComponent& s) { s.SetBool(gf::Text::Format("Setting.{0}Muted", soundGroupName), mute); });
}

// The stored value stays, so the next InitSoundSettings goes back to it.
void SoundExtension::MuteWithoutSave(gf::SoundComponent& sound, const std::string& soundGroupName, bool mute) {
    if (gf::SoundGroup* group = ValidGroup(sound, soundGroupName)) group->SetMute(mute);
}

float SoundExtension::GetVolume(gf::SoundComponent& sound, const std::string& soundGroupName) {
    gf::SoundGroup* group = ValidGroup(sound, soundGroupName);
    return group ? group->Volume() : 0.0f;
}

void SoundExtension::SetVolume(gf::SoundComponent& sound, const std::string& soundGroupName, float volume) {
    gf::SoundGroup* group = ValidGroup(sound, soundGroupName);
    if (!group) return;
    group->SetVolume(volume);
    StoreSetting(
        [&](gf::SettingComponent& s) { s.SetFloat(gf::Text::Format("Setting.{0}Volume", soundGroupName), volume); });
}

void SoundExtension::InitSoundSettings(gf::SoundComponent& sound) {
    auto* settings = gf::Framework::GetComponent<gf::SettingComponent>();
    const bool musicMuted = settings && settings->GetBool("Setting.MusicMuted", false);
    const bool soundMuted = settings && settings->GetBool("Setting.SoundMuted", false);
    // Mute writes the value back, so a key that was absent is stored as false from here on.
    Mute(sound, "Music", musicMuted);
    SetVolume(sound, "Music", 1.0f);
    // The sleeping workers' loop is a sound to the player: it follows the sound switch.
    for (const char* group : {"Sound", "UISound", "SleepBGMusic"}) {
        // All three groups take the one switch: "Setting.UISoundMuted", for example, is
        // overwritten with the value of "Setting.SoundMuted".
        Mute(sound, group, soundMuted);
        SetVolume(sound, group, 1.0f);
    }
    GameLog().Info("Init sound settings complete.");
}

std::optional<int> SoundExtension::MusicSerialId() { return state().s_MusicSerialId; }
std::optional<int> SoundExtension::SoundSerialId() { return state().s_SoundSerialId; }
int SoundExtension::LastMusicId() { return state().s_lastMusicId; }

}  // namespace RKGame
