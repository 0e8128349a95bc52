#pragma once
// An object of the SDK taken on its first use, so that making the wrapper at launch starts nothing on the
// Java side. A failed take is logged once; the handle then stays null and its calls fail, logged, later.
#include <functional>
#include <mutex>
#include <string_view>

#include "android/AndroidJava.h"

namespace RKGame {

class SdkHandle {
public:
    using Take = std::function<eng::AndroidJavaObject()>;
    /// `what` names the take in the log line, under the log tag `tag` (empty: the game's).
    SdkHandle(std::string_view tag, const char* what, Take take);

    const eng::AndroidJavaObject& operator*() const;
    const eng::AndroidJavaObject* operator->() const { return &**this; }

private:
    std::string_view tag_;
    const char* what_;
    Take take_;
    mutable std::once_flag once_;
    mutable eng::AndroidJavaObject object_;
};

}  // namespace RKGame
