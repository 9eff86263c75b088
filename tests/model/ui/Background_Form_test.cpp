/*
 * Drives the background properties window through its real widgets and checks that each edit
 * reaches the shared resource list at once and stamps it with the fixture's clock. Widgets are
 * found by caption or object name, and spin boxes through the buddies of their labels. File
 * dialogs are answered by a zero-delay timer that fires inside the dialog's own modal loop. Save
 * names come from replies queued on the recording Ui. TearDown fails any test that leaves a reply
 * unused or shows a text it did not expect.
 */
#include "model/ui/Background_Form.h"

#include "imaging/Bitmap32_Files.h"
#include "imaging/ui/Image_Editor_Form.h"
#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "platform/ui/Platform_Widgets.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace model {
namespace {

using imaging::TBitmap32;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;
using testing_support::WriteWholeFile;

// The only time the patched clock returns, so a touch stamps a value that ExpectTouched can
// convert and compare the same way.
QDateTime FixedTime() {
  return QDateTime(QDate(2026, 3, 4), QTime(5, 6));
}

// Finds a child by object name by handing the lookup to the shared testing helper.
template <typename T>
T* Child(const QWidget& form, const char* name) {
  return testing_support::Child<T>(form, name);
}

// Finds a child by what it shows rather than by its name. Buttons must match their text exactly
// and group boxes their title exactly. Any other type only needs its text to start with the
// caption, which is how a label captioned "Width: " is found while it shows "Width: 4". The first
// match in findChildren order wins, and no match throws, so a changed caption fails the test
// loudly instead of yielding a null pointer.
template <typename T>
T* Child(const QWidget& form, const QString& caption) {
  for (T* child : form.findChildren<T*>()) {
    if constexpr (std::is_base_of_v<QAbstractButton, T>) {
      if (child->text() == caption) {
        return child;
      }
    } else if constexpr (std::is_base_of_v<QGroupBox, T>) {
      if (child->title() == caption) {
        return child;
      }
    } else if (child->text().startsWith(caption)) {
      return child;
    }
  }
  throw std::logic_error("nothing captioned " + caption.toStdString());
}

// The spin box a label names, through the label's buddy.
QSpinBox* Field(const QWidget& form, const QString& caption) {
  // Needs the label to have a buddy; no buddy, or one that is not a spin box, fails the same way
  // as a missing caption.
  auto* spin = qobject_cast<QSpinBox*>(Child<QLabel>(form, caption)->buddy());
  if (spin == nullptr) {
    throw std::logic_error("no spin box for " + caption.toStdString());
  }
  return spin;
}

// Answers the picture dialog that "Load Background" opens, from inside its event loop: opens
// `file`, or cancels without one. A dialog still open afterwards is cancelled, so a failed
// expectation cannot hang the test. `title` receives the dialog's title.
void AnswerPictureDialog(std::optional<QString> file, QString* title = nullptr) {
  // A zero-delay timer only fires once control reaches an event loop, which here is the modal loop
  // of the dialog the Load click opens. So the lambda runs while that dialog is the active modal
  // widget. The title pointer is captured as it is, so the string it points to must outlive the
  // click.
  QTimer::singleShot(0, [file, title] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no picture dialog shows";
      return;
    }
    if (title != nullptr) {
      *title = dialog->windowTitle();
    }
    if (file) {
      // As a user types the name: selectFile leaves the field alone while it has the focus.
      // The list may not have read the folder yet, and matching the typed name against it
      // then selects stray rows, which would win over the name.
      dialog->setDirectory(QFileInfo(*file).absolutePath());
      testing_support::Child<QLineEdit>(*dialog, "fileNameEdit")
          ->setText(QFileInfo(*file).fileName());
      testing_support::Child<QAbstractItemView>(*dialog, "listView")->clearSelection();
      testing_support::Child<QDialogButtonBox>(*dialog, "buttonBox")
          ->button(QDialogButtonBox::Open)
          ->click();
    }
    if (dialog->isVisible()) {
      dialog->reject();
    }
  });
}

