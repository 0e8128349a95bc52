/*
 * Stores idle objects by type behind one mutex, with a count of those handed out. Take and Release
 * move an object between caller and pool, while Keep adds ready objects without touching the
 * count. Clear and the destructors of removed objects run outside the lock, since the mutex is not
 * recursive and such code may call the pool again.
 */
#include "framework/ReferencePool.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Log.h"
#include "framework/Log.h"
#include "framework/TypeName.h"

namespace gf {
namespace {

// free owns the objects and freeSet holds the same pointers, for a quick test of a double release;
// the two must change together.
struct Collection {
    std::vector<std::unique_ptr<IReference>> free;
    std::unordered_set<const IReference*> freeSet;
    size_t using_ = 0;
};

struct Pool {
    std::mutex mutex;
    std::unordered_map<std::type_index, Collection> collections;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

IReference* ReferencePool::Take(std::type_index type) {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    Collection& c = p.collections[type];
    // Counted even when the free list is empty, because Acquire then makes a new object for the
    // caller.
    ++c.using_;
    if (c.free.empty()) return nullptr;
    IReference* r = c.free.back().release();
    c.free.pop_back();
    c.freeSet.erase(r);
    return r;
}

void ReferencePool::Keep(std::type_index type, IReference* reference) {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    Collection& c = p.collections[type];
    c.freeSet.insert(reference);
    c.free.emplace_back(reference);
}

void ReferencePool::Release(IReference* reference) {
    if (!reference) {
        Log::Error("A null object is not taken back into the pool.");
        return;
    }
    // The dynamic type picks the collection, so an object passed by a base pointer returns to the
    // one that Acquire reads for its real type.
    const std::type_index type(typeid(*reference));
    {
        Pool& p = ThePool();
        std::lock_guard lock(p.mutex);
        Collection& c = p.collections[type];
        if (c.freeSet.count(reference)) {
            Log::Error("A {0} was handed back to the pool twice; the second time is ignored.", TypeName(type));
            return;
        }
    }
    eng::SafeInvoke([&] { reference->Clear(); });
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    Collection& c = p.collections[type];
    // Objects made with plain new were never counted; the test keeps the unsigned count from
    // wrapping below 0.
    if (c.using_ > 0) --c.using_;
    c.freeSet.insert(reference);
    c.free.emplace_back(reference);
}

void ReferencePool::RemoveAll(std::type_index type) {
    std::vector<std::unique_ptr<IReference>> doomed;
    {
        Pool& p = ThePool();
        std::lock_guard lock(p.mutex);
        auto it = p.collections.find(type);
        if (it == p.collections.end()) return;
        doomed.swap(it->second.free);
        it->second.freeSet.clear();
    }
}

void ReferencePool::ClearAll() {
    // Declared before the lock and so destroyed after it: the objects are deleted once the mutex
    // is free.
    std::vector<std::unique_ptr<IReference>> doomed;
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    for (auto& [type, c] : p.collections) {
        for (auto& r : c.free) doomed.push_back(std::move(r));
        c.free.clear();
        c.freeSet.clear();
    }
}

size_t ReferencePool::UnusedCount(std::type_index type) {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    auto it = p.collections.find(type);
    return it == p.collections.end() ? 0 : it->second.free.size();
}

size_t ReferencePool::UsingCount(std::type_index type) {
    Pool& p = ThePool();
    std::lock_guard lock(p.mutex);
    auto it = p.collections.find(type);
    return it == p.collections.end() ? 0 : it->second.using_;
}

}  // namespace gf
