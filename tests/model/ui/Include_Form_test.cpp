/*
 * Tests for TIncludeForm, the list of files bundled into the stand-alone executable, and
 * TIncludedFileDialog, the modal properties dialog that Add and Change open. The fixture writes a
 * 12-byte source file into a fresh folder and installs a fixed clock and a recording Ui. The Ui's
 * replies, file paths and yes/no answers, are queued before the click that needs them, and
 * teardown requires every reply to be used and nothing unexpected asked. The dialog changes its
 * entry while open. OK keeps the change and touches the entry; Cancel, Escape or the form being
 * destroyed give the entry back as it was, and an Add that is not kept leaves no entry. Helpers
 * find the single visible dialog and read the list widget named "Files".
 */
#include "model/ui/Include_Form.h"

#include "model/DataNew_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "platform/ui/Platform_Widgets.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

namespace model {
namespace {

using testing_support::Button;
using testing_support::Child;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;
using testing_support::WriteWholeFile;

QDateTime FixedTime() {
  return QDateTime(QDate(2026, 3, 4), QTime(5, 6));
}

// Twelve characters long; the tests expect "12 bytes", a size of 12 and 12 written bytes, so its
// length must not change.
const QByteArray kBytes = "twelve bytes";

// The properties dialog the window has open; there is at most one.
TIncludedFileDialog& OpenDialog(const TIncludeForm& form) {
  TIncludedFileDialog* open = nullptr;
  for (TIncludedFileDialog* dialog : form.findChildren<TIncludedFileDialog*>()) {
    // Closed dialogs stay children until their deferred deletion runs, so only visible ones count;
    // a logic_error makes a wrong count fail the test loudly.
    if (dialog->isVisible()) {
      if (open != nullptr) {
        throw std::logic_error("two properties dialogs are open");
      }
      open = dialog;
    }
  }
  if (open == nullptr) {
    throw std::logic_error("no properties dialog is open");
  }
  return *open;
}

void Click(const QWidget& window, const char* caption) {
  QAbstractButton* button = Button(window, QString::fromUtf8(caption));
  // An ASSERT inside a void helper only returns from the helper, so a disabled button is reported
  // and left unclicked while the test carries on.
  ASSERT_TRUE(button->isEnabled()) << caption;
  button->click();
}

// Row texts in list order, so a check sees both the names and the order.
QStringList Listed(const TIncludeForm& form) {
  const auto* list = Child<QListWidget>(form, "Files");
  QStringList names;
  for (int i = 0; i < list->count(); ++i) {
    names << list->item(i)->text();
  }
  return names;
}

int CurrentRow(const TIncludeForm& form) {
  // Gives -1 when the list has no current item.
  return Child<QListWidget>(form, "Files")->currentRow();
}

// A folder with one small source file, a fixed clock so that a touch shows as a known time, and a
// recording Ui that must end with every reply used and nothing unexpected asked.
class IncludeFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(FixedTime);
    // The source is rewritten for every test, so one test's edits cannot affect another.
    WriteWholeFile(m_source, kBytes);
  }
  void TearDown() override {
    platform::SetClock({});
    // Unexpected holds any question or message no reply was queued for; joining with '|' prints
    // them all.
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    // A reply left over means the code never asked for an answer the test expected it to ask for.
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  // Entries named as given, each at time 0; the section unchanged.
  void Entries(const QStringList& names) {
    for (const QString& name : names) {
      const int index = m_files.Add();
      // The name is set on the entry directly, not through the list, so the setup records no
      // touch.
      m_files.Get(index)->s_filename = name;
      m_files.SetTime(index, 0);
    }
    // Cleared after the loop so that adding the entries never counts as a change.
    m_files.SetChanged(false);
  }
  void ExpectTouched(int index) {
    EXPECT_TRUE(m_files.Changed());
    EXPECT_EQ(m_files.TimeOf(index), platform::DateTimeFromQDateTime(FixedTime()));
  }
  static void LoadIn(TIncludedFileDialog& dialog, platform::RecordingUi& ui, const QString& path) {
    // The Load button asks the Ui for a path while it handles the click, so the reply must be
    // queued first.
    ui.ReplyText(path);
    Click(dialog, "&Load");
  }

  CIncludedFiles m_files;
  // Declared before m_source, which is built from it; member order decides the order of
  // initialisation.
  const QString m_folder = FreshFolder();
  const QString m_source = m_folder + QStringLiteral("data.bin");
  platform::RecordingUi m_ui;
  platform::ScopedUi m_scopedUi{m_ui};
};

TEST_F(IncludeFormTest, ListsTheEntriesByName) {
  // An empty name still gets a row, and the angle brackets show that names are listed as literal
  // text.
  Entries({QStringLiteral("music.ogg"), QString(), QStringLiteral("<level>.txt")});
  TIncludeForm form(m_files);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Included Files"));
  EXPECT_EQ(Listed(form),
            (QStringList{QStringLiteral("music.ogg"), QString(), QStringLiteral("<level>.txt")}));
  EXPECT_EQ(CurrentRow(form), 0);
  const auto* caption = form.findChild<QLabel*>();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), QStringLiteral("&Files to include in the stand-alone executable:"));
  // The label is the list's buddy, so its mnemonic moves focus to the list.
  EXPECT_EQ(caption->buddy(), Child<QListWidget>(form, "Files"));
  EXPECT_FALSE(m_files.Changed()) << "showing the list changes nothing";
}

