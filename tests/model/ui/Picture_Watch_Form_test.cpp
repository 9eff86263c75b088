/*
 * Drives the sprite and background editor windows through their picture-loading dialogs, then
 * rewrites the loaded files on disk and checks that the installed picture watch reads them again
 * with the options used at load time. Each test writes BMP pictures into a fresh folder. It
 * schedules AnswerPictureDialog before clicking a load button, so the answer runs inside the modal
 * dialog's event loop, and then waits on the watch's Reloaded or ReadFailed signal. The fixture
 * installs the watch in SetUp and removes it in TearDown. Every user question goes to a recording
 * Ui, and its unexpected prompts or unused replies fail the test.
 */
#include "model/Picture_Watch.h"

#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "model/Sprite_Class.h"
#include "model/Support_Bmp.h"
#include "model/ui/Background_Form.h"
#include "model/ui/Picture_Dialog.h"
#include "model/ui/Sprite_Form.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace model {
namespace {

using imaging::TBitmap32;
using imaging::TColor32;
using testing_support::FreshFolder;

// Pixels are compared as whole 32-bit values, so a pixel made transparent reads as its colour with
// the top byte cleared; for example, kBlue made transparent reads 0x000000FF.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
// Milliseconds that each QTest::qWaitFor below allows for a file change to be noticed before the
// test gives up.
constexpr int kPatience = 10000;

// `w` x 2 of `col` with the bottom-left pixel `corner`, the colour Remove Background takes.
TBitmap32 Cornered(std::int32_t w, TColor32 col, TColor32 corner) {
  TBitmap32 picture(w, 2, col);
  // Pixel (0,1) is the left pixel of the second and last row.
  picture.SetPixel(0, 1, corner);
  return picture;
}

// BMP, because a PNG carries its own transparency and turns the dialog's options off.
void WriteBmp(const QString& path, const TBitmap32& picture) {
  // The 24-bit encoding drops any alpha the picture has.
  const std::vector<std::uint8_t> bmp = EncodeBmp24(picture.CreateBitmap());
  testing_support::WriteWholeFile(
      path, QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())));
}

// As an outside editor saves: a new file renamed over the old one.
void ReplaceByRename(const QString& path, const TBitmap32& picture) {
  // The new content is written beside the target first, so the target path never holds a
  // half-written file, and the watch must notice the rename as a change of the same path.
  const QString temporary = path + QStringLiteral(".part");
  WriteBmp(temporary, picture);
  // The rename must succeed; otherwise the test stops here instead of waiting for a reload that
  // cannot come.
  ASSERT_EQ(
      std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
      0);
}

// Matches the caption exactly, mnemonic ampersand included; if no box matches, it records a
// failure and returns null.
QCheckBox* Option(QWidget& dialog, const QString& caption) {
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
    if (box->text() == caption) {
      return box;
    }
  }
  ADD_FAILURE() << "no option " << caption.toStdString();
  return nullptr;
}

// Answers the picture dialog from inside its event loop: sets the options (Remove Background,
// Make Opaque), opens `names` typed into the name field, and gives the options back as they
// were, since the dialogs live for the whole test run.
void AnswerPictureDialog(const QString& folder, const QStringList& names, bool removeBackground,
                         bool makeOpaque) {
  // The zero-delay timer fires only once the load button's click has entered the modal dialog's
  // event loop, so this must be scheduled before that click.
  QTimer::singleShot(0, [=] {
    // The picture dialog must be a QFileDialog and the active modal widget when the timer fires.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no picture dialog shows";
      return;
    }
    QCheckBox* remove = Option(*dialog, QStringLiteral("&Remove Background"));
    QCheckBox* opaque = Option(*dialog, QStringLiteral("Make O&paque"));
    const bool removeBefore = remove->isChecked();
    const bool opaqueBefore = opaque->isChecked();
    remove->setChecked(removeBackground);
    opaque->setChecked(makeOpaque);
    dialog->setDirectory(folder);
    // One name is typed as it is; several are quoted and separated by spaces, for example "a.bmp"
    // "b.bmp", which a file dialog reads as a multiple choice.
    QString text = names.value(0);
    if (names.size() > 1) {
      text = QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    }
    testing_support::Child<QLineEdit>(*dialog, "fileNameEdit")->setText(text);
    // Cleared so that a selection left in the list by an earlier use cannot take the place of the
    // typed names.
    testing_support::Child<QAbstractItemView>(*dialog, "listView")->clearSelection();
    testing_support::Child<QDialogButtonBox>(*dialog, "buttonBox")
        ->button(QDialogButtonBox::Open)
        ->click();
    // If Open did not close the dialog, rejecting it ends the modal loop so the test cannot hang.
    if (dialog->isVisible()) {
      dialog->reject();
    }
    // After the load: its options were taken when the dialog closed.
    QTimer::singleShot(0, [=] {
      remove->setChecked(removeBefore);
      opaque->setChecked(opaqueBefore);
    });
  });
}

