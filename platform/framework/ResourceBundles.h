/*
 * Gives a resource manager a full set of bundle operations that throw, so that a derived manager
 * overrides just the ones it can serve while callers compile against the whole set. Getters and
 * setters come from two macros; the other operations call Refuse or Unbuilt, which throw one of
 * the two error types. As written here, no operation returns a value, runs its callback or writes
 * an output argument.
 */
#pragma once
// The part of the framework's resource-manager interface that serves resource bundles (the
// framework's components never call it): version
// lists, updates, resource groups, file systems, downloads and load agents. A manager that reads a
// plain resources folder has none of them and refuses each: the operations of the first group with
// a not-supported error named after the operation (a property's getter and setter both give the
// property's name), those of the second with a not-implemented error without a message.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {

// what() returns the operation's name. Both error types derive from std::logic_error, so one
// handler can take either, while separate handlers can tell them apart.
class NotSupportedError : public std::logic_error {
public:
    explicit NotSupportedError(const std::string& operation) : std::logic_error(operation) {}
};

class NotImplementedError : public std::logic_error {
public:
    NotImplementedError() : std::logic_error("") {}
};

// What the bundle operations speak of; nothing here makes or reads them.
class VersionListSerializer;
// Forward declarations are enough, as these types appear only inside std::shared_ptr, which may be
// passed and returned while its target is incomplete.
class ObjectPoolManager;
class DownloadManager;
class FileSystemManager;
class ResourceHelper;
class LoadResourceAgentHelper;
class ResourceGroup;
class ResourceGroupCollection;
struct LoadAssetTaskInfo {
    std::string assetName;
};
using ResourceCallback = std::function<void(bool result)>;
using DecryptResourceCallback =
    std::function<std::vector<uint8_t>(std::span<const uint8_t> bytes, const std::string& name)>;

