#pragma once
// Reading a data file (configuration, data table, dictionary) through the resource manager: raw
// bytes when the manager says the file is a binary on disk, else the loaded asset; the result goes
// to the success or failure hook.
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "framework/ResourceManager.h"

namespace gf::detail {

struct DataReadHooks {
    std::string kind;  ///< "config", "data table", "dictionary": for messages
    std::function<bool(const std::string& assetName, const eng::Asset& asset, const std::any& userData)> readAsset;
    std::function<bool(const std::string& assetName, std::span<const uint8_t> bytes, const std::any& userData)>
        readBytes;
    std::function<void(const AssetPtr& asset)> releaseAsset;
    std::function<void(const std::string& assetName, float duration, const std::any& userData)> success;
    std::function<void(const std::string& assetName, const std::string& errorMessage, const std::any& userData)>
        failure;
};

void ReadData(IResourceManager* manager, const std::string& assetName, int priority, const std::any& userData,
              std::shared_ptr<const DataReadHooks> hooks);

}  // namespace gf::detail
