#pragma once

#include <QByteArray>

class QTextDocument;

namespace model {

// Rich text as a rich-edit control reads it: "{\rtf1\ansi\ansicpg1252\deff0", a font table of
// the families the text uses, a colour table of its colours (the first entry "auto"), "\uc1",
// then paragraph by paragraph with alignment and indents, runs with font, size (half points),
// bold, italic, underline, strike, text and highlight colour. ASCII is written as it is (with
// "\", "{" and "}" escaped); every other character as "\uN\'3f", so any reader shows it and
// older ones a "?". The output is plain ASCII and the same document always gives the same bytes.
QByteArray WriteRtf(const QTextDocument& document);

}  // namespace model
