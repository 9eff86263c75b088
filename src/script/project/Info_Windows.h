#pragma once

#include "script/Info_Lines.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QFont;

namespace model {
class CProject;
}

namespace script {

// The information windows of the Scripts menu. Each exists at most once; every text search
// opens one of its own.
enum class EInfoWindow {
  ResourceNames,
  NameReport,
  BuiltinVariables,
  BuiltinFunctions,
  Constants,
  ExtensionNames,
  ScriptCheck,
};

// What an information window shows: its title, its hint (empty for none) and its lines,
// computed anew at every refresh.
struct RInfoContent {
  QString title;
  QString hint;
  std::function<RInfoLines()> lines;
};

// The content of a window of the project; `project` must outlive it.
RInfoContent InfoContent(EInfoWindow window, const model::CProject& project);

// Asks for the text to search ("Search in All Scripts"/"Search String:") and gives the window
// that lists where it occurs; nothing when the user cancels or gives an empty text.
std::optional<RInfoContent> AskScriptSearch(const model::CProject& project);

// The lines as a plain text (one line each, LF-ended) and as rich text in `font`.
QByteArray InfoText(const RInfoLines& lines);
QByteArray InfoRichText(const RInfoLines& lines, const QFont& font);

// The filter of the save dialog.
QString InfoFileFilter();

// Saves the lines: as plain text when the name ends in ".txt" (any case), else as rich text.
// The file is replaced only when the whole text was written; on failure the user is told
// "Failed to save the information file." and false comes back.
bool SaveInfoLines(const QString& fileName, const RInfoLines& lines, const QFont& font);

}  // namespace script
