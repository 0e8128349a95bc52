#pragma once
// The registry of the data proxies, by name. InitProxy makes the six proxies of the player record
// once every data table is in.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "data/records/BaseProxy.h"
#include "shell/Singleton.h"

namespace RKGame {

class UserProxy;
class ItemProxy;
class AdProxy;
class BuildingProxy;
class FactoryImprovementProxy;
class RecruitmentProxy;

class ProxyManager : public Singleton<ProxyManager> {
public:
    ProxyManager();
    /// Takes back the record readers InitProxy gave the tracking.
    virtual ~ProxyManager();

    /// Creates and registers the six proxies, each construction followed by its registration:
    /// user, item, ad, building, factory improvement ("FlowLineProxy"), recruitment.
    static void InitProxy();

    virtual void InitializeModel() {}
    /// Replaces a proxy of the same name (which gets no OnRemove), then calls OnRegister.
    void RegisterProxy(std::shared_ptr<BaseProxy> proxy);
    virtual BaseProxy* RetrieveProxy(const std::string& name) const;
    template <class T>
    T* RetrieveProxy(const std::string& name) const {
        BaseProxy* p = RetrieveProxy(name);
        auto* typed = dynamic_cast<T*>(p);
        if (p && !typed) WrongType(name);
        return typed;
    }
    virtual std::shared_ptr<BaseProxy> RemoveProxy(const std::string& name);
    virtual bool HasProxy(const std::string& name) const;

    /// The registered proxies; null before InitProxy.
    static RKGame::UserProxy* UserProxy();
    static RKGame::ItemProxy* ItemProxy();
    static RKGame::AdProxy* AdProxy();
    static RKGame::BuildingProxy* BuildingProxy();
    static RKGame::FactoryImprovementProxy* FactoryImprovementProxy();
    static RKGame::RecruitmentProxy* RecruitmentProxy();

private:
    static void WrongType(const std::string& name);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<BaseProxy>> m_ProxyMap;
};

}  // namespace RKGame
