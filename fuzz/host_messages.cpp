// Messages from the host and the ad module. Input: "foreground\n<the app-state message>" or
// "ad <code> <amount>\n<currency>" for the ad callbacks a show reports.
#include <charconv>

#include "FuzzWorld.h"
#include "ads/AdManager.h"
#include "ads/VKAdListener.h"

namespace {

// Skips spaces, reads one number and cuts it off the front of s, so calls can follow each other.
// With no number there, from_chars moves nothing and leaves v at 0; an out-of-range number also
// gives 0, but its characters are consumed.
template <class T>
T Number(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    s.remove_prefix(static_cast<size_t>(r.ptr - s.data()));
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    auto [header, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    if (header == "foreground") {
        std::string error;
        (void)RKGame::AppStateModel::Parse(body, &error);
        return 0;
    }
    if (header.substr(0, 3) != "ad ") return -1;
    // For "ad 7 2.5" rest is "7 2.5": the first call takes 7 and leaves " 2.5", the second takes
    // 2.5.
    std::string_view rest = header.substr(3);
    const int32_t code = Number<int32_t>(rest);
    const float amount = Number<float>(rest);
    // Both listeners are new for each input, so their own members carry nothing over.
    RKGame::VKRewardedVideoAdListener rewarded;
    RKGame::VKInterstitialAdListener interstitial;
    rewarded.adSlot = code;
    rewarded.onShowFailed(RKGame::VKAdErrorFromCode(code));
    rewarded.onReward(amount, std::string(body));
    rewarded.onClose();
    interstitial.onShowFailed(RKGame::VKAdErrorFromCode(code));
    interstitial.onReward(amount, std::string(body));
    (void)RKGame::VKAdErrorName(static_cast<RKGame::VKAdError>(code));
    return 0;
}
