#include "services/SdkHandle.h"

#include "shell/GameLog.h"

namespace RKGame {

SdkHandle::SdkHandle(std::string_view tag, const char* what, Take take)
    : tag_(tag), what_(what), take_(std::move(take)) {}

const eng::AndroidJavaObject& SdkHandle::operator*() const {
    std::call_once(once_, [this] {
        try {
            object_ = take_();
        } catch (const eng::AndroidJavaException& e) {
            GameLog(tag_).Error("{0} failed: {1}", what_, e.what());
        }
    });
    return object_;
}

}  // namespace RKGame
