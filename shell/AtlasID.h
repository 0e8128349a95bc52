#pragma once
// Asset ids of the game's sprite atlases.

namespace RKGame {

struct AtlasID {
    static constexpr int Setting = 40001;
    static constexpr int Launch = 40002;
    static constexpr int Main = 40003;
    static constexpr int NewReward = 40008;
    static constexpr int Scratch = 40009;
    static constexpr int Transportation = 40010;
    static constexpr int Skin = 40011;
};

}  // namespace RKGame
