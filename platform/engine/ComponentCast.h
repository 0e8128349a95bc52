#pragma once
// Casts a component to one of its classes or interfaces. Whether, and where, a class sits inside a
// component depends only on the component's dynamic type, so the answer of dynamic_cast is kept per
// type: lookups that walk the components of many objects every frame stay cheap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/Component.h"

namespace eng {

namespace detail {

/// Offsets of one target class inside the dynamic types seen so far, used by one thread: the first
/// that asks owns it, any other thread casts the slow way.
class CastMemo {
public:
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;

    /// True, with `offset`, when this thread owns the memo and `type` was seen.
    bool Find(const std::type_info* type, std::ptrdiff_t& offset) const {
        if (!table_) return false;
        for (size_t i = Hash(type) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = table_[i];
            if (e.type == type) {
                offset = e.offset;
                return true;
            }
            if (!e.type) return false;
        }
    }
    /// Whether the calling thread may read and fill this memo.
    bool Mine() {
        static thread_local const char marker = 0;
        const void* me = &marker;
        const void* owner = owner_.load(std::memory_order_relaxed);
        if (owner == me) return true;
        if (owner) return false;
        return owner_.compare_exchange_strong(owner, me, std::memory_order_relaxed);
    }
    void Add(const std::type_info* type, std::ptrdiff_t offset);

private:
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    static size_t Hash(const std::type_info* type) {
        const auto v = reinterpret_cast<uintptr_t>(type);
        return (v >> 4) ^ (v >> 11);
    }
    // Never freed: casts may still run from other statics' destructors at exit.
    Entry* table_ = nullptr;
    size_t mask_ = 0;
    size_t used_ = 0;
    std::atomic<const void*> owner_{nullptr};
};

template <class T>
T* CastSlow(Component* c, CastMemo* memo) {
    T* t = dynamic_cast<T*>(c);
    if (memo)
        memo->Add(&typeid(*c),
                  t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : CastMemo::kNotA);
    return t;
}

}  // namespace detail

/// dynamic_cast<T*>(c), remembered per dynamic type of `c`.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        static detail::CastMemo memo;
        if (!memo.Mine()) return dynamic_cast<T*>(c);
        std::ptrdiff_t offset;
        if (!memo.Find(&typeid(*c), offset)) return detail::CastSlow<T>(c, &memo);
        return offset == detail::CastMemo::kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
    }
}

template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace eng
