/*
 * Synthesises the game's music from note strings and chord lists. RenderSong parses the melody,
 * checks that melody and chords both fill the bars, and hands them to the arrangement for the
 * song's style. The arrangements place notes in eighths, and the Mixer turns these into sample
 * positions and adds each voice into one shared buffer. Finish comes last, since it folds the
 * ringing tail back, sets the level and gives the buffer away.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace sound {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal temperament around A4, note 69 at 440 Hz: twelve steps double the frequency, so 81 gives
// 880 and 57 gives 220.
double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

/// "C#5" -> 73; throws on anything else.
int MidiOf(const std::string& name) {
    // Semitones above C, not above A, because octave numbers change at C.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note '" + name + "'");
    int n = kSteps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        --n;
        ++i;
    }
    // Exactly one character, the octave digit, must remain. The length is tested first, so "C#" is
    // refused before a digit is looked for.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') throw std::runtime_error("bad note '" + name + "'");
    // C4 is (4 + 1) * 12 + 0 = 60. A flat may cross the octave: "Cb4" has n = -1 and gives 59, the
    // same as B3.
    return (name[i] - '0' + 1) * 12 + n;
}

// Rests stay in the list, so the end of the last entry is the full length of the melody even when
// it closes on a rest.
struct Note {
    int eighth;  ///< start
    int length;  ///< eighths
    int midi;    ///< -1: rest
};

// Each start is the sum of the lengths before it: "E4:1 G4:1 C5:2" starts notes at 0, 1 and 2, and
// the next would start at 4.
std::vector<Note> ParseMelody(const char* text) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    int at = 0;
    while (in >> token) {
        const size_t colon = token.find(':');
        if (colon == std::string::npos) throw std::runtime_error("note '" + token + "' needs ':length'");
        const int length = std::stoi(token.substr(colon + 1));
        if (length <= 0) throw std::runtime_error("note '" + token + "' has no length");
        const std::string name = token.substr(0, colon);
        notes.push_back({at, length, name == "r" ? -1 : MidiOf(name)});
        at += length;
    }
    return notes;
}

// The buffer runs four seconds past the loop, giving late notes room to ring until Finish folds
// them back. Sound beyond even that is cut off.
class Mixer {
public:
    Mixer(int rate, double eighthSeconds, size_t loop)
        : rate_(rate), eighth_(eighthSeconds), loop_(loop), out_(loop + size_t(rate) * 4, 0.0) {}

    // Rounds from the start of the song, so errors do not add up. At 124 bpm and 22050 Hz an
    // eighth is 5334.68 samples: the first ends at 5335, the second at 10669, not 10670.
    size_t At(double eighths) const { return size_t(std::lround(eighths * eighth_ * rate_)); }
    double Seconds(double eighths) const { return eighths * eighth_; }

    /// A tone from `start` (eighths) held for `hold` seconds, then released over `release` seconds.
    /// `shape(phase, t)` gives the wave; `level(t)` the envelope while held.
    template <class Wave, class Level>
    void Tone(double start, double frequency, double hold, double release, double gain, Wave wave, Level level) {
        const size_t first = At(start);
        const size_t count = size_t((hold + release) * rate_);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < out_.size(); ++i) {
            const double t = double(i) / rate_;
            // The 5 ms rise from zero keeps a wave that starts away from zero, such as the
            // triangle at -1, from clicking.
            const double attack = std::min(1.0, t / 0.005);
            // A straight line from 1 to 0: with a release of 0.5 s, a tone is at half strength
            // 0.25 s after the hold ends. The level function goes on running through the release,
            // so both fades multiply.
            const double tail = t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release);
            out_[first + i] += gain * attack * tail * level(t) * wave(phase, t);
            // Phase counts whole cycles, not radians, so the wave functions multiply by 2 pi
            // themselves.
            phase += frequency / rate_;
        }
    }

    /// A noise burst shaped by `level(t)`; `bright` keeps only the hiss above a low-pass.
    template <class Level>
    void Noise(double start, double seconds, double gain, bool bright, Level level) {
        const size_t first = At(start);
        const size_t count = size_t(seconds * rate_);
        double low = 0;
        for (size_t i = 0; i < count && first + i < out_.size(); ++i) {
            seed_ = seed_ * 1664525u + 1013904223u;  // fixed seed: the files come out the same every run
            // The top 24 bits divided by 2^23 span 0 to just under 2, so the result lies from -1
            // up to, but not including, 1.
            const double white = double(seed_ >> 8) / double(1u << 23) - 1.0;
            // A one-pole low-pass that moves a quarter of the way to each new sample; taking it
            // from the white noise leaves the hiss.
            low += 0.25 * (white - low);
            out_[first + i] += gain * level(double(i) / rate_) * (bright ? white - low : white);
        }
    }

    /// Folds what rang past the loop onto its start, then levels the whole to a steady peak.
    std::vector<double> Finish() {
        // Must run before the peak is measured, since the added tail can raise it. The modulo lets
        // a tail longer than a short loop wrap more than once.
        for (size_t i = loop_; i < out_.size(); ++i) out_[i % loop_] += out_[i];
        out_.resize(loop_);
        double peak = 0;
        for (double v : out_) peak = std::max(peak, std::fabs(v));
        // Silence is left alone, as its peak of 0 cannot be divided by. Otherwise a peak of 2.0,
        // say, scales everything by 0.4.
        if (peak > 0)
            for (double& v : out_) v *= 0.8 / peak;
        // The move empties the buffer, so a Mixer can be finished only once.
        return std::move(out_);
    }

private:
    int rate_;
    double eighth_;
    size_t loop_;
    std::vector<double> out_;
    // Carries on from one burst to the next, so adding or moving a Noise call changes the noise of
    // those after it.
    uint32_t seed_ = 20250101u;
};

// Duty is the share of each cycle spent high: 0.3 gives +1 for the first 30 % and -1 for the rest.
double Pulse(double phase, double duty) { return phase - std::floor(phase) < duty ? 1.0 : -1.0; }
double Triangle(double phase) {
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}
double Bell(double phase) { return 0.8 * std::sin(2 * kPi * phase) + 0.2 * std::sin(2 * kPi * phase * 3.0); }

void Bright(const Song& song, const std::vector<Note>& melody, Mixer& mix) {
    const double eighth = mix.Seconds(1);
    // Lead: a soft pulse with a touch of vibrato once the note settles.
    for (const Note& n : melody) {
        if (n.midi < 0) continue;
        const double f = Hz(n.midi);
        mix.Tone(
            n.eighth, f, mix.Seconds(n.length) * 0.92, 0.05, 0.15,
            [](double phase, double t) {
                const double wobble = t > 0.12 ? 0.004 * std::sin(2 * kPi * 5.5 * t) : 0.0;
                return 0.6 * Pulse(phase * (1 + wobble), 0.3) + 0.4 * Triangle(phase);
            },
            [](double t) { return 0.65 + 0.35 * std::exp(-8 * t); });
        // An echo an eighth and a half later, quieter, for width.
        mix.Tone(
            n.eighth + 1.5, f, mix.Seconds(n.length) * 0.8, 0.05, 0.045,
            [](double phase, double) { return Triangle(phase); }, [](double t) { return std::exp(-3 * t); });
    }
    // Bass, chord pads and drums follow the chords.
    static const int kBass8[8] = {0, 0, 12, 0, 7, 0, 12, 7};
    // Semitones above the chord's root: 7 is the fifth, 12 the octave.
    static const int kBass4[4] = {0, 12, 7, 12};
    int at = 0;
    for (const Chord& c : song.chords) {
        for (int e = 0; e < c.eighths; ++e) {
            // Only a chord of exactly eight eighths takes the long pattern, which keeps its index
            // in range; other lengths repeat the short one.
            const int step = c.eighths == 8 ? kBass8[e] : kBass4[e % 4];
            mix.Tone(
                at + e, Hz(c.root - 12 + step), eighth * 0.8, 0.03, 0.26,
                [](double phase, double) { return 0.6 * Triangle(phase) + 0.4 * std::sin(2 * kPi * phase); },
                [](double t) { return std::exp(-5 * t); });
        }
        // The steps leave out the root, so 0 is put in front. Each tone then sounds twice,
        // slightly off pitch to either side, and the pair beats slowly: around middle C, 0.998 and
        // 1.002 lie about 1 Hz apart.
        std::vector<int> tones{0};
        tones.insert(tones.end(), c.steps.begin(), c.steps.end());
        for (int s : tones)
            for (double detune : {0.998, 1.002})
                mix.Tone(
                    at, Hz(c.root + 12 + s) * detune, mix.Seconds(c.eighths) - 0.05, 0.15, 0.035,
                    [](double phase, double) { return std::sin(2 * kPi * phase) + 0.3 * std::sin(4 * kPi * phase); },
                    [](double t) { return std::min(1.0, t / 0.08); });
        at += c.eighths;
    }
    const int eighths = song.bars * 8;
    for (int e = 0; e < eighths; ++e) {
        const int inBar = e % 8;
        // The last bar has its own drum ending: it drops the extra kick on eighth 5 and adds a
        // snare on eighth 7.
        const bool lastBar = e >= eighths - 8;
        // The kick ignores the phase it is given, so its frequency of 1 is a dummy. Its own
        // formula is the integral of 45 + 75 * exp(-30t), a pitch falling from 120 Hz towards 45
        // Hz.
        if (inBar == 0 || inBar == 4 || (inBar == 5 && !lastBar))
            mix.Tone(
                e, 1, 0.25, 0.02, inBar == 5 ? 0.35 : 0.55,
                [](double, double t) { return std::sin(2 * kPi * (45 * t + 75 * (1 - std::exp(-t * 30)) / 30)); },
                [](double t) { return std::exp(-14 * t); });
        if (inBar == 2 || inBar == 6 || (lastBar && inBar == 7)) {
            mix.Noise(e, 0.2, 0.22, false, [](double t) { return std::exp(-22 * t); });
            mix.Tone(
                e, 190, 0.1, 0.02, 0.18, [](double phase, double) { return std::sin(2 * kPi * phase); },
                [](double t) { return std::exp(-30 * t); });
        }
        // A short hiss on each eighth, louder on the odd ones, between the beats.
        mix.Noise(e, 0.06, inBar % 2 ? 0.09 : 0.05, true, [](double t) { return std::exp(-70 * t); });
    }
}

void Lullaby(const Song& song, const std::vector<Note>& melody, Mixer& mix) {
    // A music box over slow pads, a low hum and a rocking arpeggio.
    for (const Note& n : melody) {
        if (n.midi < 0) continue;
        // The release of 1.2 s starts only after the note's full length, so neighbouring notes
        // ring into each other.
        mix.Tone(
            n.eighth, Hz(n.midi), mix.Seconds(n.length), 1.2, 0.22, [](double phase, double) { return Bell(phase); },
            [](double t) { return std::exp(-2.2 * t); });
    }
    int at = 0;
    for (const Chord& c : song.chords) {
        std::vector<int> tones{0};
        tones.insert(tones.end(), c.steps.begin(), c.steps.end());
        for (int s : tones)
            for (double detune : {0.997, 1.003})
                mix.Tone(
                    at, Hz(c.root + 12 + s) * detune, mix.Seconds(c.eighths), 0.8, 0.03,
                    [](double phase, double) { return std::sin(2 * kPi * phase); },
                    [](double t) { return std::min(1.0, t / 0.5); });
        mix.Tone(
            at, Hz(c.root - 12), mix.Seconds(c.eighths), 0.6, 0.2,
            [](double phase, double) { return std::sin(2 * kPi * phase); },
            [](double t) { return std::min(1.0, t / 0.1) * (0.7 + 0.3 * std::exp(-1.5 * t)); });
        // For steps {3, 7} this is 0, 3, 7, 12. A chord with fewer steps falls back on the fifth
        // and the octave, so the pattern has four notes whatever the chord.
        const int arp[4] = {0, tones.size() > 1 ? tones[1] : 7, tones.size() > 2 ? tones[2] : 12, 12};
        for (int e = 0; e < c.eighths; ++e)
            mix.Tone(
                at + e, Hz(c.root + 12 + arp[e % 4]), mix.Seconds(1), 0.5, 0.06,
                [](double phase, double) { return Bell(phase); }, [](double t) { return std::exp(-3 * t); });
        at += c.eighths;
    }
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. The melody's lines are joined
// into one string, so each line but the last must end in a space, or two notes would merge into
// one token.
const std::vector<Song>& Songs() {
    static const std::vector<Song> songs = {
        {30001,
         "MainTheme",
         124,
         8,
         "E4:1 G4:1 C5:2 B4:1 G4:1 E4:2 "
         "D4:1 G4:1 B4:2 A4:1 G4:1 D4:2 "
         "C4:1 E4:1 A4:2 G4:1 E4:1 C4:2 "
         "F4:1 A4:1 C5:2 A4:2 G4:2 "
         "E4:1 G4:1 C5:2 D5:1 C5:1 G4:2 "
         "B4:1 D5:1 G5:2 F5:1 D5:1 B4:2 "
         "A4:2 C5:2 B4:2 D5:2 "
         "C5:4 r:2 G4:2",
         {{48, {4, 7}, 8},
          {43, {4, 7}, 8},
          {45, {3, 7}, 8},
          {41, {4, 7}, 8},
          {48, {4, 7}, 8},
          {43, {4, 7}, 8},
          {41, {4, 7}, 4},
          {43, {4, 7}, 4},
          {48, {4, 7}, 8}},
         Song::Style::Bright},
        {30002,
         "SleepLoop",
         70,
         4,
         "E5:2 A5:2 C6:2 B5:2 "
         "A5:3 G5:1 F5:2 E5:2 "
         "G5:2 E5:2 C5:2 D5:2 "
         "B4:3 D5:1 G5:2 r:2",
         {{45, {3, 7}, 8}, {41, {4, 7}, 8}, {48, {4, 7}, 8}, {43, {4, 7}, 8}},
         Song::Style::Lullaby},
    };
    return songs;
}

std::vector<double> RenderSong(const Song& song, int rate) {
    const std::vector<Note> melody = ParseMelody(song.melody);
    const int eighths = song.bars * 8;
    // The end of the last entry is the total, because the entries follow each other without gaps.
    const int melodyLength = melody.empty() ? 0 : melody.back().eighth + melody.back().length;
    int chordLength = 0;
    for (const Chord& c : song.chords) chordLength += c.eighths;
    if (melodyLength != eighths || chordLength != eighths)
        throw std::runtime_error(std::string(song.name) + ": the melody has " + std::to_string(melodyLength) +
                                 " eighths and the chords " + std::to_string(chordLength) + ", not " +
                                 std::to_string(eighths));
    // A beat is 60 / bpm seconds and holds two eighths.
    const double eighth = 30.0 / song.bpm;
    // Uses the same rounding as Mixer::At, so the loop ends exactly where the next bar would
    // begin: 64 eighths at 124 bpm and 22050 Hz make 341419 samples.
    Mixer mix(rate, eighth, size_t(std::lround(eighths * eighth * rate)));
    if (song.style == Song::Style::Bright)
        Bright(song, melody, mix);
    else
        Lullaby(song, melody, mix);
    return mix.Finish();
}

}  // namespace sound
