#pragma once
// A text whose <a href=ADDRESS>label</a> parts become clickable links. The tags are removed from
// what is shown; a tap on a link's boxes raises OnHrefClick with the address.
#include <regex>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace RKGame {

struct HyperlinkInfo {
    int startIndex = 0;            ///< first vertex of the link's characters
    int endIndex = 0;              ///< last vertex of the link's characters
    std::string name;              ///< the link target
    std::vector<eng::Rect> boxes;  ///< one per line the link spans, in the text's local space
};

using HrefClickEvent = eng::UiEvent<std::string>;

class HyperlinkText : public eng::Text, public eng::IPointerClickHandler {
    ENG_TYPE(HyperlinkText, eng::Text)

public:
    /// Boxes smaller than this still take taps over this much (fingers are wider than letters).
    static constexpr float MinHitWidth = 35;
    static constexpr float MinHitHeight = 40;

    static void Reflect(eng::Reflector<HyperlinkText>& r);

    /// With a key, the text is the dictionary string of the key with `Href` in place of "{0}", so a
    /// translation keeps its link tags around its own words.
    const std::string& text() const override;
    std::string KeyString;
    std::string Href;

    /// `s` with the link tags removed; fills the link list (vertex ranges of the links' characters).
    std::string GetOutputText(const std::string& s);
    const std::string& OutputText() const { return m_OutputText; }
    const std::vector<HyperlinkInfo>& HrefInfos() const { return m_HrefInfos; }

    void OnPointerClick(eng::PointerEventData& eventData) override;
    /// Opens the address in the system browser; for binding to OnHrefClick.
    void OnClickHyperlinkText(const std::string& url);

    void SetVerticesDirty() override;
    /// Layout measures the shown text, not the tags.
    float preferredWidth() const override;
    float preferredHeight() const override;

    HrefClickEvent OnHrefClick;

protected:
    void OnPopulateMesh(eng::VertexHelper& vh) override;

private:
    /// Runs `measure` with the shown text in place of the tagged one.
    template <class Fn>
    float MeasureShown(Fn&& measure) const;

    std::string m_OutputText;
    bool m_ShowingOutput = false;  ///< text_ holds the shown text for the base's layout
    std::vector<HyperlinkInfo> m_HrefInfos;

    static std::string s_TextBuilder;
    static const std::regex s_HrefRegex;
    static const std::regex s_ColorRegex;
};

}  // namespace RKGame
