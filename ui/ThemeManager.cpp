/*
 * Keeps a list of listeners for each theme parameter and passes theme changes on to them.
 * ThemeImage and ThemeText apply their look in Start, then register under the Scene parameter, and
 * they leave it in OnDestroy. A change arrives as a theme number, is stored as a zero-based index
 * and picks a list entry or the default. The manager holds raw pointers it does not own, so a
 * listener must unregister before it is destroyed.
 */
#include "ui/ThemeManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

void ThemeManager::Register(const std::string& paramName, ITheme* theme) {
    // The first listener of a parameter creates its list here.
    std::vector<ITheme*>& list = mThemeMap[paramName];
    if (std::find(list.begin(), list.end(), theme) != list.end()) {
        GameLog().Warning(" 重复监听 ");
        return;
    }
    list.push_back(theme);
}

void ThemeManager::UnRegister(const std::string& paramName, ITheme* theme) {
    auto it = mThemeMap.find(paramName);
    if (it == mThemeMap.end()) {
        GameLog().Warning(" 移除监听异常 2");
        return;
    }
    auto pos = std::find(it->second.begin(), it->second.end(), theme);
    if (pos == it->second.end()) {
        GameLog().Warning(" 移除监听异常 1");
        return;
    }
    // An emptied list stays in the map, so a later change of this parameter reaches nobody but
    // logs no missing key.
    it->second.erase(pos);
}

void ThemeManager::OnThemeChange(const std::string& paramName, int type) {
    auto it = mThemeMap.find(paramName);
    if (it == mThemeMap.end()) {
        GameLog().Warning("Notify Change error,Key not exist key = {0}", paramName);
        return;
    }
    // A listener may leave while it is told.
    const std::vector<ITheme*> listeners = it->second;
    for (ITheme* theme : listeners) {
        // The copy may still hold a listener that an earlier one removed in this round, perhaps by
        // destroying it, so each is looked up in the current list before it is called. A listener
        // added during the round is not in the copy and first hears the next change.
        const auto& now = mThemeMap[paramName];
        if (std::find(now.begin(), now.end(), theme) != now.end()) theme->OnThemeChange(type);
    }
}

size_t ThemeManager::ListenerCount(const std::string& paramName) const {
    auto it = mThemeMap.find(paramName);
    return it == mThemeMap.end() ? 0 : it->second.size();
}

namespace {

// Null stands for "use the default". With three entries, 0 to 2 give a pointer into the list,
// while -1 and 3 give null.
template <class T>
const T* Within(const std::vector<T>& list, int index) {
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

// Registers under "Scene" when the manager runs; the listener keeps its asset look without one.
bool RegisterScene(ITheme* theme) {
    if (!ThemeManager::HasInstance()) return false;
    ThemeManager::Instance().Register(ThemeName::Scene, theme);
    return true;
}

// Clears the caller's flag, so a second call does nothing. It also copes with the manager having
// gone before the listener.
void UnRegisterScene(ITheme* theme, bool& registered) {
    if (registered && ThemeManager::HasInstance()) ThemeManager::Instance().UnRegister(ThemeName::Scene, theme);
    registered = false;
}

}  // namespace

void ThemeImage::Reflect(eng::Reflector<ThemeImage>& r) {
    r.Field("themes", &ThemeImage::themes)
        .Field("defaultSprite", &ThemeImage::defaultSprite)
        .Field("index", &ThemeImage::index);
}

void ThemeImage::Start() {
    mainImage = GetComponent<eng::Image>();
    // Applied before registering, so the index set in the asset shows even when no manager runs.
    CheckAndApply();
    registered_ = RegisterScene(this);
}

void ThemeImage::OnDestroy() { UnRegisterScene(this, registered_); }

void ThemeImage::OnThemeChange(int themeId) {
    // Theme 1 becomes index 0; theme 0 becomes -1, which is out of range and so shows the default.
    index = themeId - 1;
    CheckAndApply();
}

void ThemeImage::CheckAndApply() {
    eng::Image* image = mainImage.get();
    if (!image) return;
    const auto* themed = Within(themes, index);
    // Only an index out of range leads to the default; an empty slot inside the list is applied as
    // it is.
    image->set_sprite(themed ? *themed : defaultSprite);
}

void ThemeText::Reflect(eng::Reflector<ThemeText>& r) {
    r.Field("colors", &ThemeText::colors)
        .Field("outlineColors", &ThemeText::outlineColors)
        .Field("defaultColor", &ThemeText::defaultColor)
        .Field("defaultOutlineColor", &ThemeText::defaultOutlineColor)
        .Field("index", &ThemeText::index);
}

void ThemeText::Start() {
    mainText = GetComponent<eng::Text>();
    outline = GetComponent<eng::Outline>();
    CheckAndApply();
    registered_ = RegisterScene(this);
}

void ThemeText::OnDestroy() { UnRegisterScene(this, registered_); }

void ThemeText::OnThemeChange(int themeId) {
    index = themeId - 1;
    CheckAndApply();
}

void ThemeText::CheckAndApply() {
    // Label and outline are looked up separately, so either component may be absent and the lists
    // may differ in length. Theme 3 with three colors and two outline colors gives colors[2] and
    // the default outline color.
    if (eng::Text* text = mainText.get()) {
        const eng::Color* c = Within(colors, index);
        text->set_color(c ? *c : defaultColor);
    }
    if (eng::Outline* effect = outline.get()) {
        const eng::Color* c = Within(outlineColors, index);
        effect->set_effectColor(c ? *c : defaultOutlineColor);
    }
}

}  // namespace RKGame
