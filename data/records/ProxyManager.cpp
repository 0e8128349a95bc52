#include "data/records/ProxyManager.h"

#include "data/records/AdProxy.h"
#include "data/records/BuildingProxy.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/RecruitmentProxy.h"
#include "data/records/UserProxy.h"
#include "services/TLog.h"
#include "shell/GameLog.h"

namespace RKGame {

ProxyManager::ProxyManager() { InitializeModel(); }

ProxyManager::~ProxyManager() {
    TLog::SetLevelSource({});
    TLog::SetCoinsSource({});
}

void ProxyManager::InitProxy() {
    ProxyManager& m = Instance();
    // Later proxies read what earlier ones fetched (the level, the "Level" table).
    m.RegisterProxy(std::make_shared<RKGame::UserProxy>());
    m.RegisterProxy(std::make_shared<RKGame::ItemProxy>());
    m.RegisterProxy(std::make_shared<RKGame::AdProxy>());
    m.RegisterProxy(std::make_shared<RKGame::BuildingProxy>());
    m.RegisterProxy(std::make_shared<RKGame::FactoryImprovementProxy>());
    m.RegisterProxy(std::make_shared<RKGame::RecruitmentProxy>());
    TLog::SetLevelSource([] {
        auto* user = UserProxy();
        return user ? user->Level() : 0;
    });
    TLog::SetCoinsSource([]() -> int64_t {
        auto* items = ItemProxy();
        return items ? items->ItemCount(ItemProxy::kCoinId) : 0;
    });
}

void ProxyManager::RegisterProxy(std::shared_ptr<BaseProxy> proxy) {
    if (!proxy) return;
    BaseProxy* p = proxy.get();
    std::shared_ptr<BaseProxy> replaced;  // released outside the lock
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_ProxyMap[p->ProxyName()];
        replaced = std::move(slot);
        slot = std::move(proxy);
    }
    p->OnRegister();
}

BaseProxy* ProxyManager::RetrieveProxy(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_ProxyMap.find(name);
    return it == m_ProxyMap.end() ? nullptr : it->second.get();
}

std::shared_ptr<BaseProxy> ProxyManager::RemoveProxy(const std::string& name) {
    std::shared_ptr<BaseProxy> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ProxyMap.find(name);
        if (it == m_ProxyMap.end()) return nullptr;
        removed = std::move(it->second);
        m_ProxyMap.erase(it);
    }
    removed->OnRemove();
    return removed;
}

bool ProxyManager::HasProxy(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    return m_ProxyMap.count(name) != 0;
}

void ProxyManager::WrongType(const std::string& name) {
    GameLog("ProxyManager").Error("the proxy '{0}' is not of the class asked for.", name);
}

namespace {
template <class T>
T* Registered(const char* name) {
    return ProxyManager::Instance().RetrieveProxy<T>(name);
}
}  // namespace

RKGame::UserProxy* ProxyManager::UserProxy() { return Registered<RKGame::UserProxy>(RKGame::UserProxy::NAME); }
RKGame::ItemProxy* ProxyManager::ItemProxy() { return Registered<RKGame::ItemProxy>(RKGame::ItemProxy::NAME); }
RKGame::AdProxy* ProxyManager::AdProxy() { return Registered<RKGame::AdProxy>(RKGame::AdProxy::NAME); }
RKGame::BuildingProxy* ProxyManager::BuildingProxy() {
    return Registered<RKGame::BuildingProxy>(RKGame::BuildingProxy::NAME);
}
RKGame::FactoryImprovementProxy* ProxyManager::FactoryImprovementProxy() {
    return Registered<RKGame::FactoryImprovementProxy>(RKGame::FactoryImprovementProxy::NAME);
}
RKGame::RecruitmentProxy* ProxyManager::RecruitmentProxy() {
    return Registered<RKGame::RecruitmentProxy>(RKGame::RecruitmentProxy::NAME);
}

}  // namespace RKGame
