#pragma once
// The inner form of the main screen that holds the counters.
#include "ui/InnerForm.h"

namespace RKGame {

class CurrencyGroup : public InnerForm {
    ENG_TYPE(CurrencyGroup, InnerForm)

public:
    void OnInit(const std::any& userData) override { InnerForm::OnInit(userData); }
    void OnOpen(const std::any& userData) override { InnerForm::OnOpen(userData); }
    void OnClose(const std::any& userData) override { InnerForm::OnClose(userData); }
};

}  // namespace RKGame
