/*
 * Runs the launch screen from opening to the moment the game may start. A player whose agreement
 * is stored goes straight to loading; others first see a panel and must press play. Both ways meet
 * in BeginLoading, which starts the services and the progress bar. OnUpdate then fills the bar by
 * elapsed time, not by measured work, and FinishLoading informs the preload procedure, stores the
 * agreement and announces the application start. The flags for loading begun and launching keep
 * these steps from running twice in one opening.
 */
#include "game/LaunchPage.h"

#include <cstdio>

#include "ads/AdManager.h"
#include "ads/AdsExt.h"
#include "ads/DravoTuCache.h"
#include "android/Permission.h"
#include "data/GameUtil.h"
#include "data/LocalizationText.h"
#include "data/TimeUtil.h"
#include "engine/CrashReporter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "engine/input/Device.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/SystemPages.h"
#include "framework/SettingComponent.h"
#include "framework/UIComponent.h"
#include "services/ABTestManager.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "game/MainController.h"
#include "game/ProcedurePreload.h"
#include "ui/Gradient.h"
#include "ui/HyperlinkText.h"
#include "ui/ModifiedShadow.h"
#include "ui/Underline.h"

namespace RKGame {

// RegisterGameTypes calls this. App::RegisterTypes has by then registered the localization types
// itself, so registering a type twice has to stay harmless.
void RegisterLaunchPageTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
    eng::RegisterType<Gradient>();
    eng::RegisterType<ModifiedShadow>();
    eng::RegisterType<BoxOutline>();
    eng::RegisterType<CircleOutline>();
    eng::RegisterType<Outline8>();
    eng::RegisterType<Underline>();
    eng::RegisterType<HyperlinkText>();
    eng::RegisterType<LaunchPage>();
    eng::RegisterType<AdManager>();
}

namespace {

void Track(const char* eventName, const std::vector<BoxedValue>& parameters = {}) {
    TLog::Add(TrackingPointPath::Login, eventName, parameters);
}

/// One step of the start-up after consent; a failing service is reported and the others still start.
template <class Fn>
void StartStep(const char* label, Fn&& fn) {
    // Each service gets its own try block, so an exception ends only that step. Only exceptions
    // derived from std::exception are caught; anything else leaves StartStep and skips the steps
    // after it.
    try {
        fn();
    } catch (const std::exception& e) {
        GameLog().Error("LaunchPage start-up failed: {0}: {1}", label, e.what());
        eng::CrashReporter::ReportException(label, e.what());
    }
}

// std::any_cast matches the exact stored type and does not follow inheritance, so a pointer stored
// as either base type has to be asked for as that type and then cast down. Empty data, another
// type or a different procedure gives null.
ProcedurePreload* PreloadFrom(const std::any& userData) {
    if (!userData.has_value()) return nullptr;
    if (auto* p = std::any_cast<ProcedurePreload*>(&userData)) return *p;
    if (auto* p = std::any_cast<ProcedureBase*>(&userData)) return dynamic_cast<ProcedurePreload*>(*p);
    if (auto* p = std::any_cast<gf::ProcedureBase*>(&userData)) return dynamic_cast<ProcedurePreload*>(*p);
    return nullptr;
}

}  // namespace

// These strings are the names under which the asset reaches the members and methods, so changing
// one breaks the link without any compile error.
void LaunchPage::Reflect(eng::Reflector<LaunchPage>& r) {
    r.Field("m_Process", &LaunchPage::m_Process)
        .Field("playButton", &LaunchPage::playButton)
        .Field("playText", &LaunchPage::playText)
        .Field("loadingText", &LaunchPage::loadingText)
        .Field("m_textShenming", &LaunchPage::m_textShenming)
        .Field("policyText_1", &LaunchPage::policyText_1)
        .Field("policyText_2", &LaunchPage::policyText_2)
        .Field("policyText_3", &LaunchPage::policyText_3)
        .Field("policyText_4", &LaunchPage::policyText_4)
        .Field("firstLaunch", &LaunchPage::firstLaunch)
        .Field("policyTextContainer", &LaunchPage::policyTextContainer)
        .Field("policyTextContainer_2", &LaunchPage::policyTextContainer_2)
        .Field("policyText_5", &LaunchPage::policyText_5)
        .Field("loadingTime", &LaunchPage::loadingTime)
        .Method("OnPlayButton", &LaunchPage::OnPlayButton)
        .Method("OnEULA", &LaunchPage::OnEULA)
        .Method("OnPP", &LaunchPage::OnPP)
        .Method("OnClickLink", &LaunchPage::OnClickLink);
}

