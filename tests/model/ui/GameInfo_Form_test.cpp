/*
 * Tests for THelpForm, the game-information page editor, and TGameInfoOptionsDialog, all over one
 * CGameInformation whose rtf field starts as kPage. The form opens in a TEditorArea sub-window,
 * and each edit is written back into m_info.rtf as it happens. Closing a changed page asks a
 * question through the recording Ui: No restores the bytes the window opened with, and Cancel
 * keeps the window open. Save and Load take their path from a queued ReplyText answer. The options
 * dialog writes to m_info only when accepted.
 */
#include "model/ui/GameInfo_Form.h"

#include "model/GameInfo_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace model {
namespace {

// A page as a rich-edit control writes it, with a bold word.
const QByteArray kPage =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs24 Collect the \\b coins\\b0  and run.\\par\r\n}\r\n";

// The flag is cleared after the page is assigned, so each test starts from an unchanged record.
class GameInfoFormTest : public ::testing::Test {
 protected:
  GameInfoFormTest() {
    m_info.rtf = kPage;
    m_info.SetChanged(false);
  }

  // The area takes the new form and shows it in a sub-window of its own.
  THelpForm& Open() { return m_area.Open(new THelpForm(m_info)); }
  QMdiSubWindow* Frame(THelpForm& form) {
    // The area puts the form straight inside a QMdiSubWindow, so the parent is the frame that
    // close() acts on; qobject_cast gives null for any other parent.
    return qobject_cast<QMdiSubWindow*>(form.parentWidget());
  }
  void Type(THelpForm& form, const QString& text) {
    // The cursor is moved to the end first, so typed text is appended rather than placed at the
    // start or over a selection.
    form.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Editor(), text);
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  CGameInformation m_info;
  // Declared last, so the area and its windows are destroyed before the record and the Ui they
  // use.
  testing_support::TEditorArea m_area;
};

TEST_F(GameInfoFormTest, OpeningClosingAndSavingKeepTheStoredBytes) {
  THelpForm& form = Open();
  EXPECT_TRUE(form.Editor()->toPlainText().contains(QStringLiteral("Collect the coins")));
  const QString file = testing_support::FreshFolder() + QStringLiteral("page");
  // The Save action gets its path from this reply and adds the ".rtf" extension, as the next check
  // shows.
  m_ui.ReplyText(file);
  form.findChild<QAction*>(QStringLiteral("Save"))->trigger();
  EXPECT_EQ(testing_support::ReadWholeFile(file + QStringLiteral(".rtf")), kPage);
  // An unedited page closes without a question, and the stored bytes stay exactly as they were.
  Frame(form)->close();
  EXPECT_EQ(m_info.rtf, kPage);
  EXPECT_FALSE(m_info.Changed());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
}

TEST_F(GameInfoFormTest, AnEditIsStoredAtOnceAndNoGivesTheBytesBack) {
  THelpForm& form = Open();
  Type(form, QStringLiteral(" Fast!"));
  EXPECT_NE(m_info.rtf, kPage);
  EXPECT_TRUE(m_info.rtf.contains("Fast!"));
  EXPECT_TRUE(m_info.Changed());
  // Two answers are queued for two closes: Cancel keeps the window open, then No discards the
  // edit.
  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::No);
  Frame(form)->close();
  EXPECT_TRUE(Frame(form)->isVisible());
  Frame(form)->close();
  // The same question is asked on each close attempt.
  EXPECT_EQ(m_ui.Questions(), (QStringList{"Save changes in game information?",
                                           "Save changes in game information?"}));
  EXPECT_EQ(m_info.rtf, kPage);
}

TEST_F(GameInfoFormTest, LoadingKeepsRtfAndWritesPlainText) {
  THelpForm& form = Open();
  const QString folder = testing_support::FreshFolder();
  testing_support::WriteWholeFile(folder + QStringLiteral("other.rtf"),
                                  "{\\rtf1\\ansi Other page\\par}");
  testing_support::WriteWholeFile(folder + QStringLiteral("plain.txt"), "Just words\r\n");
  // resize makes a 65 MiB file without writing data, one MiB over the limit the message names.
  QFile big(folder + QStringLiteral("big.rtf"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64{65} * 1024 * 1024));
  big.close();
  QAction* load = form.findChild<QAction*>(QStringLiteral("Load"));
  m_ui.ReplyText(folder + QStringLiteral("other.rtf"));
  load->trigger();
  // A loaded RTF file is stored as read, byte for byte.
  EXPECT_EQ(m_info.rtf, QByteArray("{\\rtf1\\ansi Other page\\par}"));
  m_ui.ReplyText(folder + QStringLiteral("plain.txt"));
  load->trigger();
  // A plain-text file is turned into an RTF page before it is stored.
  EXPECT_TRUE(m_info.rtf.startsWith("{\\rtf1"));
  EXPECT_TRUE(form.Editor()->toPlainText().startsWith(QStringLiteral("Just words")));
  m_ui.ReplyText(folder + QStringLiteral("big.rtf"));
  load->trigger();
  // The oversized file is refused with one message and leaves the page from the previous load in
  // place.
  ASSERT_EQ(m_ui.Messages().size(), 1);
  EXPECT_TRUE(m_ui.Messages()[0].contains(QStringLiteral("larger than 64 MB")));
  // No gives back the page of when the window opened, not a loaded one.
  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  Frame(form)->close();
  EXPECT_EQ(m_info.rtf, kPage);
}

