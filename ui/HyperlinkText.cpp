/*
 * Turns tagged text into shown text plus a list of tappable links. GetOutputText strips the link
 * tags and records each link's vertex range; OnPopulateMesh lets the base build the mesh from the
 * stripped text and then turns those ranges into boxes; OnPointerClick tests the tap against the
 * boxes. While the base measures or lays out, text_ and m_OutputText are swapped, and
 * m_ShowingOutput marks that state.
 */
#include "ui/HyperlinkText.h"

#include <algorithm>

#include "data/LocalizationText.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameLog.h"

namespace RKGame {

// One buffer serves all instances: GetOutputText clears it on entry and returns a copy, so two
// calls must not overlap.
std::string HyperlinkText::s_TextBuilder;
// "." must also cross line breaks, hence [\s\S].
const std::regex HyperlinkText::s_HrefRegex(R"(<a href=([^>\n\s]+)>([\s\S]*?)(</a>))");
const std::regex HyperlinkText::s_ColorRegex(R"(<[\s\S]*?>)");

namespace {

/// Characters the text shows for `s` once its tags are gone; the text mesh has four vertices each.
int VisibleLength(const std::string& s, const std::regex& tags) {
    // The decoded characters are counted, not the bytes; a character of three UTF-8 bytes still
    // has only four vertices.
    return int(eng::DecodeUtf8(std::regex_replace(s, tags, "")).size());
}

}  // namespace

void HyperlinkText::Reflect(eng::Reflector<HyperlinkText>& r) {
    r.Field("OnHrefClick", &HyperlinkText::OnHrefClick)
        .Field("KeyString", &HyperlinkText::KeyString)
        .Field("Href", &HyperlinkText::Href)
        .Method("OnClickHyperlinkText", &HyperlinkText::OnClickHyperlinkText);
}

const std::string& HyperlinkText::text() const {
    // During the base's layout text_ holds the stripped text; a lookup then would overwrite it
    // with the tagged string. A key that is not found leaves the present text in place.
    if (!KeyString.empty() && !m_ShowingOutput) {
        const gf::FormatArg args[] = {gf::FormatArg(Href)};
        if (auto s = LocalizationText::Lookup(KeyString, args))
            const_cast<HyperlinkText*>(this)->set_text(std::move(*s));
    }
    return text_;
}

std::string HyperlinkText::GetOutputText(const std::string& s) {
    s_TextBuilder.clear();
    m_HrefInfos.clear();
    auto last = s.cbegin();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), s_HrefRegex); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        s_TextBuilder.append(last, match[0].first);
        const std::string label = match[2].str();
        const int before = VisibleLength(s_TextBuilder, s_ColorRegex);
        const int length = VisibleLength(label, s_ColorRegex);
        HyperlinkInfo info;
        // For "Hi <a href=x>you</a>" before is 3 and length is 3, so the link gets vertices 12 to
        // 23.
        info.startIndex = before * 4;
        info.endIndex = (before + length) * 4 - 1;
        info.name = match[1].str();
        m_HrefInfos.push_back(std::move(info));
        s_TextBuilder.append(label);
        last = match[0].second;
    }
    s_TextBuilder.append(last, s.cend());
    return s_TextBuilder;
}

void HyperlinkText::SetVerticesDirty() {
    m_OutputText = GetOutputText(text());
    Text::SetVerticesDirty();
}

template <class Fn>
float HyperlinkText::MeasureShown(Fn&& measure) const {
    auto& self = const_cast<HyperlinkText&>(*this);
    // The swap lets the base measure the stripped text without copying it, and the same swap
    // afterwards restores both strings. The flag must be set only between the two.
    std::swap(self.text_, self.m_OutputText);
    self.m_ShowingOutput = true;
    const float value = measure();
    self.m_ShowingOutput = false;
    std::swap(self.text_, self.m_OutputText);
    return value;
}

float HyperlinkText::preferredWidth() const {
    return MeasureShown([this] { return Text::preferredWidth(); });
}

float HyperlinkText::preferredHeight() const {
    return MeasureShown([this] { return Text::preferredHeight(); });
}

void HyperlinkText::OnPopulateMesh(eng::VertexHelper& vh) {
    // This also rebuilds the link list, so the vertex ranges used below belong to the text that is
    // laid out here.
    m_OutputText = GetOutputText(text());
    // The base lays out text_; show the text without the link tags, then put the original back.
    std::swap(text_, m_OutputText);
    m_ShowingOutput = true;
    Text::OnPopulateMesh(vh);
    m_ShowingOutput = false;
    std::swap(text_, m_OutputText);

    const int count = vh.currentVertCount();
    eng::UIVertex v;
    for (HyperlinkInfo& info : m_HrefInfos) {
        info.boxes.clear();
        // A link whose first vertex is not in the mesh gets no box and so cannot be tapped.
        if (info.startIndex >= count) continue;
        vh.PopulateUIVertex(v, info.startIndex);
        float xMin = v.position.x, yMin = v.position.y, xMax = xMin, yMax = yMin;
        for (int i = info.startIndex, end = std::min(info.endIndex, count); i < end; ++i) {
            vh.PopulateUIVertex(v, i);
            const eng::Vector3 p = v.position;
            if (p.x >= xMin) {
                xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
                yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
            } else {
                // Further left than the box: the link went on to the next line.
                info.boxes.push_back(eng::Rect::MinMax(xMin, yMin, xMax, yMax));
                // A link that starts at x = 200 and goes on at x = 10 closes its first box here
                // and begins a new one at the new point.
                xMin = xMax = p.x;
                yMin = yMax = p.y;
            }
        }
        // The loop stores a box only when the next line begins, so the last one is still pending.
        info.boxes.push_back(eng::Rect::MinMax(xMin, yMin, xMax, yMax));
    }
}

void HyperlinkText::OnPointerClick(eng::PointerEventData& eventData) {
    eng::Vector2 local;
    if (!rectTransform()) return;
    if (!eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), eventData.position,
                                                                       eventData.pressEventCamera(), local))
        return;
    for (const HyperlinkInfo& info : m_HrefInfos) {
        for (eng::Rect box : info.boxes) {
            // The loop works on a copy, so the stored boxes keep their size; a box of 20 by 18 is
            // tested as 35 by 40.
            box.width = std::max(box.width, MinHitWidth);
            box.height = std::max(box.height, MinHitHeight);
            if (box.Contains(local)) {
                GameLog().Info("herf:{0}", info.name);
                // The first box that contains the tap wins, so enlarged boxes that overlap still
                // raise a single event.
                OnHrefClick.Invoke(info.name);
                return;
            }
        }
    }
}

void HyperlinkText::OnClickHyperlinkText(const std::string& url) { eng::Application::OpenURL(url); }

}  // namespace RKGame
