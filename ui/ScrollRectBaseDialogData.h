#pragma once

namespace RKGame {

/// The drag flags of a scroll area, kept while a dialog's entrance freezes it.
struct ScrollRectBaseDialogData {
    ScrollRectBaseDialogData() = default;
    ScrollRectBaseDialogData(bool vertical, bool horizontal) : vertical(vertical), horizontal(horizontal) {}

    bool vertical = false;
    bool horizontal = false;
};

}  // namespace RKGame
