#pragma once
// Base of everything that can be destroyed, and the weak handle that turns empty when it is.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    uint32_t instanceId() const { return slot_; }
    uint32_t generation() const { return generation_; }

    /// Resolves a slot and generation to the living object, or nullptr once it died.
    static Object* Resolve(uint32_t slot, uint32_t generation);
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

protected:
    std::string name_;

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
// The live slot table, readable inline: weak handles resolve on every hot path. Slot 0 stays empty.
inline constinit const Object::Slot* g_objectSlots = nullptr;
inline constinit uint32_t g_objectSlotCount = 0;
}  // namespace detail

inline Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    if (slot == 0 || slot >= detail::g_objectSlotCount) return nullptr;
    const Slot& s = detail::g_objectSlots[slot];
    return s.generation == generation ? s.object : nullptr;
}

/// Weak handle: id plus generation. Empty (false) once the object is destroyed, like the engine's
/// "destroyed object equals null".
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            slot_ = p->instanceId();
            gen_ = p->generation();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return static_cast<T*>(Object::Resolve(slot_, gen_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { slot_ = gen_ = 0; }
    /// A handle of another type to the same object, empty when it is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    uint64_t key() const { return (uint64_t(slot_) << 32) | gen_; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace eng
