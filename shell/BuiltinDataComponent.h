#pragma once
// The game's own framework component on the entry object: build information and a default dictionary.
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "framework/FrameworkComponent.h"
#include "shell/BuildInfo.h"

namespace RKGame {

class BuiltinDataComponent : public gf::FrameworkComponent {
    ENG_TYPE(BuiltinDataComponent, gf::FrameworkComponent)

public:
    static void Reflect(eng::Reflector<BuiltinDataComponent>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Parses the build information; a missing text or one that does not parse is only logged.
    void InitBuildInfo();
    /// Hands the default dictionary to the localisation component; failures are only logged.
    void InitDefaultDictionary();

    /// Null until InitBuildInfo succeeds.
    const BuildInfo* GetBuildInfo() const { return m_BuildInfo ? &*m_BuildInfo : nullptr; }
    eng::GameObject* UpdateResourceFormTemplate() const { return m_UpdateResourceFormTemplate.get(); }

    void SetBuildInfoText(std::string text) { m_BuildInfoTextAsset = std::move(text); }
    void SetDefaultDictionaryText(std::string text) { m_DefaultDictionaryTextAsset = std::move(text); }

private:
    std::string m_BuildInfoTextAsset;
    std::string m_DefaultDictionaryTextAsset;
    eng::Ref<eng::GameObject> m_UpdateResourceFormTemplate;
    std::optional<BuildInfo> m_BuildInfo;
};

}  // namespace RKGame
