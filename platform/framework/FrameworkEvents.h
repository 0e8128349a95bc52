/*
 * Defines the pooled argument objects that report framework results. A component calls a class's
 * Create, which takes an object from the reference pool and fills it, then passes it to the event
 * component, which delivers it and releases it. Subscribers pick a class by its EventId and read
 * its public fields during the call. Clear restores the fields' initial values, so a reused object
 * carries nothing from its last event.
 */
#pragma once
// The events the framework's components raise: data loads, scene loads and unloads, form opening.
// Each carries the asset name, the user datum given with the request and, for failures, the error.
#include <any>
#include <string>

#include "framework/Event.h"

namespace gf {

// A declaration is enough, since only a pointer to the form is stored.
class UIForm;

// Supplies the parts that depend on the concrete class. Self must be the deriving class itself,
// because its EventId is what Id() returns and its type is what New() acquires.
template <class Self>
class FrameworkEventArgs : public GameEventArgs {
public:
    // Self is still incomplete when this base is instantiated; using EventId inside a member body
    // works because the body is compiled later.
    int Id() const override { return Self::EventId; }

protected:
    // Protected, so outside code obtains a filled object through Create.
    static Self* New() { return ReferencePool::Acquire<Self>(); }
};

// Turns the class name into text and hashes it at compile time. Name must match the enclosing
// class, and renaming a class changes its id. Typed handlers cast on the strength of the id alone,
// so no two classes may share one.
#define GF_EVENT_ID(Name) static constexpr int EventId = EventIdOf(#Name)

class LoadConfigSuccessEventArgs : public FrameworkEventArgs<LoadConfigSuccessEventArgs> {
public:
    GF_EVENT_ID(LoadConfigSuccessEventArgs);
    std::string configAssetName;
    float duration = 0;
    std::any userData;
    // Strings and the user datum are taken by value and moved in, so a caller's temporary is not
    // copied. The caller must fire the result or release it to the pool.
    static LoadConfigSuccessEventArgs* Create(std::string assetName, float duration, std::any userData) {
        auto* e = New();
        e->configAssetName = std::move(assetName);
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    // Assigns a default-constructed object, which also covers fields added later. It drops
    // whatever userData held, so the event does not keep that object alive.
    void Clear() override { *this = {}; }
};

// Has an error text in place of the duration; listeners for both outcomes need two subscriptions,
// as the ids differ.
class LoadConfigFailureEventArgs : public FrameworkEventArgs<LoadConfigFailureEventArgs> {
public:
    GF_EVENT_ID(LoadConfigFailureEventArgs);
    std::string configAssetName;
    std::string errorMessage;
    std::any userData;
    static LoadConfigFailureEventArgs* Create(std::string assetName, std::string errorMessage, std::any userData) {
        auto* e = New();
        e->configAssetName = std::move(assetName);
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Created by the success hook of DataTableBase::ReadData. It names the asset and not the table, so
// a listener that needs the table passes something in userData to find it.
class LoadDataTableSuccessEventArgs : public FrameworkEventArgs<LoadDataTableSuccessEventArgs> {
public:
    GF_EVENT_ID(LoadDataTableSuccessEventArgs);
    std::string dataTableAssetName;
    float duration = 0;
    // A requester can recognise its own load by storing a pointer to itself here and testing it
    // with UserDataIs.
    std::any userData;
    static LoadDataTableSuccessEventArgs* Create(std::string assetName, float duration, std::any userData) {
        auto* e = New();
        e->dataTableAssetName = std::move(assetName);
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Created by the failure hook of DataTableBase::ReadData, after the same error has been logged as
// a warning. ParseData does not raise it.
class LoadDataTableFailureEventArgs : public FrameworkEventArgs<LoadDataTableFailureEventArgs> {
public:
    GF_EVENT_ID(LoadDataTableFailureEventArgs);
    std::string dataTableAssetName;
    std::string errorMessage;
    std::any userData;
    static LoadDataTableFailureEventArgs* Create(std::string assetName, std::string errorMessage, std::any userData) {
        auto* e = New();
        e->dataTableAssetName = std::move(assetName);
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Has the same shape as the config and data table successes, but its own id, so each kind of load
// is subscribed to separately.
class LoadDictionarySuccessEventArgs : public FrameworkEventArgs<LoadDictionarySuccessEventArgs> {
public:
    GF_EVENT_ID(LoadDictionarySuccessEventArgs);
    std::string dictionaryAssetName;
    float duration = 0;
    std::any userData;
    static LoadDictionarySuccessEventArgs* Create(std::string assetName, float duration, std::any userData) {
        auto* e = New();
        e->dictionaryAssetName = std::move(assetName);
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Create requires the error text, so every caller has to supply a reason, even an empty one.
class LoadDictionaryFailureEventArgs : public FrameworkEventArgs<LoadDictionaryFailureEventArgs> {
public:
    GF_EVENT_ID(LoadDictionaryFailureEventArgs);
    std::string dictionaryAssetName;
    std::string errorMessage;
    std::any userData;
    static LoadDictionaryFailureEventArgs* Create(std::string assetName, std::string errorMessage, std::any userData) {
        auto* e = New();
        e->dictionaryAssetName = std::move(assetName);
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

/// Raised by the form manager once a form has opened.
class OpenUIFormSuccessEventArgs : public FrameworkEventArgs<OpenUIFormSuccessEventArgs> {
public:
    GF_EVENT_ID(OpenUIFormSuccessEventArgs);
    // Borrowed: Clear only nulls the pointer and leaves the form alone. Delivery through Fire
    // comes in a later frame than the opening.
    UIForm* uiForm = nullptr;
    float duration = 0;
    std::any userData;
    static OpenUIFormSuccessEventArgs* Create(UIForm* form, float duration, std::any userData) {
        auto* e = New();
        e->uiForm = form;
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// There is no form to point to, so the request is described by its serial id, asset name and group
// name.
class OpenUIFormFailureEventArgs : public FrameworkEventArgs<OpenUIFormFailureEventArgs> {
public:
    GF_EVENT_ID(OpenUIFormFailureEventArgs);
    int serialId = 0;
    std::string uiFormAssetName;
    std::string uiGroupName;
    // Like the other plain fields it needs an initializer here, since Clear relies on it for the
    // reset.
    bool pauseCoveredUIForm = false;
    std::string errorMessage;
    std::any userData;
    static OpenUIFormFailureEventArgs* Create(int serialId, std::string assetName, std::string groupName,
                                              bool pauseCovered, std::string errorMessage, std::any userData) {
        auto* e = New();
        e->serialId = serialId;
        e->uiFormAssetName = std::move(assetName);
        e->uiGroupName = std::move(groupName);
        e->pauseCoveredUIForm = pauseCovered;
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Raised for a finished load; progress and dependencies have classes of their own, so a listener
// interested in the end alone is not called for each step.
class LoadSceneSuccessEventArgs : public FrameworkEventArgs<LoadSceneSuccessEventArgs> {
public:
    GF_EVENT_ID(LoadSceneSuccessEventArgs);
    std::string sceneAssetName;
    float duration = 0;
    std::any userData;
    static LoadSceneSuccessEventArgs* Create(std::string assetName, float duration, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Says which scene failed and why; a listener that starts several loads tells them apart by asset
// name or userData.
class LoadSceneFailureEventArgs : public FrameworkEventArgs<LoadSceneFailureEventArgs> {
public:
    GF_EVENT_ID(LoadSceneFailureEventArgs);
    std::string sceneAssetName;
    std::string errorMessage;
    std::any userData;
    static LoadSceneFailureEventArgs* Create(std::string assetName, std::string errorMessage, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// A snapshot of one moment: events queued with Fire reach handlers in a later frame, when the load
// may have moved on.
class LoadSceneUpdateEventArgs : public FrameworkEventArgs<LoadSceneUpdateEventArgs> {
public:
    GF_EVENT_ID(LoadSceneUpdateEventArgs);
    std::string sceneAssetName;
    float progress = 0;
    std::any userData;
    static LoadSceneUpdateEventArgs* Create(std::string assetName, float progress, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->progress = progress;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Names one dependency together with the running count, so loadedCount 3 and totalCount 8 stand
// for three of eight.
class LoadSceneDependencyAssetEventArgs : public FrameworkEventArgs<LoadSceneDependencyAssetEventArgs> {
public:
    GF_EVENT_ID(LoadSceneDependencyAssetEventArgs);
    std::string sceneAssetName;
    std::string dependencyAssetName;
    int loadedCount = 0;
    int totalCount = 0;
    std::any userData;
    static LoadSceneDependencyAssetEventArgs* Create(std::string assetName, std::string dependency, int loaded,
                                                     int total, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->dependencyAssetName = std::move(dependency);
        e->loadedCount = loaded;
        e->totalCount = total;
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Carries no duration, unlike the load successes.
class UnloadSceneSuccessEventArgs : public FrameworkEventArgs<UnloadSceneSuccessEventArgs> {
public:
    GF_EVENT_ID(UnloadSceneSuccessEventArgs);
    std::string sceneAssetName;
    std::any userData;
    static UnloadSceneSuccessEventArgs* Create(std::string assetName, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

// Carries no error text, unlike the other failure events; handlers get just the scene's asset name
// and the user datum.
class UnloadSceneFailureEventArgs : public FrameworkEventArgs<UnloadSceneFailureEventArgs> {
public:
    GF_EVENT_ID(UnloadSceneFailureEventArgs);
    std::string sceneAssetName;
    std::any userData;
    static UnloadSceneFailureEventArgs* Create(std::string assetName, std::any userData) {
        auto* e = New();
        e->sceneAssetName = std::move(assetName);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

#undef GF_EVENT_ID

}  // namespace gf
