#pragma once
// Loading JSON asset files (controllers, meshes, materials) through the same field codecs prefabs use.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Reflection.h"

namespace eng {

/// Errors name the file; object references are refused, since an asset belongs to no tree.
class DataFileContext : public LoadContext {
public:
    explicit DataFileContext(std::string source) : source_(std::move(source)) {}
    void DeferReference(const std::string& path, std::function<void(GameObject*)> resolve) override;
    std::shared_ptr<Asset> LoadAsset(const std::string& name, std::type_index type) override;
    void Error(const std::string& message) override;
    int errors() const { return errors_; }

private:
    std::string source_;
    int errors_ = 0;
};

/// The text as a JSON object; nullopt (after an error naming `source`) otherwise.
std::optional<Json> ParseDataObject(std::string_view text, const std::string& source);

}  // namespace eng
