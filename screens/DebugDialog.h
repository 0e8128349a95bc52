#pragma once
// The debug console (form 10998): a button per command of DebugHandler that runs it with the integer
// typed into the field, toggles bound to setting flags, buttons that ask for each kind of ad and
// dump the ad state, and a frame-rate readout in its title. Nothing in the game opens it.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/UGuiForm.h"

namespace eng {
class Button;
class Image;
class InputField;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

/// Registers the console, its buttons and the back-door form.
void RegisterDebugTypes();

/// A command button of the console.
class DebugButton : public eng::Component {
    ENG_TYPE(DebugButton, eng::Component)
public:
    static void Reflect(eng::Reflector<DebugButton>& r);
    void Init(const std::string& str, std::function<void(const std::string&)> callback);

    eng::Ref<eng::Text> text;
    eng::Ref<eng::Button> actionBtn;
    std::string cmd;
};

/// A toggle's setting flag and its two labels.
struct DebugStatusData {
    std::string Flag;
    std::string OnStatusDescription;
    std::string OffStatusDescription;
    static DebugStatusData Create(std::string flag, std::string on, std::string off) {
        return {std::move(flag), std::move(on), std::move(off)};
    }
};

/// Tints a selected console button yellow, an unselected one white.
void TintSelected(eng::Image* image, bool selected);

/// A toggle of the console: its label follows the stored flag.
class DebugStatusButton : public eng::Component {
    ENG_TYPE(DebugStatusButton, eng::Component)
public:
    static void Reflect(eng::Reflector<DebugStatusButton>& r);
    void Init(const DebugStatusData& data, std::function<void(const DebugStatusData&)> callback);
    void Refresh();
    void SetSelected(bool selected);

    eng::Ref<eng::Text> groupText;
    eng::Ref<eng::Button> btn;
    eng::Ref<eng::Image> btnImage;
    bool isSelected = false;
    DebugStatusData statusData;
};

/// An A/B group button; nothing makes one.
class DebugABTestButton : public eng::Component {
    ENG_TYPE(DebugABTestButton, eng::Component)
public:
    static void Reflect(eng::Reflector<DebugABTestButton>& r);
    void Init(int index, std::function<void(int, bool)> callback);
    void SetSelected(bool selected);

    eng::Ref<eng::Text> groupText;
    eng::Ref<eng::Button> btn;
    eng::Ref<eng::Image> btnImage;
    int abtestIndex = 0;
    bool isSelected = false;
};

class DebugDialog : public UGuiForm {
    ENG_TYPE(DebugDialog, UGuiForm)
public:
    static constexpr const char* kSkipRewardedAdFlag = "AD_SKIP_REWARDED_AD_FLAG";
    static constexpr int kDefaultSplashTu = 884015;

    static void Reflect(eng::Reflector<DebugDialog>& r);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    void OnSendCmd(const std::string& cmd);
    void OnStatusBtnClick(const DebugStatusData& data);
    void RefreshStatusButtons();
    void OnClickParamBtn(int count);
    void OnRewardAd();
    void OnFullScreenAd();
    void OnSwitchScreenAd();
    void OnSplashAd();
    void Dump();
    void OnClickABTestShowButton(bool /*show*/) {}
    void DoShowSplash(int tu);

    const std::string& FpsText() const { return fpsFormat; }
    const std::vector<eng::Ref<DebugStatusButton>>& StatusButtons() const { return debugStatusButtons; }

    eng::Ref<eng::InputField> paramsField;
    eng::Ref<eng::Text> titleText;
    eng::Ref<eng::Transform> paramsBtnRoot;
    eng::Ref<eng::Transform> statusBtnRoot;
    eng::Ref<DebugButton> btnPref;
    eng::Ref<DebugStatusButton> statusBtnPref;

private:
    /// The field's text as an integer, if it is one.
    std::optional<int> FieldValue() const;

    std::vector<DebugStatusData> debugStatusDatas;
    std::vector<eng::Ref<DebugStatusButton>> debugStatusButtons;
    float _updateInterval = 1.0f;
    float _accum = 0;
    int _frames = 0;
    float _timeLeft = 0;
    std::string fpsFormat;
};

}  // namespace RKGame
