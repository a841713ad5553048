#pragma once

class QDialog;
class QVBoxLayout;

namespace korvan::gui {

// The frame of the two selection dialogs (device and mode): a fixed 480 by 300 pixels, the
// Korvan banner across the upper half at the dialog's whole width. Returns the dialog's
// layout, the banner in it, for what goes beneath; `bottomMargin` is that layout's.
[[nodiscard]] QVBoxLayout* layOutBelowBanner(QDialog& dialog, int bottomMargin);

} // namespace korvan::gui
