/*
 * Tests the information windows: the title, hint and lines InfoContent gives for each EInfoWindow,
 * the prompt that starts a script search, and saving lines as plain or rich text. The lines are a
 * function kept in RInfoContent and run at each refresh. User interaction goes through a
 * RecordingUi installed for the test, which supplies replies and records what was shown.
 */
#include "script/project/Info_Windows.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFont>

#include <gtest/gtest.h>

namespace script {
namespace {

using platform::RecordingUi;

TEST(InfoWindows, TitlesHintsAndLinesOfEveryKind) {
  model::CProject project;
  const int script = project.scripts.Add();
  project.scripts.SetName(script, QStringLiteral("scr_b"));
  project.scripts.GetAs<model::CScript>(script)->s_text = QStringLiteral("a = ");
  const struct {
    EInfoWindow window;
    const char* title;
    const char* hint;
    const char* firstLine;
  } cases[] = {
      {EInfoWindow::ResourceNames, "All Resource Names", "Click on a line to open the resource",
       "scr_b: script"},
      {EInfoWindow::NameReport, "Checking Resource Names", "Click on a line to open the resource",
       "<No name conflicts were found>"},
      {EInfoWindow::BuiltinVariables, "All Built-In Variables", "", "global:  argument"},
      {EInfoWindow::BuiltinFunctions, "All Built-In Functions", "", "Brightnook_EnableAlphaBlend"},
      {EInfoWindow::Constants, "All Constants", "", "ANSI_CHARSET"},
      {EInfoWindow::ExtensionNames, "Functions and Constants from Extension Packages", "", nullptr},
      {EInfoWindow::ScriptCheck, "Checking All Scripts", "Click on a line to open the script",
       "In script scr_b line 1 pos 4: Unexpected symbol in expression."},
  };
  for (const auto& c : cases) {
    const RInfoContent content = InfoContent(c.window, project);
    EXPECT_EQ(content.title, QLatin1String(c.title));
    EXPECT_EQ(content.hint, QLatin1String(c.hint));
    // lines is called, not read: it computes the report at that moment.
    const RInfoLines lines = content.lines();
    if (c.firstLine == nullptr) {
      EXPECT_TRUE(lines.empty()) << c.title;
    } else {
      ASSERT_FALSE(lines.empty()) << c.title;
      EXPECT_EQ(lines.front().text, QLatin1String(c.firstLine)) << c.title;
    }
  }
  // Lines are computed when asked: a change shows at the next refresh.
  const RInfoContent names = InfoContent(EInfoWindow::ResourceNames, project);
  project.scripts.SetName(script, QStringLiteral("scr_c"));
  EXPECT_EQ(names.lines().front().text, QStringLiteral("scr_c: script"));
}

TEST(InfoWindows, SearchAsksForItsTextAndNamesItsWindowAfterIt) {
  model::CProject project;
  const int script = project.scripts.Add();
  project.scripts.SetName(script, QStringLiteral("scr_a"));
  project.scripts.GetAs<model::CScript>(script)->s_text = QStringLiteral("x = 1\ny = x");
  RecordingUi ui;
  const platform::ScopedUi installed(ui);
  // Three queued replies serve three prompts in order: a text, an empty text and a cancel.
  ui.ReplyText(QStringLiteral("x")).ReplyText(QString()).ReplyText(std::nullopt);
  const std::optional<RInfoContent> search = AskScriptSearch(project);
  ASSERT_TRUE(search.has_value());
  EXPECT_EQ(search->title, QStringLiteral("Searching Scripts for \"x\""));
  EXPECT_EQ(search->hint, QStringLiteral("Click on a line to open the script"));
  const RInfoLines lines = search->lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1], (RInfoLine{QStringLiteral("In script scr_a at line 2"), model::kKindScripts,
                                 script, 2}));
  EXPECT_FALSE(AskScriptSearch(project).has_value());  // an empty text
  EXPECT_FALSE(AskScriptSearch(project).has_value());  // cancelled
  // All three calls prompted, including the two that returned nothing.
  ASSERT_EQ(ui.History().size(), 3U);
  for (const RecordingUi::Shown& shown : ui.History()) {
    EXPECT_EQ(shown.what, RecordingUi::What::Prompt);
    EXPECT_EQ(shown.text, QStringLiteral("Search String:"));
  }
}

TEST(InfoWindows, SavesPlainTextForTxtAndRichTextOtherwise) {
  const RInfoLines lines{{QStringLiteral("local:   x")}, {QStringLiteral("<No errors {}>")}};
  const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
  const QString folder = testing_support::FreshFolder();
  // The ".txt" test ignores case, so both files are plain text with each line ended by a newline.
  for (const char* name : {"a.txt", "b.TXT"}) {
    ASSERT_TRUE(SaveInfoLines(folder + QLatin1String(name), lines, font));
    EXPECT_EQ(testing_support::ReadWholeFile(folder + QLatin1String(name)),
              QByteArray("local:   x\n<No errors {}>\n"));
  }
  ASSERT_TRUE(SaveInfoLines(folder + QStringLiteral("c.rtf"), lines, font));
  const QByteArray rtf = testing_support::ReadWholeFile(folder + QStringLiteral("c.rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.constData();
  // Rich text joins lines with \par\pard and escapes the braces that are in the text.
  EXPECT_TRUE(rtf.contains("local:   x\\par\\pard <No errors \\{\\}>}")) << rtf.constData();
}

// The folder "missing" does not exist, so opening the file fails. A message is shown and no file
// is created.
TEST(InfoWindows, AFileThatCannotBeWrittenIsReportedAndLeftAlone) {
  const QString folder = testing_support::FreshFolder();
  RecordingUi ui;
  const platform::ScopedUi installed(ui);
  EXPECT_FALSE(
      SaveInfoLines(folder + QStringLiteral("missing/a.txt"), {{QStringLiteral("x")}}, QFont()));
  EXPECT_EQ(ui.Messages(), QStringList{"Failed to save the information file."});
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("missing/a.txt")));
}

}  // namespace
}  // namespace script
