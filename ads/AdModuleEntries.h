#pragma once
// The main screen's mini-game entries: buttons that open a module's form or a fixed form, the slots
// they are laid onto, and the inner form that lays them out at the player's level.
#include <any>
#include <vector>

#include "ads/AdModuleManager.h"
#include "engine/Component.h"
#include "engine/ui/EventSystem.h"
#include "ui/InnerForm.h"

namespace eng {
class RectTransform;
}

namespace RKGame {

class ModuleEntry : public eng::Component, public eng::IPointerClickHandler {
    ENG_TYPE(ModuleEntry, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;
    void OnPointerClick(eng::PointerEventData&) override {}
    eng::RectTransform* Rect() const { return m_rect.get(); }

protected:
    eng::Ref<eng::RectTransform> m_rect;
};

class AdModuleEntry : public ModuleEntry {
    ENG_TYPE(AdModuleEntry, ModuleEntry)

public:
    static void Reflect(eng::Reflector<AdModuleEntry>& r);
    void OnPointerClick(eng::PointerEventData& eventData) override;
    AdModuleEnum ModuleType = AdModuleEnum::None;
};

class LocalModuleEntry : public ModuleEntry {
    ENG_TYPE(LocalModuleEntry, ModuleEntry)

public:
    static void Reflect(eng::Reflector<LocalModuleEntry>& r);
    void OnPointerClick(eng::PointerEventData& eventData) override;
    bool Show() const { return true; }
    int FormType = 0;
    int LocalPositionIndex = 0;
};

class AdModulePosition : public eng::Component {
    ENG_TYPE(AdModulePosition, eng::Component)

public:
    static void Reflect(eng::Reflector<AdModulePosition>& r);
    bool ReceivesUpdates() const override { return false; }

    ModuleEntry* Entry() const { return m_entry.get(); }
    /// Places the entry here: a child at the slot's centre, shown.
    void SetEntry(ModuleEntry* entry);
    bool HasElement() const { return m_entry.get() != nullptr; }
    /// Hides and forgets the placed entry.
    void Clear();
    int PositionIndex = 0;

private:
    eng::Ref<ModuleEntry> m_entry;
};

class RadicalAdModules : public InnerForm {
    ENG_TYPE(RadicalAdModules, InnerForm)

public:
    static void Reflect(eng::Reflector<RadicalAdModules>& r);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(const std::any& userData) override;
    void OnDestroy() override;

    void RefreshModulePosition();
    void OnLevelChange(const EventArgs& args);

    std::vector<eng::Ref<AdModulePosition>> allPositions;
    std::vector<eng::Ref<LocalModuleEntry>> allLocalEntrys;
    std::vector<eng::Ref<AdModuleEntry>> allAdModuleEntrys;

private:
    void Put(ModuleEntry* entry, int index);
    void StopListening();

    int m_configListener = 0;
    bool m_levelListening = false;
};

}  // namespace RKGame
