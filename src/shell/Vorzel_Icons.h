#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <array>

namespace shell {

// The program's pictures, drawn in the style of platform/Platform_Icons.h; drawn anew when asked
// after a palette change.

// The tree's and the editor windows' icon of a resource kind; empty for other numbers.
QIcon KindIcon(int kind);
// A group in the tree, open while it is expanded with children.
QIcon FolderIcon(bool open);
// The tool bar's own pictures by command name ("New1", "Run1"...); null for the others.
QIcon ToolIcon(const QString& name);

// The logo under the resource tree, 180 x 40 at `scale`, its lettering in LogoTextColor.
QPixmap LogoPixmap(qreal scale, const QPalette& palette);
QColor LogoTextColor(const QPalette& palette);

// The program's own icon: the window icon and the one the desktop entry installs.
inline constexpr std::array<int, 6> kProgramIconSizes{16, 32, 48, 64, 128, 256};
QImage ProgramImage(int size);
QIcon ProgramIcon();

}  // namespace shell
