#pragma once
// A hook a lower layer owns and a higher layer fills: the lower layer calls through Installed() and
// does nothing while none is installed. The implementation lives as long as the process.
namespace RKGame {

template <class T>
class Installable {
public:
    static T* Installed() { return installed_; }
    static void Install(T* hook) { installed_ = hook; }

private:
    static inline T* installed_ = nullptr;
};

}  // namespace RKGame
