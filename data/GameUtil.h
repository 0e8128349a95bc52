#pragma once
// Small game-wide helpers: URL escaping for mail links, the account-creation time, network and
// running-state checks, and the toast.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace RKGame {

class GameUtil {
public:
    static constexpr const char* CreateAccountTimeKey = "CreateAccountTimeKey";

    GameUtil() = default;
    /// Form escaping (a space as "+"), then every "+" as "%20".
    static std::string MyEscapeURL(std::string_view url);
    /// By characters (UTF-8 sequences kept whole).
    static std::string ReverseString(std::string_view s);
    /// Stores now (Unix seconds) and flushes the preferences.
    static void RecordCreateAccountTime();
    /// 0 when missing, empty or not a number.
    static int64_t GetCreateAccountTime();
    static bool CheckNetworkOk();
    static bool IsNormalPlaying();  ///< the game clock has started
    static bool IsApplicationQuiting();

    /// Sets the sprite at the resources path on the image when both exist.
    static void LoadImage(const std::string& resPath, const std::string& resName, eng::Image* img);
    static void LoadImage(const std::string& fullPath, eng::Image* img);
    /// A sprite of the settings atlas ("SpriteAtlas/Setting#40001"); null when the atlas is missing.
    static std::shared_ptr<eng::Sprite> GetSettingSprite(const std::string& sprName);

    /// Opens the toast form with the text; the form layer installs the opener.
    using ToastOpener = std::function<void(const std::string& tip)>;
    static void SetToastOpener(ToastOpener opener);
    static void ShowToast(const std::string& tip);
};

}  // namespace RKGame
