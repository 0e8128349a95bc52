// tw-sound-maker <output dir> [--check]: writes the game's sounds as "<Name>#<assetId>.wav" (PCM, mono,
// 16 bits, 22050 Hz). Short effects stay under half a second. Each music loop is a few bars of lead,
// bass, chords and drums on a fixed tempo; whatever rings past the last bar is folded onto the first,
// so the loop point is seamless. With --check nothing is written; it fails when a packaged sound
// differs from what the tool makes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "Music.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Noise, Bell };

// One tone inside a sound: a pitch glide from `f0` to `f1` with a fast attack and an exponential fade.
struct Note {
    double start;   // seconds
    double length;  // seconds
    Wave wave;
    double f0, f1;  // Hz
    double gain;
    double fade = 6.0;  // decay rate of the envelope; 0 keeps it flat
};

struct Effect {
    int assetId;
    const char* name;
    double length;
    std::vector<Note> notes;
};

// One voice struck again every `step` seconds, once for each pitch: an arpeggio, or a repeated burst
// (pitch 0 for noise).
std::vector<Note> Struck(double step, double length, Wave wave, std::initializer_list<double> pitches, double gain,
                         double fade) {
    std::vector<Note> notes;
    int i = 0;
    for (double f : pitches) notes.push_back({i++ * step, length, wave, f, f, gain, fade});
    return notes;
}

std::vector<Note> Then(std::vector<Note> first, const std::vector<Note>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects = {
        {30010,
         "ButtonClick",
         0.08,
         {{0, 0.08, Wave::Sine, 1100, 700, 0.5, 45}, {0, 0.012, Wave::Noise, 0, 0, 0.25, 60}}},
        {30011, "ButtonBack", 0.10, {{0, 0.10, Wave::Sine, 700, 420, 0.5, 35}, {0, 0.012, Wave::Noise, 0, 0, 0.2, 60}}},
        {30012, "StackItem", 0.09, {{0, 0.09, Wave::Sine, 500, 900, 0.6, 25}}},
        {30013, "SlapLeft", 0.12, {{0, 0.12, Wave::Noise, 0, 0, 0.6, 35}, {0, 0.06, Wave::Sine, 260, 160, 0.4, 40}}},
        {30014, "SlapRight", 0.12, {{0, 0.12, Wave::Noise, 0, 0, 0.6, 35}, {0, 0.06, Wave::Sine, 320, 200, 0.4, 40}}},
        {30015,
         "Coins",
         0.3,
         {{0, 0.12, Wave::Bell, 1976, 1976, 0.4, 18}, {0.07, 0.23, Wave::Bell, 2637, 2637, 0.4, 12}}},
        {30016, "CounterTake", 0.12, {{0, 0.12, Wave::Triangle, 660, 440, 0.5, 25}}},
        {30017, "Pickup", 0.15, {{0, 0.15, Wave::Sine, 600, 1200, 0.5, 15}}},
        {30018,
         "TreasuryEnter",
         0.3,
         {{0, 0.1, Wave::Bell, 1047, 1047, 0.35, 12},
          {0.08, 0.1, Wave::Bell, 1319, 1319, 0.35, 12},
          {0.16, 0.14, Wave::Bell, 1568, 1568, 0.35, 10}}},
        {30019, "Unlock", 0.45,
         Then(Struck(0.08, 0.12, Wave::Triangle, {523, 659, 784}, 0.35, 8),
              {{0.24, 0.21, Wave::Bell, 1047, 1047, 0.4, 6}, {0.24, 0.21, Wave::Bell, 2093, 2093, 0.15, 10}})},
        {30020,
         "LiftPay",
         0.3,
         {{0, 0.03, Wave::Noise, 0, 0, 0.3, 40},
          {0.02, 0.28, Wave::Bell, 1319, 1319, 0.35, 10},
          {0.06, 0.24, Wave::Bell, 1760, 1760, 0.35, 10}}},
        {30021, "LiftUp", 0.48, {{0, 0.48, Wave::Triangle, 220, 660, 0.45, 3}}},
        {30022, "TruckLeave", 0.45, {{0, 0.45, Wave::Square, 140, 90, 0.2, 4}, {0, 0.45, Wave::Noise, 0, 0, 0.12, 4}}},
        {30023, "TruckReturn", 0.45, {{0, 0.45, Wave::Square, 90, 140, 0.2, 4}, {0, 0.45, Wave::Noise, 0, 0, 0.12, 4}}},
        {30024,
         "RewardEvent",
         0.4,
         {{0, 0.14, Wave::Bell, 784, 784, 0.3, 9},
          {0.1, 0.14, Wave::Bell, 988, 988, 0.3, 9},
          {0.2, 0.2, Wave::Bell, 1175, 1175, 0.3, 7},
          {0.2, 0.2, Wave::Bell, 1568, 1568, 0.25, 7}}},
        {30025, "Notice", 0.2, {{0, 0.2, Wave::Triangle, 988, 988, 0.4, 14}}},
        {30026, "ShipLeave", 0.48, {{0, 0.48, Wave::Sine, 110, 82, 0.5, 3}, {0, 0.3, Wave::Sine, 220, 165, 0.2, 6}}},
        {30027, "ShipReturn", 0.48, {{0, 0.48, Wave::Sine, 82, 110, 0.5, 3}, {0, 0.3, Wave::Sine, 165, 220, 0.2, 6}}},
        {30028, "Helicopter", 0.48,
         Then(Struck(0.12, 0.08, Wave::Noise, {0, 0, 0, 0}, 0.4, 30), {{0, 0.48, Wave::Sine, 70, 70, 0.2, 0}})},
    };
    return effects;
}

