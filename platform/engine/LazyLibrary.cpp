/*
 * Loads a library on demand and looks up its functions by name, with each lookup going through
 * Open first.
 */
#include "engine/LazyLibrary.h"

#include <dlfcn.h>

#include "engine/Log.h"

namespace eng {

LazyLibrary::LazyLibrary(std::vector<std::string> files) : files_(std::move(files)) {}

bool LazyLibrary::Open() {
    // A failed attempt also completes the once, so later calls return false without retrying or
    // logging again.
    std::call_once(once_, [this] {
        std::string why;
        for (const std::string& file : files_) {
            // Never closed: some libraries leave handlers and threads behind that must outlive them.
            if ((handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))) return;
            // dlerror clears its message when read, so each failure is collected before the next
            // dlopen.
            if (const char* e = dlerror()) why += std::string(why.empty() ? "" : "; ") + e;
        }
        Debug::LogError("Cannot load the shared library " + (files_.empty() ? std::string("?") : files_.front()) +
                        ": " + why);
    });
    return handle_ != nullptr;
}

void* LazyLibrary::Find(const char* name) {
    if (!Open()) return nullptr;
    void* fn = dlsym(handle_, name);
    if (!fn) Debug::LogError("The shared library " + files_.front() + " has no " + name);
    return fn;
}

}  // namespace eng
