#pragma once
// Reusable objects: Acquire hands out a cleared object of a type (a new one when none is free),
// Release clears it and keeps it for the next Acquire. Event arguments and state-machine states
// come from here.
#include <cstddef>
#include <typeindex>
#include <type_traits>

namespace gf {

class IReference {
public:
    virtual ~IReference() = default;
    /// Forgets everything the object held, so that the next user starts clean.
    virtual void Clear() = 0;
};

class ReferencePool {
public:
    /// A free object of T, or a new one. The caller owns it until it hands it back with Release.
    template <class T>
    static T* Acquire() {
        static_assert(std::is_base_of_v<IReference, T>, "pooled types derive from gf::IReference");
        if (IReference* r = Take(typeid(T))) return static_cast<T*>(r);
        return new T();
    }

    /// Calls Clear and keeps the object for reuse (also objects that were made with new). A null or
    /// already released object is refused with an error.
    static void Release(IReference* reference);

    /// Makes `count` objects of T ready in advance.
    template <class T>
    static void Add(size_t count) {
        for (size_t i = 0; i < count; ++i) Keep(typeid(T), new T());
    }
    /// Deletes the free objects of one type or of every type.
    template <class T>
    static void RemoveAll() {
        RemoveAll(typeid(T));
    }
    static void ClearAll();

    template <class T>
    static size_t UnusedCount() {
        return UnusedCount(typeid(T));
    }
    /// Objects of T handed out and not yet released.
    template <class T>
    static size_t UsingCount() {
        return UsingCount(typeid(T));
    }

    static size_t UnusedCount(std::type_index type);
    static size_t UsingCount(std::type_index type);
    static void RemoveAll(std::type_index type);

private:
    static IReference* Take(std::type_index type);
    static void Keep(std::type_index type, IReference* reference);
};

}  // namespace gf