// A test clock that moves one millisecond forward on each call, so every timestamp taken is
// distinct; the value is static and keeps stepping across tests.
QDateTime SteppingClock() {
  static QDateTime now(QDate(2026, 5, 6), QTime(7, 8));
  now = now.addMSecs(1);
  return now;
}

// A sprite and a background, a watch installed for them, pictures in a fresh folder; every
// question goes to a recording Ui.
class PictureWatchFormTest : public ::testing::Test {
 protected:
  // The clock is replaced and the watch installed before the sprite and background are created and
  // before any form opens.
  void SetUp() override {
    platform::SetClock(SteppingClock);
    m_watch.SetQuietInterval(50);
    CPictureWatch::Install(&m_watch);
    m_sprite = m_sprites.Add();
    m_background = m_backgrounds.Add();
  }
  void TearDown() override {
    // Lets queued events run while the watch is still installed, then uninstalls it and restores
    // the real clock.
    QCoreApplication::processEvents();
    CPictureWatch::Install(nullptr);
    platform::SetClock({});
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  CSprite& Sprite() { return *m_sprites.GetAs<CSprite>(m_sprite); }
  CBackground& Background() { return *m_backgrounds.GetAs<CBackground>(m_background); }
  // True once exactly `count` reloads have been signalled; false if that does not happen within
  // kPatience.
  bool WaitForReloads(int count) {
    return QTest::qWaitFor([&] { return m_reloaded.count() == count; }, kPatience);
  }

  // Both lists are declared before m_watch, whose callback hands them out by kind.
  CResourceList m_sprites{kKindSprites, [] { return std::make_unique<CSprite>(); }};
  CResourceList m_backgrounds{kKindBackgrounds, [] { return std::make_unique<CBackground>(); }};
  // Maps a kind to the list it reloads into; any other kind gives null.
  CPictureWatch m_watch{[this](int kind) -> CResourceList* {
    return kind == kKindSprites ? &m_sprites : kind == kKindBackgrounds ? &m_backgrounds : nullptr;
  }};
  // Must be declared after m_watch, because it connects to the watch when it is constructed.
  QSignalSpy m_reloaded{&m_watch, &CPictureWatch::Reloaded};
  // -1 until SetUp adds the sprite and the background.
  int m_sprite = -1;
  int m_background = -1;
  const QString m_folder = FreshFolder();
  platform::RecordingUi m_ui;
  // Sends platform questions and messages to m_ui for the lifetime of the fixture.
  platform::ScopedUi m_scopedUi{m_ui};
};

TEST_F(PictureWatchFormTest, ASpriteLoadedInItsWindowIsReadAgainWithTheSameFilesAndOptions) {
  WriteBmp(m_folder + "a.bmp", Cornered(4, kRed, kGreen));
  WriteBmp(m_folder + "b.bmp", Cornered(3, kBlue, kGreen));
  TSpriteForm form(m_sprites, m_sprite, true, false);
  // Remove Background is on for both files, so the reload has to apply it again.
  AnswerPictureDialog(m_folder, {QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, true, false);
  testing_support::Child<QPushButton>(form, "LoadSprite")->click();
  ASSERT_EQ(Sprite().Count(), 2);
  // The watch keeps full paths in the order the files were chosen.
  EXPECT_EQ(m_watch.FilesOf(kKindSprites, m_sprite),
            (QStringList{m_folder + "a.bmp", m_folder + "b.bmp"}));

  // b.bmp becomes 6 wide with a blue corner, while a.bmp stays 4 wide, so the reload must widen
  // a.bmp to match.
  ReplaceByRename(m_folder + "b.bmp", Cornered(6, kRed, kBlue));
  ASSERT_TRUE(WaitForReloads(1));
  ASSERT_EQ(Sprite().Count(), 2);
  EXPECT_EQ(Sprite().Width(), 6) << "brought to the common size again";
  EXPECT_EQ(Sprite().i_bitmap[0].GetPixel(3, 0), kRed) << "in the order loaded";
  EXPECT_EQ(Sprite().i_bitmap[1].GetPixel(5, 0), kRed);
  EXPECT_EQ(Sprite().i_bitmap[1].GetPixel(0, 1), 0x000000FFu) << "Remove Background again";
  // The reload of an unchanged sprite asks the user nothing.
  EXPECT_TRUE(m_ui.History().empty());
}

TEST_F(PictureWatchFormTest, ASpriteFileThatIsGoneKeepsTheSpriteWhole) {
  WriteBmp(m_folder + "a.bmp", Cornered(4, kRed, kGreen));
  WriteBmp(m_folder + "b.bmp", Cornered(3, kBlue, kGreen));
  TSpriteForm form(m_sprites, m_sprite, true, false);
  AnswerPictureDialog(m_folder, {QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, false, false);
  testing_support::Child<QPushButton>(form, "LoadSprite")->click();
  ASSERT_EQ(Sprite().Count(), 2);
  // Created after the load, so only failures caused by the deletion below are counted.
  QSignalSpy failed(&m_watch, &CPictureWatch::ReadFailed);
  ASSERT_TRUE(QFile::remove(m_folder + "b.bmp"));
  // Deleting a watched file gives one failed read, and the sprite keeps both of its images.
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, kPatience));
  EXPECT_EQ(Sprite().Count(), 2);
  // Back under its name, as an editor that removes before it writes leaves it.
  WriteBmp(m_folder + "b.bmp", Cornered(5, kBlue, kGreen));
  ASSERT_TRUE(WaitForReloads(1));
  EXPECT_EQ(Sprite().Count(), 2);
  // 5 is the wider of a.bmp's 4 and the new b.bmp's 5.
  EXPECT_EQ(Sprite().Width(), 5);
}

TEST_F(PictureWatchFormTest, ABackgroundIsReadAgainIntoTheSettingsItWasLoadedInto) {
  WriteBmp(m_folder + "p.bmp", Cornered(4, kRed, kGreen));
  // The tile width of 40 is part of the settings the load is tied to.
  Background().i_tilewidth = 40;
  TBackgroundForm form(m_backgrounds, m_background, true);
  AnswerPictureDialog(m_folder, {QStringLiteral("p.bmp")}, true, false);
  // The load button is found by its caption.
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("&Load Background")) {
      button->click();
    }
  }
  ASSERT_EQ(Background().Width(), 4);
  // Remove Background took the green corner's alpha away.
  ASSERT_EQ(Background().i_bitmap.GetPixel(0, 1), 0x0000FF00u);
  EXPECT_EQ(m_watch.FilesOf(kKindBackgrounds, m_background), QStringList{m_folder + "p.bmp"});

  // Changing a setting and marking the background changed makes the reload ask first; m_ui queues
  // a yes.
  Background().i_tilewidth = 50;
  m_backgrounds.Touch(m_background);
  m_ui.ReplyYesNo(true);
  ReplaceByRename(m_folder + "p.bmp", Cornered(7, kBlue, kRed));
  ASSERT_TRUE(WaitForReloads(1));
  EXPECT_EQ(m_ui.Questions(),
            QStringList{CPictureWatch::ReloadQuestion(m_folder + "p.bmp", "background0")});
  EXPECT_EQ(Background().Width(), 7);
  EXPECT_EQ(Background().i_bitmap.GetPixel(0, 1), 0x00FF0000u) << "Remove Background again";
  EXPECT_EQ(Background().i_tilewidth, 40) << "the change made here is lost, as asked";
}

TEST_F(PictureWatchFormTest, ASpriteLoadGivenBackOnClosingNoLongerFollowsItsFiles) {
  WriteBmp(m_folder + "a.bmp", Cornered(4, kRed, kGreen));
  m_sprites.SetChanged(false);
  // Made on the heap so that close() can run and be checked before the form is deleted.
  auto* form = new TSpriteForm(m_sprites, m_sprite, true, false);
  AnswerPictureDialog(m_folder, {QStringLiteral("a.bmp")}, false, false);
  testing_support::Child<QPushButton>(*form, "LoadSprite")->click();
  ASSERT_TRUE(m_watch.Watching(kKindSprites, m_sprite));
  // A No to the question asked on closing gives the load back: the sprite is left with no images
  // and the watch no longer follows it.
  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(Sprite().Count(), 0);
  EXPECT_FALSE(m_watch.Watching(kKindSprites, m_sprite));
  delete form;
}

}  // namespace
}  // namespace model
