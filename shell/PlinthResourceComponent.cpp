/*
 * Turns the framework's asset, binary and scene requests into engine loads and answers through the
 * caller's callbacks. An asset name is checked and cut down to a resources name, and the cache,
 * keyed by the full asset name, is tried before the engine. Asynchronous asset loads run as
 * coroutines: mCurLoadCount counts the running ones, mWaitLoadDic holds those beyond the limit,
 * and each finish starts the next. Scene loads wait in m_LoadSceneInfos, which Update polls. Awake
 * needs a BaseComponent on the same object, because the helper registers itself there.
 */
#include "shell/PlinthResourceComponent.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"
#include "framework/BaseComponent.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

constexpr std::string_view kAssetsPrefix = "Assets/";
constexpr std::string_view kResourcesPrefix = "Assets/GameMain/Resources/";

// A backward search from position 0 can match only at the start, so this tests the prefix without
// scanning the rest of the name.
bool StartsWithAssets(const std::string& name) { return name.rfind(kAssetsPrefix, 0) == 0; }

/// "No type" loads whatever the file holds; a prefab root is asked for as its prefab.
std::type_index EngineType(const gf::AssetType& type) {
    if (!type) return typeid(eng::Asset);
    if (*type == std::type_index(typeid(eng::GameObject))) return typeid(eng::Prefab);
    return *type;
}

