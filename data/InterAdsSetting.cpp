/*
 * Reads and writes one boolean through the settings component; while GameEntry::Setting() gives
 * null, a read yields false and a write is dropped.
 */
#include "data/InterAdsSetting.h"

#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"

namespace RKGame {

bool InterAdsSetting::Get() {
    gf::SettingComponent* setting = GameEntry::Setting();
    return setting ? setting->GetBool(Key, false) : false;
}

void InterAdsSetting::Set(bool value) {
    if (gf::SettingComponent* setting = GameEntry::Setting()) setting->SetBool(Key, value);
}

}  // namespace RKGame
