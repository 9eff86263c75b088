/*
 * Tests the information window that lists computed lines: its title and hint, refreshing, the cap
 * on lines, closing inside an editor area, clicks that lead to a target, saving and printing. The
 * window gets a content struct with a title, a hint and a function that recomputes the lines. The
 * fixture's function reads the fixture's own vector, so a test changes that vector and then
 * refreshes to show the change. A recording UI answers the save dialog.
 */
#include "script/ui/Info_Form.h"

#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace script {
namespace {

using testing_support::Button;

// A window over lines that a test changes between refreshes.
class InfoFormTest : public ::testing::Test {
 protected:
  // The lambda captures this, so each refresh reads the current contents of lines rather than a
  // copy made here.
  RInfoContent Content() {
    return {QStringLiteral("Checking All Scripts"),
            QStringLiteral("Click on a line to open the script"), [this] { return lines; }};
  }
  QListWidget& List(const TInfoForm& form) { return *form.findChild<QListWidget*>(); }

  RInfoLines lines{
      {QStringLiteral("In script scr_a line 2 pos 3: Assignment operator expected."),
       model::kKindScripts, 0, 2},
      {QStringLiteral("<No  target>  here")},
  };
  platform::RecordingUi ui;
  platform::ScopedUi installed{ui};
};

TEST_F(InfoFormTest, ShowsItsLinesAsTheyAreAndRefreshesOnRequest) {
  testing_support::TEditorArea area;
  TInfoForm& form = area.Open(new TInfoForm(Content()));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Checking All Scripts"));
  EXPECT_TRUE(form.findChild<QLabel*>()->isVisible());
  ASSERT_EQ(List(form).count(), 2);
  // The text is shown as given: the double spaces and angle brackets are not treated as markup.
  EXPECT_EQ(List(form).item(1)->text(), QStringLiteral("<No  target>  here"));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(*area.Area().subWindowList().front(), QStringLiteral("info"));

  lines.push_back({QStringLiteral("third")});
  Button(form, QStringLiteral("Refresh"))->click();
  EXPECT_EQ(List(form).count(), 3);
  // No list grows past the limit, however many lines are computed.
  lines.assign(kMaxInfoLines + 5, RInfoLine{QStringLiteral("x")});
  form.Refresh();
  // Refresh caps the list at kMaxInfoLines even when five more lines are computed.
  EXPECT_EQ(List(form).count(), static_cast<int>(kMaxInfoLines));

  Button(form, QStringLiteral("Close"))->click();
  QCoreApplication::processEvents();
  // The sub-window is deleted after the close, once events are processed, so the area then lists
  // none.
  EXPECT_TRUE(area.Area().subWindowList().isEmpty());
}

TEST_F(InfoFormTest, AClickLeadsOnlyFromLinesWithATarget) {
  TInfoForm form(Content());
  form.show();
  QSignalSpy clicked(&form, &TInfoForm::LineClicked);
  QListWidget& list = List(form);
  // Row 1, which has no target, is clicked first, so only the click on row 0 may emit.
  for (int row : {1, 0}) {
    const QRect at = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at.center());
  }
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().value<RInfoLine>(), lines[0]);
}

TEST_F(InfoFormTest, SavesToTheChosenFileAsRichTextUnlessItEndsInTxt) {
  TInfoForm form(Content());
  const QString folder = testing_support::FreshFolder();
  // Three replies for three saves: a name without an extension, a name ending in ".txt", then a
  // cancelled dialog.
  ui.ReplyText(folder + QStringLiteral("lines")).ReplyText(folder + QStringLiteral("lines.txt"));
  ui.ReplyText(std::nullopt);
  for (int i = 0; i < 3; ++i) {
    Button(form, QStringLiteral("Save"))->click();
  }
  EXPECT_TRUE(
      testing_support::ReadWholeFile(folder + QStringLiteral("lines.rtf")).startsWith("{\\rtf1"));
  // Plain text is each line's text followed by "\n".
  EXPECT_EQ(testing_support::ReadWholeFile(folder + QStringLiteral("lines.txt")),
            QByteArray("In script scr_a line 2 pos 3: Assignment operator expected.\n"
                       "<No  target>  here\n"));
  // The recording UI logged no dialog beyond the three answered ones.
  EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(InfoFormTest, PrintsEveryLineWithinItsMarginsUnderItsTitle) {
  lines.assign(400, RInfoLine{QStringLiteral("a line of the report")});
  TInfoForm form(Content());
  const QString pdf = testing_support::FreshFolder() + QStringLiteral("info.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  form.PrintTo(printer);
  EXPECT_EQ(printer.docName(), QStringLiteral("Vorzel Info"));
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
  // The left margin is 200 printer dots converted to points: 200 × 72 / resolution.
  EXPECT_NEAR(margins.left(), 200.0 * 72.0 / printer.resolution(), 0.01);
  EXPECT_NEAR(margins.bottom(), margins.left(), 0.01);
  const QByteArray printed = testing_support::ReadWholeFile(pdf);
  EXPECT_TRUE(printed.startsWith("%PDF"));
  // 400 lines do not fit one page.
  EXPECT_GT(printed.count("/Type /Page\n") + printed.count("/Type /Page\r"), 1);
}

}  // namespace
}  // namespace script
