/*
 * Tests the sprite properties window and the mask window, both of which change the sprite in the
 * resource list as soon as a control is used. Closing either window with changes asks through the
 * recording Ui, and answering No restores the sprite as it was. The tests find widgets by caption
 * or object name and drive them with clicks, spin box values and mouse presses on the image view.
 * The last test swaps out the static sprite editor hook to check that the picture watch follows
 * files reported by the editor.
 */
#include "model/ui/Sprite_Form.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Picture_Watch.h"
#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace model {
namespace {

using imaging::TBitmap32;
using testing_support::LaidOutInFull;

// Returns the first child of type T whose text equals caption. It throws instead of returning
// null, so a renamed control fails with its caption in the message.
template <typename T>
T* Captioned(const QWidget& form, const QString& caption) {
  for (T* child : form.findChildren<T*>()) {
    if (child->text() == caption) {
      return child;
    }
  }
  throw std::logic_error("nothing captioned " + caption.toStdString());
}

// Finds a spin box through the label it is buddied to; the result is null if the buddy is not a
// QSpinBox.
QSpinBox* Field(const QWidget& form, const QString& caption) {
  return qobject_cast<QSpinBox*>(Captioned<QLabel>(form, caption)->buddy());
}

// Sprite 0: two 8 x 6 images with a 2 x 2 red block; every question goes to a recording Ui.
class SpriteFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_index = m_sprites.Add();
    TBitmap32 image(8, 6);
    image.FillRect(2, 1, 2, 2, 0xFFFF0000u, imaging::kBlendCopy);
    Sprite().AddBitmap(image);
    Sprite().AddBitmap(image);
    Sprite().UpdateBoundingBox();
    // Adding the images marks the list as changed. Clearing the flag lets tests that expect no
    // save question start clean.
    m_sprites.SetChanged(false);
  }
  void TearDown() override {
    // Every test must leave no unanticipated Ui call and must consume every reply it queued.
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }
  CSprite& Sprite() { return *m_sprites.GetAs<CSprite>(m_index); }

  CResourceList m_sprites{kKindSprites, [] { return std::make_unique<CSprite>(); }};
  int m_index = -1;
  platform::RecordingUi m_ui;
  platform::ScopedUi m_scopedUi{m_ui};
};

