/*
 * Gives asset loaders a context that logs each problem under the source's name and counts it, so
 * loading can go on past a bad field, and a first parsing step that accepts only a JSON object.
 */
#include "engine/render/DataFile.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {

void DataFileContext::DeferReference(const std::string& path, std::function<void(GameObject*)>) {
    Error("object reference '" + path + "' is not allowed in an asset; left empty");
}

std::shared_ptr<Asset> DataFileContext::LoadAsset(const std::string& name, std::type_index type) {
    auto asset = Resources::Load(name, type);
    // The null is still returned after the error, so the calling codec has to cope with it.
    if (!asset) Error("missing asset '" + name + "'");
    return asset;
}

void DataFileContext::Error(const std::string& message) {
    ++errors_;
    Debug::LogError(source_ + ": " + message);
}

std::optional<Json> ParseDataObject(std::string_view text, const std::string& source) {
    Json j = TryParseJson(text);
    if (j.is_discarded()) {
        Debug::LogError(source + ": malformed JSON");
        return std::nullopt;
    }
    // Valid JSON such as an array or a number is refused too, since loaders look up fields by key.
    if (!j.is_object()) {
        Debug::LogError(source + ": expected a JSON object");
        return std::nullopt;
    }
    return j;
}

}  // namespace eng
