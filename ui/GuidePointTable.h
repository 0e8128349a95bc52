#pragma once
// Guide points by key, in slot order: a new key takes the slot freed last, else a slot at the end.
// The first point is the first used slot, so which point the guide shows after removals follows the
// same order every time.
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace RKGame {

class GuidePointTable {
public:
    /// False, changing nothing, when the key is present.
    bool Add(int key, eng::Vector3 point) {
        if (Find(key) >= 0) return false;
        Slot slot{key, point, true};
        if (!freeSlots.empty()) {
            slots[freeSlots.back()] = slot;
            freeSlots.pop_back();
        } else {
            slots.push_back(slot);
        }
        ++count;
        return true;
    }
    bool Remove(int key) {
        const int i = Find(key);
        if (i < 0) return false;
        slots[i].used = false;
        freeSlots.push_back(i);
        --count;
        return true;
    }
    bool Contains(int key) const { return Find(key) >= 0; }
    std::optional<eng::Vector3> Get(int key) const {
        const int i = Find(key);
        if (i < 0) return std::nullopt;
        return slots[i].point;
    }
    /// The key of the first point; none when empty.
    std::optional<int> FirstKey() const {
        for (const Slot& s : slots)
            if (s.used) return s.key;
        return std::nullopt;
    }
    std::vector<int> Keys() const {
        std::vector<int> keys;
        for (const Slot& s : slots)
            if (s.used) keys.push_back(s.key);
        return keys;
    }
    int Count() const { return count; }
    void Clear() {
        slots.clear();
        freeSlots.clear();
        count = 0;
    }

private:
    struct Slot {
        int key = 0;
        eng::Vector3 point;
        bool used = false;
    };
    int Find(int key) const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].used && slots[i].key == key) return static_cast<int>(i);
        return -1;
    }
    std::vector<Slot> slots;
    std::vector<int> freeSlots;  ///< most recently freed last
    int count = 0;
};

}  // namespace RKGame
