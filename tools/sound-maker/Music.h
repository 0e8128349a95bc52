#pragma once
// The game's music: short songs written as note strings and played by a few simple instruments.
#include <string>
#include <vector>

namespace sound {

/// A chord for half a bar or longer: its root (MIDI note) and the other notes as steps above it.
struct Chord {
    int root;
    std::vector<int> steps;  ///< e.g. {4, 7} for a major triad
    int eighths;             ///< how long it lasts
};

struct Song {
    int assetId;
    const char* name;
    double bpm;
    int bars;  ///< of four beats
    /// Notes as "E5:1 G5:1 C6:2 r:2 ...": a name with octave (sharps as "C#5") or "r" for a rest, then
    /// the length in eighths. The melody must fill the song exactly.
    const char* melody;
    std::vector<Chord> chords;  ///< must fill the song exactly
    enum class Style { Bright, Lullaby } style;
};

const std::vector<Song>& Songs();

/// The song as samples at `rate`, exactly one loop long; throws std::runtime_error on a bad song.
std::vector<double> RenderSong(const Song& song, int rate);

}  // namespace sound
