#pragma once
// Small value types of the SDK wrapper's ad side: view sizes, show failures, banner positions.
#include <cstdint>
#include <string>

namespace RKGame {

/// An ad view's size (a native load's template size, a native view's size).
struct VKSizeModel {
    float width = 0;
    float height = 0;
    VKSizeModel() = default;
    VKSizeModel(float width, float height) : width(width), height(height) {}
};

/// Why a show could not be made.
enum class VKAdError : int32_t {
    VKAD_ERROR_LOAD_UNKNOWN = 0,
    VKAD_ERROR_NO_CACHE = -1,  ///< the unit holds no loaded material
    VKAD_ERROR_LOAD_FAIL = -2,
    VKAD_ERROR_NO_NETWORK = -3,  ///< the device is offline
};

/// The enumerator's name ("VKAD_ERROR_NO_CACHE"); the decimal value for any other number.
std::string VKAdErrorName(VKAdError error);
/// A failure code as Java reports it; codes the game does not know become VKAD_ERROR_LOAD_UNKNOWN.
VKAdError VKAdErrorFromCode(int32_t code);

enum class BannerShowType : int32_t { Top = 0, Bottom = 1 };

}  // namespace RKGame
