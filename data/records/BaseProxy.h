#pragma once
// Root of the data proxies: one named model of the player record, kept for the process and stored
// as compact JSON in the settings store under the proxy's name.
#include <optional>
#include <string>
#include <string_view>

#include "shell/JsonHelper.h"

namespace gf {
class SettingComponent;
}

namespace RKGame {

class BaseProxy {
public:
    static constexpr const char* NAME = "Proxy";
    /// Where a stored text that could not be read is kept: the proxy's name plus this.
    static constexpr const char* DamagedSuffix = ".Damaged";

    explicit BaseProxy(std::string proxyName = {});
    virtual ~BaseProxy() = default;
    BaseProxy(const BaseProxy&) = delete;
    BaseProxy& operator=(const BaseProxy&) = delete;

    const std::string& ProxyName() const { return m_proxyName; }

    /// Called once, right after the proxy was put into the registry.
    virtual void OnRegister() = 0;
    /// Called after the proxy was taken out of the registry.
    virtual void OnRemove() {}
    /// Saves the record: by default the debounced write (ScheduleWrite); a proxy that must reach the
    /// disk at once, or not at all, says so in its override.
    virtual void Save() { ScheduleWrite(); }

protected:
    /// Asks for the debounced write of the model under the proxy's name. The write, when it runs,
    /// stores the model of the proxy registered under that name at that moment, then flushes.
    void ScheduleWrite();
    /// Flushes the whole settings store to disk (every key, not only this proxy's).
    static void FlushStore();
    /// Puts the model into the settings store's memory.
    virtual void WriteToStore() {}

    /// The model stored under the proxy's name; none when nothing is stored. A stored text that does
    /// not read as a T is moved to the side key with an error, so the caller starts a new record.
    template <class T>
    std::optional<T> ReadModel() {
        std::optional<std::string> text = StoredText();
        if (!text) return std::nullopt;
        try {
            return JsonHelper::ToObject<T>(*text);
        } catch (const std::exception& e) {
            KeepDamaged(*text, e.what());
            return std::nullopt;
        }
    }
    /// Puts the model's JSON text into the store's memory (no flush).
    template <class T>
    void WriteModel(const T& model) {
        WriteText(JsonHelper::Value(model));
    }

    std::string m_proxyName;

private:
    std::optional<std::string> StoredText();
    void KeepDamaged(const std::string& text, const std::string& why);
    void WriteText(const eng::OrderedJson& value);
};

}  // namespace RKGame
