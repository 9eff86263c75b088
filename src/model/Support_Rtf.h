#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTextDocument>

#include <memory>

namespace model {

struct RRtfDocument {
  std::unique_ptr<QTextDocument> document;
  // What the document could not hold (other picture kinds, objects, tables...), one short
  // line each in our own words; empty when everything was read.
  QStringList lost;
};

// Rich text as a rich-edit control writes it: the font table (its charsets give the code pages
// of the text), the colour table, paragraphs with alignment, indents, spacing and old-style
// bullets or numbers (as QTextList items), runs with font, size, bold, italic, underline,
// strike, sub- and superscript, text and highlight colour, "\'hh" bytes in any Windows code page
// (several together make one character of a multi-byte page), "\uN" with its fallback skipped,
// and PNG and JPEG pictures (as image resources of the document). Everything else is passed
// over; what the page showed and this document cannot is named in `lost`.
//
// Bytes that do not start with "{\rtf" are plain text in code page 1252, one paragraph a line.
// Any input gives a document: nesting deeper than a fixed cap is read at the cap, a cut-short
// file up to where it stops, numbers are clamped, and nothing is allocated beyond what the
// input's size accounts for. A final "\par" ends the last paragraph rather than starting an
// empty one, as in the control.
RRtfDocument ReadRtf(const QByteArray& bytes);

// Rich text as a rich-edit control reads it: "{\rtf1\ansi\ansicpg1252\deff0", a font table of
// the families the text uses, a colour table of its colours (the first entry "auto"), "\uc1",
// then the paragraphs, apart by "\par" (and an empty last one ended by it), with alignment,
// indents and bullet or number (in the old "\pn" form, and as "\pntext" for readers without
// lists), runs with font, size (half points), bold, italic, underline, strike, sub- or
// superscript, text and highlight colour, and pictures as PNG. ASCII is written as it is (with
// "\", "{" and "}" escaped); every other character as "\uN\'3f", so any reader shows it and
// older ones a "?". The output is plain ASCII, the same document always gives the same bytes,
// and ReadRtf gives the document back.
QByteArray WriteRtf(const QTextDocument& document);

}  // namespace model
