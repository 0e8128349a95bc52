/*
 * Builds a debug form at run time from prefabs, with a button for each command and a toggle for
 * each setting flag, and routes every click back to the dialog through callbacks. The one input
 * field is shared: commands, the step buttons and the splash request all read their integer
 * through FieldValue. Toggle labels are not held as state but re-read from the settings after a
 * click. OnInit must run before the buttons exist, OnOpen puts a number in the field, and OnUpdate
 * feeds the frame-rate title. Ad results only reach the log.
 */
#include "screens/DebugDialog.h"

#include <charconv>

#include "ads/AdManager.h"
#include "ads/AdsExt.h"
#include "ads/DravoHelper.h"
#include "ads/DravoTuCache.h"
#include "ads/InterAdUtils.h"
#include "ads/ZNAdManager.h"
#include "data/CUtility.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "framework/Text.h"
#include "screens/DebugHandler.h"
#include "screens/PomtrixBackDoorUI.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

// Accepts a string only when the whole of it is one decimal int: "-12" gives -12, while "12a",
// "+5", " 5", the empty string and a number too large for int all give nullopt. from_chars stops
// at the first character it can't use, so the check of p against end is what rejects trailing
// text.
std::optional<int> ParseInt(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

void Log(const std::string& line) { GameLog().Info(line); }

}  // namespace

void TintSelected(eng::Image* image, bool selected) {
    if (image) image->set_color(selected ? eng::Color(1, 0.92f, 0.016f, 1) : eng::Color::white());
}

// ---- buttons

void DebugButton::Reflect(eng::Reflector<DebugButton>& r) {
    r.Field("text", &DebugButton::text).Field("actionBtn", &DebugButton::actionBtn);
}

// Each call adds a listener and removes none, so call it once per button; a second call would make
// one click run both callbacks.
void DebugButton::Init(const std::string& str, std::function<void(const std::string&)> callback) {
    cmd = str;
    if (eng::Text* label = text.get()) label->set_text(str);
    // The listener holds a Ref and tests it at click time rather than capturing this, so a click
    // that finds no button does nothing.
    eng::Ref<DebugButton> self(this);
    if (eng::Button* b = actionBtn.get())
        b->onClick.AddListener([self, callback] {
            // cmd is read from the component at click time, not captured when the listener is
            // made.
            if (DebugButton* me = self.get(); me && callback) callback(me->cmd);
        });
}

void DebugStatusButton::Reflect(eng::Reflector<DebugStatusButton>& r) {
    r.Field("groupText", &DebugStatusButton::groupText)
        .Field("btn", &DebugStatusButton::btn)
        .Field("btnImage", &DebugStatusButton::btnImage);
}

// Keeps its own copy of data, so the button doesn't depend on the caller's storage. Refresh runs
// straight away to give the label its first text. A click changes nothing here: it only hands
// statusData to the callback, and the owner flips the flag and calls Refresh.
void DebugStatusButton::Init(const DebugStatusData& data, std::function<void(const DebugStatusData&)> callback) {
    statusData = data;
    Refresh();
    eng::Ref<DebugStatusButton> self(this);
    if (eng::Button* b = btn.get())
        b->onClick.AddListener([self, callback] {
            if (DebugStatusButton* me = self.get(); me && callback) callback(me->statusData);
        });
}

void DebugStatusButton::Refresh() {
    gf::SettingComponent* setting = GameEntry::Setting();
    // Without a settings component, or with a flag that was never stored, the toggle reads as off.
    const bool on = setting && setting->GetBool(statusData.Flag, false);
    if (eng::Text* label = groupText.get())
        label->set_text(on ? statusData.OnStatusDescription : statusData.OffStatusDescription);
}

// Selection is only a tint and a bool, separate from the stored flag that picks the label. The
// bool changes even when there is no image to tint.
void DebugStatusButton::SetSelected(bool selected) {
    isSelected = selected;
    TintSelected(btnImage.get(), selected);
}

void DebugABTestButton::Reflect(eng::Reflector<DebugABTestButton>& r) {
    r.Field("groupText", &DebugABTestButton::groupText)
        .Field("btn", &DebugABTestButton::btn)
        .Field("btnImage", &DebugABTestButton::btnImage);
}

