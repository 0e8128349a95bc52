/*
 * Places the main screen's entry buttons into slots and opens a form when one is clicked.
 * RefreshModulePosition does the layout: it empties the slots, puts local entries at their fixed
 * indexes, then fills the remaining slots with the rows AdModuleManager returns for the player's
 * level. It runs when the form opens, on a level change and after the module table is replaced.
 * Put is the single gate to a slot, and a slot holds at most one entry, so the clearing step has
 * to come first.
 */
#include "ads/AdModuleEntries.h"

#include <set>

#include "ads/AbstractAdModuleForm.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

void ModuleEntry::Awake() { m_rect = dynamic_cast<eng::RectTransform*>(transform()); }

void AdModuleEntry::Reflect(eng::Reflector<AdModuleEntry>& r) { r.Field("ModuleType", &AdModuleEntry::ModuleType); }

void AdModuleEntry::OnPointerClick(eng::PointerEventData&) {
    if (!AdModuleManager::HasInstance()) return;
    // GetAdModule logs a kind without a row and returns null, so such a click opens nothing.
    if (AdModuleRow row = AdModuleManager::Instance().GetAdModule(ModuleType))
        UIComponentExtend::OpenUIForm(GameEntry::UI(), row->UIFormType(), {}, true);
}

void LocalModuleEntry::Reflect(eng::Reflector<LocalModuleEntry>& r) {
    r.Field("FormType", &LocalModuleEntry::FormType).Field("LocalPositionIndex", &LocalModuleEntry::LocalPositionIndex);
}

void LocalModuleEntry::OnPointerClick(eng::PointerEventData&) {
    UIComponentExtend::OpenUIForm(GameEntry::UI(), FormType, {}, true);
}

void AdModulePosition::Reflect(eng::Reflector<AdModulePosition>& r) {
    r.Field("PositionIndex", &AdModulePosition::PositionIndex);
}

void AdModulePosition::SetEntry(ModuleEntry* entry) {
    // A null entry empties the slot but leaves the previous entry visible; Clear is the call that
    // also hides it.
    m_entry = entry;
    if (!entry) return;
    entry->transform()->SetParent(transform(), false);
    if (auto* rt = dynamic_cast<eng::RectTransform*>(entry->transform())) rt->set_anchoredPosition({0, 0});
    entry->gameObject()->SetActive(true);
}

void AdModulePosition::Clear() {
    if (ModuleEntry* e = m_entry.get()) e->gameObject()->SetActive(false);
    m_entry = nullptr;
}

void RadicalAdModules::Reflect(eng::Reflector<RadicalAdModules>& r) {
    r.Field("allPositions", &RadicalAdModules::allPositions)
        .Field("allLocalEntrys", &RadicalAdModules::allLocalEntrys)
        .Field("allAdModuleEntrys", &RadicalAdModules::allAdModuleEntrys);
}

void RadicalAdModules::OnInit(const std::any& userData) {
    InnerForm::OnInit(userData);
    // Listener ids start at 1, so 0 means not registered and a repeated OnInit adds no second
    // listener. The lambda holds a Ref and tests it before use, so it does nothing once the Ref is
    // empty.
    if (AdModuleManager::HasInstance() && m_configListener == 0) {
        eng::Ref<RadicalAdModules> self(this);
        m_configListener = AdModuleManager::Instance().AddAdModuleConfigUpdateListener([self] {
            if (RadicalAdModules* me = self.get()) me->RefreshModulePosition();
        });
    }
    if (!m_levelListening) {
        EventManager::Instance().AddEventListener(Constant::Event::LevelChange,
                                                  EventDelegate(this, &RadicalAdModules::OnLevelChange));
        m_levelListening = true;
    }
}

void RadicalAdModules::OnOpen(const std::any& userData) {
    InnerForm::OnOpen(userData);
    RefreshModulePosition();
}

void RadicalAdModules::OnClose(const std::any& userData) {
    InnerForm::OnClose(userData);
    StopListening();
}

void RadicalAdModules::OnDestroy() {
    // After OnClose has run this is a no-op, because m_levelListening is already false.
    StopListening();
    if (m_configListener && AdModuleManager::HasInstance())
        AdModuleManager::Instance().RemoveAdModuleConfigUpdateListener(m_configListener);
    m_configListener = 0;
}

void RadicalAdModules::StopListening() {
    if (m_levelListening && EventManager::HasInstance())
        EventManager::Instance().RemoveEventListener(Constant::Event::LevelChange,
                                                     EventDelegate(this, &RadicalAdModules::OnLevelChange));
    m_levelListening = false;
}

void RadicalAdModules::OnLevelChange(const EventArgs&) { RefreshModulePosition(); }

// The index is a place in allPositions. An index out of range, an empty reference or an occupied
// slot is logged and the entry is left as it was, which during a refresh means hidden.
void RadicalAdModules::Put(ModuleEntry* entry, int index) {
    AdModulePosition* slot =
        index >= 0 && index < static_cast<int>(allPositions.size()) ? allPositions[index].get() : nullptr;
    if (!slot || slot->HasElement()) {
        GameLog().Error(" 获取位置失败 ");
        return;
    }
    slot->SetEntry(entry);
}

void RadicalAdModules::RefreshModulePosition() {
    // Put refuses occupied slots, so every slot is emptied before anything is placed. The two
    // loops after this also hide entries that were in no slot; whatever is not placed below stays
    // hidden.
    for (const auto& slot : allPositions)
        if (AdModulePosition* s = slot.get()) s->Clear();
    for (const auto& e : allLocalEntrys)
        if (LocalModuleEntry* entry = e.get()) entry->gameObject()->SetActive(false);
    for (const auto& e : allAdModuleEntrys)
        if (AdModuleEntry* entry = e.get()) entry->gameObject()->SetActive(false);

    std::set<int> localSlots;
    for (const auto& e : allLocalEntrys)
        if (LocalModuleEntry* entry = e.get()) {
            Put(entry, entry->LocalPositionIndex);
            localSlots.insert(entry->LocalPositionIndex);
        }
    // With slots 0 to 4 and one local entry at 2, freeSlots becomes 0, 1, 3, 4. The values are
    // PositionIndex numbers that Put later uses as places in allPositions, so the two must agree
    // for each slot.
    std::vector<int> freeSlots;
    for (const auto& slot : allPositions)
        if (AdModulePosition* s = slot.get(); s && !localSlots.count(s->PositionIndex))
            freeSlots.push_back(s->PositionIndex);

    // Local entries are already placed here, so they show even without a manager.
    if (!AdModuleManager::HasInstance()) return;
    size_t next = 0;
    for (const AdModuleRow& row : AdModuleManager::Instance().GetHomePageEntrys()) {
        AdModuleEntry* found = nullptr;
        for (const auto& e : allAdModuleEntrys)
            if (AdModuleEntry* entry = e.get(); entry && static_cast<int>(entry->ModuleType) == row->ModuleType()) {
                found = entry;
                break;
            }
        // Skipping before next advances means a row without a button uses up no slot, and the
        // following row takes it.
        if (!found) {
            GameLog().Error(" 根据配置未找到按钮入口，ModuleType = {0}", row->ModuleType());
            continue;
        }
        // Rows arrive in priority order, so when slots run out it is the last ones that stay
        // hidden.
        if (next >= freeSlots.size()) break;
        Put(found, freeSlots[next++]);
    }
}

}  // namespace RKGame
