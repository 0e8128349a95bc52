#pragma once
// The first screen. On the very first launch it shows the privacy agreement with a play button;
// once the player agrees (on later launches at once) it starts the services that may only run
// after consent and fills a progress bar. A full bar tells the preload procedure, stores the
// consent ("EULA") and posts ApplicationStart; the preload procedure closes the page as it leaves.
#include <any>
#include <string>

#include "engine/Object.h"
#include "shell/Constant.h"
#include "ui/SystemPages.h"
#include "ui/UGuiForm.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class Slider;
class Text;
}  // namespace eng

namespace RKGame {

class ProcedurePreload;

/// Registers the launch page and the mesh effects and link text its asset uses.
void RegisterLaunchPageTypes();

class LaunchPage : public UGuiForm {
    ENG_TYPE(LaunchPage, UGuiForm)

public:
    static constexpr const char* EulaKey = Constant::Setting::EULA;
    static constexpr const char* ActivateVersionKey = Constant::Setting::ActivateVersion;
    static constexpr const char* ActivateDateKey = Constant::Setting::ActivateDate;
    static constexpr const char* LaunchInterstitialKey = Constant::Setting::ABTestLaunchInterstitialVersion103;
    static constexpr const char* DefaultActivateVersion = "1.0.0";
    static constexpr float FinishedValue = 0.99f;  ///< the bar counts as full from here
    static constexpr const char* UserAgreementPath = "/merrowlin/user_agreement.html";
    static constexpr const char* PrivacyPolicyPath = "/merrowlin/privacy_policy.html";
    /// The publisher's site; the global configuration's "Publisher.Site" overrides it.
    static constexpr const char* DefaultPublisherSite = SystemPages::DefaultSite;

    static void Reflect(eng::Reflector<LaunchPage>& r);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    /// The play button: the player agrees. Ignored once loading has begun.
    void OnPlayButton();
    void OnEULA();
    void OnPP();
    /// Opens `link` in the system browser (for link-click events in the asset).
    void OnClickLink(const std::string& link);

    bool IsLaunching() const { return m_IsLaunching; }
    bool LoadingBegun() const { return m_LoadingBegun; }
    bool Finished() const { return m_Finished; }
    /// The bar's value, 0 to 1.
    float Progress() const { return m_progress; }
    float LoadingTime() const { return loadingTime; }
    ProcedurePreload* PreloadProcedure() const { return m_PreLoadState; }

private:
    void BeginLoading();
    void StartServicesAfterConsent();
    void FinishLoading();
    void WrapPolicyLine();
    static std::string PublisherSite();
    static std::string LocalDateTimeText();

    eng::Ref<eng::Slider> m_Process;  ///< the progress bar
    eng::Ref<eng::Button> playButton;
    eng::Ref<eng::Text> playText, loadingText, m_textShenming;
    eng::Ref<eng::Text> policyText_1, policyText_2, policyText_3, policyText_4;
    eng::Ref<eng::GameObject> firstLaunch;          ///< the agreement panel with the play button
    eng::Ref<eng::GameObject> policyTextContainer;  ///< the agreement line
    eng::Ref<eng::RectTransform> policyTextContainerRect;
    eng::Ref<eng::GameObject> policyTextContainer_2;  ///< the second line, for narrow screens
    eng::Ref<eng::Text> policyText_5;                 ///< the line's last piece
    float loadingTime = 4;                            ///< seconds for the bar to fill

    ProcedurePreload* m_PreLoadState = nullptr;  ///< the procedure that opened the page; lives for the process
    bool m_IsLaunching = false;                  ///< the bar is running
    bool m_LoadingBegun = false;                 ///< the player agreed during this opening
    bool m_Finished = false;
    float m_progress = 0;
    float mBeginTime = 0;  ///< the page's used time counts from the app's start
};

}  // namespace RKGame
