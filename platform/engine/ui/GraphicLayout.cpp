// Kept apart from Graphic.cpp so the layout header stays out of the translation unit that reads
// materials through the renderer's codec.
#include "engine/ui/Layout.h"

namespace eng::detail {
void MarkGraphicLayoutDirty(RectTransform* rt) { LayoutRebuilder::MarkLayoutForRebuild(rt); }
}  // namespace eng::detail
