#pragma once
// A sub-form embedded in a form's asset; its form forwards init, open, close and recycle to it.
#include <any>

#include "engine/Component.h"

namespace RKGame {

class InnerForm : public eng::Component {
    ENG_TYPE(InnerForm, eng::Component)

public:
    static void Reflect(eng::Reflector<InnerForm>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Asset id it was loaded from; set by its loader.
    int AssetId() const { return m_AssetId; }
    void SetAssetId(int assetId) { m_AssetId = assetId; }

    virtual void OnInit(const std::any& userData);
    virtual void OnOpen(const std::any& userData);
    virtual void OnClose(const std::any& userData);
    virtual void OnRecycle();

private:
    int m_AssetId = 0;
};

}  // namespace RKGame
