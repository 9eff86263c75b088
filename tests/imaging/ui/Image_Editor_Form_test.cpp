/*
 * Drives the image editor window TImageEditorForm with a RecordingUi installed as the platform UI.
 * Prompts and questions take their answers from queued replies and are recorded, so tests can
 * check what was asked. The fixture starts an edit with Begin, show, Sync and processEvents,
 * without the modal loop. The last test calls Edit, which runs the loop, and acts inside it
 * through zero-delay timers. Commands are reached by name through Command; checks read tool
 * buttons, option groups, status labels, the canvas buffer and the undo state.
 */
#include "imaging/ui/Image_Editor_Form.h"

#include "imaging/Image_Tools.h"
#include "imaging/ui/Change_Form.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace imaging {
namespace {

using platform::RecordingUi;
using platform::ScopedUi;
using testing_support::Child;
using testing_support::LaidOutInFull;

constexpr TColor32 kRed = 0xFFFF0000u;

// A shown editor window on a picture, as an edit begins, without its modal loop.
class ImageEditorFormTest : public testing::Test {
 protected:
  void Open(const TBitmap32& picture, bool canresize = true) {
    // The name given here appears in the window title, and `canresize` decides whether the size
    // commands are offered.
    form.Editor().Begin(picture, QStringLiteral("bg_sky"), canresize, false, false, true);
    form.show();
    // Sync brings the widgets up to the editor's state, and processEvents then lets the pending
    // show and paint events run, so later checks see a drawn window.
    form.Sync();
    QApplication::processEvents();
  }
  QStringList Status() const {
    QStringList texts;
    // The status labels are read in child order; tests use index 0 for the tool hint and index 3
    // for the size.
    for (QLabel* label : form.findChild<QStatusBar*>()->findChildren<QLabel*>()) {
      texts << label->text();
    }
    return texts;
  }
  bool GroupShown(const char* title) const {
    for (QGroupBox* box : form.findChildren<QGroupBox*>()) {
      if (box->title() == QLatin1String(title)) {
        return box->isVisible();
      }
    }
    // Throwing for an unknown title makes a renamed group fail the test instead of reading as
    // hidden.
    throw std::logic_error(title);
  }

