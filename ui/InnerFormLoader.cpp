/*
 * Creates the inner form when it is first asked for. GetInnerForm runs LoadInnerForm, which loads
 * the asset synchronously, instantiates it under this object's transform and keeps a reference for
 * later calls.
 */
#include "ui/InnerFormLoader.h"

#include "data/CUtility.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ResourceExtension.h"
#include "ui/InnerForm.h"

namespace RKGame {

void InnerFormLoader::Reflect(eng::Reflector<InnerFormLoader>& r) {
    r.Field("innerformId", &InnerFormLoader::innerformId);
}

InnerForm* InnerFormLoader::GetInnerForm() {
    LoadInnerForm();
    return m_innerForm.get();
}

void InnerFormLoader::LoadInnerForm() {
    if (m_Loaded) return;
    InnerForm* asset = ResourceExtension::LoadAssetSync<InnerForm>(GameEntry::Resource(), innerformId);
    InnerForm* inner = asset ? CUtility::Mono::Instantiate(asset, transform()) : nullptr;
    // A missing asset and a failed instantiation both end here; m_Loaded stays false, so the next
    // request tries again.
    if (!inner) {
        m_Loaded = false;
        GameLog().Error("Load Inner Form Fail,innerformId={0}", innerformId);
        return;
    }
    m_innerForm = inner;
    inner->SetAssetId(innerformId);
    m_Loaded = true;
}

}  // namespace RKGame
