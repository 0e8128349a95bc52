#pragma once
// Placeholder in a form's asset that instantiates an inner form by asset id, on first request.
#include "engine/Component.h"

namespace RKGame {

class InnerForm;

class InnerFormLoader : public eng::Component {
    ENG_TYPE(InnerFormLoader, eng::Component)

public:
    static void Reflect(eng::Reflector<InnerFormLoader>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Loads the inner form on first use; null when it could not be loaded.
    InnerForm* GetInnerForm();
    /// Loads once; a failure is logged and leaves the inner form null.
    void LoadInnerForm();
    bool Loaded() const { return m_Loaded; }

    int innerformId = 0;  ///< asset id of the inner form, set in the asset

private:
    eng::Ref<InnerForm> m_innerForm;
    bool m_Loaded = false;
};

}  // namespace RKGame
