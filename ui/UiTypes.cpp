/*
 * Registers the form components directly and leaves texts, dialogs and web images to their own
 * modules' functions, so a new dialog type belongs in RegisterDialogTypes rather than here.
 */
#include "ui/UiTypes.h"

#include "data/LocalizationText.h"
#include "ui/BaseDialog.h"
#include "ui/InnerForm.h"
#include "ui/InnerFormLoader.h"
#include "ui/UGuiForm.h"
#include "ui/UGuiGroupHelper.h"
#include "ui/WebImageManager.h"

namespace RKGame {

void RegisterGameUiTypes() {
    RegisterLocalizationTypes();  // the prefabs' texts
    eng::RegisterType<UGuiForm>();
    eng::RegisterType<InnerForm>();
    eng::RegisterType<InnerFormLoader>();
    eng::RegisterType<UGuiGroupHelper>();
    RegisterDialogTypes();
    RegisterWebImageTypes();
}

}  // namespace RKGame
