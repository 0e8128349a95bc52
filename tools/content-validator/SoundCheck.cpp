/*
 * Cross-checks the rows of the sound table against the audio files on disk and appends a line to
 * the caller's list for each fault it finds. It first indexes the files by the id in their names,
 * then looks up each row's asset in that index. An asset passes when exactly one file carries its
 * id, that file is a WAV, and the engine's own reader gets samples from it.
 */
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "framework/Text.h"
#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

namespace fs = std::filesystem;

namespace {

// The audio extensions the asset table knows.
bool IsAudio(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg" || ext == ".mp3";
}

// The asset id of a file named "<Name>#<id>.<ext>", or -1.
int AssetIdOf(const fs::path& path) {
    const std::string stem = path.stem().string();
    // The last '#' counts, so "A#1#30010.wav" gives 30010. A sign is refused like any other
    // non-digit, which keeps -1 free to mean "no id".
    const size_t hash = stem.rfind('#');
    if (hash == std::string::npos || hash + 1 == stem.size()) return -1;
    const std::string_view digits = std::string_view(stem).substr(hash + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    return gf::Text::TryParseInt(digits).value_or(-1);
}

// The damage the WAV reader reports, or "" when the file reads as a clip.
std::string WavFault(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string fault;
    // The reason is picked up from the log: listen while the reader runs and keep the first error.
    // The handler holds a reference to the local fault, so it must be unsubscribed before this
    // function returns.
    const int id = eng::Debug::Subscribe([&fault](const eng::LogEntry& e) {
        if (e.type == eng::LogType::Error && fault.empty()) fault = e.message;
    });
    const auto clip = eng::AudioClip::FromWav(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path.stem().string());
    eng::Debug::Unsubscribe(id);
    if (clip && clip->samples() > 0) return {};
    return fault.empty() ? std::string("no samples") : fault;
}

}  // namespace

void CheckSounds(const GameContent& content, const fs::path& resourcesDir, std::vector<std::string>& out) {
    if (!content.sound) return;  // the table's own fault is reported where it loads

    std::map<int, std::vector<fs::path>> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(resourcesDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || !IsAudio(it->path())) continue;
        const int id = AssetIdOf(it->path());
        if (id >= 0) files[id].push_back(it->path());
    }

    std::map<int, bool> checked;  // several rows may share one clip
    for (const auto* row : content.sound->GetAllDataRows()) {
        const auto found = files.find(row->AssetId());
        if (found == files.end()) {
            out.push_back(
                gf::Text::Format("Sound: row {0} plays asset {1}, which has no sound file", row->Id(), row->AssetId()));
            continue;
        }
        // This comes after the missing-file test: two rows sharing an absent asset are both
        // reported, while a fault in a shared file is reported once.
        if (!checked.emplace(row->AssetId(), true).second) continue;
        if (found->second.size() > 1) {
            out.push_back(
                gf::Text::Format("Sound: asset {0} names {1} sound files", row->AssetId(), found->second.size()));
            continue;
        }
        // Exactly one path is left here: an id enters the index only together with a file, and
        // duplicates were handled above.
        const fs::path& path = found->second.front();
        if (path.extension() != ".wav") {
            out.push_back(gf::Text::Format("Sound: {0} is not a WAV file, the only kind the engine plays",
                                           path.filename().string()));
        } else if (const std::string fault = WavFault(path); !fault.empty())
            out.push_back(gf::Text::Format("Sound: {0} does not read as a clip: {1}", path.filename().string(), fault));
    }
}

}  // namespace RKGame
