#pragma once
// A list of UI slots made from one template under a parent: SetCount shows the first n slots,
// making the missing ones, and hides the rest.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace RKGame {

template <class T>
class SlotList {
public:
    virtual ~SlotList() = default;

    /// Adopts the parent's children that carry a T, in child order.
    void Init(T* slotTemplate, eng::Transform* parent, bool hideTemplate) {
        template_ = eng::Ref<T>(slotTemplate);
        parent_ = eng::Ref<eng::Transform>(parent);
        if (hideTemplate && slotTemplate) slotTemplate->gameObject()->SetActive(false);
        slots.clear();
        if (!parent) return;
        for (int i = 0; i < parent->childCount(); ++i)
            if (T* slot = parent->GetChild(i)->gameObject()->template GetComponent<T>()) slots.emplace_back(slot);
    }

    /// Slots from 0 to count - 1 active (made when missing or destroyed), the rest inactive.
    void SetCount(int count) {
        if (count < 0) count = 0;
        for (int i = 0; i < count; ++i) {
            if (i >= static_cast<int>(slots.size())) {
                T* made = CreatSlot();
                if (!made) break;
                slots.emplace_back(made);
            } else if (!slots[i]) {
                T* made = CreatSlot();
                if (!made) break;
                slots[i] = eng::Ref<T>(made);
            }
            slots[i]->gameObject()->SetActive(true);
        }
        for (size_t i = static_cast<size_t>(count); i < slots.size(); ++i)
            if (slots[i]) slots[i]->gameObject()->SetActive(false);
        Count_ = count;
    }

    /// A copy of the template under the parent at world position zero, not yet in `slots`.
    virtual T* CreatSlot() {
        T* tpl = template_.get();
        if (!tpl) return nullptr;
        eng::GameObject* copy = eng::Instantiate(*tpl->gameObject(), parent_.get());
        if (!copy) return nullptr;
        copy->transform()->SetPositionAndRotation(eng::Vector3(), eng::Quaternion::identity());
        return copy->template GetComponent<T>();
    }

    /// Null for an index out of range or a slot destroyed since.
    T* GetSlot(int index) const {
        if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
        return slots[index].get();
    }
    int GetSlotIndex(const T* slot) const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == slot) return static_cast<int>(i);
        return -1;
    }
    int Count() const { return Count_; }

protected:
    std::vector<eng::Ref<T>> slots;

private:
    eng::Ref<T> template_;
    eng::Ref<eng::Transform> parent_;
    int Count_ = 0;
};

}  // namespace RKGame