std::string LowerExtension(const std::string& assetName) {
    const auto slash = assetName.rfind('/');
    const auto dot = assetName.rfind('.');
    // A dot before the last slash belongs to a folder: "Assets/v1.2/Readme" has no extension,
    // while "UI/Main.PREFAB" gives ".prefab".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = assetName.substr(dot);
    // std::tolower is undefined for most negative values, and a plain char outside ASCII may be
    // negative, hence the step through unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

/// For a load that names no type, the kind the name's extension stands for: files of one resources
/// name (an atlas and its texture) would otherwise be told apart by their order on disk.
std::type_index TypeFor(const std::string& assetName, const gf::AssetType& type) {
    // A type the caller names wins over the extension, even where the two disagree.
    if (type) return EngineType(type);
    static const std::pair<const char*, std::type_index> kinds[] = {
        {".prefab", typeid(eng::Prefab)},     {".spriteatlas", typeid(eng::SpriteAtlas)},
        {".wav", typeid(eng::AudioClip)},     {".controller", typeid(eng::AnimatorController)},
        {".mat", typeid(eng::MaterialAsset)}, {".txt", typeid(eng::TextAsset)},
        {".bytes", typeid(eng::TextAsset)},   {".csv", typeid(eng::TextAsset)},
        {".xml", typeid(eng::TextAsset)},     {".json", typeid(eng::TextAsset)},
    };
    const std::string ext = LowerExtension(assetName);
    for (const auto& [e, kind] : kinds)
        if (ext == e) return kind;
    // An unlisted extension, or none, ends as eng::Asset, which accepts whatever kind of file the
    // name finds.
    return typeid(eng::Asset);
}

/// A text asset from the file with the name's own extension ("Level.bytes", not "Level.txt").
std::shared_ptr<eng::TextAsset> ExactText(const std::string& assetName, const std::string& resourcesName) {
    // The extension keeps its case, unlike in LowerExtension, because it becomes part of a file
    // path and the disk may tell cases apart.
    const std::string ext = std::filesystem::path(assetName).extension().string();
    if (ext.empty()) return nullptr;
    const auto file = eng::Resources::Root() / (resourcesName + ext);
    // With an error_code a failed lookup reads as "no such file" instead of throwing, and the
    // callers then fall back to the ordinary resources load.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto text = eng::AtomicFile::Read(file);
    if (!text) return nullptr;
    auto asset = std::make_shared<eng::TextAsset>(std::move(*text));
    // The asset takes the last part of the resources name: "Config/Level" gives "Level".
    asset->set_name(std::filesystem::path(resourcesName).filename().string());
    return asset;
}

/// Runs a caller's handler; an escaping error is logged so the load still finishes.
template <class Fn>
void Guarded(const char* what, const std::string& name, Fn&& fn) {
    // Callers have work left after the handler, such as giving back the load slot in
    // LoadAssetRoutine, and an exception passing through would skip it.
    try {
        fn();
    } catch (const std::exception& e) {
        GameLog().Error("{0} handler of '{1}' failed: {2}", std::string(what), name, std::string(e.what()));
    } catch (...) {
        GameLog().Error("{0} handler of '{1}' failed.", std::string(what), name);
    }
}

void Fail(const std::shared_ptr<gf::LoadAssetCallbacks>& cb, const std::string& name, gf::LoadResourceStatus status,
          const std::string& message, const std::any& userData) {
    // Without a failure handler the failure is dropped, with no log line in its place.
    if (cb && cb->failure) Guarded("Load failure", name, [&] { cb->failure(name, status, message, userData); });
}

void Succeed(const std::shared_ptr<gf::LoadAssetCallbacks>& cb, const std::string& name, const gf::AssetPtr& asset,
             float duration, const std::any& userData) {
    if (cb && cb->success) Guarded("Load success", name, [&] { cb->success(name, asset, duration, userData); });
}

/// Unscaled seconds since start-up, in full precision.
double RealTime() { return eng::Player::Get().time().realtimeSinceStartup; }

std::string Formatted(std::string_view format, const std::string& arg) {
    std::string s(format);
    // Only the first "{0}" is replaced and the inserted text is not read again, so braces inside
    // an asset name come out unchanged.
    const auto at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

}  // namespace

// The start time is taken when the request is made, before any wait in the queue. LoadAssetRoutine
// times the engine load with a separate clock.
LoadAssetInfo::LoadAssetInfo(std::string assetName, gf::AssetType assetType, int priority, float delaySeconds,
                             std::shared_ptr<gf::LoadAssetCallbacks> callbacks, std::any userData,
                             std::string resourcesAssetName)
    : m_AssetName(std::move(assetName)),
      m_AssetType(assetType),
      m_Priority(priority),
      m_StartTime(RealTime()),
      m_DelaySeconds(delaySeconds),
      m_LoadAssetCallbacks(std::move(callbacks)),
      m_UserData(std::move(userData)),
      m_ResourcesAssetName(std::move(resourcesAssetName)) {}

// The reflected names are strings of their own: renaming a member in C++ does not change the name
// it is reflected under.
void PlinthResourceComponent::Reflect(eng::Reflector<PlinthResourceComponent>& r) {
    r.Field("m_EnableCachedAssets", &PlinthResourceComponent::m_EnableCachedAssets)
        .Field("m_MinLoadAssetRandomDelaySeconds", &PlinthResourceComponent::m_MinLoadAssetRandomDelaySeconds)
        .Field("m_MaxLoadAssetRandomDelaySeconds", &PlinthResourceComponent::m_MaxLoadAssetRandomDelaySeconds);
}

PlinthResourceComponent::~PlinthResourceComponent() = default;

// Gives the path below the resources folder without its extension:
// "Assets/GameMain/Resources/UI/Main.prefab" becomes "UI/Main". A name in another folder keeps its
// path, so "Assets/Other/A.mat" becomes "Assets/Other/A". An empty optional means the name must
// not be loaded.
std::optional<std::string> PlinthResourceComponent::ResourcesName(std::string_view assetName) {
    std::string name(assetName);
    for (size_t at = name.find(kResourcesPrefix); at != std::string::npos; at = name.find(kResourcesPrefix, at))
        name.erase(at, kResourcesPrefix.size());
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    // The resources folder must not be left: no absolute names, no "..", no NUL.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const std::filesystem::path p(name);
    // Joining an absolute path to Root() with "/" would replace the root altogether. Testing for a
    // root path also catches "C:x" on Windows, which is not absolute but names a drive.
    if (p.has_root_path()) return std::nullopt;
    // Parts are compared whole, so a folder called "a..b" passes and only a real step up is
    // refused.
    for (const auto& part : p)
        if (part == "..") return std::nullopt;
    return name;
}

// Scenes are looked up by bare file name: "Assets/Scenes/Main.plinth" gives "Main". LoadScene,
// Update and UnloadScene all go through here, so they agree on the name.
std::string PlinthResourceComponent::SceneName(std::string_view sceneAssetName) {
    std::string name(sceneAssetName);
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // A match at position 0 is left alone; otherwise a file called just ".plinth" would give an
    // empty scene name.
    if (const auto ext = name.rfind(".plinth"); ext != std::string::npos && ext > 0) name.erase(ext);
    return name;
}

void PlinthResourceComponent::Awake() {
    // Both paths start empty here, so one set before Awake runs does not last.
    m_ReadOnlyPath.clear();
    m_ReadWritePath.clear();
    auto* base = gameObject()->GetComponent<gf::BaseComponent>();
    if (!base) {
        GameLog().Error("Can not find base component.");
        // registered_ stays false on this way out, so OnDestroy has nothing to undo.
        set_enabled(false);
        return;
    }
    base->SetResourceHelper(this);
    registered_ = true;
}

void PlinthResourceComponent::OnDestroy() {
    if (!registered_) return;
    // The registration is withdrawn only while it is still this object's; a helper set in the
    // meantime stays in place. The base component may already be gone, hence the null test.
    if (auto* base = gameObject()->GetComponent<gf::BaseComponent>(); base && base->UsedResourceHelper() == this)
        base->SetResourceHelper(nullptr);
    registered_ = false;
}

// ---- asynchronous loads ----

void PlinthResourceComponent::LoadAsset(const std::string& assetName, gf::AssetType assetType, int priority,
                                        std::shared_ptr<gf::LoadAssetCallbacks> callbacks, const std::any& userData) {
    if (!callbacks) {
        GameLog().Error("Load asset callbacks is invalid.");
        return;
    }
    if (assetName.empty()) {
        Fail(callbacks, assetName, gf::LoadResourceStatus::NotExist, "Asset name is invalid.", userData);
        return;
    }
    // Asynchronous names must begin with "Assets/", which LoadAssetSync does not ask for. Both
    // then pass through the folder checks of ResourcesName.
    auto resourcesName = StartsWithAssets(assetName) ? ResourcesName(assetName) : std::nullopt;
    if (!resourcesName) {
        Fail(callbacks, assetName, gf::LoadResourceStatus::NotExist,
             Formatted("Asset name '{0}' is invalid.", assetName), userData);
        return;
    }
    // A cached asset is handed over inside this call, so the success handler can run before
    // LoadAsset returns. It takes no load slot and reports a duration of 0.
    if (auto hit = GetCachedAsset(assetName)) {
        Succeed(callbacks, assetName, hit, 0.0f, userData);
        return;
    }
    float delay = m_MinLoadAssetRandomDelaySeconds;
    if (m_MaxLoadAssetRandomDelaySeconds > m_MinLoadAssetRandomDelaySeconds)
        delay += eng::Random::Range(0.0f, m_MaxLoadAssetRandomDelaySeconds - m_MinLoadAssetRandomDelaySeconds);
    LoadAssetInfo info(assetName, assetType, priority, delay, std::move(callbacks), userData,
                       std::move(*resourcesName));
    // At the limit the request joins the back of the queue. Nothing polls that queue:
    // OnLoadFinishAndCheckNext takes from it when a running load ends.
    if (mCurLoadCount < mMaxLoadCount)
        StartCoroutine(LoadAssetRoutine(std::move(info)));
    else
        mWaitLoadDic.push_back(std::move(info));
}

std::shared_ptr<eng::ResourceRequest> PlinthResourceComponent::StartEngineLoad(const std::string& resourcesName,
                                                                               std::type_index type) {
    // A loader set in asyncLoader_ replaces the engine's entirely. LoadAssetRoutine polls its
    // request in the same way and treats a null one as a missing asset.
    if (asyncLoader_) return asyncLoader_(resourcesName, type);
    return eng::Resources::LoadAsync(resourcesName, type);
}

// The info is taken by value so that it lives in the coroutine's frame and the references into it
// hold across the waits. Each way out calls OnLoadFinishAndCheckNext once, after the handler; a
// new exit without that call would keep its slot taken and could stall the queue.
eng::Routine PlinthResourceComponent::LoadAssetRoutine(LoadAssetInfo info) {
    ++mCurLoadCount;
    const std::string& name = info.AssetName();
    const auto& callbacks = info.LoadAssetCallbacks();
    // Another request for the same name may have filled the cache while this one was queued.
    if (auto hit = GetCachedAsset(name)) {
        Succeed(callbacks, name, hit, 0.0f, info.UserData());
        OnLoadFinishAndCheckNext();
        co_return;
    }
    auto request = StartEngineLoad(info.ResourcesAssetName(), TypeFor(name, info.AssetType()));
    const double start = RealTime();
    while (request && !request->isDone()) {
        // The limit counts from the start of the engine load, not from the request. Once it is
        // reached the wait is given up, and an asset arriving later is neither cached nor
        // reported.
        if (RealTime() - start >= LoadTimeoutSeconds) {
            Fail(callbacks, name, gf::LoadResourceStatus::AssetError, "加载超时间", info.UserData());
            OnLoadFinishAndCheckNext();
            co_return;
        }
        co_await eng::WaitForFrame();
    }
    // A null request skips the loop above and ends as a missing asset as well.
    gf::AssetPtr asset = request ? request->asset() : nullptr;
    if (!asset) {
        Fail(callbacks, name, gf::LoadResourceStatus::NotReady, "asset not exist", info.UserData());
        OnLoadFinishAndCheckNext();
        co_return;
    }
    // try_emplace keeps an existing entry: when two loads of one name overlap, the first result
    // stays cached and each caller still gets its own. Storing comes before the handler, so a
    // handler asking for the same name again is served from the cache.
    if (m_EnableCachedAssets) m_CachedAssets.try_emplace(name, asset);
    Succeed(callbacks, name, asset, float(RealTime() - start), info.UserData());
    OnLoadFinishAndCheckNext();
}

void PlinthResourceComponent::OnLoadFinishAndCheckNext() {
    // The slot is given back first, so that the loop below can hand it to a waiting request.
    if (mCurLoadCount >= 1) --mCurLoadCount;
    // A request started here may finish at once and land here again: the loop below starts its
    // successor instead of a nested call, so a long queue of cached names cannot run deep.
    if (startingWaiting_) return;
    startingWaiting_ = true;
    // LoadAssetRoutine raises mCurLoadCount itself, so this condition relies on the routine
    // running up to its first wait inside StartCoroutine. With a limit of 2 and both slots busy,
    // one finish lowers the count to 1, one waiting request raises it to 2 again, and the loop
    // stops.
    while (mCurLoadCount < mMaxLoadCount && !mWaitLoadDic.empty()) {
        LoadAssetInfo next = std::move(mWaitLoadDic.front());
        mWaitLoadDic.pop_front();
        StartCoroutine(LoadAssetRoutine(std::move(next)));
    }
    startingWaiting_ = false;
}

// ---- synchronous loads ----

gf::AssetPtr PlinthResourceComponent::LoadAssetSync(const std::string& assetName, gf::AssetType assetType) {
    auto resourcesName = ResourcesName(assetName);
    if (!resourcesName) {
        GameLog().Error("LoadAssetSync fail, finally asset is null,assetName={0}", assetName);
        return nullptr;
    }
    const gf::AssetPtr cached = GetCachedAsset(assetName);
    const bool anyType = !assetType || *assetType == std::type_index(typeid(eng::Asset));
    // Classes are compared exactly, so a cached object of a class derived from the wanted one does
    // not count. A request for eng::GameObject matches a cached eng::Prefab through EngineType.
    if (cached && (anyType || std::type_index(typeid(*cached)) == EngineType(assetType))) return cached;
    // A cached object of another type stays the name's entry; the wanted type is read beside it.
    const std::type_index kind = TypeFor(assetName, assetType);
    gf::AssetPtr asset =
        kind == std::type_index(typeid(eng::TextAsset)) ? ExactText(assetName, *resourcesName) : nullptr;
    // Also reached for text when the exact file is absent, so another file with the same resources
    // name can still answer.
    if (!asset) asset = eng::Resources::Load(*resourcesName, kind);
    if (!asset) {
        GameLog().Error("LoadAssetSync fail, finally asset is null,assetName={0}", assetName);
        return nullptr;
    }
    if (m_EnableCachedAssets) m_CachedAssets.try_emplace(assetName, asset);
    return asset;
}

gf::HasAssetResult PlinthResourceComponent::HasAsset(const std::string& assetName) {
    // The answer rests on the form of the name alone. The disk is not consulted, so a load can
    // still fail after BinaryOnDisk.
    if (assetName.empty() || !ResourcesName(assetName)) return gf::HasAssetResult::NotExist;
    return gf::HasAssetResult::BinaryOnDisk;
}

void PlinthResourceComponent::LoadBinary(const std::string& binaryAssetName,
                                         std::shared_ptr<gf::LoadBinaryCallbacks> callbacks, const std::any& userData) {
    if (!callbacks) {
        GameLog().Error("Load binary callbacks is invalid.");
        return;
    }
    auto fail = [&](gf::LoadResourceStatus status, const std::string& message) {
        if (callbacks->failure)
            Guarded("Binary failure", binaryAssetName,
                    [&] { callbacks->failure(binaryAssetName, status, message, userData); });
    };
    if (binaryAssetName.empty()) return fail(gf::LoadResourceStatus::NotExist, "Binary asset name is invalid.");
    auto resourcesName = StartsWithAssets(binaryAssetName) ? ResourcesName(binaryAssetName) : std::nullopt;
    if (!resourcesName)
        return fail(gf::LoadResourceStatus::NotExist,
                    Formatted("Binary asset name '{0}' is invalid.", binaryAssetName));
    try {
        // "Level.bytes" and its text source "Level.txt" share a resources name: the extension asked
        // for wins when that file exists.
        std::shared_ptr<eng::TextAsset> text = ExactText(binaryAssetName, *resourcesName);
        if (!text) text = eng::Resources::Load<eng::TextAsset>(*resourcesName);
        if (!text) throw std::runtime_error(Formatted("Can not load text asset '{0}'.", binaryAssetName));
        // Thrown so that a missing success handler reaches the failure handler by the same path as
        // a missing file.
        if (!callbacks->success) throw std::runtime_error("Load binary success callback is invalid.");
        // This handler runs without Guarded, directly inside the try: if it throws, the failure
        // handler is called too, so one request can reach both.
        callbacks->success(binaryAssetName, text->bytes(), 0.0f, userData);
    } catch (const std::exception& e) {
        fail(gf::LoadResourceStatus::AssetError, e.what());
    } catch (...) {
        fail(gf::LoadResourceStatus::AssetError, "unknown error");
    }
}

std::string PlinthResourceComponent::GetBinaryPath(const std::string& binaryAssetName) {
    if (!ResourcesName(binaryAssetName)) return {};  // it would leave the folder
    if (binaryAssetName.rfind(kResourcesPrefix, 0) == 0)
        return (eng::Resources::Root() / binaryAssetName.substr(kResourcesPrefix.size())).generic_string();
    // The project folder: the resources root less "GameMain/Resources" and the word "Assets".
    std::string data = eng::Resources::Root().parent_path().parent_path().generic_string();
    // With a root of "/p/Assets/GameMain/Resources" the two parent steps give "/p/Assets", and
    // cutting the last word leaves "/p/". The asset name brings its own "Assets/", so
    // "Assets/Other/A.bytes" ends as "/p/Assets/Other/A.bytes".
    if (data.size() >= size_t(AssetsStringLength)) data.erase(data.size() - AssetsStringLength);
    return data + binaryAssetName;
}

// ---- scenes ----

void PlinthResourceComponent::LoadScene(const std::string& sceneAssetName, int priority,
                                        std::shared_ptr<gf::LoadSceneCallbacks> callbacks, const std::any& userData) {
    if (!callbacks) {
        GameLog().Error("Load scene callbacks is invalid.");
        return;
    }
    auto fail = [&](const std::string& message) {
        if (callbacks->failure)
            Guarded("Scene failure", sceneAssetName,
                    [&] { callbacks->failure(sceneAssetName, gf::LoadResourceStatus::NotExist, message, userData); });
    };
    if (sceneAssetName.empty()) return fail("Scene asset name is invalid.");
    // Additive mode keeps the scenes already loaded. Without an operation there is nothing for
    // Update to poll, so the failure is reported at once.
    auto op = eng::SceneManager::LoadSceneAsync(SceneName(sceneAssetName), eng::LoadSceneMode::Additive);
    if (!op) return fail(Formatted("Can not load scene '{0}'.", sceneAssetName));
    m_LoadSceneInfos.push_back(
        LoadSceneInfo{std::move(op), sceneAssetName, priority, RealTime(), std::move(callbacks), userData});
}

void PlinthResourceComponent::Update() {
    for (auto it = m_LoadSceneInfos.begin(); it != m_LoadSceneInfos.end();) {
        // Copied: a handler may start another scene load.
        LoadSceneInfo info = *it;
        // The copied info holds its own share of the callbacks, so they outlive the erase below.
        // They are not null, because LoadScene turns such a request away.
        const auto& cb = info.m_LoadSceneCallbacks;
        if (!info.m_AsyncOperation->isDone()) {
            if (cb->update)
                Guarded("Scene update", info.m_SceneAssetName,
                        [&] { cb->update(info.m_SceneAssetName, info.m_AsyncOperation->progress(), info.m_UserData); });
            ++it;
            continue;
        }
        // The entry leaves the list before its handler runs, so an outcome is reported once, and
        // erase returns the position to go on from.
        it = m_LoadSceneInfos.erase(it);
        // The engine finishes a load whose file was unusable too; only a scene that is there succeeded.
        if (eng::SceneManager::GetSceneByName(SceneName(info.m_SceneAssetName))) {
            if (cb->success)
                Guarded("Scene success", info.m_SceneAssetName, [&] {
                    cb->success(info.m_SceneAssetName, float(RealTime() - info.m_StartTime), info.m_UserData);
                });
        } else if (cb->failure) {
            Guarded("Scene failure", info.m_SceneAssetName, [&] {
                cb->failure(info.m_SceneAssetName, gf::LoadResourceStatus::AssetError,
                            "Can not load this scene from asset database.", info.m_UserData);
            });
        }
    }
}

void PlinthResourceComponent::UnloadScene(const std::string& sceneAssetName,
                                          std::shared_ptr<gf::UnloadSceneCallbacks> callbacks,
                                          const std::any& userData) {
    if (sceneAssetName.empty()) {
        GameLog().Error("Scene asset name is invalid.");
        return;
    }
    if (!callbacks) {
        GameLog().Error("Unload scene callbacks is invalid.");
        return;
    }
    eng::Scene* scene = eng::SceneManager::GetSceneByName(SceneName(sceneAssetName));
    if (scene) eng::SceneManager::UnloadScene(scene);
    // Success means the scene was found and its unload requested. The handler runs before this
    // call returns.
    const auto& handler = scene ? callbacks->success : callbacks->failure;
    if (handler) Guarded("Unload scene", sceneAssetName, [&] { handler(sceneAssetName, userData); });
}

// ---- paths and cache ----

void PlinthResourceComponent::SetReadOnlyPath(const std::string& path) {
    // An empty path is refused and the earlier one stays in force.
    if (path.empty()) {
        GameLog().Error("Readonly path is invalid.");
        return;
    }
    m_ReadOnlyPath = path;
}

void PlinthResourceComponent::SetReadWritePath(const std::string& path) {
    if (path.empty()) {
        GameLog().Error("Read-write path is invalid.");
        return;
    }
    m_ReadWritePath = path;
}

gf::AssetPtr PlinthResourceComponent::GetCachedAsset(const std::string& assetName) const {
    // Switching the cache off hides the stored entries without dropping them; they are found again
    // once it is back on.
    if (!m_EnableCachedAssets || assetName.empty()) return nullptr;
    auto it = m_CachedAssets.find(assetName);
    return it == m_CachedAssets.end() ? nullptr : it->second;
}

bool PlinthResourceComponent::HasCachedAsset(const std::string& assetName) const {
    // Goes through GetCachedAsset, so the answer is also false while caching is off.
    return GetCachedAsset(assetName) != nullptr;
}

void RegisterAssetTypes() { eng::RegisterType<PlinthResourceComponent>(); }

}  // namespace RKGame