// A missing bar or panel is logged but does not stop the page, which is why later code checks
// these references again before each use.
void LaunchPage::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    if (eng::Slider* bar = m_Process.get())
        bar->gameObject()->SetActive(false);
    else
        GameLog("LaunchPage").Error("the asset has no progress bar (m_Process)");
    if (eng::GameObject* panel = firstLaunch.get())
        panel->SetActive(false);
    else
        GameLog("LaunchPage").Error("the asset has no first-launch panel (firstLaunch)");

    // Without the procedure the page still runs; FinishLoading then just skips the call to it.
    // Missing user data is accepted silently, while data of the wrong kind is logged.
    m_PreLoadState = PreloadFrom(userData);
    if (!m_PreLoadState && userData.has_value())
        GameLog("LaunchPage").Error("the user data is not the preload procedure");

    m_progress = 0;
    if (eng::Slider* bar = m_Process.get()) bar->set_value(0);
    m_IsLaunching = false;
    // Kept here so that WrapPolicyLine, which runs every frame, needs no cast.
    if (eng::GameObject* container = policyTextContainer.get())
        policyTextContainerRect = dynamic_cast<eng::RectTransform*>(container->transform());
}

void LaunchPage::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Cleared on every opening; otherwise the play button would stay dead on a page that had
    // already loaded once.
    m_LoadingBegun = false;
    m_Finished = false;
    Track("OnEnterLoginScene");

    gf::SettingComponent* setting = GameEntry::Setting();
    // A missing settings component counts as not agreed, so the panel is shown.
    const bool agreed = setting && setting->GetBool(EulaKey, false);
    if (agreed) {
        if (eng::GameObject* panel = firstLaunch.get()) panel->SetActive(false);
        BeginLoading();
        // Fills in the default only when no version is stored; a version recorded on the
        // first-launch path below is kept.
        if (eng::PlayerPrefs::GetString(ActivateVersionKey).empty())
            eng::PlayerPrefs::SetString(ActivateVersionKey, DefaultActivateVersion);
        return;
    }

    // Loading does not begin on this path; it waits for OnPlayButton. The agreement is not stored
    // yet either, so a player who quits before the bar is full comes through here again and these
    // values are written anew.
    if (eng::GameObject* panel = firstLaunch.get()) panel->SetActive(true);
    eng::PlayerPrefs::SetInt(LaunchInterstitialKey, 1);
    eng::PlayerPrefs::SetString(ActivateVersionKey, eng::AppInfo::version());
    eng::PlayerPrefs::SetString(ActivateDateKey, LocalDateTimeText());
    GameUtil::RecordCreateAccountTime();
    Track("LoginViewShowEnterButton");
}

void LaunchPage::OnClose(bool isShutdown, const std::any& userData) {
    UGuiForm::OnClose(isShutdown, userData);
    // Stops the bar, so a page closed early cannot reach FinishLoading through a later update.
    m_IsLaunching = false;
    Track("LoginViewFinishLoading");
    Track("OnLoginViewHide",
          {BoxedValue(std::string("usedTime")), BoxedValue(TimeUtil::PlinthTime2MS(eng::Time::time() - mBeginTime))});
}

void LaunchPage::OnPlayButton() {
    // A second tap, or a tap on a panel still fading out, must not start everything again.
    if (m_LoadingBegun) return;
    Track("LoginViewClickEnterButton");
    BeginLoading();
}

// Shared by the stored-agreement path and the play button. The flag is set first, so further taps
// are ignored from here on.
void LaunchPage::BeginLoading() {
    m_LoadingBegun = true;
    if (eng::GameObject* panel = firstLaunch.get()) panel->SetActive(false);
    if (eng::Slider* bar = m_Process.get()) bar->gameObject()->SetActive(true);
    m_IsLaunching = true;
    Track("LoginViewBeginLoading");
    StartServicesAfterConsent();
}

