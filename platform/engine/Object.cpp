#include "engine/Object.h"

namespace eng {
namespace {
// Slot 0 stays empty so a default handle never resolves. Never freed: handles held by other
// statics may still resolve while the process exits.
std::vector<Object::Slot>& Slots() {
    static auto* slots = new std::vector<Object::Slot>(1);
    return *slots;
}
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        detail::g_objectSlots = slots.data();
        detail::g_objectSlotCount = static_cast<uint32_t>(slots.size());
    }
    slots[slot_].object = this;
    generation_ = slots[slot_].generation;
}

Object::~Object() {
    auto& s = Slots()[slot_];
    s.object = nullptr;
    ++s.generation;
    FreeSlots().push_back(slot_);
}

}  // namespace eng
