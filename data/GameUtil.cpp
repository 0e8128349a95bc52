/*
 * Static helpers for text, account time, player state, sprites and toasts. The only state held
 * here is the toast opener, a function-local static that SetToastOpener fills and ShowToast calls.
 * The account time is stored as decimal text in the player preferences and checked again when
 * read. The image loaders leave the target image unchanged when the sprite cannot be loaded.
 */
#include "data/GameUtil.h"

#include <charconv>

#include "data/StringUtils.h"
#include "data/TimeUtil.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/input/Device.h"
#include "shell/GameLog.h"
#include "shell/NetworkCheck.h"

namespace RKGame {
namespace {
GameUtil::ToastOpener& Opener() {
    static GameUtil::ToastOpener opener;
    return opener;
}
}  // namespace

std::string GameUtil::MyEscapeURL(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a two-byte UTF-8 "é" becomes "%C3%A9". The unsigned type keeps c >> 4
    // within 0 to 15 for bytes above 127.
    for (unsigned char c : url) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '*';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // the form's "+" for a space, already replaced
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string GameUtil::ReverseString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t end = s.size();
    while (end > 0) {
        // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte. For 61 C3 A9 the
        // first pass copies C3 A9 together, the second copies 61.
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        out.append(s.substr(start, end - start));
        end = start;
    }
    return out;
}

void GameUtil::RecordCreateAccountTime() {
    eng::PlayerPrefs::SetString(CreateAccountTimeKey, std::to_string(TimeUtil::GetNowTimestampS()));
    eng::PlayerPrefs::Save();
}

int64_t GameUtil::GetCreateAccountTime() {
    const std::string text = StringUtils::Trim(eng::PlayerPrefs::GetString(CreateAccountTimeKey));
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that does not fit, so comparing `end` rejects text
    // such as "123abc".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    // A number that fails the timestamp check is treated like a missing one.
    return TimeUtil::IsStoredTimestampS(v) ? v : 0;
}

bool GameUtil::CheckNetworkOk() { return NetworkCheck::IsReachable(); }

bool GameUtil::IsNormalPlaying() { return eng::Player::Current() && eng::Time::time() > 0; }

// Plain negation, so this is also true before the clock has moved past 0.
bool GameUtil::IsApplicationQuiting() { return !IsNormalPlaying(); }

void GameUtil::LoadImage(const std::string& resPath, const std::string& resName, eng::Image* img) {
    LoadImage(resPath + "/" + resName, img);
}

void GameUtil::LoadImage(const std::string& fullPath, eng::Image* img) {
    if (!img) return;
    if (auto sprite = eng::Resources::Load<eng::Sprite>(fullPath)) img->set_sprite(sprite);
}

std::shared_ptr<eng::Sprite> GameUtil::GetSettingSprite(const std::string& sprName) {
    auto atlas = eng::Resources::Load<eng::SpriteAtlas>("SpriteAtlas/Setting#40001");
    return atlas ? atlas->GetSprite(sprName) : nullptr;
}

void GameUtil::SetToastOpener(ToastOpener opener) { Opener() = std::move(opener); }

void GameUtil::ShowToast(const std::string& tip) {
    // Calling an empty std::function would throw, so the text goes to the log until an opener is
    // installed.
    if (Opener())
        Opener()(tip);
    else
        GameLog().Warning("No toast form to show '{0}'.", tip);
}

}  // namespace RKGame
