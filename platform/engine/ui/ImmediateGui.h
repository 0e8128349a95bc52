#pragma once
// Immediate-mode labels: a component draws them every frame (from LateUpdate) and the host paints
// the current frame's ones over everything. Rectangles are screen pixels with the origin at the
// top-left, as immediate-mode interfaces measure them.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/TextAnchor.h"

namespace eng {

struct GUIStyle {
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor{1, 1, 1, 1};
};

struct GUILabel {
    Rect position;
    std::string text;
    GUIStyle style;
};

class GUI {
public:
    static void Label(const Rect& position, std::string text, const GUIStyle& style);
    /// The labels drawn during the current frame; those of earlier frames are gone.
    static std::vector<GUILabel> FrameLabels();
};

}  // namespace eng