double Oscillator(Wave wave, double phase, uint32_t& noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Square: return phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle: {
            const double p = phase - std::floor(phase);
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        }
        case Wave::Bell:  // a struck bar: the fundamental with a bright, inharmonic overtone
            return 0.75 * std::sin(2 * kPi * phase) + 0.25 * std::sin(2 * kPi * phase * 2.76);
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;  // fixed seed: the files come out the same every run
            return double(noise >> 8) / double(1u << 23) - 1.0;
    }
    return 0;
}

std::vector<double> Render(const Effect& e) {
    std::vector<double> out(size_t(e.length * kRate), 0.0);
    uint32_t noise = uint32_t(e.assetId);
    for (const Note& n : e.notes) {
        const size_t first = size_t(n.start * kRate);
        const size_t count = size_t(n.length * kRate);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = double(i) / kRate;
            const double frequency = n.f0 + (n.f1 - n.f0) * (t / n.length);
            const double attack = std::min(1.0, t / 0.004);
            const double release = std::min(1.0, (n.length - t) / 0.01);  // no click at the end
            const double envelope = attack * release * std::exp(-n.fade * t);
            out[first + i] += n.gain * envelope * Oscillator(n.wave, phase, noise);
            phase += frequency / kRate;
        }
    }
    return out;
}

void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xff);
    s += char((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

std::string Wav(const std::vector<double>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string s = "RIFF";
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);  // PCM
    Put16(s, 1);  // mono
    Put32(s, kRate);
    Put32(s, kRate * 2);
    Put16(s, 2);
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (double v : samples) {
        const auto q = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        Put16(s, uint16_t(q));
    }
    return s;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A loop clicks where it wraps when the step from its last sample to its first is far beyond the
/// steps inside it.
bool SeamClicks(const std::vector<double>& s) {
    if (s.size() < 2) return false;
    double largest = 0;
    for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    return std::fabs(s.front() - s.back()) > largest * 1.01 + 1e-9;
}

std::string FileName(const char* name, int assetId) {
    std::string s = name;
    s += '#';
    s += std::to_string(assetId);
    s += ".wav";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[2]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: tw-sound-maker <output dir> [--check]\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    if (!check) std::filesystem::create_directories(dir, ec);
    int failures = 0, count = 0;
    auto write = [&](const char* name, int assetId, const std::vector<double>& samples) {
        const auto path = dir / FileName(name, assetId);
        const std::string bytes = Wav(samples);
        ++count;
        if (check) {
            if (ReadFile(path) != bytes) {
                std::cerr << path.filename().string() << " is not what tw-sound-maker makes; run it again\n";
                ++failures;
            }
            return;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << path.string() << "\n";
            ++failures;
        }
    };
    for (const Effect& e : Effects()) write(e.name, e.assetId, Render(e));
    try {
        for (const sound::Song& song : sound::Songs()) {
            const std::vector<double> samples = sound::RenderSong(song, kRate);
            if (SeamClicks(samples)) {
                std::cerr << song.name << ": the loop clicks where it wraps\n";
                ++failures;
            }
            write(song.name, song.assetId, samples);
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (failures) return 1;
    std::cout << (check ? "checked " : "wrote ") << count << " sounds in " << dir.string() << "\n";
    return 0;
}
