/*
 * Settles the start-up settings and hands over to ProcedurePreload. OnEnter does the work in one
 * go and sets m_InitResourcesComplete; the first OnUpdate after it changes state. The language
 * must be settled here because ProcedurePreload builds the name of its dictionary from it.
 */
#include "game/ProcedureLaunch.h"

#include <algorithm>

#include "data/SoundExtension.h"
#include "framework/BaseComponent.h"
#include "framework/LocalizationComponent.h"
#include "framework/SettingComponent.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "game/ProcedurePreload.h"

namespace RKGame {
namespace {
constexpr const char* kLanguageKey = "Setting.Language";
constexpr const char* kQualityKey = "Setting.QualityLevel";
}  // namespace

void ProcedureLaunch::OnEnter(gf::ProcedureOwner& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    if (BuiltinDataComponent* builtin = GameEntry::BuiltinData()) builtin->InitBuildInfo();
    InitLanguageSettings();
    InitQualitySettings();
    InitSoundSettings();
    // The resources folder needs no preparation.
    m_InitResourcesComplete = true;
}

void ProcedureLaunch::OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!m_InitResourcesComplete) return;
    ChangeState<ProcedurePreload>(procedureOwner);
}

// Picks one language from, in falling order, the editor's setting, the launch language, the stored
// one and the one localization already holds. With French stored and German asked for at launch,
// German is shown and French stays stored for the next start.
void ProcedureLaunch::InitLanguageSettings() {
    gf::BaseComponent* base = GameEntry::Base();
    gf::LocalizationComponent* localization = GameEntry::Localization();
    gf::SettingComponent* setting = GameEntry::Setting();
    if (!localization || !setting) {
        GameLog().Error("Init language settings failure: the localisation or setting component is missing.");
        return;
    }
    // The editor's choice stands; localization is not touched.
    if (base && base->EditorLanguage() != gf::Language::Unspecified) return;

    const auto supported = [](gf::Language l) {
        return std::find(supportLanguage.begin(), supportLanguage.end(), l) != supportLanguage.end();
    };
    gf::Language language = localization->GetLanguage();
    if (s_LaunchLanguage != gf::Language::Unspecified) {
        language = s_LaunchLanguage;
        if (!supported(language)) {
            GameLog().Warning("Language '{0}' has no dictionary; English is shown.", gf::LanguageName(language));
            language = gf::Language::English;
        }
    } else {
        // A missing or unreadable stored name leaves the language localization started with.
        if (setting->HasSetting(kLanguageKey))
            if (auto parsed = gf::ParseLanguage(setting->GetString(kLanguageKey))) language = *parsed;
        // Only the fallback is stored. A supported language found without a stored one is used but
        // not saved, so the next start looks again.
        if (!supported(language)) {
            language = gf::Language::English;
            setting->SetString(kLanguageKey, gf::LanguageName(language));
            setting->Save();
        }
    }
    localization->SetLanguage(language);
    GameLog().Info("Init language settings complete, current language is '{0}'.", gf::LanguageName(language));
}

// Without a setting component or a stored value the level is DefaultQualityLevel, 5.
void ProcedureLaunch::InitQualitySettings() {
    gf::SettingComponent* setting = GameEntry::Setting();
    s_QualityLevel = setting ? setting->GetInt(kQualityKey, DefaultQualityLevel) : DefaultQualityLevel;
    GameLog().Info("Init quality settings complete.");
}

void ProcedureLaunch::InitSoundSettings() {
    // The helper logs "Init sound settings complete." itself.
    if (gf::SoundComponent* sound = GameEntry::Sound())
        SoundExtension::InitSoundSettings(*sound);
    else
        GameLog().Error("Init sound settings failure: the sound component is missing.");
}

// The launch language and quality level are static and outlast the reset.
void ProcedureLaunch::Clear() {
    ProcedureBase::Clear();
    m_InitResourcesComplete = false;
}

}  // namespace RKGame