void LaunchPage::StartServicesAfterConsent() {
    // Release builds keep the console quiet; the file log and listeners still receive every line.
    eng::Debug::SetEchoToStderr(false);
    // The privacy state is passed on before the ad managers and the A/B parameters are started, so
    // keep this step first.
    StartStep("SetPrivacyPolicyState", [] { AdsExt::Instance().SetPrivacyPolicyState(true); });
    StartStep("RequestUserPermissions", [] {
        eng::Permission::RequestUserPermissions({eng::Permission::ExternalStorageWrite,
                                                 eng::Permission::ExternalStorageRead, eng::Permission::FineLocation,
                                                 eng::Permission::CoarseLocation});
    });
    StartStep("AdManager.Init", [] {
        if (AdManager* ads = AdManager::Instance())
            ads->Init();
        else
            GameLog("LaunchPage").Error("no ads manager");
    });
    StartStep("DravoTuCache.Init", [] { DravoTuCache::Instance().Init(MainController::Main()); });
    StartStep("ABTestManager.Init", [] { ABTestManager::Instance().Init(); });
    // Runs outside StartStep, so an exception from it would reach the caller of BeginLoading.
    eng::CrashReporter::Start();
}

void LaunchPage::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    // With a loadingTime of 4 and frames of 0.1 seconds, each frame adds 0.025, so the bar is full
    // after about 40 frames. The cap at 1 absorbs a long last frame.
    if (m_IsLaunching) {
        // A bar without a length fills at once.
        m_progress = loadingTime > 0 ? std::min(1.0f, m_progress + elapseSeconds / loadingTime) : 1.0f;
        if (eng::Slider* bar = m_Process.get()) bar->set_value(m_progress);
        if (m_progress >= FinishedValue) FinishLoading();
    }
    // Runs whether or not the bar is moving, so the line is also wrapped while the panel waits for
    // the player, and a width that changes later is still noticed.
    WrapPolicyLine();
}

void LaunchPage::FinishLoading() {
    // Cleared first, so OnUpdate cannot enter this method again on the next frame.
    m_IsLaunching = false;
    m_Finished = true;
    if (m_PreLoadState) m_PreLoadState->LoadingFinish();
    // The agreement is written and saved before the event goes out, so listeners to the
    // application start already find it set.
    if (gf::SettingComponent* setting = GameEntry::Setting()) {
        setting->SetBool(EulaKey, true);
        setting->Save();
    }
    EventManager::Instance().NotifyEvent(Constant::Event::ApplicationStart, EventManager::EmptyArgs());
}

void LaunchPage::WrapPolicyLine() {
    eng::RectTransform* container = policyTextContainerRect.get();
    eng::GameObject* secondLine = policyTextContainer_2.get();
    eng::Text* lastPiece = policyText_5.get();
    gf::UIComponent* ui = GameEntry::UI();
    if (!container || !secondLine || !lastPiece || !ui || ui->InstanceRootCount() == 0) return;
    eng::RectTransform* root = ui->InstanceRoot(0);
    // The line is wrapped only when it is wider than the UI root: with a root of 1080, a container
    // of 1200 wraps and one of exactly 1080 does not.
    if (!root || container->sizeDelta().x <= root->sizeDelta().x) return;
    // The parent check makes the move happen once, although this is reached every frame. Nothing
    // here moves the piece back if the line becomes narrower.
    if (lastPiece->transform()->parent() != secondLine->transform())
        lastPiece->transform()->SetParent(secondLine->transform(), false);
}

// PublisherSite returns a new string, so appending the path changes only that temporary.
void LaunchPage::OnEULA() { eng::Application::OpenURL(PublisherSite().append(UserAgreementPath)); }

void LaunchPage::OnPP() { eng::Application::OpenURL(PublisherSite().append(PrivacyPolicyPath)); }

void LaunchPage::OnClickLink(const std::string& link) { eng::Application::OpenURL(link); }

std::string LaunchPage::PublisherSite() { return SystemPages::PublisherSite(); }

std::string LaunchPage::LocalDateTimeText() {
    // The device culture's general form, e.g. "12/26/2026 3:05:09 AM".
    const eng::LocalDateTime now = eng::WallClock::Now();
    // Turns the 24-hour clock into 12 hours: 0 and 12 both become 12, and 15 becomes 3.
    const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
    char text[48];
    // Only minutes and seconds are padded to two digits. An ordinary date needs at most 22
    // characters, and snprintf cuts off anything beyond the buffer.
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", now.month, now.day, now.year, hour12, now.minute,
                  now.second, now.hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace RKGame
