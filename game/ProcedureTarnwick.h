#pragma once
// The playing procedure: opens the main, float and tutorial forms, removes the launch canvas and
// hands the cameras and forms to the level driver. It stays current for the rest of the process.
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "shell/ProcedureBase.h"

namespace RKGame {

class GameManager;

class ProcedureTarnwick : public ProcedureBase {
public:
    /// Procedures come from the reference pool: a reused one starts as new.
    void Clear() override;
    static constexpr const char* LaunchCanvasName = "LaunchCanvas";

    void OnEnter(gf::ProcedureOwner& procedureOwner) override;
    void OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) override;

private:
    void OnOpenUIFormSuccess(const gf::OpenUIFormSuccessEventArgs& e);

    GameManager* manager = nullptr;  ///< read on entering; valid while the game scene stands
    bool isFirstIntoHall = true;
    gf::SubscriptionId formOpened_ = 0;
};

}  // namespace RKGame
