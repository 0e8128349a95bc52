/*
 * Turns each backend call into an Event appended to one growing list, so a test can read back what
 * was asked for and in which order. Make fills in the kind and voice, and the calling method adds
 * just the values that kind carries, leaving the rest at their defaults. No voice state is kept,
 * so a call for a stopped or unknown voice is recorded like any other.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace eng {

using Kind = NullAudioBackend::Event::Kind;

namespace {
NullAudioBackend::Event Make(Kind kind, VoiceId voice = 0) {
    NullAudioBackend::Event e;
    e.kind = kind;
    e.voice = voice;
    return e;
}
}  // namespace

// Copies the matches in call order, so the result stays usable after Clear.
std::vector<NullAudioBackend::Event> NullAudioBackend::EventsOf(Event::Kind kind) const {
    std::vector<Event> out;
    for (auto& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

void NullAudioBackend::Play(VoiceId voice, const VoiceParams& p) {
    Event e = Make(Kind::Play, voice);
    // Only the name is kept, so the log does not hold the clip's samples in memory; a null clip
    // gives an empty name.
    e.clip = p.clip ? p.clip->name() : std::string();
    e.offset = p.offset;
    e.volume = p.volume;
    e.pitch = p.pitch;
    e.loop = p.loop;
    e.priority = p.priority;
    events_.push_back(std::move(e));
}

void NullAudioBackend::Stop(VoiceId voice) { events_.push_back(Make(Kind::Stop, voice)); }
void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    events_.push_back(Make(paused ? Kind::Pause : Kind::Resume, voice));
}
void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    Event e = Make(Kind::Volume, voice);
    e.volume = volume;
    events_.push_back(e);
}
void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    Event e = Make(Kind::Pitch, voice);
    e.pitch = pitch;
    events_.push_back(e);
}
void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
    Event e = Make(Kind::Loop, voice);
    e.loop = loop;
    events_.push_back(e);
}
void NullAudioBackend::Seek(VoiceId voice, double seconds) {
    Event e = Make(Kind::Seek, voice);
    e.offset = seconds;
    events_.push_back(e);
}
void NullAudioBackend::SetMasterVolume(float volume) {
    Event e = Make(Kind::MasterVolume);
    e.volume = volume;
    events_.push_back(e);
}
void NullAudioBackend::SetMasterPaused(bool paused) {
    events_.push_back(Make(paused ? Kind::MasterPause : Kind::MasterResume));
}

}  // namespace eng
