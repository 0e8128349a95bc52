#pragma once
// Lazy process-wide instance of a plain manager class.
#include <memory>

namespace RKGame {

template <class T>
class Singleton {
public:
    /// The instance, built on first use; never null.
    static T& Instance() {
        if (!s_instance) CreateInstance();
        return *s_instance;
    }
    /// Builds the instance when there is none.
    static void CreateInstance() {
        if (!s_instance) s_instance.reset(new T());
    }
    /// Forgets the instance; the next Instance() builds a fresh one.
    static void DestroyInstance() { s_instance.reset(); }
    static bool HasInstance() { return s_instance != nullptr; }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::unique_ptr<T> s_instance;
};

}  // namespace RKGame