// One background of 4 x 3 pixels; the clock is fixed so that a touch shows as a known time, and
// every text the window shows goes to a recording Ui that must end with nothing left over.
class BackgroundFormTest : public ::testing::Test {
 protected:
  // Redirects the background folder preference to a fresh folder, so dialogs and saves stay inside
  // the test's own folder. It then adds one 4 x 3 background.
  void SetUp() override {
    platform::SetClock(FixedTime);
    platform::Preferences::Current().BackgroundDir = m_folder;
    m_index = m_backgrounds.Add();
    Background().i_bitmap = TBitmap32(4, 3, 0xFF00FF00u);
    // Time 0 and a cleared changed flag mean that both values only move if the form touches the
    // entry, which is what ExpectTouched looks for.
    m_backgrounds.SetTime(m_index, 0);
    m_backgrounds.SetChanged(false);
  }
  // Restores the global clock and the folder preference, both of which outlive the fixture. It
  // then fails the test if the form showed text the recording Ui did not expect, or left a queued
  // reply unanswered.
  void TearDown() override {
    platform::SetClock({});
    platform::Preferences::Current().BackgroundDir = m_savedDir;
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  // Looks the entry up through the list on every call rather than keeping a reference.
  CBackground& Background() { return *m_backgrounds.GetAs<CBackground>(m_index); }
  // Checks both halves of a touch: the list's changed flag, and the entry's time equal to
  // FixedTime in the form the platform stores times.
  void ExpectTouched() {
    EXPECT_TRUE(m_backgrounds.Changed());
    EXPECT_EQ(m_backgrounds.TimeOf(m_index), platform::DateTimeFromQDateTime(FixedTime()));
  }

  // The factory makes every added entry a CBackground, which Background() relies on when it asks
  // for that type.
  CResourceList m_backgrounds{kKindBackgrounds, [] { return std::make_unique<CBackground>(); }};
  int m_index = -1;
  const QString m_folder = FreshFolder();
  // Members are initialised at construction, before SetUp runs, so this reads the preference
  // before SetUp overwrites it with m_folder.
  const QString m_savedDir = platform::Preferences::Current().BackgroundDir;
  platform::RecordingUi m_ui;
  // Sends the application's messages and questions to m_ui while the fixture lives. It is declared
  // after m_ui, so it is destroyed first.
  platform::ScopedUi m_scopedUi{m_ui};
};

// Reads everything back from the widgets: the title, the name field, both size labels, and a
// preview whose pixmap has the bitmap's own 4 x 3 size.
TEST_F(BackgroundFormTest, ShowsNameSizeAndPicture) {
  TBackgroundForm form(m_backgrounds, m_index, true);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Background Properties: background0"));
  EXPECT_EQ(form.findChild<QLineEdit*>()->text(), QStringLiteral("background0"));
  EXPECT_EQ(Child<QLabel>(form, QStringLiteral("Width: "))->text(), QStringLiteral("Width: 4"));
  EXPECT_EQ(Child<QLabel>(form, QStringLiteral("Height: "))->text(), QStringLiteral("Height: 3"));
  bool previewShown = false;
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    previewShown = previewShown || label->pixmap().size() == QSize(4, 3);
  }
  EXPECT_TRUE(previewShown);
}

