/*
 * Runs the registration functions of the screen groups and plugs the guide screen into the floor.
 * The floor talks to the FloorGuide interface, and the adapter here forwards its calls to
 * UINormalGuide's static functions.
 */
#include "screens/ScreenTypes.h"

#include "screens/DebugDialog.h"
#include "screens/SettingDialog.h"
#include "screens/UIFactoryImprovement.h"
#include "screens/UIMainForm.h"
#include "screens/UINormalGuide.h"
#include "world/FloorGuide.h"

namespace RKGame {
namespace {

class GuideForm final : public FloorGuide {
public:
    void SetGuidePoint(int key, eng::Vector3 point) override { UINormalGuide::SetGuidePointS(key, point); }
    void RemoveGuidePoint(int key) override { UINormalGuide::RemoveGuidePointS(key); }
    void SetWorkerSleepGuidePoint(eng::Vector3 point, const std::string& workerName) override {
        UINormalGuide::SetWorkerSleepGuidePoint(point, workerName);
    }
    void StopWorkerSleepGuidePoint(const std::string& workerName) override {
        UINormalGuide::StopWorkerSleepGuidePoint(workerName);
    }
    bool IsGuideForm(const gf::UIFormLogic* form) const override {
        // A null form gives false, since dynamic_cast of null is null; a class derived from
        // UINormalGuide also counts.
        return dynamic_cast<const UINormalGuide*>(form) != nullptr;
    }
};

}  // namespace

void RegisterScreenTypes() {
    RegisterHudTypes();
    RegisterRewardDialogTypes();
    RegisterSettingTypes();
    RegisterDebugTypes();
    // Static because Install gets its address, which must stay valid after this function returns;
    // a repeated call passes the same object.
    static GuideForm guide;
    FloorGuide::Install(&guide);
}

}  // namespace RKGame
