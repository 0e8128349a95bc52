#pragma once
// Pools of reusable objects. The pool owns what it creates and hands out pointers; a released
// element is run through the release action and kept for the next Get.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "shell/GameLog.h"

namespace RKGame {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int countAll() const { return static_cast<int>(all_.size()); }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return countAll() - countInactive(); }

    /// The last released element, or a new one.
    T* Get() {
        T* element;
        if (m_Stack.empty()) {
            all_.push_back(std::make_unique<T>());
            element = all_.back().get();
        } else {
            element = m_Stack.back();
            m_Stack.pop_back();
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    /// An element released already, or not from this pool, is refused with an error.
    void Release(T* element) {
        if (!element) return;
        if (std::find(m_Stack.begin(), m_Stack.end(), element) != m_Stack.end()) {
            GameLog().Error("Internal error. Trying to destroy object that is already released to pool.");
            return;
        }
        if (std::none_of(all_.begin(), all_.end(), [element](const auto& p) { return p.get() == element; })) {
            GameLog().Error("Trying to release an object that this pool did not create.");
            return;
        }
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(element);
    }

private:
    std::vector<T*> m_Stack;  ///< free elements, the last released at the back
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    std::vector<std::unique_ptr<T>> all_;
};

/// One process-wide pool of lists per element type; a released list comes back empty.
template <class T>
class ListPool {
public:
    static std::vector<T>* Get() { return Pool().Get(); }
    static void Release(std::vector<T>* toRelease) { Pool().Release(toRelease); }
    static void Clear(std::vector<T>& list) { list.clear(); }

private:
    static ObjectPool<std::vector<T>>& Pool() {
        static ObjectPool<std::vector<T>> s_ListPool({}, [](std::vector<T>& l) { Clear(l); });
        return s_ListPool;
    }
};

}  // namespace RKGame
