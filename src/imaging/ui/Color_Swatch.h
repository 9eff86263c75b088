#pragma once

#include "platform/Support_Color.h"

#include <QColor>

#include <functional>
#include <optional>

class QPushButton;

namespace imaging {

// Asks for a colour starting at the given one; empty when the user cancels. Dialogs take one so
// that tests can answer without a colour dialog.
using ColorChooser = std::function<std::optional<QColor>(const QColor&)>;

// The colour dialog.
std::optional<QColor> AskColor(const QColor& start);

// A button that shows a colour, with the hint "Click to change the color".
QPushButton* MakeSwatch(const char* name);
void PaintSwatch(QPushButton* swatch, platform::TColor color);

}  // namespace imaging
