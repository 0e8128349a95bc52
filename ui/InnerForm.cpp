/*
 * Gives the sub-form's lifecycle calls empty bodies, so a derived form overrides just those it
 * needs.
 */
#include "ui/InnerForm.h"

namespace RKGame {

void InnerForm::Reflect(eng::Reflector<InnerForm>&) {}

void InnerForm::OnInit(const std::any&) {}

void InnerForm::OnOpen(const std::any&) {}

void InnerForm::OnClose(const std::any&) {}

void InnerForm::OnRecycle() {}

}  // namespace RKGame
