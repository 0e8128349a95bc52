/*
 * Holds two texts and parses them on request: build information into its own member, the
 * dictionary into the localisation component. The texts must be set, by reflection or the setters,
 * before the matching Init call.
 */
#include "shell/BuiltinDataComponent.h"

#include "engine/GameObject.h"
#include "framework/LocalizationComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

void BuiltinDataComponent::Reflect(eng::Reflector<BuiltinDataComponent>& r) {
    r.Field("m_BuildInfoTextAsset", &BuiltinDataComponent::m_BuildInfoTextAsset)
        .Field("m_DefaultDictionaryTextAsset", &BuiltinDataComponent::m_DefaultDictionaryTextAsset)
        .Field("m_UpdateResourceFormTemplate", &BuiltinDataComponent::m_UpdateResourceFormTemplate);
}

void BuiltinDataComponent::InitBuildInfo() {
    if (m_BuildInfoTextAsset.empty()) {
        GameLog().Info("Build info can not be found or empty.");
        return;
    }
    // A failed parse also clears the result of an earlier successful one.
    m_BuildInfo = BuildInfo::Parse(m_BuildInfoTextAsset);
    if (!m_BuildInfo) GameLog().Warning("Parse build info failure.");
}

void BuiltinDataComponent::InitDefaultDictionary() {
    if (m_DefaultDictionaryTextAsset.empty()) {
        GameLog().Info("Default dictionary can not be found or empty.");
        return;
    }
    gf::LocalizationComponent* localization = GameEntry::Localization();
    // A missing localisation component and a failed parse end in the same warning.
    if (!localization || !localization->ParseData(m_DefaultDictionaryTextAsset))
        GameLog().Warning("Parse default dictionary failure.");
}

}  // namespace RKGame