TEST_F(IncludeFormTest, AddLoadsAFileAndListsItUnderItsName) {
  Entries({QStringLiteral("first")});
  TIncludeForm form(m_files);
  form.show();
  Click(form, "&Add");
  TIncludedFileDialog& dialog = OpenDialog(form);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Included File Properties"));
  EXPECT_TRUE(dialog.isModal());
  // Loading fills the entry name from the file's base name, the original name from the full path,
  // and the size label from the file.
  LoadIn(dialog, m_ui, m_source);
  EXPECT_EQ(Child<QLineEdit>(dialog, "FileName")->text(), QStringLiteral("data.bin"));
  EXPECT_EQ(Child<QLineEdit>(dialog, "OrigName")->text(), m_source);
  EXPECT_EQ(Child<QLabel>(dialog, "Size")->text(), QStringLiteral("12 bytes"));
  Click(dialog, "&OK");

  // OK appends the new entry after the existing one, at index 1.
  ASSERT_EQ(m_files.Count(), 2);
  const CDataFile& file = *m_files.Get(1);
  EXPECT_EQ(file.s_filename, QStringLiteral("data.bin"));
  EXPECT_EQ(file.s_origname, m_source);
  EXPECT_TRUE(file.s_exists);
  EXPECT_EQ(file.s_size, 12);
  EXPECT_FALSE(file.s_store);
  // The store option starts off, so only the path is kept and no bytes are copied.
  EXPECT_EQ(file.s_data.Size(), 0U) << "not stored: only the path is kept";
  ExpectTouched(1);
  EXPECT_EQ(Listed(form), (QStringList{QStringLiteral("first"), QStringLiteral("data.bin")}));
  // The newly added row becomes the current one.
  EXPECT_EQ(CurrentRow(form), 1);
  EXPECT_TRUE(m_ui.Messages().isEmpty());
}

TEST_F(IncludeFormTest, AnAddedEntryWithoutAFileIsDeletedAgain) {
  // The same run is made for OK and for Cancel: with no file loaded, neither may keep the new
  // entry.
  for (const char* answer : {"&OK", "&Cancel"}) {
    SCOPED_TRACE(answer);
    Entries({QStringLiteral("first")});
    TIncludeForm form(m_files);
    form.show();
    Click(form, "&Add");
    TIncludedFileDialog& dialog = OpenDialog(form);
    // Options alone make no entry.
    Button(dialog, QStringLiteral("O&verwrite the file if it exists"))->click();
    Click(dialog, answer);
    EXPECT_EQ(m_files.Count(), 1);
    EXPECT_EQ(Listed(form), QStringList{QStringLiteral("first")});
    EXPECT_FALSE(m_files.Changed()) << "the list is as it was";
    EXPECT_EQ(m_files.TimeOf(0), 0);
    // Emptied so that the next pass's Entries starts from nothing.
    m_files.Clear();
  }
}

