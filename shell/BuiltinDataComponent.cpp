#include "shell/BuiltinDataComponent.h"

#include "engine/GameObject.h"
#include "framework/LocalizationComponent.h"
#include "framework/Log.h"
#include "shell/GameEntry.h"

namespace RKGame {

void BuiltinDataComponent::Reflect(eng::Reflector<BuiltinDataComponent>& r) {
    r.Field("m_BuildInfoTextAsset", &BuiltinDataComponent::m_BuildInfoTextAsset)
        .Field("m_DefaultDictionaryTextAsset", &BuiltinDataComponent::m_DefaultDictionaryTextAsset)
        .Field("m_UpdateResourceFormTemplate", &BuiltinDataComponent::m_UpdateResourceFormTemplate);
}

void BuiltinDataComponent::InitBuildInfo() {
    if (m_BuildInfoTextAsset.empty()) {
        gf::Log::Info("Build info can not be found or empty.");
        return;
    }
    m_BuildInfo = BuildInfo::Parse(m_BuildInfoTextAsset);
    if (!m_BuildInfo) gf::Log::Warning("Parse build info failure.");
}

void BuiltinDataComponent::InitDefaultDictionary() {
    if (m_DefaultDictionaryTextAsset.empty()) {
        gf::Log::Info("Default dictionary can not be found or empty.");
        return;
    }
    gf::LocalizationComponent* localization = GameEntry::Localization();
    if (!localization || !localization->ParseData(m_DefaultDictionaryTextAsset))
        gf::Log::Warning("Parse default dictionary failure.");
}

}  // namespace RKGame
