#pragma once
// Things loaded from the resources folder. Assets are shared and immutable once loaded.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/GameObject.h"

namespace eng {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }

private:
    std::string name_;
};

/// A file's raw contents: config text, JSON tables, binary blobs.
class TextAsset : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(std::string data) : data_(std::move(data)) {}
    const std::string& text() const { return data_; }
    std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(data_.data()), data_.size()}; }

private:
    std::string data_;
};

/// A template object tree. It lives in no scene, so nothing in it ever wakes; Instantiate makes live copies.
class Prefab : public Asset {
public:
    explicit Prefab(std::unique_ptr<GameObject> root) : root_(std::move(root)) {}
    GameObject* root() const { return root_.get(); }

private:
    std::unique_ptr<GameObject> root_;
};

}  // namespace eng
