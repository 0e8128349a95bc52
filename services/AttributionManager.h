#pragma once
// The install's media source as the host reports it, kept in the preferences, with one predicate per
// known channel (exact, case-sensitive matches).
#include <string>

#include "engine/Component.h"

namespace RKGame {

class AttributionManager : public eng::Component {
    ENG_TYPE(AttributionManager, eng::Component)
public:
    static constexpr const char* kAttributionMediaSource = "kAttributionMediaSource";
    static constexpr const char* ApplovinChannel = "applovin_int";
    static constexpr const char* SnapChatChannel = "snapchat_int";
    static constexpr const char* TTChannel = "bytedanceglobal_int";
    static constexpr const char* FBChannel = "Facebook Ads";
    static constexpr const char* MintegralChannel = "mintegral_int";
    static constexpr const char* Plinth3dChannel = "plinthads_int";
    static constexpr const char* GoogleChannel = "googleadwords_int";

    static void Reflect(eng::Reflector<AttributionManager>& r);
    /// The component that woke last, while it lives.
    static AttributionManager* Instance();

    void SetMediaSource(const std::string& mediaSource);
    std::string MediaSource() const;
    bool UseTestChannel() const { return false; }

    bool FromApplovin() const { return Is(ApplovinChannel); }
    bool FromSnapchat() const { return Is(SnapChatChannel); }
    bool FromTT() const { return Is(TTChannel); }
    bool FromFB() const { return Is(FBChannel); }
    bool FromMintegral() const { return Is(MintegralChannel); }
    bool FromPlinth3d() const { return Is(Plinth3dChannel); }
    bool FromGoogle() const { return Is(GoogleChannel); }

protected:
    void Awake() override;

private:
    bool Is(const char* channel) const { return MediaSource() == channel; }
};

}  // namespace RKGame