// #Name turns the macro argument into the error text: GF_REFUSED_GETTER(int, AssetCount) gives
// virtual int AssetCount() const, which throws NotSupportedError("AssetCount"). A Type with a
// comma outside parentheses would be split into two macro arguments, so it needs an alias first.
#define GF_REFUSED_GETTER(Type, Name) \
    virtual Type Name() const { throw NotSupportedError(#Name); }
// GF_REFUSED_PROPERTY(int, AssetPriority) gives the getter and also SetAssetPriority(int), whose
// error text is "AssetPriority", without the Set.
#define GF_REFUSED_PROPERTY(Type, Name) \
    GF_REFUSED_GETTER(Type, Name)       \
    virtual void Set##Name(Type) { throw NotSupportedError(#Name); }

// No member is pure, so a derived class compiles without any override. Overriding one overload
// hides the base's others of that name in the derived class, unless a using declaration brings
// them back.
class IResourceBundles {
public:
    virtual ~IResourceBundles() = default;

    GF_REFUSED_GETTER(std::shared_ptr<VersionListSerializer>, PackageVersionListSerializer)
    GF_REFUSED_GETTER(std::shared_ptr<VersionListSerializer>, UpdatableVersionListSerializer)
    GF_REFUSED_GETTER(std::shared_ptr<VersionListSerializer>, ReadOnlyVersionListSerializer)
    GF_REFUSED_GETTER(std::shared_ptr<VersionListSerializer>, ReadWriteVersionListSerializer)
    GF_REFUSED_GETTER(std::shared_ptr<VersionListSerializer>, ResourcePackVersionListSerializer)
    GF_REFUSED_GETTER(std::string, ApplicableGameVersion)
    GF_REFUSED_GETTER(int, InternalResourceVersion)
    GF_REFUSED_GETTER(int, AssetCount)
    GF_REFUSED_GETTER(int, ResourceCount)
    GF_REFUSED_GETTER(int, ResourceGroupCount)
    GF_REFUSED_PROPERTY(std::string, UpdatePrefixUri)
    GF_REFUSED_PROPERTY(int, GenerateReadWriteVersionListLength)
    GF_REFUSED_GETTER(std::string, ApplyingResourcePackPath)
    GF_REFUSED_GETTER(int, ApplyWaitingCount)
    GF_REFUSED_PROPERTY(int, UpdateRetryCount)
    GF_REFUSED_GETTER(std::shared_ptr<ResourceGroup>, UpdatingResourceGroup)
    GF_REFUSED_GETTER(int, UpdateWaitingCount)
    GF_REFUSED_GETTER(int, UpdateCandidateCount)
    GF_REFUSED_GETTER(int, UpdatingCount)
    GF_REFUSED_GETTER(int, LoadTotalAgentCount)
    GF_REFUSED_GETTER(int, LoadFreeAgentCount)
    GF_REFUSED_GETTER(int, LoadWorkingAgentCount)
    GF_REFUSED_GETTER(int, LoadWaitingTaskCount)
    GF_REFUSED_PROPERTY(float, AssetAutoReleaseInterval)
    GF_REFUSED_PROPERTY(int, AssetCapacity)
    GF_REFUSED_PROPERTY(float, AssetExpireTime)
    GF_REFUSED_PROPERTY(int, AssetPriority)
    GF_REFUSED_PROPERTY(float, ResourceAutoReleaseInterval)
    GF_REFUSED_PROPERTY(int, ResourceCapacity)
    GF_REFUSED_PROPERTY(float, ResourceExpireTime)
    GF_REFUSED_PROPERTY(int, ResourcePriority)

    virtual void SetObjectPoolManager(std::shared_ptr<ObjectPoolManager>) { Refuse("SetObjectPoolManager"); }
    virtual void SetDownloadManager(std::shared_ptr<DownloadManager>) { Refuse("SetDownloadManager"); }
    virtual void SetDecryptResourceCallback(DecryptResourceCallback) { Refuse("SetDecryptResourceCallback"); }
    virtual void SetResourceHelper(std::shared_ptr<ResourceHelper>) { Refuse("SetResourceHelper"); }
    virtual void AddLoadResourceAgentHelper(std::shared_ptr<LoadResourceAgentHelper>) {
        Refuse("AddLoadResourceAgentHelper");
    }
    virtual void InitResources(ResourceCallback) { Refuse("InitResources"); }
    // A non-void body needs no return here because Refuse is [[noreturn]]; the same holds for
    // Unbuilt below.
    virtual int CheckVersionList(int /*latestInternalResourceVersion*/) { Refuse("CheckVersionList"); }
    virtual void UpdateVersionList(int /*length*/, int /*hashCode*/, int /*compressedLength*/,
                                   int /*compressedHashCode*/, ResourceCallback) {
        Refuse("UpdateVersionList");
    }
    // This form is refused as not supported, but the one below that also takes a bool is not
    // implemented, so the argument list decides which error a caller sees.
    virtual void CheckResources(ResourceCallback) { Refuse("CheckResources"); }
    virtual void ApplyResources(const std::string& /*resourcePackPath*/, ResourceCallback) { Refuse("ApplyResources"); }
    virtual void UpdateResources(ResourceCallback) { Refuse("UpdateResources"); }
    // Shares its error text with the overload above, so the message does not tell which of the two
    // was called.
    virtual void UpdateResources(const std::string& /*resourceGroupName*/, ResourceCallback) {
        Refuse("UpdateResources");
    }
    virtual bool VerifyResourcePack(const std::string& /*resourcePackPath*/) { Refuse("VerifyResourcePack"); }
    // Called with four arguments this ends in NotSupportedError; with a fifth, a second string
    // output, the overload below throws NotImplementedError.
    virtual bool GetBinaryPath(const std::string& /*binaryAssetName*/, bool& /*storageInReadOnly*/,
                               bool& /*storageInFileSystem*/, std::string& /*relativePath*/) {
        Refuse("GetBinaryPath");
    }
    virtual bool HasResourceGroup(const std::string&) { Refuse("HasResourceGroup"); }
    virtual std::shared_ptr<ResourceGroup> GetResourceGroup() { Refuse("GetResourceGroup"); }
    virtual std::shared_ptr<ResourceGroup> GetResourceGroup(const std::string&) { Refuse("GetResourceGroup"); }
    virtual std::vector<LoadAssetTaskInfo> GetAllLoadAssetInfos() { Refuse("GetAllLoadAssetInfos"); }

    // From here on the operations throw NotImplementedError, which does not name them; a caller
    // that logs the error must add the name itself.
    virtual void SetFileSystemManager(std::shared_ptr<FileSystemManager>) { Unbuilt(); }
    virtual void VerifyResources(int /*verifyResourceLengthPerFrame*/, ResourceCallback) { Unbuilt(); }
    virtual void CheckResources(bool /*ignoreOtherVariant*/, ResourceCallback) { Unbuilt(); }
    virtual void StopUpdateResources() { Unbuilt(); }
    virtual void GetAllLoadAssetInfos(std::vector<LoadAssetTaskInfo>&) { Unbuilt(); }
    virtual bool GetBinaryPath(const std::string&, bool&, bool&, std::string&, std::string& /*fileSystemName*/) {
        Unbuilt();
    }
    virtual int GetBinaryLength(const std::string&) { Unbuilt(); }
    virtual std::vector<uint8_t> LoadBinaryFromFileSystem(const std::string&) { Unbuilt(); }
    virtual int LoadBinaryFromFileSystem(const std::string&, std::span<uint8_t>) { Unbuilt(); }
    virtual int LoadBinaryFromFileSystem(const std::string&, std::span<uint8_t>, int /*startIndex*/) { Unbuilt(); }
    virtual int LoadBinaryFromFileSystem(const std::string&, std::span<uint8_t>, int, int /*length*/) { Unbuilt(); }
    virtual std::vector<uint8_t> LoadBinarySegmentFromFileSystem(const std::string&, int /*length*/) { Unbuilt(); }
    // With two ints the first is the offset, whereas the lone int of the overload above is the
    // length, so adding an argument changes what the first one means.
    virtual std::vector<uint8_t> LoadBinarySegmentFromFileSystem(const std::string&, int /*offset*/, int) { Unbuilt(); }
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, std::span<uint8_t>) { Unbuilt(); }
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, std::span<uint8_t>, int) { Unbuilt(); }
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, std::span<uint8_t>, int, int) { Unbuilt(); }
    // From here the overloads take an int before the span; the three above do not. Position alone
    // picks between them: (name, span, 4) and (name, 4, span) both compile and reach different
    // overloads.
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, int, std::span<uint8_t>) { Unbuilt(); }
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, int, std::span<uint8_t>, int) { Unbuilt(); }
    virtual int LoadBinarySegmentFromFileSystem(const std::string&, int, std::span<uint8_t>, int, int) { Unbuilt(); }
    virtual std::vector<std::shared_ptr<ResourceGroup>> GetAllResourceGroups() { Unbuilt(); }
    virtual void GetAllResourceGroups(std::vector<std::shared_ptr<ResourceGroup>>&) { Unbuilt(); }
    virtual std::shared_ptr<ResourceGroupCollection> GetResourceGroupCollection(const std::vector<std::string>&) {
        Unbuilt();
    }
    virtual void GetResourceGroupCollection(const std::vector<std::string>&,
                                            std::shared_ptr<ResourceGroupCollection>&) {
        Unbuilt();
    }

protected:
    // Static and protected, so that a derived manager can end its own refused operations the same
    // way. The body must throw on every path, since returning from a [[noreturn]] function is
    // undefined behaviour.
    [[noreturn]] static void Refuse(const char* operation) { throw NotSupportedError(operation); }
    [[noreturn]] static void Unbuilt() { throw NotImplementedError(); }
};

#undef GF_REFUSED_PROPERTY
#undef GF_REFUSED_GETTER

}  // namespace gf
