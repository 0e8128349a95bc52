#pragma once
// A least-recently-used map of a fixed capacity: Add and Get move a key to the front; when full,
// Add first drops the key at the back.
#include <algorithm>
#include <list>
#include <unordered_map>

namespace RKGame {

template <class T, class U>
class LRUCache {
public:
    /// A capacity below 1 holds one entry.
    explicit LRUCache(int maxCount) : MaxCount(maxCount) {}

    /// A key already held takes the new value and moves to the front; nothing is dropped for it.
    void Add(const T& key, U value) {
        auto it = Dic.find(key);
        if (it != Dic.end()) {
            it->second = std::move(value);
            MoveToFront(key);
            return;
        }
        if (!List.empty() && static_cast<int>(List.size()) >= MaxCount) {
            Dic.erase(List.back());
            List.pop_back();
        }
        List.push_front(key);
        Dic.emplace(key, std::move(value));
    }
    /// The value, with the key moved to the front; null (and no change) for an absent key.
    U* Get(const T& key) {
        auto it = Dic.find(key);
        if (it == Dic.end()) return nullptr;
        MoveToFront(key);
        return &it->second;
    }
    /// Does not change the order.
    bool ContainsKey(const T& key) const { return Dic.count(key) != 0; }
    int Count() const { return static_cast<int>(List.size()); }

    const std::list<T>& Keys() const { return List; }  ///< most recently used first

private:
    void MoveToFront(const T& key) {
        auto pos = std::find(List.begin(), List.end(), key);
        if (pos != List.end()) List.splice(List.begin(), List, pos);
    }

    std::list<T> List;
    std::unordered_map<T, U> Dic;
    const int MaxCount;
};

}  // namespace RKGame
