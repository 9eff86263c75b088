/*
 * Tests the sprite editor window, which edits a sprite's image list and only writes it back when
 * closed with saving. Each test posts its steps with QTimer::singleShot(0) before calling Edit,
 * because Edit runs its own loop and does not return until the window closes. A recording Ui
 * answers every question. The tests cover listing and reordering frames, handing a frame to the
 * in-process image editor or to an outside program, and closing without saving.
 */
#include "model/ui/Sprite_Editor_Form.h"

#include "imaging/Bitmap32_Files.h"
#include "imaging/ui/Image_Editor_Form.h"
#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace model {
namespace {

using imaging::TBitmap32;

// Fixture members are initialised in declaration order, which this order depends on: m_tree's
// lambda refers to m_backgrounds, and m_form takes references to both.
class SpriteEditorFormTest : public ::testing::Test {
 protected:
  SpriteEditorFormTest() {
    // Three 8 x 8 images whose red channel is i * 80 (0, 80 and 160), so a moved frame can be
    // recognised by its pixel.
    for (int i = 0; i < 3; ++i) {
      m_sprite.AddBitmap(
          TBitmap32(8, 8, imaging::MakeColor32(static_cast<std::uint8_t>(i * 80), 0, 0, 255)));
    }
  }
  QStringList Captions() const {
    QStringList captions;
    // Reads the first list widget in the form, which holds one caption per image.
    auto* list = m_form.findChild<QListWidget*>();
    for (int i = 0; i < list->count(); ++i) {
      captions << list->item(i)->text();
    }
    return captions;
  }

  platform::RecordingUi m_ui;
  // Routes every question and message to m_ui for as long as the fixture lives.
  platform::ScopedUi m_installed{m_ui};
  CResourceList m_backgrounds{kKindBackgrounds, [] { return std::make_unique<CBackground>(); }};
  CResourceTree m_tree{
      [this](int kind) { return kind == kKindBackgrounds ? &m_backgrounds : nullptr; }};
  CSprite m_sprite;
  TSpriteEditorForm m_form{m_backgrounds, m_tree};
};

TEST_F(SpriteEditorFormTest, ListsTheImagesRunsCommandsAndWritesBackWhenSaved) {
  // Fires once Edit's loop has started, so these checks see the filled window.
  QTimer::singleShot(0, [this] {
    EXPECT_EQ(m_form.windowTitle(), QStringLiteral("Sprite Editor: spr_walk"));
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("image 0"), QStringLiteral("image 1"),
                                       QStringLiteral("image 2")}));
    EXPECT_TRUE(testing_support::LaidOutInFull(m_form));
    EXPECT_FALSE(m_form.Command("Undo")->isEnabled());
    m_form.findChild<QListWidget*>()->setCurrentRow(2);
    EXPECT_EQ(m_form.Editor().ImageIndex, 2);
    // Row 2 (red 160) moves to index 1, and the selection follows it.
    m_form.Command("MoveLeft")->trigger();
    EXPECT_EQ(m_form.Editor().ImageIndex, 1);
    EXPECT_TRUE(m_form.Command("Undo")->isEnabled());
    m_form.Command("AddEmpty")->trigger();
    EXPECT_EQ(Captions().size(), 4);
    m_form.PreviewTick();
    EXPECT_FALSE(m_form.findChild<QLabel*>(QStringLiteral("Preview"))->pixmap().isNull());
    testing_support::SaveScreenshots(m_form, QStringLiteral("sprite-editor"));
    // Closing with saving ends Edit with true and copies the edited images back into m_sprite.
    m_form.Command("CloseSaving")->trigger();
  });
  EXPECT_TRUE(m_form.Edit(m_sprite, QStringLiteral("spr_walk")));
  ASSERT_EQ(m_sprite.Count(), 4);
  // Index 1 now holds the former image 2: four images after AddEmpty, with red 160 at index 1.
  EXPECT_EQ(m_sprite.i_bitmap[1].GetPixel(0, 0), imaging::MakeColor32(160, 0, 0, 255));
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

