#pragma once
// Sounds and music played by the id of their "Sound" table row, and the sound groups' mute and
// volume kept in the settings store ("Setting.{group}Muted", "Setting.{group}Volume").
#include <any>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class GameObject;
}
namespace gf {
class SoundComponent;
}

namespace RKGame {

class SoundExtension {
public:
    static constexpr float FadeVolumeDuration = 1.0f;  ///< music fade-in, and every fade-out
    static constexpr int SoundAssetPriority = 30;
    static constexpr int MusicAssetPriority = 20;
    static constexpr int MusicPriority = 64;

    /// The project path of an asset id, or nullopt when the asset table has no entry; installed
    /// by the asset table once it is read.
    using AssetPathLookup = std::function<std::optional<std::string>(int assetId)>;
    static void SetAssetPathLookup(AssetPathLookup lookup);

    /// Plays the row's clip as a sound in the row's group; the last sound for StopSound.
    static std::optional<int> PlaySound(gf::SoundComponent& sound, int soundId);
    /// Stops the current music first, even when the new id is not valid.
    static std::optional<int> PlayMusic(gf::SoundComponent& sound, int musicId, std::any userData = {});
    static void StopMusic(gf::SoundComponent& sound);
    /// Plays the remembered music again, if any.
    static void EnsureMusic(gf::SoundComponent& sound);
    static void StopSound(gf::SoundComponent& sound);
    /// An asset played directly in the group "Sound"; with a binding the sound follows that object.
    static std::optional<int> PlaySound(gf::SoundComponent& sound, int assetId, float volume, bool loop,
                                        eng::GameObject* bindingEntity, std::any userData = {});
    static std::optional<int> PlaySound(gf::SoundComponent& sound, int assetId, bool loop);

    /// Unknown groups read as muted, with a warning.
    static bool IsMuted(gf::SoundComponent& sound, const std::string& soundGroupName);
    static void Mute(gf::SoundComponent& sound, const std::string& soundGroupName, bool mute);
    static void MuteWithoutSave(gf::SoundComponent& sound, const std::string& soundGroupName, bool mute);
    static float GetVolume(gf::SoundComponent& sound, const std::string& soundGroupName);
    static void SetVolume(gf::SoundComponent& sound, const std::string& soundGroupName, float volume);

    /// The start-up's sound settings: "Music" muted by "Setting.MusicMuted"; "Sound", "UISound" and
    /// "SleepBGMusic" by "Setting.SoundMuted" (both false when absent); every volume 1.0.
    static void InitSoundSettings(gf::SoundComponent& sound);

    /// The music and the last sound belong to the running player: a new one starts with none.
    static std::optional<int> MusicSerialId();
    static std::optional<int> SoundSerialId();
    static int LastMusicId();
};

}  // namespace RKGame