  RecordingUi ui;
  // Members are built in order, so the recording UI is installed before the form exists; in
  // reverse order the form is destroyed before the UI is removed.
  ScopedUi installed{ui};
  TImageEditorForm form;
};

TEST_F(ImageEditorFormTest, ToolButtonsAndLettersChooseToolsWithTheirOptionGroups) {
  Open(TBitmap32(32, 24));
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Image Editor: bg_sky"));
  EXPECT_TRUE(Child<QToolButton>(form, "PaintBtn")->isChecked());
  EXPECT_TRUE(GroupShown(" Color Mode "));
  EXPECT_FALSE(GroupShown(" Shape "));
  Child<QToolButton>(form, "EllipseBtn")->click();
  EXPECT_EQ(form.Editor().DrawKind, kToolEllipse);
  EXPECT_TRUE(GroupShown(" Shape "));
  EXPECT_EQ(Status()[0], QStringLiteral("Draw an ellipse. <Shift> for circle"));
  // The key goes to the canvas's window, and W selects the wand, which swaps Shape for Tolerance.
  QTest::keyClick(form.Canvas().window(), Qt::Key_W);
  QApplication::processEvents();
  EXPECT_EQ(form.Editor().DrawKind, kToolSelectWand);
  EXPECT_TRUE(GroupShown(" Tolerance "));
  EXPECT_FALSE(GroupShown(" Shape "));
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(ImageEditorFormTest, DrawingOnTheCanvasChangesThePictureAndEnablesUndo) {
  Open(TBitmap32(32, 24));
  form.Editor().LeftColor = kRed;
  EXPECT_FALSE(form.Command("Undo")->isEnabled());
  EXPECT_TRUE(form.Command("Rotate")->isEnabled());
  EXPECT_FALSE(form.Command("Copy")->isEnabled());
  // At the starting 100 % zoom, canvas point (5, 6) is picture pixel (5, 6).
  QTest::mouseClick(&form.Canvas(), Qt::LeftButton, {}, QPoint(5, 6));
  QApplication::processEvents();
  EXPECT_EQ(form.Editor().TheBitmap.GetPixel(5, 6), kRed);
  EXPECT_TRUE(form.Command("Undo")->isEnabled());
  // What the canvas shows is the picture at 100 %.
  EXPECT_EQ(form.Canvas().Buffer().pixel(5, 6), 0xFFFF0000u);
  form.Command("Undo")->trigger();
  // Undo brings back the fully transparent 0 of the new picture and makes Redo available.
  EXPECT_EQ(form.Editor().TheBitmap.GetPixel(5, 6), 0u);
  EXPECT_TRUE(form.Command("Redo")->isEnabled());
  EXPECT_EQ(Status()[3], QStringLiteral(" Size: 32 x 24"));
}

TEST_F(ImageEditorFormTest, ZoomedWithTheGridAndASelectionItLooksRight) {
  TBitmap32 picture(24, 16, 0xFF3060C0u);
  picture.FillRect(4, 4, 10, 6, 0xFFF0C040u, kBlendCopy);
  Open(picture);
  form.Command("ZoomIn")->trigger();
  form.Command("ZoomIn")->trigger();
  form.Command("ZoomIn")->trigger();
  // Three zoom-ins take the scale from 100 to 400.
  EXPECT_EQ(form.Editor().ScaleFactor, 400);
  form.Command("Grid")->trigger();
  EXPECT_TRUE(form.Editor().ShowGrid);
  EXPECT_TRUE(form.Editor().GridVisible());
  // Scrolling to 0, 0 ties screen columns to picture columns times four.
  form.Editor().SetScroll(0, 0);
  form.Sync();
  Child<QToolButton>(form, "SRectBtn")->click();
  QTest::mousePress(&form.Canvas(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(&form.Canvas(), QPoint(40, 30));
  QTest::mouseRelease(&form.Canvas(), Qt::LeftButton, {}, QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_TRUE(form.Command("Copy")->isEnabled());
  EXPECT_TRUE(form.Command("Cut")->isEnabled());
  // The grid line at picture column 4 is drawn at screen column 16.
  const QImage& view = form.Canvas().Buffer();
  // At 400 %, picture column 4 starts at screen column 16, so the grid line makes it differ from
  // column 17.
  EXPECT_NE(view.pixel(16, 50), view.pixel(17, 50));
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("image-editor"));
}

TEST_F(ImageEditorFormTest, TheOnionSkinShowsUnderThePictureAndStaysOutOfIt) {
  TBitmap32 picture(8, 8);
  picture.SetPixel(0, 0, kRed);
  const TBitmap32 ghosts(8, 8, 0xFF0000FFu);
  form.Editor().Begin(picture, QStringLiteral("spr"), false, true, true, true, &ghosts);
  form.show();
  form.Sync();
  QApplication::processEvents();
  EXPECT_EQ(form.Canvas().Buffer().pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(form.Canvas().Buffer().pixel(3, 3), 0xFF0000FFu) << "the ghost under a clear pixel";
  EXPECT_EQ(form.Editor().TheBitmap.GetPixel(3, 3), 0u);
  form.Editor().Finish();
  EXPECT_TRUE(form.Editor().Ghosts.Empty());
}

TEST_F(ImageEditorFormTest, CommandsAskThroughTheUiAndRespectAFixedSize) {
  Open(TBitmap32(10, 10, kRed), false);
  // With a fixed size, Resize Canvas and Crop are hidden.
  EXPECT_FALSE(form.Command("ResizeCanvas")->isVisible());
  EXPECT_FALSE(form.Command("Crop")->isVisible());
  form.Command("New")->trigger();
  EXPECT_EQ(form.Editor().TheBitmap.s_w, 10);
  EXPECT_EQ(form.Editor().TheBitmap.GetPixel(0, 0), 0u);
  // New keeps the 10 x 10 size and clears it with no prompt recorded.
  EXPECT_TRUE(ui.History().empty()) << "a fixed-size picture is cleared without asking";

  Open(TBitmap32(0, 0));
  // The two queued numbers answer the width and height prompt of New.
  ui.ReplyNumbers(std::vector<int>{40, 30});
  form.Command("New")->trigger();
  EXPECT_EQ(form.Editor().TheBitmap.s_w, 40);
  EXPECT_EQ(ui.History().back().text, QStringLiteral("Create a new image"));
  form.Editor().TheBitmap.FillRect(10, 10, 5, 5, kRed, kBlendCopy);
  ui.ReplyNumbers(std::vector<int>{2});
  form.Command("Crop")->trigger();
  // Crop with a margin of 2 around the 5 x 5 square at 10..14 leaves 5 + 2*2 = 9 pixels.
  EXPECT_EQ(form.Editor().TheBitmap.s_w, 9);
  EXPECT_EQ(ui.History().back().text, QStringLiteral("Cropping the Images"));
  EXPECT_TRUE(ui.Unexpected().isEmpty());
}

TEST_F(ImageEditorFormTest, AnEffectRunsThroughItsDialog) {
  Open(TBitmap32(8, 8, kRed));
  // The zero-delay timer fires inside the dialog's modal loop, finds the visible change dialog and
  // accepts it.
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<TChangeForm*>(window); dialog && dialog->isVisible()) {
        dialog->accept();
      }
    }
  });
  form.Command("Invert")->trigger();
  // Inverting opaque red gives opaque cyan, and the change can be undone.
  EXPECT_EQ(form.Editor().TheBitmap.GetPixel(0, 0), 0xFF00FFFFu);
  EXPECT_TRUE(form.Command("Undo")->isEnabled());
}

TEST(ImageEditorRun, AnEditHandsBackTheChangedPictureOnlyWhenSaved) {
  RecordingUi ui;
  ScopedUi installed(ui);
  TImageEditorForm form;
  TBitmap32 picture(6, 6);
  std::int32_t next = 9;
  // Queued before Edit, so it runs inside Edit's modal loop; it changes the picture, then triggers
  // Next.
  QTimer::singleShot(0, [&form] {
    form.Editor().ChangeImage(10, 0, 0, 0, 0, kRed);
    form.Command("Next")->trigger();
  });
  EXPECT_TRUE(form.Edit(picture, QStringLiteral("spr"), false, next, true, false, true));
  EXPECT_EQ(next, 1);
  EXPECT_EQ(picture.GetPixel(0, 0), kRed);

  QTimer::singleShot(0, [&form] { form.Command("Close")->trigger(); });
  // Closing without a change returns false and sets `next` to 0.
  EXPECT_FALSE(form.Edit(picture, QStringLiteral("spr"), false, next, true, false, false))
      << "browsing without a change is no change";
  EXPECT_EQ(next, 0);

  // The queued No answers the save question asked when the changed window is closed.
  ui.ReplyAnswer(platform::Ui::Answer::No);
  QTimer::singleShot(0, [&form] {
    form.Editor().ChangeImage(16);
    form.close();
  });
  EXPECT_FALSE(form.Edit(picture, QStringLiteral("spr"), true, next, false, false, true));
  // Answering No leaves the caller's picture as it was, and exactly one question was asked.
  EXPECT_EQ(picture.GetPixel(0, 0), kRed);
  EXPECT_EQ(ui.Questions(), QStringList{QStringLiteral("Save the changes to the image?")});
}

}  // namespace
}  // namespace imaging
