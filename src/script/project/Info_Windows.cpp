/*
 * Turns each information window of the Scripts menu into a title, a hint and a line generator that
 * can be run again, and saves a window's lines to a file. The generators capture the project by
 * pointer, so each refresh reads the project's current state. The name report and the script check
 * build a fresh CProjectNames on every run instead of keeping one. Saving picks plain text or rich
 * text from the file name and tells the user when the write fails.
 */
#include "script/project/Info_Windows.h"

#include "model/Support_Rtf.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_TextFile.h"
#include "script/Script_Names.h"
#include "script/project/Project_Check.h"

#include <QTextCursor>
#include <QTextDocument>

namespace script {

namespace {

// Hints for the windows whose lines carry a target; the built-in and extension listings get an
// empty hint instead.
const QString kOpenResource = QStringLiteral("Click on a line to open the resource");
const QString kOpenScript = QStringLiteral("Click on a line to open the script");

}  // namespace

// ScriptCheck, and any value outside the listed cases, falls through the switch to the script
// check below.
RInfoContent InfoContent(EInfoWindow window, const model::CProject& project) {
  const model::CProject* p = &project;
  switch (window) {
    case EInfoWindow::ResourceNames:
      return {QStringLiteral("All Resource Names"), kOpenResource,
              [p] { return AllResourceNames(*p); }};
    case EInfoWindow::NameReport:
      return {QStringLiteral("Checking Resource Names"), kOpenResource, [p] {
                const CProjectNames names(*p);
                return ResourceNameReport(*p, names);
              }};
    case EInfoWindow::BuiltinVariables:
      return {QStringLiteral("All Built-In Variables"), {}, [] { return AllBuiltinVariables(); }};
    case EInfoWindow::BuiltinFunctions:
      return {QStringLiteral("All Built-In Functions"), {}, [] { return AllBuiltinFunctions(); }};
    case EInfoWindow::Constants:
      return {QStringLiteral("All Constants"), {}, [p] { return AllConstants(*p); }};
    case EInfoWindow::ExtensionNames:
      return {QStringLiteral("Functions and Constants from Extension Packages"), {}, [] {
                return ExtensionHelpLines();
              }};
    case EInfoWindow::ScriptCheck:
      break;
  }
  return {QStringLiteral("Checking All Scripts"), kOpenScript, [p] {
            const CProjectNames names(*p);
            return CheckAllScripts(*p, names);
          }};
}

std::optional<RInfoContent> AskScriptSearch(const model::CProject& project) {
  const std::optional<QString> text = platform::Ui::Current().PromptText(
      QStringLiteral("Search in All Scripts"), QStringLiteral("Search String:"), QString());
  // Cancelling gives no value, and an empty text is treated the same way, so no window opens.
  if (!text || text->isEmpty()) {
    return std::nullopt;
  }
  const model::CProject* p = &project;
  // The search text is copied into the generator, so every refresh searches for the same text.
  return RInfoContent{QStringLiteral("Searching Scripts for \"") + *text + QLatin1Char('"'),
                      kOpenScript, [p, text = *text] { return SearchScripts(*p, text); }};
}

// Every line, including the last, ends in LF; an empty list gives an empty array.
QByteArray InfoText(const RInfoLines& lines) {
  QString text;
  for (const RInfoLine& line : lines) {
    text += line.text;
    text += QLatin1Char('\n');
  }
  return text.toUtf8();
}

QByteArray InfoRichText(const RInfoLines& lines, const QFont& font) {
  QTextDocument document;
  document.setDefaultFont(font);
  QTextCursor cursor(&document);
  // A block is opened only between lines, so the document ends without an empty paragraph.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      cursor.insertBlock();
    }
    cursor.insertText(lines[i].text);
  }
  return model::WriteRtf(document);
}

QString InfoFileFilter() {
  return QStringLiteral("Documents (*.rtf);;Text Files (*.txt)");
}

// Only a name ending in .txt gives plain text; every other name, with or without an extension, is
// written as rich text.
bool SaveInfoLines(const QString& fileName, const RInfoLines& lines, const QFont& font) {
  const QByteArray content = platform::SameFileExt(fileName, QStringLiteral(".txt"))
                                 ? InfoText(lines)
                                 : InfoRichText(lines, font);
  // The user is told of the failure here, so callers only need to check the returned flag.
  if (platform::WriteWholeFile(fileName, content)) {
    return true;
  }
  platform::Ui::Current().Message(QStringLiteral("Failed to save the information file."),
                                  platform::Ui::MessageKind::Error);
  return false;
}

}  // namespace script