TEST_F(SpriteFormTest, ShowsTheSpriteAndChangesItAtOnce) {
  TSpriteForm form(m_sprites, m_index, true, true);
  form.show();
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sprite Properties: sprite0"));
  EXPECT_EQ(Captioned<QLabel>(form, QStringLiteral("Number of subimages: 2"))->isVisible(), true);
  // Centre of an 8 x 6 image: 8 / 2 = 4 and 6 / 2 = 3.
  Captioned<QPushButton>(form, QStringLiteral("&Center"))->click();
  EXPECT_EQ(Sprite().i_xorig, 4);
  EXPECT_EQ(Sprite().i_yorig, 3);
  EXPECT_TRUE(m_sprites.Changed());
  Field(form, QStringLiteral("&X  "))->setValue(-5);
  EXPECT_EQ(Sprite().i_xorig, -5);
  // Dragging on the picture moves the origin when the cross is shown.
  auto* view = form.findChild<TSpriteImageView*>();
  // With the cross shown, the pressed point becomes the origin directly: 6, 2.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(6, 2));
  EXPECT_EQ(Sprite().i_xorig, 6);
  EXPECT_EQ(Sprite().i_yorig, 2);
  // Cleared first so the typed text is the whole name; the name and the title follow the text as
  // it is typed.
  form.findChild<QLineEdit*>()->setText(QString());
  QTest::keyClicks(form.findChild<QLineEdit*>(), QStringLiteral("spr_ball"));
  EXPECT_EQ(m_sprites.NameOf(m_index), QStringLiteral("spr_ball"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sprite Properties: spr_ball"));
  testing_support::SaveScreenshots(form, QStringLiteral("sprite-properties"));
}

TEST_F(SpriteFormTest, ModifiedShowsWhenTheMaskGoesBeyondTheCheckBoxes) {
  // Precise or rectangle masks with tolerance 0 and an automatic box can be shown by the check box
  // alone. A disk, a diamond, any tolerance or a manual box cannot, so Modified appears for those.
  const struct {
    std::int32_t shape, tolerance, box;
    bool modified;
  } cases[] = {{kMaskPrecise, 0, kBoxAutomatic, false}, {kMaskRectangle, 0, kBoxAutomatic, false},
               {kMaskDisk, 0, kBoxAutomatic, true},     {kMaskDiamond, 0, kBoxAutomatic, true},
               {kMaskPrecise, 3, kBoxAutomatic, true},  {kMaskPrecise, 0, kBoxManual, true}};
  for (const auto& c : cases) {
    Sprite().i_colkind = c.shape;
    Sprite().i_coltolerance = c.tolerance;
    Sprite().i_bboxmode = c.box;
    // A new form for each case, so the label reflects the sprite as set just above.
    TSpriteForm form(m_sprites, m_index, true, false);
    form.show();
    EXPECT_EQ(testing_support::Child<QLabel>(form, "Modified")->isVisible(), c.modified)
        << c.shape << " " << c.tolerance << " " << c.box;
  }
  // A disk stays a disk while the window refills; only a click makes it a rectangle.
  Sprite().i_colkind = kMaskDisk;
  TSpriteForm form(m_sprites, m_index, true, false);
  // Refilling the controls must not write the check box's state back into the shape.
  form.Refresh();
  EXPECT_EQ(Sprite().i_colkind, kMaskDisk);
  Captioned<QCheckBox>(form, QStringLiteral("&Precise collision checking"))->click();
  EXPECT_EQ(Sprite().i_colkind, kMaskPrecise);
  // The second click unchecks the box, giving a rectangle, not the former disk.
  Captioned<QCheckBox>(form, QStringLiteral("&Precise collision checking"))->click();
  EXPECT_EQ(Sprite().i_colkind, kMaskRectangle);
}

TEST_F(SpriteFormTest, SimpleModeHidesCollisionOriginAndSaving) {
  // With the first flag false, the form shows the simple mode this test checks.
  TSpriteForm form(m_sprites, m_index, false, true);
  form.show();
  EXPECT_FALSE(testing_support::Child<QPushButton>(form, "SaveSprite")->isVisible());
  EXPECT_FALSE(
      Captioned<QCheckBox>(form, QStringLiteral("&Precise collision checking"))->isVisible());
  auto* view = form.findChild<TSpriteImageView*>();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(6, 2));
  EXPECT_EQ(Sprite().i_xorig, 0) << "no origin cross in simple mode";
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(SpriteFormTest, ClosingWithChangesAsksAndNoGivesTheSpriteBack) {
  auto* form = new TSpriteForm(m_sprites, m_index, true, false);
  form->show();
  Captioned<QPushButton>(*form, QStringLiteral("&Center"))->click();
  // The first close gets Cancel and is refused; the second gets No and goes ahead, undoing the
  // Center click.
  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel).ReplyAnswer(platform::Ui::Answer::No);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->close());
  EXPECT_EQ(Sprite().i_xorig, 0);
  EXPECT_EQ(m_ui.Questions(), (QStringList{QStringLiteral("Save the changes to sprite sprite0?"),
                                           QStringLiteral("Save the changes to sprite sprite0?")}));
  delete form;
}

TEST_F(SpriteFormTest, SavingToAnUnwritablePlaceSaysSo) {
  TSpriteForm form(m_sprites, m_index, true, false);
  // The folder in this path does not exist, so writing fails and a message is shown.
  m_ui.ReplyText(testing_support::FreshFolder() + QStringLiteral("missing/ball"));
  testing_support::Child<QPushButton>(form, "SaveSprite")->click();
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to save the sprite.")});
  const QString good = testing_support::FreshFolder() + QStringLiteral("ball");
  m_ui.ReplyText(good);
  testing_support::Child<QPushButton>(form, "SaveSprite")->click();
  CSprite read;
  // The saved file gets the .vzspr extension added to the name given.
  EXPECT_TRUE(read.LoadFromSpriteFile(good + QStringLiteral(".vzspr")));
  EXPECT_EQ(read.Count(), 2);
}