void DebugABTestButton::Init(int index, std::function<void(int, bool)> callback) {
    abtestIndex = index;
    // Index 0 is labelled as the control group and the others as numbered experiment groups, so 2
    // gives "实验组2".
    if (eng::Text* label = groupText.get())
        label->set_text(index == 0 ? "对照组" : gf::Text::Format("实验组{0}", index));
    eng::Ref<DebugABTestButton> self(this);
    if (eng::Button* b = btn.get())
        b->onClick.AddListener([self, callback] {
            // Passes the selection as it stands before the click; the callback has to call
            // SetSelected if the click should change it.
            if (DebugABTestButton* me = self.get(); me && callback) callback(me->abtestIndex, me->isSelected);
        });
}

void DebugABTestButton::SetSelected(bool selected) {
    isSelected = selected;
    TintSelected(btnImage.get(), selected);
}

// ---- the console

void DebugDialog::Reflect(eng::Reflector<DebugDialog>& r) {
    r.Field("paramsField", &DebugDialog::paramsField)
        .Field("titleText", &DebugDialog::titleText)
        .Field("paramsBtnRoot", &DebugDialog::paramsBtnRoot)
        .Field("statusBtnRoot", &DebugDialog::statusBtnRoot)
        .Field("btnPref", &DebugDialog::btnPref)
        .Field("statusBtnPref", &DebugDialog::statusBtnPref)
        .Method("OnClickParamBtn", &DebugDialog::OnClickParamBtn)
        .Method("OnRewardAd", &DebugDialog::OnRewardAd)
        .Method("OnFullScreenAd", &DebugDialog::OnFullScreenAd)
        .Method("OnSwitchScreenAd", &DebugDialog::OnSwitchScreenAd)
        .Method("OnSplashAd", &DebugDialog::OnSplashAd)
        .Method("Dump", &DebugDialog::Dump);
}

void DebugDialog::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    eng::Ref<DebugDialog> self(this);
    // One button per command, in the order of CMDS. A button that can't be instantiated is skipped
    // and the rest are still made.
    for (const std::string& cmd : DebugHandler::Instance().CMDS) {
        DebugButton* button = CUtility::Mono::Instantiate(btnPref.get(), paramsBtnRoot.get());
        if (!button) continue;
        button->Init(cmd, [self](const std::string& c) {
            if (DebugDialog* me = self.get()) me->OnSendCmd(c);
        });
    }
    // Must come before the loop below, which makes one toggle per entry. To add a toggle, push
    // another entry here with its flag, its label when on and its label when off.
    debugStatusDatas.push_back(DebugStatusData::Create(kSkipRewardedAdFlag, "跳过激励广告", "不跳过激励广告"));
    for (const DebugStatusData& data : debugStatusDatas) {
        DebugStatusButton* toggle = CUtility::Mono::Instantiate(statusBtnPref.get(), statusBtnRoot.get());
        if (!toggle) continue;
        toggle->Init(data, [self](const DebugStatusData& d) {
            if (DebugDialog* me = self.get()) me->OnStatusBtnClick(d);
        });
        // Kept so that RefreshStatusButtons can reach every toggle later.
        debugStatusButtons.emplace_back(toggle);
    }
}

void DebugDialog::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Starts the field at a valid integer, so the step buttons work at once; OnClickParamBtn does
    // nothing while the text doesn't parse.
    if (eng::InputField* field = paramsField.get()) field->set_text("0");
}

void DebugDialog::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    const float dt = eng::Time::deltaTime();
    _timeLeft -= dt;
    if (dt > 0) _accum += eng::Time::timeScale() / dt;  // a paused frame has no rate
    ++_frames;
    if (_timeLeft <= 0) {
        eng::Debug::Log(gf::Text::Format("{0}__{1}", _accum, _frames));
        // _frames was raised above, so it is at least 1 here and the division is defined.
        fpsFormat = gf::Text::Format("{0:F2}FPS", _accum / float(_frames));
        _accum = 0;
        _frames = 0;
        _timeLeft = _updateInterval;
    }
    if (eng::Text* title = titleText.get()) title->set_text(fpsFormat);
}

// A missing field and text that isn't an integer both give nullopt, and each caller picks its own
// fallback: 0 for commands, no change for the step buttons, the default id for the splash ad.
std::optional<int> DebugDialog::FieldValue() const {
    const eng::InputField* field = paramsField.get();
    return field ? ParseInt(field->text()) : std::nullopt;
}

