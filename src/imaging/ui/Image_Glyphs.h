#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>

#include <cstdint>

namespace imaging {

// The image editor's own pictures, in the program's drawn style.

// The glyph of a tool button by tool kind; null for kinds that do not exist.
QIcon ToolGlyph(std::int32_t kind);
// The tool bar's and menus' pictures by command name ("Undo", "ZoomIn"...); null for others.
QIcon CommandGlyph(const QString& name);
// The glyphs of the shape styles (0 outline, 1 both, 2 fill), line styles (0..3) and text
// alignments (0 left, 1 centre, 2 right).
QIcon ShapeStyleGlyph(std::int32_t style);
QIcon LineStyleGlyph(std::int32_t style);
QIcon AlignGlyph(std::int32_t align);
// A cursor by its name ("PAINT_CURSOR", "SRECT_CURSOR_P"...): a fine cross-hair whose hot spot
// is the pixel the tool works on, with the tool's sign beside it; the arrow for unknown names.
QCursor NamedCursor(const QString& name);

}  // namespace imaging