TEST_F(IncludeFormTest, ChangeOpensTheSelectedEntryEveryWay) {
  Entries({QStringLiteral("first"), QStringLiteral("second")});
  testing_support::TEditorArea area;
  auto& form = area.Open(new TIncludeForm(m_files));
  auto* list = Child<QListWidget>(form, "Files");
  // Three ways to open the selected entry, each run against row 1 so that row 0 shows that only
  // the selected entry is edited.
  const auto byButton = [&] { Click(form, "&Change"); };
  const auto byDoubleClick = [&] {
    // A double click arrives after the click it completes.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  // Return on the list opens the current entry, as the button does.
  const auto byEnter = [&] { QTest::keyClick(list, Qt::Key_Return); };
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"button", byButton}, {"double click", byDoubleClick}, {"Enter", byEnter}};
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    list->setCurrentRow(1);
    open();
    TIncludedFileDialog& dialog = OpenDialog(form);
    LoadIn(dialog, m_ui, m_source);
    Click(dialog, "&OK");
    EXPECT_EQ(m_files.NameOf(1), QStringLiteral("data.bin"));
    EXPECT_EQ(Listed(form), (QStringList{QStringLiteral("first"), QStringLiteral("data.bin")}));
    ExpectTouched(1);
    // The name, time and flag of row 1 are put back, so the next way starts from the same state.
    m_files.Get(1)->s_filename = QStringLiteral("second");
    m_files.SetTime(1, 0);
    m_files.SetChanged(false);
    // Let the closed dialog go before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(m_files.TimeOf(0), 0) << "the other entry is not touched";
}

TEST_F(IncludeFormTest, AConfirmedEntryWithoutANameIsNamedNoName) {
  Entries({QString()});
  TIncludeForm form(m_files);
  form.show();
  Click(form, "&Change");
  // Cancel leaves the empty name empty and the list unchanged.
  Click(OpenDialog(form), "&Cancel");
  EXPECT_EQ(m_files.NameOf(0), QString());
  EXPECT_FALSE(m_files.Changed());

  Click(form, "&Change");
  Click(OpenDialog(form), "&OK");
  // OK gives an entry with no name the name "no_name".
  EXPECT_EQ(m_files.NameOf(0), QStringLiteral("no_name"));
  EXPECT_EQ(Listed(form), QStringList{QStringLiteral("no_name")});
  ExpectTouched(0);
}

