#pragma once
// java.util.HashMap and java.util.ArrayList of the simulated Java side. Entries are kept in the
// order they were put, which Java does not promise and nothing relies on.
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "android/JavaValue.h"
#include "engine/Json.h"

namespace eng::java {

class JHashMap final : public JObject {
public:
    JHashMap() : JObject("java.util.HashMap") {}
    /// Sets the value of `key`; returns the previous value (null when there was none).
    JavaValue Put(const JavaValue& key, const JavaValue& value);
    std::optional<JavaValue> Find(const JavaValue& key) const;
    size_t Size() const;
    std::vector<std::pair<JavaValue, JavaValue>> Entries() const;
    void Clear();
    std::string ToString() const override;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<JavaValue, JavaValue>> entries_;
};

class JArrayList final : public JObject {
public:
    JArrayList() : JObject("java.util.ArrayList") {}
    void Add(const JavaValue& v);
    /// The element at `index`; IndexOutOfBoundsException when there is none.
    JavaValue At(int32_t index) const;
    size_t Size() const;
    std::vector<JavaValue> Elements() const;
    std::string ToString() const override;

private:
    mutable std::mutex mutex_;
    std::vector<JavaValue> elements_;
};

/// A Java value as JSON: maps become objects (keys as text), lists arrays, other objects their text.
eng::OrderedJson ToJson(const JavaValue& v);

}  // namespace eng::java
