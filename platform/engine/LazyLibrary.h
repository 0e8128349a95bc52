#pragma once
// A shared library opened the first time it is needed, not when the program starts: the video and web
// libraries bring some hundred others with them, which a start that plays no video and sends nothing
// would load, relocate and initialise for nothing.
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class LazyLibrary {
public:
    /// `files`: the names tried in order (sonames); the first that opens is kept, for good.
    explicit LazyLibrary(std::vector<std::string> files);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    /// Opens the library on the first call; false, with one logged error, when none of the files opens.
    bool Open();
    /// Points `fn` at the library's function `name`; false, logged, when the library or the name is missing.
    template <class Fn>
    bool Bind(Fn*& fn, const char* name) {
        fn = reinterpret_cast<Fn*>(Find(name));
        return fn != nullptr;
    }

private:
    void* Find(const char* name);

    std::vector<std::string> files_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

}  // namespace eng
