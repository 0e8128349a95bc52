/*
 * Maps ad failure codes from Java to the enum, and the enum to text for display or logs.
 */
#include "services/VKAdTypes.h"

namespace RKGame {

std::string VKAdErrorName(VKAdError error) {
    switch (error) {
        case VKAdError::VKAD_ERROR_LOAD_UNKNOWN: return "VKAD_ERROR_LOAD_UNKNOWN";
        case VKAdError::VKAD_ERROR_NO_CACHE: return "VKAD_ERROR_NO_CACHE";
        case VKAdError::VKAD_ERROR_LOAD_FAIL: return "VKAD_ERROR_LOAD_FAIL";
        case VKAdError::VKAD_ERROR_NO_NETWORK: return "VKAD_ERROR_NO_NETWORK";
    }
    // Reached when the enum holds a number without an enumerator, so 7 cast to VKAdError gives
    // "7".
    return std::to_string(static_cast<int32_t>(error));
}

VKAdError VKAdErrorFromCode(int32_t code) {
    switch (code) {
        case -1: return VKAdError::VKAD_ERROR_NO_CACHE;
        case -2: return VKAdError::VKAD_ERROR_LOAD_FAIL;
        case -3: return VKAdError::VKAD_ERROR_NO_NETWORK;
        // Takes 0 as well as unlisted codes such as -9.
        default: return VKAdError::VKAD_ERROR_LOAD_UNKNOWN;
    }
}

}  // namespace RKGame
