/*
 * Drives the user-defined constants window through its grid and buttons. Edits must stay in the
 * grid until OK, or a confirmed close, writes them to the CConstants section and stamps it with
 * the fixed clock. Rows are compared as name and value pairs read straight from the grid's first
 * two columns. File names and answers come from replies queued on a recording Ui before each
 * click, and TearDown fails a test that leaves a reply unused. Load and Save are checked for line
 * splitting, encodings, size and emptiness limits, and a round trip.
 */
#include "model/ui/Constants_Form.h"

#include "model/Constant_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "platform/ui/Platform_Widgets.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <vector>

namespace model {

// Lets failures print the rows they compare.
void PrintTo(const CConstants::Constant& constant, std::ostream* out) {
  *out << '{' << constant.name.toStdString() << '|' << constant.value.toStdString() << '}';
}

namespace {

using Constant = CConstants::Constant;
using Rows = std::vector<Constant>;
using platform::Ui;
using testing_support::Button;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The only time the patched clock returns, so ExpectStored can compute the stamp a store should
// leave.
QDateTime FixedTime() {
  return QDateTime(QDate(2026, 3, 4), QTime(5, 6));
}

QTableWidget& Grid(const TConstantsForm& form) {
  return *testing_support::Child<QTableWidget>(form, "Grid");
}

// What the grid shows, row by row.
Rows Shown(const TConstantsForm& form) {
  const QTableWidget& grid = Grid(form);
  Rows rows;
  for (int row = 0; row < grid.rowCount(); ++row) {
    rows.push_back({grid.item(row, 0)->text(), grid.item(row, 1)->text()});
  }
  return rows;
}

// Checks that the button is enabled before clicking, because a disabled button ignores the click
// and the test would then compare against an unchanged grid.
void Click(const TConstantsForm& form, const char* caption) {
  QAbstractButton* button = Button(form, QString::fromUtf8(caption));
  ASSERT_TRUE(button->isEnabled()) << caption;
  button->click();
}

// Three constants, a fixed clock so that marking the section shows as a known time, and a
// recording Ui that must end with every reply used and nothing unexpected asked.
class ConstantsFormTest : public ::testing::Test {
 protected:
  // The starting rows are stored first, and then the flag and time are reset, so ExpectUntouched
  // can tell a store from no store.
  void SetUp() override {
    platform::SetClock(FixedTime);
    m_constants.ReplaceAll(kStart);
    m_constants.SetChanged(false);
    m_constants.SetTime(0);
  }
  void TearDown() override {
    platform::SetClock({});
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  void ExpectUntouched() {
    EXPECT_EQ(m_constants.All(), kStart);
    EXPECT_FALSE(m_constants.Changed());
    EXPECT_EQ(m_constants.Time(), 0);
  }
  // A store must do all three: set the rows, set the changed flag, and stamp the fixed time.
  void ExpectStored(const Rows& rows) {
    EXPECT_EQ(m_constants.All(), rows);
    EXPECT_TRUE(m_constants.Changed());
    EXPECT_EQ(m_constants.Time(), platform::DateTimeFromQDateTime(FixedTime()));
  }

  // The mixed case of Gravity gives the sort a case to ignore, and the quotes give Load and Save a
  // value that must be kept as typed.
  const Rows kStart = {{"speed", "4"}, {"Gravity", "0.5"}, {"name", "\"hero\""}};
  CConstants m_constants;
  const QString m_folder = FreshFolder();
  platform::RecordingUi m_ui;
  platform::ScopedUi m_scopedUi{m_ui};
};

// The form works on a copy, so editing a cell leaves the section as it was.
TEST_F(ConstantsFormTest, ShowsACopyOfTheConstants) {
  TConstantsForm form(m_constants);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("User-Defined Constants"));
  const QTableWidget& grid = Grid(form);
  EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
  EXPECT_EQ(Shown(form), kStart);
  Grid(form).item(0, 1)->setText(QStringLiteral("9"));
  EXPECT_EQ(m_constants.All(), kStart) << "edits stay in the grid until OK";
}

// Each case builds a fresh form on its own rows and current row, presses one button, and checks
// the grid and the new current row. The section itself must stay unchanged.
TEST_F(ConstantsFormTest, GridButtonsEditTheRows) {
  const Constant s = kStart[0];
  const Constant g = kStart[1];
  const Constant n = kStart[2];
  const Constant empty;
  struct Case {
    const char* button;
    Rows start;
    int current;
    Rows expected;
    int expectedCurrent;
  };
  // Insert puts an empty row at the current one and keeps it current, and on an empty grid it
  // makes row 0. Add appends and moves to the new last row. Delete keeps the same index unless the
  // last row went, in which case it moves up. Up and Down move the row and follow it. After a sort
  // the first row is current.
  const Case cases[] = {
      {"&Insert", kStart, 1, {s, empty, g, n}, 1},
      {"&Insert", {}, -1, {empty}, 0},
      {"&Add", kStart, 0, {s, g, n, empty}, 3},
      {"&Delete", kStart, 1, {s, n}, 1},
      {"&Delete", kStart, 2, {s, g}, 1},
      {"&Up", kStart, 2, {s, n, g}, 1},
      {"Do&wn", kStart, 0, {g, s, n}, 1},
      // By name, "=" and value, ignoring case: equal names go by their values, and upper case
      // does not come first.
      {"&Sort", kStart, 0, {g, n, s}, 0},
      {"&Sort",
       {{"b", "2"}, {"a", "2"}, {"a", "1"}, {"C", "1"}},
       2,
       {{"a", "1"}, {"a", "2"}, {"b", "2"}, {"C", "1"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " on row " << c.current);
    m_constants.ReplaceAll(c.start);
    TConstantsForm form(m_constants);
    Grid(form).setCurrentCell(c.current, 0);
    Click(form, c.button);
    EXPECT_EQ(Shown(form), c.expected);
    EXPECT_EQ(Grid(form).currentRow(), c.expectedCurrent);
    EXPECT_EQ(m_constants.All(), c.start);
  }
}

// Delete and Clear need at least one row. Up needs a row above the current one, Down a row below
// it, and Sort at least two rows.
TEST_F(ConstantsFormTest, ButtonsThatWouldDoNothingAreDisabled) {
  struct Case {
    Rows rows;
    int current;
    bool del, clear, up, down, sort;
  };
  const Case cases[] = {
      {{}, -1, false, false, false, false, false},
      {{kStart[0]}, 0, true, true, false, false, false},
      {kStart, 0, true, true, false, true, true},
      {kStart, 1, true, true, true, true, true},
      {kStart, 2, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows.size() << " rows, current " << c.current);
    m_constants.ReplaceAll(c.rows);
    TConstantsForm form(m_constants);
    Grid(form).setCurrentCell(c.current, 0);
    EXPECT_EQ(Button(form, QStringLiteral("&Delete"))->isEnabled(), c.del);
    EXPECT_EQ(Button(form, QStringLiteral("&Clear"))->isEnabled(), c.clear);
    EXPECT_EQ(Button(form, QStringLiteral("&Up"))->isEnabled(), c.up);
    EXPECT_EQ(Button(form, QStringLiteral("Do&wn"))->isEnabled(), c.down);
    EXPECT_EQ(Button(form, QStringLiteral("&Sort"))->isEnabled(), c.sort);
  }
}

// A No answer leaves the rows in place. The same question, answered Yes, empties the grid, after
// which Clear is disabled.
TEST_F(ConstantsFormTest, ClearAsksFirst) {
  TConstantsForm form(m_constants);
  m_ui.ReplyYesNo(false);
  Click(form, "&Clear");
  EXPECT_EQ(Shown(form), kStart);
  m_ui.ReplyYesNo(true);
  Click(form, "&Clear");
  EXPECT_TRUE(Shown(form).empty());
  EXPECT_EQ(m_ui.Questions(),
            QStringList(2, QStringLiteral("Are you sure you want to delete all constants?")));
  EXPECT_FALSE(Button(form, QStringLiteral("&Clear"))->isEnabled());
}

// Row 0, inserted with only a value, and row 4, whose name is only blanks, are dropped on OK. Row
// 5 is stored with its name trimmed.
TEST_F(ConstantsFormTest, OkStoresTheRowsWithANameAndMarksTheSection) {
  testing_support::TEditorArea area;
  auto& form = area.Open(new TConstantsForm(m_constants));
  QMdiSubWindow* frame = area.Area().subWindowList().constFirst();
  // The sub-window is kept alive after it closes, so that its visibility can still be read.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  QTableWidget& grid = Grid(form);
  grid.setCurrentCell(0, 0);
  Click(form, "&Insert");
  grid.item(0, 1)->setText(QStringLiteral("nameless"));
  Click(form, "&Add");
  grid.item(4, 0)->setText(QStringLiteral("  "));
  Click(form, "&Add");
  grid.item(5, 0)->setText(QStringLiteral(" jump "));
  grid.item(5, 1)->setText(QStringLiteral(" 2 * speed "));
  Click(form, "&OK");
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  // Names lose their blanks, values are kept as typed.
  ExpectStored({kStart[0], kStart[1], kStart[2], {"jump", " 2 * speed "}});
}

// OK stores and stamps the section even when nothing was edited.
TEST_F(ConstantsFormTest, OkWithoutEditsStillMarksTheSection) {
  TConstantsForm form(m_constants);
  form.show();
  Click(form, "&OK");
  EXPECT_FALSE(form.isVisible());
  ExpectStored(kStart);
}

// The regression: a mnemonic presses OK without taking the focus from the cell being typed in,
// whose text would be lost.
TEST_F(ConstantsFormTest, OkTakesTheTextOfTheCellBeingTyped) {
  TConstantsForm form(m_constants);
  form.show();
  QTableWidget& grid = Grid(form);
  grid.setCurrentCell(1, 1);
  // editItem opens a line editor inside the viewport. Text set there has not reached the item yet,
  // so OK has to take it from the open editor.
  grid.editItem(grid.item(1, 1));
  auto* editor = grid.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("9.81"));
  Click(form, "&OK");
  ExpectStored({kStart[0], {"Gravity", "9.81"}, kStart[2]});
}

// A grid that differs only by a nameless row counts as unchanged, so closing asks nothing. A real
// edit, here a deleted row, asks once: Cancel keeps the window open with its edits, No closes
// without storing, and Yes stores.
TEST_F(ConstantsFormTest, ClosingOtherwiseAsksOnlyWhenTheGridDiffers) {
  {
    TConstantsForm form(m_constants);
    form.show();
    // A row without a name would not be stored, so it is no change.
    Click(form, "&Add");
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(m_ui.Questions().isEmpty());
    ExpectUntouched();
  }
  struct Case {
    Ui::Answer answer;
    bool closes;
    bool stored;
  };
  for (const Case c : {Case{Ui::Answer::Cancel, false, false}, Case{Ui::Answer::No, true, false},
                       Case{Ui::Answer::Yes, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Clearing the recording between cases leaves Questions holding only this case's one question.
    m_ui.Clear();
    TConstantsForm form(m_constants);
    form.show();
    Grid(form).setCurrentCell(0, 0);
    Click(form, "&Delete");
    m_ui.ReplyAnswer(c.answer);
    EXPECT_EQ(form.close(), c.closes);
    EXPECT_EQ(form.isVisible(), !c.closes);
    EXPECT_EQ(m_ui.Questions(), QStringList{QStringLiteral("Save the changes to the constants?")});
    if (c.stored) {
      ExpectStored({kStart[1], kStart[2]});
    } else {
      ExpectUntouched();
    }
    if (!c.closes) {
      EXPECT_EQ(Shown(form), (Rows{kStart[1], kStart[2]})) << "the edits stay on Cancel";
      // CloseKeepingChanges then closes the cancelled form and stores its rows without asking.
      form.CloseKeepingChanges();
      ExpectStored({kStart[1], kStart[2]});
    }
    // After No, the reopened form shows the section again, not the discarded edits.
    if (c.answer == Ui::Answer::No) {
      form.show();
      EXPECT_EQ(Shown(form), kStart) << "shown again, the window holds the constants";
    }
    // Restores the section for the next case, since both Yes and the Cancel branch stored.
    m_constants.ReplaceAll(kStart);
    m_constants.SetChanged(false);
    m_constants.SetTime(0);
  }
}

TEST_F(ConstantsFormTest, CloseKeepingChangesStoresWithoutAQuestion) {
  TConstantsForm form(m_constants);
  form.show();
  Grid(form).item(0, 1)->setText(QStringLiteral("5"));
  form.CloseKeepingChanges();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  ExpectStored({{"speed", "5"}, kStart[1], kStart[2]});
}

// Each line splits at its first =, so any later ones stay in the value. A line with no = gives a
// name and an empty value, and lines of blanks are skipped. Names are trimmed while values keep
// their blanks. Text that is not valid UTF-8 is read in the Windows code page.
TEST_F(ConstantsFormTest, LoadAppendsLinesSplitAtTheFirstEquals) {
  struct Case {
    const char* what;
    QByteArray bytes;
    Rows appended;
  };
  const Case cases[] = {
      {"UTF-8 with a byte-order mark, every kind of line break, blank lines",
       "\xEF\xBB\xBFjump=x=y==z\r\n\r\nlives = 3 \n  \nflag\rcaf\xC3\xA9=\xE2\x82\xAC\n",
       {{"jump", "x=y==z"}, {"lives", " 3 "}, {"flag", ""}, {"caf\u00e9", "\u20ac"}}},
      {"not UTF-8: the Windows code page", "caf\xE9=\x80", {{"caf\u00e9", "\u20ac"}}},
      {"a value without a name stays in the grid", "=7", {{"", "7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = m_folder + QStringLiteral("load.txt");
    WriteWholeFile(path, c.bytes);
    TConstantsForm form(m_constants);
    m_ui.ReplyText(path);
    Click(form, "&Load");
    Rows expected = kStart;
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(Shown(form), expected);
    // Loading appends after the three existing rows and makes row 3, the first appended row,
    // current.
    EXPECT_EQ(Grid(form).currentRow(), 3) << "the first loaded row is current";
    EXPECT_TRUE(m_ui.Messages().isEmpty());
  }
}

// A file over 64 MB, a missing file and a file with only blank lines are each refused with their
// own message, and the grid keeps its rows.
TEST_F(ConstantsFormTest, LoadRefusesWhatItCannotTake) {
  const QString large = m_folder + QStringLiteral("large.txt");
  {
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Extends the file to one byte past 64 times 1024 times 1024 bytes.
    ASSERT_TRUE(file.resize(qint64{64} * 1024 * 1024 + 1));
  }
  const QString empty = m_folder + QStringLiteral("empty.txt");
  WriteWholeFile(empty, "\r\n  \r\n");
  const QString missing = m_folder + QStringLiteral("missing.txt");
  struct Case {
    QString path;
    QString message;
  };
  const Case cases[] = {
      {large, QStringLiteral("The file ") + large +
                  QStringLiteral(" is larger than 64 MB and is not loaded.")},
      {missing, QStringLiteral("Cannot read the file ") + missing + QStringLiteral(".")},
      {empty, QStringLiteral("The file ") + empty + QStringLiteral(" holds no constants.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    m_ui.Clear();
    TConstantsForm form(m_constants);
    m_ui.ReplyText(c.path);
    Click(form, "&Load");
    EXPECT_EQ(m_ui.Messages(), QStringList{c.message});
    EXPECT_EQ(Shown(form), kStart);
  }
}

// Save writes one name=value line per row with CRLF endings. It keeps a row without a name and
// adds .txt to a name with no extension. Loading that file into an empty set gives back the same
// rows.
TEST_F(ConstantsFormTest, SavedRowsLoadBackAsTheyWere) {
  const Rows rows = {{"jump", "x=y"}, {"", "nameless"}, {"caf\u00e9", "\"\u20ac\""}};
  m_constants.ReplaceAll(rows);
  TConstantsForm form(m_constants);
  Click(form, "&Add");  // an empty row is not written
  m_ui.ReplyText(m_folder + QStringLiteral("saved"));
  Click(form, "Sa&ve");
  EXPECT_TRUE(m_ui.Messages().isEmpty());
  EXPECT_EQ(ReadWholeFile(m_folder + QStringLiteral("saved.txt")),
            QByteArray("jump=x=y\r\n=nameless\r\ncaf\xC3\xA9=\"\xE2\x82\xAC\"\r\n"));

  m_constants.ReplaceAll({});
  TConstantsForm empty(m_constants);
  m_ui.ReplyText(m_folder + QStringLiteral("saved.txt"));
  Click(empty, "&Load");
  EXPECT_EQ(Shown(empty), rows);
}

// A path under a folder that does not exist cannot be written. The message names the path, and no
// file appears.
TEST_F(ConstantsFormTest, SaveReportsAFileItCannotWrite) {
  const QString path = m_folder + QStringLiteral("no folder/constants.txt");
  TConstantsForm form(m_constants);
  m_ui.ReplyText(path);
  Click(form, "Sa&ve");
  EXPECT_EQ(m_ui.Messages(),
            QStringList{QStringLiteral("Cannot write the file ") + path + QStringLiteral(".")});
  EXPECT_FALSE(QFileInfo::exists(path));
}

// Fits the window to its contents the way the main window does, then checks that nothing is cut
// off and that the grid has room for at least eight rows at the default row height.
TEST_F(ConstantsFormTest, ShowsEverythingInItsSubWindow) {
  testing_support::TEditorArea area;
  auto& form = area.Open(new TConstantsForm(m_constants));
  platform::FitToContents(&form);
  EXPECT_TRUE(LaidOutInFull(form));
  // About a dozen rows show without scrolling.
  EXPECT_GE(Grid(form).viewport()->height(), 8 * Grid(form).verticalHeader()->defaultSectionSize());
  testing_support::SaveScreenshots(form, QStringLiteral("constants"));
}

}  // namespace
}  // namespace model
