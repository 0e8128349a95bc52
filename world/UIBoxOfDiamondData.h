#pragma once
// What a box of diamonds on the floor hands its dialog when it opens it.
#include <functional>
#include <utility>

namespace RKGame {

/// The dialog's user data, new for each opening.
struct UIBoxOfDiamondData {
    std::function<void(int)> OnReward;
    std::function<void()> OnClose;

    static UIBoxOfDiamondData Create(std::function<void(int)> onReward, std::function<void()> onClose) {
        return UIBoxOfDiamondData{std::move(onReward), std::move(onClose)};
    }
};

}  // namespace RKGame