TEST_F(SpriteFormTest, TheMaskWindowEditsShapeToleranceAndTheBox) {
  Sprite().i_colkind = kMaskDiamond;
  TMaskForm form(m_sprites, m_index);
  form.show();
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Mask Properties: sprite0"));
  EXPECT_TRUE(Captioned<QRadioButton>(form, QStringLiteral("Dia&mond"))->isChecked());
  EXPECT_FALSE(Field(form, QStringLiteral("&Left "))->isEnabled());
  // The automatic box fits the 2 x 2 red block placed at 2, 1: left 2, top 1, right 3, bottom 2,
  // so edges are inclusive.
  EXPECT_EQ(Sprite().i_bbox, (imaging::TRect32{2, 1, 3, 2}));
  Captioned<QRadioButton>(form, QStringLiteral("&Full image"))->click();
  // Full image of 8 x 6 gives right 7 and bottom 5.
  EXPECT_EQ(Sprite().i_bbox, (imaging::TRect32{0, 0, 7, 5}));
  Captioned<QRadioButton>(form, QStringLiteral("&Manual"))->click();
  EXPECT_TRUE(Field(form, QStringLiteral("&Left "))->isEnabled());
  EXPECT_TRUE(LaidOutInFull(form));
  auto* view = form.findChild<TSpriteImageView*>();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseMove(view, QPoint(20, 4));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 4));
  // The drag end at x 20 is cut to the image's last column, 7.
  EXPECT_EQ(Sprite().i_bbox, (imaging::TRect32{1, 1, 7, 4})) << "clamped to the image";
  // The right button moves the box, keeping it inside. (QTest takes point 0, 0 for the centre.)
  QTest::mousePress(view, Qt::RightButton, {}, QPoint(1, 1));
  QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(1, 1));
  // The box keeps its 7 x 4 size and ends against the top left corner.
  EXPECT_EQ(Sprite().i_bbox, (imaging::TRect32{0, 0, 6, 3}));
  Sprite().i_bbox = {-10, -10, 40, 40};
  QTest::mousePress(view, Qt::RightButton, {}, QPoint(3, 3));
  // A box larger than the image cannot move inside it and is cut to the full image.
  EXPECT_EQ(Sprite().i_bbox, (imaging::TRect32{0, 0, 7, 5})) << "a box larger than the image";
  testing_support::SaveScreenshots(form, QStringLiteral("mask-properties"));
  // No to the save question undoes every change made in the mask window, including the box mode
  // and the shape.
  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  form.close();
  EXPECT_FALSE(form.Result());
  EXPECT_EQ(Sprite().i_bboxmode, kBoxAutomatic);
  EXPECT_EQ(Sprite().i_colkind, kMaskDiamond);
  EXPECT_EQ(m_ui.Questions(),
            QStringList{QStringLiteral("Save the changes to the mask of sprite: sprite0")});
}

TEST_F(SpriteFormTest, ModifyMaskRefillsThePropertiesWhenKept) {
  TSpriteForm form(m_sprites, m_index, true, false);
  form.show();
  // The mask window runs modally from the button click, so this posted step finds it while it is
  // open, sets a disk with tolerance 9 and accepts.
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* mask = qobject_cast<TMaskForm*>(window); mask && mask->isVisible()) {
        Captioned<QRadioButton>(*mask, QStringLiteral("&Disk"))->click();
        Field(*mask, QStringLiteral("Alpha Tolerance:"))->setValue(9);
        mask->accept();
      }
    }
  });
  testing_support::Child<QPushButton>(form, "ModifyMask")->click();
  EXPECT_EQ(Sprite().i_colkind, kMaskDisk);
  EXPECT_EQ(Sprite().i_coltolerance, 9);
  // After the accept, the properties window refills: a disk is beyond the check box, so Modified
  // shows and Precise is unchecked.
  EXPECT_TRUE(testing_support::Child<QLabel>(form, "Modified")->isVisible());
  EXPECT_FALSE(
      Captioned<QCheckBox>(form, QStringLiteral("&Precise collision checking"))->isChecked());
  EXPECT_TRUE(LaidOutInFull(form));
}

// A sprite created anew from files in the sprite editor follows those files afterwards.
TEST_F(SpriteFormTest, ASpriteCreatedFromFilesInTheEditorFollowsThem) {
  // The watch looks up resources by kind and only knows the sprite list.
  CPictureWatch watch([this](int kind) { return kind == kKindSprites ? &m_sprites : nullptr; });
  CPictureWatch::Install(&watch);
  const QString file = testing_support::FreshFolder() + QStringLiteral("walk.png");
  ASSERT_TRUE(imaging::SaveToImageFile(TBitmap32(4, 4, 0xFF00FF00u), file));
  // The editor hook is static, so it is saved here and put back at the end to keep other tests
  // unaffected.
  const auto saved = TSpriteForm::SpriteEditor();
  TSpriteForm::SpriteEditor() = [&file](CSprite& sprite, const QString&, RLoadedFrom* from) {
    sprite.ClearImages();
    sprite.AddBitmap(TBitmap32(4, 4, 0xFF00FF00u));
    *from = {{file}, [](CRecord&) { return true; }};
    return true;
  };
  TSpriteForm form(m_sprites, m_index, true, false);
  testing_support::Child<QPushButton>(form, "EditSprite")->click();
  // Clicking EditSprite runs the hook, and the form hands the reported file to the installed watch
  // for this sprite.
  EXPECT_TRUE(watch.Watching(kKindSprites, m_index));
  EXPECT_EQ(watch.FilesOf(kKindSprites, m_index), QStringList{file});
  TSpriteForm::SpriteEditor() = saved;
  CPictureWatch::Install(nullptr);
}

}  // namespace
}  // namespace model
