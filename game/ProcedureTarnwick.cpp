/*
 * Starts play once the game scene is entered. Entering subscribes to the form-opened event,
 * requests three forms and publishes the interface and scene cameras; the event handler then gives
 * the main and float forms to the GameManager as each one opens. Leaving ends the subscription,
 * and Clear resets the fields before the object is used again.
 */
#include "game/ProcedureTarnwick.h"

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "shell/GameEntry.h"
#include "ui/TransformUtility.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "ui/UIFormType.h"
#include "screens/UIMainForm.h"
#include "world/GameManager.h"

namespace RKGame {

void ProcedureTarnwick::OnEnter(gf::ProcedureOwner& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    // Subscribed before a form is requested, so one that opens at once still reaches the handler.
    if (gf::EventComponent* events = GameEntry::Event())
        formOpened_ = events->Subscribe<gf::OpenUIFormSuccessEventArgs>(
            [this](const void*, const auto& e) { OnOpenUIFormSuccess(e); });

    gf::UIComponent* ui = GameEntry::UI();
    UIComponentExtend::OpenUIForm(ui, UIFormType::UIMainForm, std::any(this), true);
    UIComponentExtend::OpenUIForm(ui, UIFormType::UIFloat, {}, true);
    UIComponentExtend::OpenUIForm(ui, UIFormType::UINormalGuide, {}, true);

    manager = GameManager::Instance();
    // The flag falls on the first entry even when no canvas is found; Clear raises it again.
    if (isFirstIntoHall) {
        isFirstIntoHall = false;
        if (eng::RectTransform* root = ui ? ui->InstanceRoot(0) : nullptr)
            if (eng::Transform* canvas = root->Find(LaunchCanvasName)) eng::Destroy(canvas->gameObject());
    }
    TransformUtility::UGUICamera = ui ? ui->UICamera() : nullptr;
    TransformUtility::ScenceCamera = manager ? manager->mainCamera.get() : nullptr;
}

void ProcedureTarnwick::OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    // Zero means that there is no subscription. Check comes first so that Unsubscribe gets an id
    // the event component still knows.
    if (gf::EventComponent* events = GameEntry::Event();
        events && formOpened_ && events->Check(gf::OpenUIFormSuccessEventArgs::EventId, formOpened_))
        events->Unsubscribe(gf::OpenUIFormSuccessEventArgs::EventId, formOpened_);
    formOpened_ = 0;
}

void ProcedureTarnwick::OnOpenUIFormSuccess(const gf::OpenUIFormSuccessEventArgs& e) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !e.uiForm) return;
    gf::UIFormLogic* logic = e.uiForm->Logic();
    // A form of another type fails both casts and is ignored.
    if (auto* main = dynamic_cast<UIMainForm*>(logic))
        gm->mainform = main;
    else if (auto* floatForm = dynamic_cast<UIFloatForm*>(logic))
        gm->floatForm = floatForm;
}

void ProcedureTarnwick::Clear() {
    ProcedureBase::Clear();
    manager = nullptr;
    isFirstIntoHall = true;
    formOpened_ = 0;
}

}  // namespace RKGame