TEST_F(GameInfoFormTest, TheTooltipColourShowsAsTheDesktopsAndTextIsBlack) {
  // The tooltip colour value means "use the desktop's tooltip colour", so the page must follow the
  // palette, not a literal colour.
  m_info.backgroundColor = CGameInformation::kTooltipColor;
  m_info.rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 "
      "Arial;}{\\f1\\froman\\fcharset0 "
      "Times New Roman;}}{\\colortbl ;\\red0\\green0\\blue160;\\red190\\green0\\blue0;}\r\n"
      "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f1\\fs40 Treasure Hunt\\cf0\\b0\\f0\\fs20\\par\r\n"
      "\\pard Collect every \\cf2\\b coin\\cf0\\b0  before the time runs out.\\par\r\n"
      "{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 "
      "Arrow "
      "keys: move\\par\r\n{\\pntext\\f0\\'B7\\tab}Space: jump\\par\r\n"
      "{\\pntext\\f0\\'B7\\tab}\\i Escape\\i0 : quit\\par\r\n}\r\n";
  THelpForm& form = Open();
  const QPalette page = form.Editor()->palette();
  EXPECT_EQ(page.color(QPalette::Base), form.palette().color(QPalette::ToolTipBase));
  EXPECT_NE(page.color(QPalette::Base), QColor(0x18, 0, 0));
  // Text is forced to black whatever the desktop tooltip palette holds.
  EXPECT_EQ(page.color(QPalette::Text), QColor(Qt::black));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(*Frame(form), QStringLiteral("game-information"));
}

TEST_F(GameInfoFormTest, FormattingCommandsEditThePage) {
  THelpForm& form = Open();
  // Everything is selected once, so each command acts on the whole page and the commands pile up
  // on the same text.
  form.Editor()->selectAll();
  const struct {
    const char* command;
    const char* written;
  } cases[] = {{"Bold", "\\b"},    {"Italic", "\\i"}, {"Underline", "\\ul"},
               {"Centre", "\\qc"}, {"Right", "\\qr"}, {"Bullets", "\\pnlvlblt"}};
  for (const auto& c : cases) {
    form.findChild<QAction*>(QLatin1String(c.command))->trigger();
    // Each command must appear in the stored page at once, without a save.
    EXPECT_TRUE(m_info.rtf.contains(c.written)) << c.command;
  }
  EXPECT_TRUE(m_info.Changed());
}

TEST_F(GameInfoFormTest, OptionsEnableWithASeparateWindowAndStoreOnOk) {
  // The stored flag reads as the opposite of the "separate window" check box, which is why it
  // starts unchecked here.
  m_info.inGameWindow = true;
  {
    TGameInfoOptionsDialog options(m_info);
    auto* separate = options.findChild<QCheckBox*>();
    // The first group box holds the window settings, which are enabled only while the check box is
    // ticked.
    QGroupBox* window = options.findChildren<QGroupBox*>().front();
    EXPECT_FALSE(separate->isChecked());
    EXPECT_FALSE(window->isEnabled());
    separate->setChecked(true);
    EXPECT_TRUE(window->isEnabled());
    options.findChild<QLineEdit*>()->setText(QStringLiteral("Help"));
    // Rejecting throws away the ticked box and the typed caption.
    options.reject();
  }
  EXPECT_TRUE(m_info.inGameWindow);
  EXPECT_FALSE(m_info.Changed());
  TGameInfoOptionsDialog options(m_info);
  options.show();
  options.findChild<QCheckBox*>()->setChecked(true);
  options.findChild<QLineEdit*>()->setText(QStringLiteral("Help"));
  EXPECT_TRUE(testing_support::LaidOutInFull(options));
  testing_support::SaveScreenshots(options, QStringLiteral("game-information-options"));
  // Only accept copies the dialog into the record and sets its changed flag.
  options.accept();
  EXPECT_FALSE(m_info.inGameWindow);
  EXPECT_EQ(m_info.caption, QStringLiteral("Help"));
  EXPECT_TRUE(m_info.Changed());
}

TEST_F(GameInfoFormTest, APageWithContentTheEditorCannotHoldAsksBeforeTheFirstEdit) {
  // The embedded object is content the editor cannot keep, so the first edit must ask before the
  // page is rewritten.
  m_info.rtf = "{\\rtf1\\ansi Text{\\object\\objemb{\\*\\objdata 0102}}\\par}";
  THelpForm& form = Open();
  m_ui.ReplyYesNo(false);
  Type(form, QStringLiteral("q"));
  // Pending events are run so the form has finished answering the keystroke before the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_ui.Questions().size(), 1);
  EXPECT_EQ(m_info.rtf,
            QByteArray("{\\rtf1\\ansi Text{\\object\\objemb{\\*\\objdata 0102}}\\par}"));
  // After No, the typed character is taken out of the editor as well as kept out of the stored
  // page.
  EXPECT_FALSE(form.Editor()->toPlainText().contains(u'q'));
  m_ui.ReplyYesNo(true);
  Type(form, QStringLiteral("y"));
  Type(form, QStringLiteral("z"));
  // Once Yes is given no further question comes: two edits after it, and only two questions in
  // all.
  EXPECT_EQ(m_ui.Questions().size(), 2);
  EXPECT_TRUE(m_info.rtf.contains("yz"));
}

}  // namespace
}  // namespace model