TEST_F(IncludeFormTest, CancelGivesTheEntryBackAsItWas) {
  const QString other = m_folder + QStringLiteral("other.dat");
  WriteWholeFile(other, "other data, longer");
  Entries({QStringLiteral("kept.bin")});
  CDataFile& file = *m_files.Get(0);
  // The entry starts stored, with the 12 source bytes in s_data, a kept name and set export
  // options, so every field has something to be restored.
  ASSERT_TRUE(file.ChangeFile(m_source, true));
  file.s_filename = QStringLiteral("kept.bin");
  file.s_exportaction = 1;
  file.s_overwrite = true;
  TIncludeForm form(m_files);
  form.show();
  for (const char* how : {"Cancel", "Escape"}) {
    SCOPED_TRACE(how);
    Click(form, "&Change");
    TIncludedFileDialog& dialog = OpenDialog(form);
    QAbstractButton* store = Button(dialog, QStringLiteral("&Store in the editable vzk file"));
    // Store is turned off first, so that the stored data is dropped and the load below only sets
    // the path.
    store->click();  // the stored data dropped
    LoadIn(dialog, m_ui, other);
    store->click();  // the new file stored
    // The other file's text is 18 bytes, so this proves the new data really replaced the old while
    // the dialog is open.
    ASSERT_EQ(file.s_data.Size(), 18U);
    Button(dialog, QStringLiteral("Export to the following &folder:"))->click();
    Child<QLineEdit>(dialog, "ExportDir")->setText(QStringLiteral("/elsewhere"));
    // The first letter picks the route: 'C' clicks Cancel and anything else sends Escape to the
    // dialog.
    if (how[0] == 'C') {
      Click(dialog, "&Cancel");
    } else {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(file.s_filename, QStringLiteral("kept.bin"));
    EXPECT_EQ(file.s_origname, m_source);
    EXPECT_TRUE(file.s_store);
    EXPECT_EQ(file.s_size, 12);
    // The stored buffer is compared as raw bytes with the original source, not just by size.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.s_data.Data()),
                         static_cast<qsizetype>(file.s_data.Size())),
              kBytes);
    EXPECT_EQ(file.s_exportaction, 1);
    // The export folder typed in the dialog must not survive the cancel.
    EXPECT_TRUE(file.s_exportdir.isEmpty());
    EXPECT_FALSE(m_files.Changed());
    EXPECT_EQ(Listed(form), QStringList{QStringLiteral("kept.bin")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(IncludeFormTest, OkTakesEveryExportOption) {
  Entries({QStringLiteral("a.txt")});
  TIncludeForm form(m_files);
  form.show();
  Click(form, "&Change");
  TIncludedFileDialog& dialog = OpenDialog(form);
  // Cleared values: export to the game's folder, free after export, remove at game end.
  EXPECT_TRUE(
      Button(dialog, QStringLiteral("Export to the folder containing the &game"))->isChecked());
  EXPECT_FALSE(Button(dialog, QStringLiteral("O&verwrite the file if it exists"))->isChecked());
  EXPECT_TRUE(Button(dialog, QStringLiteral("Fr&ee memory after export"))->isChecked());
  EXPECT_TRUE(Button(dialog, QStringLiteral("&Remove at game end"))->isChecked());
  auto* folder = Child<QLineEdit>(dialog, "ExportDir");
  // The folder field is enabled only while the last export choice is selected.
  EXPECT_FALSE(folder->isEnabled()) << "the folder is for the last choice only";
  Button(dialog, QStringLiteral("Export to the following &folder:"))->click();
  EXPECT_TRUE(folder->isEnabled());
  folder->setText(QStringLiteral("/games/data"));
  Button(dialog, QStringLiteral("O&verwrite the file if it exists"))->click();
  Button(dialog, QStringLiteral("Fr&ee memory after export"))->click();
  Button(dialog, QStringLiteral("&Remove at game end"))->click();
  Click(dialog, "&OK");
  const CDataFile& file = *m_files.Get(0);
  // The "following folder" choice is stored as action 3.
  EXPECT_EQ(file.s_exportaction, 3);
  EXPECT_EQ(file.s_exportdir, QStringLiteral("/games/data"));
  EXPECT_TRUE(file.s_overwrite);
  EXPECT_FALSE(file.s_freedata);
  EXPECT_FALSE(file.s_removeend);
  ExpectTouched(0);

  const struct {
    const char* caption;
    int action;
  } actions[] = {{"&Don't export automatically", 0},
                 {"Export to the &temporary folder", 1},
                 {"Export to the folder containing the &game", 2}};
  // The other three choices are stored as 0, 1 and 2 in caption order, and none of them clears the
  // saved folder.
  for (const auto& a : actions) {
    SCOPED_TRACE(a.caption);
    // Each reopening first lets the previous dialog be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Click(form, "&Change");
    TIncludedFileDialog& again = OpenDialog(form);
    Button(again, QString::fromUtf8(a.caption))->click();
    Click(again, "&OK");
    EXPECT_EQ(file.s_exportaction, a.action);
    EXPECT_EQ(file.s_exportdir, QStringLiteral("/games/data")) << "kept for when it is chosen";
  }
}

TEST_F(IncludeFormTest, StoreSettingReadsTheSourceAgain) {
  const QString missing = m_folder + QStringLiteral("gone.bin");
  struct Case {
    const char* what;
    // An empty source leaves the entry without a file, so toggling store changes only the setting.
    QString source;  // empty: no file chosen yet
    bool storedBefore;
    bool storedAfter;
    QString message;
  };
  const Case cases[] = {
      {"storing reads the data", m_source, false, true, {}},
      {"not storing drops them", m_source, true, false, {}},
      {"without a file only the setting changes", {}, false, true, {}},
      {"a source that is gone keeps the stored data", missing, true, true,
       QStringLiteral("Cannot change setting because original file could not be found.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The Ui and the list are reset for each case, so messages and entries from one case cannot
    // leak into the next.
    m_ui.Clear();
    m_files.Clear();
    Entries({QStringLiteral("entry")});
    CDataFile& file = *m_files.Get(0);
    if (!c.source.isEmpty()) {
      file.s_origname = c.source;
      file.s_exists = true;
      file.s_store = c.storedBefore;
      file.s_size = 12;
      if (c.storedBefore) {
        // A stored entry is given the same 12 bytes the source file holds.
        file.s_data.WriteBytes(kBytes.constData(), 12);
      }
    }
    TIncludeForm form(m_files);
    form.show();
    Click(form, "&Change");
    TIncludedFileDialog& dialog = OpenDialog(form);
    auto* store = Button(dialog, QStringLiteral("&Store in the editable vzk file"));
    EXPECT_EQ(store->isChecked(), c.storedBefore);
    store->click();
    EXPECT_EQ(store->isChecked(), c.storedAfter);
    EXPECT_EQ(file.s_store, c.storedAfter);
    // Data is present only when the entry ends up stored and a source exists to read from.
    EXPECT_EQ(file.s_data.Size(), c.storedAfter && !c.source.isEmpty() ? 12U : 0U);
    // Only the case whose source is gone must produce a message, and then it keeps the stored data
    // and the ticked box.
    EXPECT_EQ(m_ui.Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    Click(dialog, "&OK");
  }
}

TEST_F(IncludeFormTest, LoadRefusesMissingFilesAndFilesOf2GiB) {
  const QString largest = m_folder + QStringLiteral("largest.bin");
  const QString tooLarge = m_folder + QStringLiteral("too-large.bin");
  // The largest size a signed 32-bit count can hold is accepted, and one byte more is refused.
  constexpr qint64 kLargest = std::numeric_limits<std::int32_t>::max();
  for (const auto& [path, size] :
       {std::pair{largest, kLargest}, std::pair{tooLarge, kLargest + 1}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the files their length without writing their contents.
    ASSERT_TRUE(file.resize(size));  // sparse: takes no room
  }
  struct Case {
    QString path;
    QString message;  // empty: taken
  };
  const Case cases[] = {
      {m_folder + QStringLiteral("missing.bin"), QStringLiteral("File does not exist.")},
      {tooLarge, QStringLiteral("The file ") + tooLarge +
                     QStringLiteral(" cannot be included: an included file must be smaller than "
                                    "2 GB.")},
      {largest, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    m_ui.Clear();
    m_files.Clear();
    Entries({QStringLiteral("entry")});
    TIncludeForm form(m_files);
    form.show();
    Click(form, "&Change");
    TIncludedFileDialog& dialog = OpenDialog(form);
    LoadIn(dialog, m_ui, c.path);
    const CDataFile& file = *m_files.Get(0);
    // An empty message marks the one path that must be taken, with its full size and its base
    // name.
    if (c.message.isEmpty()) {
      EXPECT_TRUE(m_ui.Messages().isEmpty());
      EXPECT_EQ(file.s_size, kLargest);
      EXPECT_EQ(file.s_filename, QStringLiteral("largest.bin"));
    } else {
      EXPECT_EQ(m_ui.Messages(), QStringList{c.message});
      // A refused load leaves the entry without a file, keeps its old name and shows a size of 0
      // bytes.
      EXPECT_FALSE(file.s_exists);
      EXPECT_EQ(file.s_filename, QStringLiteral("entry"));
      EXPECT_EQ(Child<QLabel>(dialog, "Size")->text(), QStringLiteral("0 bytes"));
    }
    Click(dialog, "&Cancel");
  }
  // A source grown past the limit since it was chosen cannot be stored either.
  m_ui.Clear();
  m_files.Clear();
  Entries({QStringLiteral("entry")});
  CDataFile& file = *m_files.Get(0);
  // The source is set directly as present but too large, so only the store click can run into the
  // limit.
  file.s_origname = tooLarge;
  file.s_exists = true;
  TIncludeForm form(m_files);
  form.show();
  Click(form, "&Change");
  TIncludedFileDialog& dialog = OpenDialog(form);
  auto* store = Button(dialog, QStringLiteral("&Store in the editable vzk file"));
  store->click();
  // The store click is refused: the box stays unticked, the entry stays unstored, and one message
  // explains why.
  EXPECT_FALSE(store->isChecked());
  EXPECT_FALSE(file.s_store);
  EXPECT_EQ(m_ui.Messages().size(), 1);
  Click(dialog, "&Cancel");
}

TEST_F(IncludeFormTest, DeleteMovesTheLaterEntriesUp) {
  struct Case {
    int selected;
    QStringList left;
    int current;
  };
  // The current row keeps its index after a delete, except that deleting the last row moves it up
  // to the new last row, as in 2 to 1.
  const Case cases[] = {
      {0, {"b", "c"}, 0},
      {1, {"a", "c"}, 1},
      {2, {"a", "b"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    m_files.Clear();
    Entries({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TIncludeForm form(m_files);
    Child<QListWidget>(form, "Files")->setCurrentRow(c.selected);
    Click(form, "&Delete");
    EXPECT_EQ(Listed(form), c.left);
    EXPECT_EQ(m_files.Count(), 2);
    EXPECT_EQ(m_files.NameOf(0), c.left[0]);
    EXPECT_EQ(m_files.NameOf(1), c.left[1]);
    EXPECT_EQ(CurrentRow(form), c.current);
    EXPECT_TRUE(m_files.Changed());
  }
  // Delete asks no question, unlike Clear.
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

TEST_F(IncludeFormTest, ClearAsksFirst) {
  Entries({QStringLiteral("a"), QStringLiteral("b")});
  TIncludeForm form(m_files);
  // The first reply, No, must leave both entries and the flag unchanged.
  m_ui.ReplyYesNo(false);
  Click(form, "C&lear");
  EXPECT_EQ(m_files.Count(), 2);
  EXPECT_FALSE(m_files.Changed());
  m_ui.ReplyYesNo(true);
  Click(form, "C&lear");
  EXPECT_EQ(m_files.Count(), 0);
  EXPECT_TRUE(Listed(form).isEmpty());
  EXPECT_TRUE(m_files.Changed());
  // The same question is asked on both clicks.
  EXPECT_EQ(m_ui.Questions(),
            QStringList(2, QStringLiteral("Are you sure you want to delete all included files?")));
}

TEST_F(IncludeFormTest, ButtonsNeedAnEntry) {
  // With no entries only Add is enabled.
  TIncludeForm form(m_files);
  EXPECT_TRUE(Button(form, QStringLiteral("&Add"))->isEnabled());
  for (const char* caption : {"&Change", "&Delete", "C&lear"}) {
    EXPECT_FALSE(Button(form, QString::fromUtf8(caption))->isEnabled()) << caption;
  }
}

TEST_F(IncludeFormTest, OkClosesTheSubWindowWithoutAQuestion) {
  Entries({QStringLiteral("a")});
  testing_support::TEditorArea area;
  auto& form = area.Open(new TIncludeForm(m_files));
  // A QPointer turns null when the frame is deleted, so it can show the sub-window is gone after
  // the deferred delete.
  QPointer<QMdiSubWindow> frame = area.Area().subWindowList().constFirst();
  // Even after a change, OK closes the window and asks nothing.
  Click(form, "&Delete");
  Click(form, "&OK");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

// A window that goes while its dialog is open (the main window closing) leaves no half-made
// entry behind and no entry half-edited.
TEST_F(IncludeFormTest, TheWindowGoingCancelsItsDialog) {
  Entries({QStringLiteral("a")});
  // Add and Change both leave the list as it was: no extra entry from Add, and entry "a" with no
  // file from Change.
  for (const char* button : {"&Add", "&Change"}) {
    SCOPED_TRACE(button);
    auto* form = new TIncludeForm(m_files);
    form->show();
    Click(*form, button);
    LoadIn(OpenDialog(*form), m_ui, m_source);
    // Deleting the form while its dialog is open, with a file already loaded, must cancel the
    // dialog's changes.
    delete form;
    EXPECT_EQ(m_files.Count(), 1);
    EXPECT_EQ(m_files.NameOf(0), QStringLiteral("a"));
    EXPECT_FALSE(m_files.Get(0)->s_exists);
    EXPECT_FALSE(m_files.Changed());
  }
}

TEST_F(IncludeFormTest, ShowsEverythingInItsWindows) {
  Entries({QStringLiteral("music.ogg"), QStringLiteral("levels.txt")});
  // One entry is given a real source, so the screenshots show a loaded file as well as an empty
  // one.
  ASSERT_TRUE(m_files.Get(0)->ChangeFile(m_source, false));
  testing_support::TEditorArea area;
  auto& form = area.Open(new TIncludeForm(m_files));
  // The form is sized to its contents before the layout check and the screenshots.
  platform::FitToContents(&form);
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("include"));

  Click(form, "&Change");
  TIncludedFileDialog& dialog = OpenDialog(form);
  EXPECT_TRUE(LaidOutInFull(dialog));
  testing_support::SaveScreenshots(dialog, QStringLiteral("included-file"));
  Click(dialog, "&Cancel");
}

}  // namespace
}  // namespace model
