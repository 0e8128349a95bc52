/*
 * Moves a proxy's record between memory and the settings store, under the proxy's name. Reading
 * runs from StoredText into ReadModel, and text that fails in either goes to KeepDamaged. A
 * delayed write runs from ScheduleWrite through the saving helper to WriteToStore, then flushes.
 */
#include "data/records/BaseProxy.h"

#include "engine/StoreHealth.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

BaseProxy::BaseProxy(std::string proxyName) : m_proxyName(proxyName.empty() ? std::string(NAME) : std::move(proxyName)) {}

void BaseProxy::FlushStore() { DataSavingHelper::FlushStore(); }

void BaseProxy::ScheduleWrite() {
    auto* helper = DataSavingHelper::Instance();
    if (!helper) {
        GameLog().Error("Saved record '{0}' could not be queued: no player runs.", m_proxyName);
        return;
    }
    // The operation captures the name, not the proxy, so it stays valid if the proxy is gone
    // before the delay ends; when the lookup finds none, nothing is written.
    helper->Save(m_proxyName, [name = m_proxyName] {
        if (BaseProxy* p = ProxyManager::Instance().RetrieveProxy(name)) {
            p->WriteToStore();
            FlushStore();
        }
    });
}

std::optional<std::string> BaseProxy::StoredText() {
    auto* setting = GameEntry::Setting();
    if (!setting || !setting->HasSetting(m_proxyName)) return std::nullopt;
    // The parsed value serves only as a check here; ReadModel parses the text again into its own
    // type.
    if (auto j = setting->GetObjectJson(m_proxyName); !j) {
        // Not a text, or not JSON: keep whatever is there as text.
        std::string raw = setting->GetString(m_proxyName);
        if (raw.empty()) raw = "<not a text>";
        KeepDamaged(raw, "the stored value is not JSON text");
        return std::nullopt;
    }
    return setting->GetString(m_proxyName);
}

void BaseProxy::KeepDamaged(const std::string& text, const std::string& why) {
    // The side key is fixed for each record, such as "AdProxy.Damaged", so a later damaged text
    // replaces an earlier one.
    std::string sideKey = m_proxyName;
    sideKey.append(DamagedSuffix);
    if (auto* setting = GameEntry::Setting()) setting->SetString(sideKey, text);
    GameLog().Error("Saved record '{0}' could not be read ({1}); it is kept under '{2}' and a new record starts.", m_proxyName, why,
                    sideKey);
    eng::StoreHealth::KeptAside(m_proxyName);
}

void BaseProxy::WriteText(const eng::OrderedJson& value) {
    if (auto* setting = GameEntry::Setting()) setting->SetObjectJson(m_proxyName, value);
}

}  // namespace RKGame