// Each widget is changed the way a user would change it, and each change must reach the entry and
// touch the list with no OK pressed. The changed flag is cleared between steps so that each touch
// is seen on its own.
TEST_F(BackgroundFormTest, EveryFieldChangesTheBackgroundAtOnceAndTouchesIt) {
  TBackgroundForm form(m_backgrounds, m_index, true);
  QSignalSpy changed(&form, &TBackgroundForm::BackgroundChanged);

  QLineEdit* name = form.findChild<QLineEdit*>();
  name->clear();
  QTest::keyClicks(name, QStringLiteral("sky"));
  EXPECT_EQ(m_backgrounds.NameOf(m_index), QStringLiteral("sky"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Background Properties: sky"));
  ExpectTouched();

  m_backgrounds.SetChanged(false);
  Child<QCheckBox>(form, QStringLiteral("&Use as tile set"))->click();
  EXPECT_TRUE(Background().i_istileset);
  ExpectTouched();

  // A pointer to member for each spin box lets one loop check all six fields.
  struct Case {
    const char* caption;
    std::int32_t CBackground::*field;
  };
  const Case cases[] = {
      {"Tile &width:", &CBackground::i_tilewidth},
      {"Tile &height:", &CBackground::i_tileheight},
      {"Horizontal o&ffset:", &CBackground::i_tilexoff},
      {"&Vertical offset:", &CBackground::i_tileyoff},
      {"Horizontal se&p:", &CBackground::i_tilehsep},
      {"V&ertical sep:", &CBackground::i_tilevsep},
  };
  // Pre-increment sets the fields to 21 through 26. Because the values differ from each other, a
  // spin box wired to the wrong field is caught.
  int value = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    m_backgrounds.SetChanged(false);
    Field(form, QString::fromLatin1(c.caption))->setValue(++value);
    EXPECT_EQ(Background().*c.field, value);
    ExpectTouched();
  }
  // The count has room only for the check box and the six spin boxes, so typing the name must emit
  // no BackgroundChanged.
  EXPECT_EQ(changed.count(), 7) << "the tile set and the six numbers";
}

// The entry is made a tile set before the form is built, so the fields are filled from it. Sizes
// run from 1 and offsets from 0, both up to 32000, and the width starts at 16. Filling the fields
// must not count as an edit.
TEST_F(BackgroundFormTest, TileFieldsKeepTheirRanges) {
  Background().i_istileset = true;
  TBackgroundForm form(m_backgrounds, m_index, true);
  QSpinBox* width = Field(form, QStringLiteral("Tile &width:"));
  QSpinBox* offset = Field(form, QStringLiteral("Horizontal o&ffset:"));
  EXPECT_EQ(width->minimum(), 1);
  EXPECT_EQ(width->maximum(), 32000);
  EXPECT_EQ(offset->minimum(), 0);
  EXPECT_EQ(offset->maximum(), 32000);
  EXPECT_EQ(width->value(), 16);
  EXPECT_FALSE(m_backgrounds.Changed()) << "showing the values changes nothing";
}

// Covers three combinations. Simple mode hides the tile set box, the save button and the tile
// group, even for a tile set. Advanced mode shows the group only when the entry is a tile set.
TEST_F(BackgroundFormTest, SimpleModeHidesTileSetAndSaving) {
  struct Case {
    bool advanced;
    bool tileSet;
    bool tilesShown;
  };
  for (const Case c :
       {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "advanced " << c.advanced << " tile set " << c.tileSet);
    Background().i_istileset = c.tileSet;
    testing_support::TEditorArea area;
    // Opening the form in an editor area gives it a sub-window, so visibility and layout are
    // checked the way they are in the main window.
    TBackgroundForm& form = area.Open(new TBackgroundForm(m_backgrounds, m_index, c.advanced));
    EXPECT_TRUE(LaidOutInFull(form));
    // isVisibleTo asks whether the widget would show along with the form, whatever the form's own
    // state on screen.
    const auto shown = [&](const QWidget* widget) { return widget->isVisibleTo(&form); };
    EXPECT_TRUE(shown(Child<QAbstractButton>(form, QStringLiteral("&Load Background"))));
    EXPECT_EQ(shown(Child<QAbstractButton>(form, QStringLiteral("&Save Background"))), c.advanced);
    EXPECT_EQ(shown(Child<QCheckBox>(form, QStringLiteral("&Use as tile set"))), c.advanced);
    EXPECT_EQ(shown(Child<QGroupBox>(form, QStringLiteral(" Tile Properties "))), c.tilesShown);
  }
}

// The entry starts with the tile set box clear, so the tile group starts hidden.
TEST_F(BackgroundFormTest, TilePropertiesFollowTheTileSetBoxAndFitTheWindow) {
  testing_support::TEditorArea area;
  TBackgroundForm& form = area.Open(new TBackgroundForm(m_backgrounds, m_index, true));
  QGroupBox* group = Child<QGroupBox>(form, QStringLiteral(" Tile Properties "));
  QCheckBox* tileSet = Child<QCheckBox>(form, QStringLiteral("&Use as tile set"));
  EXPECT_FALSE(group->isVisibleTo(&form));
  // As the main window does once the window shows.
  platform::FitToContents(&form);
  EXPECT_TRUE(LaidOutInFull(form));
  // The sub-window's size after fitting is the baseline. Hiding the group again must shrink the
  // window back to it rather than keep the group's room.
  const QSize before = form.parentWidget()->size();
  tileSet->click();
  EXPECT_TRUE(group->isVisibleTo(&form));
  EXPECT_TRUE(LaidOutInFull(form));
  tileSet->click();
  EXPECT_FALSE(group->isVisibleTo(&form));
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(form.parentWidget()->size(), before) << "no gap is left where the group was";
}

TEST_F(BackgroundFormTest, OpensLargeEnoughForThePictureAndScrollsLargerOnes) {
  // The three sizes straddle the point where the preview stops growing with the picture and
  // scrolls instead.
  for (const QSize picture : {QSize(400, 250), QSize(1000, 700), QSize(4000, 3000)}) {
    SCOPED_TRACE(testing::Message() << picture.width() << " x " << picture.height());
    Background().i_bitmap = TBitmap32(picture.width(), picture.height(), 0xFF3070A0u);
    Background().i_istileset = true;
    testing_support::TEditorArea area;
    TBackgroundForm& form = area.Open(new TBackgroundForm(m_backgrounds, m_index, true));
    EXPECT_TRUE(LaidOutInFull(form));
    const QSize room = area.Area().viewport()->size();
    // Sizes are measured on the Preview label's parent widget, not on the label.
    const QWidget* preview = Child<QLabel>(form, "Preview")->parentWidget();
    // The test's rule for a picture that fits: at most three quarters of the area's viewport, less
    // 10 pixels, on each axis. With a 1000 x 800 viewport the limit is 740 x 590, so 400 x 250
    // fits and 1000 x 700 does not.
    const bool fits = picture.width() <= room.width() * 3 / 4 - 10 &&
                      picture.height() <= room.height() * 3 / 4 - 10;
    if (fits) {
      EXPECT_GE(preview->width(), picture.width());
      EXPECT_GE(preview->height(), picture.height());
    } else {
      // Past three quarters of the room the preview scrolls, at a size that shows a good part.
      EXPECT_GE(preview->width(), std::min(picture.width(), room.width() / 3));
      EXPECT_GE(preview->height(), std::min(picture.height(), room.height() / 3));
      EXPECT_LE(form.parentWidget()->width(), room.width());
      EXPECT_LE(form.parentWidget()->height(), room.height());
    }
    // Only the smallest picture is saved as a screenshot.
    if (picture.width() == 400) {
      testing_support::SaveScreenshots(form, QStringLiteral("background"));
    }
  }
}

// The loaded 400 x 250 picture needs more room than the 4 x 3 one the window opened with, so the
// window has to grow after the load, not only when it opens.
TEST_F(BackgroundFormTest, ALoadedPictureGrowsTheWindowToShowIt) {
  const QString pictures = FreshFolder();
  ASSERT_TRUE(imaging::SaveToImageFile(TBitmap32(400, 250, 0xFF0000FFu), pictures + "p.png"));
  testing_support::TEditorArea area;
  TBackgroundForm& form = area.Open(new TBackgroundForm(m_backgrounds, m_index, true));
  // The answer is queued before the click, because the click does not return until the dialog has
  // closed.
  AnswerPictureDialog(pictures + "p.png");
  Child<QAbstractButton>(form, QStringLiteral("&Load Background"))->click();
  EXPECT_TRUE(LaidOutInFull(form));
  const QWidget* preview = Child<QLabel>(form, "Preview")->parentWidget();
  EXPECT_GE(preview->width(), 400);
  EXPECT_GE(preview->height(), 250);
}

// Loading a plain picture replaces only the bitmap. The tile width of 40 set beforehand survives,
// one change signal is sent, and the folder preference moves to where the picture was.
TEST_F(BackgroundFormTest, LoadsAPictureChosenInTheDialog) {
  const QString pictures = FreshFolder();
  ASSERT_TRUE(imaging::SaveToImageFile(TBitmap32(5, 2, 0xFF0000FFu), pictures + "p.png"));
  Background().i_tilewidth = 40;
  TBackgroundForm form(m_backgrounds, m_index, true);
  QSignalSpy changed(&form, &TBackgroundForm::BackgroundChanged);

  QString title;
  AnswerPictureDialog(pictures + "p.png", &title);
  Child<QAbstractButton>(form, QStringLiteral("&Load Background"))->click();
  EXPECT_EQ(Background().Width(), 5);
  // The first pixel's value shows that the picture's data was taken, not just its size.
  EXPECT_EQ(Background().i_bitmap.s_data[0], 0xFF0000FFu);
  EXPECT_EQ(Background().i_tilewidth, 40) << "a picture keeps the tile settings";
  EXPECT_EQ(Child<QLabel>(form, QStringLiteral("Width: "))->text(), QStringLiteral("Width: 5"));
  ExpectTouched();
  EXPECT_EQ(changed.count(), 1);
  // The paths are compared as QDir so that a trailing separator on the folder name does not
  // matter.
  EXPECT_EQ(QDir(platform::Preferences::Current().BackgroundDir), QDir(pictures))
      << "the next dialog starts where this one ended";
  EXPECT_EQ(title, QStringLiteral("Open a Background Image"));
}

// A background file brings its own tile settings, unlike a plain picture. The stored tile set flag
// and tile height of 7 must replace the entry's values, appear in the check box and spin box, and
// reveal the tile group.
TEST_F(BackgroundFormTest, LoadingABackgroundFileTakesItsTileSettingsAndShowsThem) {
  CBackground stored;
  stored.i_bitmap = TBitmap32(2, 2, 0xFFFFFFFFu);
  stored.i_istileset = true;
  stored.i_tileheight = 7;
  ASSERT_TRUE(stored.SaveToBackgroundFile(m_folder + "t.vzbck"));
  testing_support::TEditorArea area;
  TBackgroundForm& form = area.Open(new TBackgroundForm(m_backgrounds, m_index, true));

  AnswerPictureDialog(m_folder + "t.vzbck");
  Child<QAbstractButton>(form, QStringLiteral("&Load Background"))->click();
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(Background().i_tileheight, 7);
  EXPECT_TRUE(Child<QCheckBox>(form, QStringLiteral("&Use as tile set"))->isChecked());
  EXPECT_EQ(Field(form, QStringLiteral("Tile &height:"))->value(), 7);
  EXPECT_TRUE(Child<QGroupBox>(form, QStringLiteral(" Tile Properties "))->isVisibleTo(&form));
}

// A cancel comes first, then a file holding text instead of picture data. Neither one changes the
// bitmap or sets the changed flag.
TEST_F(BackgroundFormTest, FailedOrCancelledLoadLeavesTheBackgroundAsItWas) {
  WriteWholeFile(m_folder + "bad.png", QByteArray("not a picture"));
  TBackgroundForm form(m_backgrounds, m_index, true);

  QAbstractButton* load = Child<QAbstractButton>(form, QStringLiteral("&Load Background"));
  AnswerPictureDialog(std::nullopt);
  load->click();
  AnswerPictureDialog(m_folder + "bad.png");
  load->click();
  // The cancel adds no message, so the list holds exactly the one failure.
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to load background.")});
  EXPECT_EQ(Background().Width(), 4);
  EXPECT_EQ(Background().i_bitmap.s_data[0], 0xFF00FF00u);
  EXPECT_FALSE(m_backgrounds.Changed());
}

// Save names come from the recording Ui's text replies instead of a file dialog. Each saved file
// is read back in the format its name chose, and compared on the tile offset and the pixels,
// including the altered second one.
TEST_F(BackgroundFormTest, SavesTheFormatItsNameAsksFor) {
  Background().i_tilexoff = 3;
  Background().i_bitmap.s_data[1] = 0xFF123456u;
  TBackgroundForm form(m_backgrounds, m_index, true);
  const auto save = [&](const QString& name) {
    m_ui.ReplyText(m_folder + name);
    Child<QAbstractButton>(form, QStringLiteral("&Save Background"))->click();
  };
  // No extension: a background file with the extension added; another one: a background file
  // under that name.
  for (const auto& [chosen, written] :
       {std::pair{"saved", "saved.vzbck"}, std::pair{"other.bg", "other.bg"},
        std::pair{"dotted.folder/x", "dotted.folder/x.vzbck"}}) {
    // x gets the extension because the dot in dotted.folder belongs to the folder, not to the file
    // name.
    SCOPED_TRACE(chosen);
    // The folder has to exist before a save can go into it; mkpath also succeeds when the folder
    // is already there.
    QDir(m_folder).mkpath(QStringLiteral("dotted.folder"));
    save(QString::fromLatin1(chosen));
    CBackground read;
    ASSERT_TRUE(read.LoadFromBackgroundFile(m_folder + QString::fromLatin1(written)));
    EXPECT_EQ(read.i_tilexoff, 3);
    EXPECT_EQ(read.i_bitmap.s_data, Background().i_bitmap.s_data);
  }
  // A picture extension in any case: that picture format.
  for (const char* name : {"picture.png", "PICTURE2.PNG", "picture.bmp"}) {
    SCOPED_TRACE(name);
    save(QString::fromLatin1(name));
    TBitmap32 read;
    ASSERT_TRUE(imaging::LoadFromImageFile(read, m_folder + QString::fromLatin1(name)));
    EXPECT_EQ(read.s_data, Background().i_bitmap.s_data);
  }
  // None of the six saves may report anything.
  EXPECT_TRUE(m_ui.Messages().isEmpty());
}

// The missing folders make the write fail. The failure is shown once, and as an error, since it is
// the last message the Ui recorded.
TEST_F(BackgroundFormTest, FailedSaveIsReported) {
  TBackgroundForm form(m_backgrounds, m_index, true);
  m_ui.ReplyText(m_folder + "missing/folder/b.vzbck");
  Child<QAbstractButton>(form, QStringLiteral("&Save Background"))->click();
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to save background.")});
  ASSERT_FALSE(m_ui.History().empty());
  EXPECT_EQ(m_ui.History().back().kind, platform::Ui::MessageKind::Error);
}

// OK closes whatever holds the form: the MDI sub-window when there is one, or the form itself when
// it stands alone.
TEST_F(BackgroundFormTest, OkClosesTheSubWindowHoldingTheForm) {
  QMdiArea area;
  auto* form = new TBackgroundForm(m_backgrounds, m_index, true);
  QMdiSubWindow* window = area.addSubWindow(form);
  area.show();
  window->show();
  ASSERT_TRUE(window->isVisible());
  Child<QAbstractButton>(*form, QStringLiteral("&OK"))->click();
  EXPECT_FALSE(window->isVisible());

  TBackgroundForm alone(m_backgrounds, m_index, true);
  alone.show();
  Child<QAbstractButton>(alone, QStringLiteral("&OK"))->click();
  EXPECT_FALSE(alone.isVisible());
}

// The Edit click does not return until the image editor closes, so the editor's checks and actions
// are queued on a zero-delay timer that fires inside that wait.
TEST_F(BackgroundFormTest, EditingThePictureInTheImageEditorTakesItBackWhenSaved) {
  TBackgroundForm form(m_backgrounds, m_index, true);
  QSignalSpy changed(&form, &TBackgroundForm::BackgroundChanged);
  imaging::TImageEditorForm& editor = imaging::ImageEditorForm();
  QTimer::singleShot(0, [&editor] {
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Image Editor: background0"));
    EXPECT_EQ(editor.Editor().TheBitmap.s_w, 4);
    // Closing after a change hands the picture back to the form. Its width becomes 10 while the
    // pixel at 0,0 keeps its earlier value.
    editor.Editor().ChangeImage(5, 10, 8, 7);
    editor.Command("Close")->trigger();
  });
  Child<QAbstractButton>(form, "EditBackground")->click();
  EXPECT_EQ(Background().Width(), 10);
  EXPECT_EQ(Background().i_bitmap.GetPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Child<QLabel>(form, QStringLiteral("Width: "))->text(), QStringLiteral("Width: 10"));
  EXPECT_EQ(changed.count(), 1);
  ExpectTouched();

  // Without a picture the editor starts on 64 x 64 transparent pixels; closing unchanged
  // leaves the background alone.
  Background().i_bitmap = TBitmap32();
  m_backgrounds.SetChanged(false);
  QTimer::singleShot(0, [&editor] {
    EXPECT_EQ(editor.Editor().TheBitmap.s_w, 64);
    EXPECT_EQ(editor.Editor().TheBitmap.GetPixel(5, 5), 0u);
    editor.Command("Close")->trigger();
  });
  Child<QAbstractButton>(form, "EditBackground")->click();
  // The editor's blank starting picture is not taken back, so the bitmap stays empty and nothing
  // is touched.
  EXPECT_TRUE(Background().i_bitmap.Empty());
  EXPECT_FALSE(m_backgrounds.Changed());
}

}  // namespace
}  // namespace model
