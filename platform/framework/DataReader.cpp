/*
 * Loads one data file and passes it to the caller's hooks, as raw bytes or as an asset depending
 * on what HasAsset answers. Early problems call the failure hook before ReadData returns; later
 * ones arrive through the manager's callbacks. Those callbacks share ownership of the hooks, which
 * keeps them alive until loading ends.
 */
#include "framework/DataReader.h"

#include <exception>

#include "framework/Text.h"

namespace gf::detail {

void ReadData(IResourceManager* manager, const std::string& assetName, int priority, const std::any& userData,
              std::shared_ptr<const DataReadHooks> hooks) {
    if (!manager) {
        hooks->failure(assetName, "There is no resource manager to read it.", userData);
        return;
    }
    const HasAssetResult has = manager->HasAsset(assetName);
    if (has == HasAssetResult::NotExist || has == HasAssetResult::NotReady) {
        hooks->failure(assetName, Text::Format("The {0} file '{1}' does not exist.", hooks->kind, assetName), userData);
        return;
    }

    auto failed = [hooks](const std::string& name, LoadResourceStatus status, const std::string& error,
                          const std::any& data) {
        hooks->failure(
            name,
            Text::Format("Loading the {0} file '{1}' failed ({2}): {3}", hooks->kind, name, StatusName(status), error),
            data);
    };
    // Turns a refusal or an exception from the read into an error text, then calls either success
    // or failure. Both calls sit outside the try, so an exception thrown by the success hook is
    // not reported as a failed read as well.
    auto report = [hooks](const std::string& name, float duration, const std::any& data,
                          const std::function<bool()>& read) {
        bool ok = false;
        std::string error;
        try {
            ok = read();
            if (!ok) error = Text::Format("The {0} helper refused '{1}'.", hooks->kind, name);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown exception";
        }
        if (ok)
            hooks->success(name, duration, data);
        else
            hooks->failure(name, error, data);
    };

    if (has == HasAssetResult::BinaryOnDisk || has == HasAssetResult::BinaryOnFileSystem) {
        auto cb = std::make_shared<LoadBinaryCallbacks>();
        cb->success = [hooks, report](const std::string& name, std::span<const uint8_t> bytes, float duration,
                                      const std::any& data) {
            report(name, duration, data, [&] { return hooks->readBytes(name, bytes, data); });
        };
        cb->failure = failed;
        // The priority is not passed on here; it only affects asset loads.
        manager->LoadBinary(assetName, cb, userData);
        return;
    }

    auto cb = std::make_shared<LoadAssetCallbacks>();
    cb->success = [hooks, report](const std::string& name, const AssetPtr& asset, float duration,
                                  const std::any& data) {
        // A null asset skips the hook and counts as a refusal.
        report(name, duration, data, [&] { return asset && hooks->readAsset(name, *asset, data); });
        // Released only after report, so the asset is still held while the result hooks run, and
        // it is released after a failed read too.
        if (hooks->releaseAsset && asset) hooks->releaseAsset(asset);
    };
    cb->failure = failed;
    manager->LoadAsset(assetName, std::nullopt, priority, cb, userData);
}

}  // namespace gf::detail
