#pragma once
// Theme listeners by theme parameter: images and labels that take their look from the theme chosen
// for a parameter. Themes count from 1; a listener out of range shows its default look.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "shell/Singleton.h"

namespace eng {
class Image;
class Outline;
class Sprite;
class Text;
}  // namespace eng

namespace RKGame {

class ITheme {
public:
    virtual ~ITheme() = default;
    virtual void OnThemeChange(int themeId) = 0;
    virtual void CheckAndApply() = 0;
};

struct ThemeName {
    static constexpr const char* Scene = "Scene";
};

class ThemeManager : public Singleton<ThemeManager> {
public:
    /// A listener is kept once per parameter; a second registration is logged and ignored.
    void Register(const std::string& paramName, ITheme* theme);
    void UnRegister(const std::string& paramName, ITheme* theme);
    /// Tells every listener of the parameter, in registration order.
    void OnThemeChange(const std::string& paramName, int type);
    size_t ListenerCount(const std::string& paramName) const;

private:
    std::map<std::string, std::vector<ITheme*>> mThemeMap;
};

class ThemeImage : public eng::Component, public ITheme {
    ENG_TYPE(ThemeImage, eng::Component)

public:
    static void Reflect(eng::Reflector<ThemeImage>& r);
    bool ReceivesUpdates() const override { return false; }
    void Start() override;
    void OnDestroy() override;
    void OnThemeChange(int themeId) override;
    void CheckAndApply() override;

    std::vector<std::shared_ptr<eng::Sprite>> themes;
    std::shared_ptr<eng::Sprite> defaultSprite;
    int index = 0;

private:
    eng::Ref<eng::Image> mainImage;
    bool registered_ = false;
};

class ThemeText : public eng::Component, public ITheme {
    ENG_TYPE(ThemeText, eng::Component)

public:
    static void Reflect(eng::Reflector<ThemeText>& r);
    bool ReceivesUpdates() const override { return false; }
    void Start() override;
    void OnDestroy() override;
    void OnThemeChange(int themeId) override;
    void CheckAndApply() override;

    std::vector<eng::Color> colors;
    std::vector<eng::Color> outlineColors;
    eng::Color defaultColor{1, 1, 1, 1};
    eng::Color defaultOutlineColor{0, 0, 0, 1};
    int index = 0;

private:
    eng::Ref<eng::Text> mainText;
    eng::Ref<eng::Outline> outline;
    bool registered_ = false;
};

}  // namespace RKGame
