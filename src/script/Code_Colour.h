#pragma once

#include "script/Editor_Lines.h"

#include <QStringView>

namespace script {

class CProjectNames;

// Gives every character of `line` its colour class, starting in `state` (the end state of the
// line before), and sets the line's end state. Identifiers take the first class that fits: a
// keyword; a resource, script or trigger constant of the project (in the order of
// CProjectNames::ProjectName); a built-in variable; a function; a constant; else normal text.
void ClassifyLine(RLine& line, std::int32_t state, const CProjectNames& names);

// Classifies rows `first` to `upto`, and goes on past `upto` while a row's end state differs
// from the one it had before, so that an opened or closed comment or string colours the rows
// it reaches; never past `last`. Rows outside the lines are left alone.
void RecolorLines(RLines& lines, int last, int first, int upto, const CProjectNames& names);
// Classifies every row up to `last`.
void RecolorAll(RLines& lines, int last, const CProjectNames& names);

// Word characters are ASCII letters, digits and "_".
bool IsWordChar(QChar c);
// The column where the run of word characters ending just before `column` starts; `column`
// itself when the character before it is none, or when it lies beyond the text.
int WordStart(QStringView text, int column);
// The first column at or after `column` that holds no word character (the text's length at
// most).
int WordEnd(QStringView text, int column);
// From `column`, back over characters that are no word characters, then back over word
// characters: where that run starts (the text's length when `column` lies beyond the text).
int CallNameStart(QStringView text, int column);

}  // namespace script