// The window steps aside while a frame is in the image editor and carries on afterwards.
TEST_F(SpriteEditorFormTest, EditingAFrameHidesTheWindowWithoutEndingIt) {
  bool hiddenMeanwhile = false;
  QTimer::singleShot(0, [this, &hiddenMeanwhile] {
    // Replaces the image editor with a hook that records whether the form was hidden while it ran
    // and fills the frame with a known colour.
    m_form.Editor().EditImage = [this, &hiddenMeanwhile](TBitmap32& bm, const QString&, bool,
                                                         std::int32_t& next, bool, bool, bool,
                                                         const TBitmap32*) {
      hiddenMeanwhile = !m_form.isVisible();
      bm.Fill(0xFF00FF00u, imaging::kBlendCopy);
      next = 0;
      return true;
    };
    m_form.findChild<QListWidget*>()->setCurrentRow(1);
    m_form.Command("Edit")->trigger();
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_EQ(Captions().size(), 3) << "the list stays filled";
    // Posted again so the close runs only after the Edit command has returned to the loop.
    QTimer::singleShot(0, [this] { m_form.Command("CloseSaving")->trigger(); });
  });
  EXPECT_TRUE(m_form.Edit(m_sprite, QStringLiteral("spr_walk")));
  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_EQ(m_sprite.i_bitmap[1].GetPixel(0, 0), 0xFF00FF00u);
}

TEST_F(SpriteEditorFormTest, ClosingWithChangesAsksAndNoKeepsTheSprite) {
  // The two numbers answer the size prompts of New, giving the 16 x 4 shown below. No answers the
  // save question.
  m_ui.ReplyNumbers(std::vector<int>{16, 4}).ReplyAnswer(platform::Ui::Answer::No);
  QTimer::singleShot(0, [this] {
    m_form.Command("New")->trigger();
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("image 0")});
    m_form.findChild<QCheckBox*>(QStringLiteral("OnionSkin"))->click();
    EXPECT_TRUE(testing_support::LaidOutInFull(m_form));
    EXPECT_EQ(m_form.findChild<QStatusBar*>()->findChildren<QLabel*>()[1]->text(),
              QStringLiteral(" Size: 16 x 4"));
    // The close asks to save; the queued No discards the changes, so Edit returns false and the
    // sprite keeps its three images.
    m_form.close();
  });
  EXPECT_FALSE(m_form.Edit(m_sprite, QStringLiteral("spr_walk")));
  EXPECT_EQ(m_sprite.Count(), 3);
  EXPECT_EQ(m_ui.Questions(), QStringList{QStringLiteral("Save the changes to the sprite?")});
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

// A frame handed to an outside editor that returned at once: the sprite follows the file that
// editor may still save into, frame by frame.
TEST_F(SpriteEditorFormTest, AFrameLeftWithAnOutsideEditorComesBackWhenItIsSaved) {
  ASSERT_TRUE(platform::CreateTempFolder({testing_support::FreshFolder()}));
  const QString editor = testing_support::FreshFolder() + QStringLiteral("editor");
  // The program named by VORZEL_RECORD_ARGS is copied and made executable so it can serve as the
  // outside image editor.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORZEL_RECORD_ARGS), editor));
  QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Reset after Edit so later tests use the default editor again.
  imaging::SetOutsideImageEditor([editor] { return editor; });
  QTimer::singleShot(0, [this] {
    m_form.findChild<QListWidget*>()->setCurrentRow(1);
    m_form.Command("Edit")->trigger();
    m_form.Command("CloseSaving")->trigger();
  });
  RLoadedFrom from;
  // Nothing changed inside the form, so Edit returns false; from still receives the frame's file
  // and a reader that reloads it.
  EXPECT_FALSE(m_form.Edit(m_sprite, QStringLiteral("spr_walk"), &from));
  imaging::SetOutsideImageEditor({});
  ASSERT_EQ(from.files.size(), 1);
  ASSERT_TRUE(from.reader);
  // Stands in for the outside editor saving the frame later.
  ASSERT_TRUE(imaging::SaveToImageFile(TBitmap32(8, 8, 0xFF0000FFu), from.files[0]));
  CSprite again = m_sprite;
  // The reader updates only frame 1 from the file; frame 0 keeps its pixel.
  ASSERT_TRUE(from.reader(again));
  EXPECT_EQ(again.i_bitmap[1].GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(again.i_bitmap[0].GetPixel(0, 0), m_sprite.i_bitmap[0].GetPixel(0, 0));
  EXPECT_TRUE(m_ui.Questions().isEmpty()) << "nothing changed, nothing to ask";
  platform::RemoveTempFolder();
}

}  // namespace
}  // namespace model
