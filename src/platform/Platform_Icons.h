#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>

#include <functional>

class QPainter;

namespace platform {

// The program's pictures are drawn by code in one style: a flat colour inside an outline whose
// ink follows the application's palette (dark on light windows, light on dark ones), so that
// every icon keeps its strokes on both.

// Draws on a 16 x 16 field; the pen is set to the ink, one unit wide with round ends.
using Drawing = std::function<void(QPainter&)>;

// Whether the palette's windows are dark.
bool DarkWindows(const QPalette& palette);
// The outline ink for a palette.
QColor IconInk(const QPalette& palette);
// One drawing at `size` pixels.
QImage DrawnImage(const Drawing& draw, int size, const QColor& ink);
// Rendered at every size a screen may ask for, in the application palette's ink.
QIcon DrawnIcon(const Drawing& draw);

}  // namespace platform
