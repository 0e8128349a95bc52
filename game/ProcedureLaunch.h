#pragma once
// The first procedure: build information, language, quality and the sound groups' settings.
#include <array>

#include "framework/Language.h"
#include "shell/ProcedureBase.h"

namespace RKGame {

class ProcedureLaunch : public ProcedureBase {
public:
    /// Procedures come from the reference pool: a reused one starts as new.
    void Clear() override;
    static constexpr std::array<gf::Language, 10> supportLanguage = {
        gf::Language::English, gf::Language::Japanese,   gf::Language::German,  gf::Language::PortuguesePortugal,
        gf::Language::Spanish, gf::Language::Indonesian, gf::Language::Russian, gf::Language::Thai,
        gf::Language::Korean,  gf::Language::French};
    static constexpr int DefaultQualityLevel = 5;

    bool UseNativeDialog() const override { return true; }

    void OnEnter(gf::ProcedureOwner& procedureOwner) override;
    void OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

    /// A language asked for on the host's command line: wins over the stored and the system language
    /// and is not stored; Unspecified (the default) leaves the choice to them.
    static void SetLaunchLanguage(gf::Language language) { s_LaunchLanguage = language; }
    static gf::Language LaunchLanguage() { return s_LaunchLanguage; }

    /// The quality level chosen at start-up (the renderer has one level only).
    static int QualityLevel() { return s_QualityLevel; }

private:
    void InitLanguageSettings();
    void InitQualitySettings();
    void InitSoundSettings();

    bool m_InitResourcesComplete = false;
    static inline int s_QualityLevel = DefaultQualityLevel;
    static inline gf::Language s_LaunchLanguage = gf::Language::Unspecified;
};

}  // namespace RKGame