void DebugDialog::OnSendCmd(const std::string& cmd) {
    DebugHandler::Instance().DoIntDebug(cmd, FieldValue().value_or(0));
}

void DebugDialog::OnStatusBtnClick(const DebugStatusData& data) {
    // Flips the stored value. An unset flag reads as false, so the first click stores true. The
    // refresh comes after the write because the labels are read back from the settings.
    if (gf::SettingComponent* setting = GameEntry::Setting())
        setting->SetBool(data.Flag, !setting->GetBool(data.Flag, false));
    RefreshStatusButtons();
}

void DebugDialog::RefreshStatusButtons() {
    for (auto& button : debugStatusButtons)
        if (DebugStatusButton* b = button.get()) b->Refresh();
}

void DebugDialog::OnClickParamBtn(int count) {
    // A value implies that the field exists, so paramsField needs no second check. With "7" in the
    // field, a count of -10 leaves "-3".
    if (auto value = FieldValue()) paramsField->set_text(std::to_string(*value + count));
}

void DebugDialog::OnRewardAd() {
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    // These callbacks capture nothing from the dialog, so they can run after it has gone.
    ads->ShowRewardedAD(
        "debug_dialog_reward",
        [](const std::string& info) { Log("DravoTuCache debug dialog reward ad shown callback " + info); },
        [](const std::string& info) { Log("DravoTuCache debug dialog reward ad click callback " + info); },
        [](const std::string& info) { Log("DravoTuCache debug dialog reward ad close callback " + info); },
        [](const std::string& first, const std::string& second) {
            Log("DravoTuCache debug dialog reward ad reward callback " + first + " " + second);
        },
        [](const std::string& info, int code) {
            Log(gf::Text::Format("{0} debug dialog reward ad fail callback {1} {2}", "DravoTuCache", info, code));
        });
}

void DebugDialog::OnFullScreenAd() {
    if (ZNAdManager* ads = ZNAdManager::Instance())
        ads->showInterstitialAD("debug_dialog_fullscreen", [](const std::string& info) {
            Log("DravoTuCache debug dialog fullscreen ad close callback " + info);
        });
}

void DebugDialog::OnSwitchScreenAd() {
    if (AdManager* ads = AdManager::Instance()) ads->StartSplashAd();
}

void DebugDialog::OnSplashAd() {
    const int parsed = FieldValue().value_or(0);
    // 0 stands for "not given": an empty field, unreadable text and a typed 0 all fall back to
    // kDefaultSplashTu.
    const int tu = parsed == 0 ? kDefaultSplashTu : parsed;
    // A cached ad is shown right away; otherwise it is loaded first and shown from the listener's
    // success callback.
    if (DravoTuCache::Instance().HasCacheTu(tu)) {
        DoShowSplash(tu);
        return;
    }
    eng::Ref<DebugDialog> self(this);
    AdsExt::Instance().LoadSplashAd(tu, std::make_shared<DravoHelper::DVAdLoadListener>(
                                            [self, tu] {
                                                Log("DravoTuCache load splash ad done");
                                                // The dialog may be gone by the time the load
                                                // finishes. The result is still logged, but the ad
                                                // is shown only if the dialog can be reached.
                                                if (DebugDialog* me = self.get()) me->DoShowSplash(tu);
                                            },
                                            [] { Log("DravoTuCache load splash ad fail"); }, true, "DebugDialog"));
}

void DebugDialog::DoShowSplash(int tu) {
    Dictionary extra;
    extra.Set("position", "DebugDialog");
    AdsExt::Instance().ShowSplashAd(
        tu, [] { Log("DravoTuCache debug dialog splash ad shown callback"); },
        [] { Log("DravoTuCache debug dialog splash ad fail callback"); },
        [] { Log("DravoTuCache debug dialog splash ad close callback"); }, extra);
}

void DebugDialog::Dump() {
    DravoTuCache::Instance().Dump();
    InterAdUtils::Dump();
}

void RegisterDebugTypes() {
    eng::RegisterType<DebugButton>();
    eng::RegisterType<DebugStatusButton>();
    eng::RegisterType<DebugABTestButton>();
    eng::RegisterType<DebugDialog>();
    eng::RegisterType<PomtrixBackDoorUI>();
}

}  // namespace RKGame
