/*
 * Tests the picture-opening dialog and the helpers around it: the clean-up options applied to a
 * bitmap, the name filter for each picture kind, building one sprite from several files, the
 * dialog's side panel with its preview and labels, and the loaders that run the dialog modally.
 * Each test first writes pictures, or unreadable bytes, into fresh folders. It then drives a
 * dialog directly by emitting currentChanged, clicking check boxes or calling NextFrame, or goes
 * through WhenDialogShows, which acts from inside the modal loop. CreateIt hands out one lasting
 * dialog per kind, so its option state carries over between tests unless TearDown resets it.
 */
#include "model/ui/Picture_Dialog.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Support_Bmp.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_FileName.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <vector>

namespace model {
namespace {

using imaging::TBitmap32;
using imaging::TColor32;
using testing_support::Child;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;

// Colours with alpha in the top byte, then red, green and blue. Removed pixels keep their colour
// and lose only the alpha, as 0x0000FF00u for green shows below.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;

// BMP files are written as 24-bit pictures, as most programs write them: no alpha at all.
void WritePicture(const QString& path, const TBitmap32& picture) {
  // A .bmp path is encoded by hand with EncodeBmp24. Any other extension goes through
  // SaveToImageFile, which must succeed. The ASSERT only returns from this helper, so the calling
  // test carries on after the failure is recorded.
  if (platform::SameFileExt(path, QStringLiteral(".bmp"))) {
    const std::vector<std::uint8_t> bmp = EncodeBmp24(picture.CreateBitmap());
    testing_support::WriteWholeFile(
        path, QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())));
  } else {
    ASSERT_TRUE(imaging::SaveToImageFile(picture, path)) << path.toStdString();
  }
}

// `w` x `h` of `col` with the bottom-left pixel `corner`.
TBitmap32 Cornered(std::int32_t w, std::int32_t h, TColor32 col, TColor32 corner) {
  // Row h - 1 is the bottom row, so (0, h - 1) is the bottom-left pixel that Remove Background
  // takes as the background colour in the tests below.
  TBitmap32 picture(w, h, col);
  picture.SetPixel(0, h - 1, corner);
  return picture;
}

// A strip of one column per colour.
TBitmap32 Columns(const std::vector<TColor32>& colours, std::int32_t h) {
  // The width is the number of colours. kBlendCopy stores each colour as given, alpha included,
  // which the option tests need to keep kFaintRed partly transparent.
  TBitmap32 picture(static_cast<std::int32_t>(colours.size()), h);
  for (std::int32_t x = 0; x < picture.s_w; ++x) {
    picture.FillRect(x, 0, 1, h, colours[std::size_t(x)], imaging::kBlendCopy);
  }
  return picture;
}

// Matches the caption exactly, mnemonic ampersand included. A renamed caption throws, and gtest
// reports that as a failure instead of letting the test use a null pointer.
QCheckBox* Check(const QWidget& dialog, const QString& caption) {
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
    if (box->text() == caption) {
      return box;
    }
  }
  throw std::logic_error("no check box " + caption.toStdString());
}
QCheckBox* RemoveBackground(const QWidget& d) {
  return Check(d, QStringLiteral("&Remove Background"));
}
QCheckBox* SmoothEdges(const QWidget& d) {
  return Check(d, QStringLiteral("S&mooth Edges"));
}
QCheckBox* MakeOpaque(const QWidget& d) {
  return Check(d, QStringLiteral("Make O&paque"));
}
QCheckBox* ShowPreview(const QWidget& d) {
  return Check(d, QStringLiteral("Show Pre&view"));
}
QString SizeText(const QWidget& d) {
  // Both labels are looked up by object name on every call, so they always read the panel's
  // current text.
  return Child<QLabel>(d, "SizeLabel")->text();
}
QString ImagesText(const QWidget& d) {
  return Child<QLabel>(d, "ImagesLabel")->text();
}

// The dialog's own report of a new current file, as the file list sends it when the user
// highlights a file.
void Highlight(TMyOpenPictureDialog& dialog, const QString& path) {
  // Emitting the signal updates the panel at once, without waiting for the file list to read the
  // folder or for a real selection.
  emit dialog.currentChanged(path);
}

// Answers the next modal picture dialog from inside its event loop. Whatever `act` does, a
// dialog still open afterwards is cancelled, so a failed expectation cannot hang the test.
void WhenDialogShows(std::function<void(TMyOpenPictureDialog&)> act) {
  // A zero-delay timer fires only once the event loop runs again, which is inside the dialog's
  // exec, so the modal dialog is up by then.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* dialog = qobject_cast<TMyOpenPictureDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no picture dialog shows";
      // Some other modal dialog is showing. Rejecting it lets its exec return so the test can go
      // on.
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        modal->reject();
      }
      return;
    }
    act(*dialog);
    // act may already have closed the dialog by pressing Open. Only a dialog left open is
    // cancelled.
    if (dialog->isVisible()) {
      dialog->reject();
    }
  });
}

// What a user does who types the names into the file name field and presses Open, without
// highlighting them first.
void TypeAndOpen(TMyOpenPictureDialog& dialog, const QString& folder, const QStringList& names) {
  dialog.setDirectory(folder);
  QString text = names.value(0);
  // Several names are quoted and joined by spaces, the form the file name field reads as many
  // files. {"wide.bmp", "square.bmp"} becomes "wide.bmp" "square.bmp", each name in double quotes.
  // A single name is typed bare.
  if (names.size() > 1) {
    text = QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
  }
  Child<QLineEdit>(dialog, "fileNameEdit")->setText(text);
  // The list may not have read the folder yet, and matching the typed names against it then
  // selects stray rows, which would win over the names.
  Child<QAbstractItemView>(dialog, "listView")->clearSelection();
  // Clicking the Open button accepts whatever the field names, as pressing Open would.
  Child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Open)->click();
}

// Every message goes to a recording Ui that must end with nothing unexpected; pictures are
// written into a fresh folder. The dialogs of the program run keep their options, so each test
// leaves them as they start.
class PictureDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Messages recorded but not expected by the test fail it here, listed with | between them.
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    for (const TPictureKind kind :
         {TPictureKind::Sprite, TPictureKind::Background, TPictureKind::Image}) {
      TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(kind);
      // These are the defaults the per-kind test checks: Remove Background on for Sprite only, the
      // other two options off and the preview shown.
      RemoveBackground(dialog)->setChecked(kind == TPictureKind::Sprite);
      SmoothEdges(dialog)->setChecked(false);
      MakeOpaque(dialog)->setChecked(false);
      ShowPreview(dialog)->setChecked(true);
    }
  }
  QString Write(const QString& name, const TBitmap32& picture) {
    // Returns the full path so tests can pass it straight to the dialog or to SpriteFromFiles.
    WritePicture(m_folder + name, picture);
    return m_folder + name;
  }
  QString WriteJunk(const QString& name) {
    // 64 noise bytes stand for a file that no decoder reads, whatever its extension.
    testing_support::WriteWholeFile(m_folder + name, testing_support::NoiseBytes(64));
    return m_folder + name;
  }

  // m_scopedUi is handed m_ui, and members are built in declaration order, so m_ui must stay
  // declared above it.
  const QString m_folder = FreshFolder();
  platform::RecordingUi m_ui;
  platform::ScopedUi m_scopedUi{m_ui};
};

// --- The clean-up options -----------------------------------------------------------------

TEST(PictureOptions, ApplyOpaqueThenRemoveBackgroundThenSmoothEdges) {
  // Green is the bottom-left (background) colour; the red pixel is partly transparent.
  constexpr TColor32 kFaintRed = 0x64FF0000u;
  // Green with zero alpha: the background colour after removal.
  constexpr TColor32 kGoneGreen = 0x0000FF00u;
  // The white next to the removed green loses part of its alpha once edges are smoothed. Without a
  // removal it stays kWhite.
  constexpr TColor32 kSmoothedWhite = 0xDFFFFFFFu;
  struct Case {
    TPictureOptions options;
    std::vector<TColor32> expected;
  };
  // Read from the expectations, the first flag makes kFaintRed fully opaque and the second clears
  // the alpha of the green background. The third changes nothing unless a removal has made an
  // edge: {false, false, true} leaves all three pixels as they were.
  const Case cases[] = {
      {{false, false, false}, {kGreen, kWhite, kFaintRed}},
      {{true, false, false}, {kGreen, kWhite, kRed}},
      {{false, true, false}, {kGoneGreen, kWhite, kFaintRed}},
      {{false, false, true}, {kGreen, kWhite, kFaintRed}},
      // Opaque before removal, or the removed pixels would come back.
      {{true, true, false}, {kGoneGreen, kWhite, kRed}},
      // Smoothing after removal, or there would be no edge to soften yet.
      {{false, true, true}, {kGoneGreen, kSmoothedWhite, kFaintRed}},
      {{true, true, true}, {kGoneGreen, kSmoothedWhite, kRed}},
      {{true, false, true}, {kGreen, kWhite, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "opaque " << c.options.makeOpaque << " remove " << c.options.removeBackground
                 << " smooth " << c.options.smoothEdges);
    // A one-row strip, so the green at x 0 is also the bottom-left pixel and the background
    // colour.
    TBitmap32 picture = Columns({kGreen, kWhite, kFaintRed}, 1);
    ApplyPictureOptions(picture, c.options);
    EXPECT_EQ(picture.s_data, c.expected);
  }
  // A zero-size bitmap must come through every option unchanged and still empty.
  TBitmap32 empty;
  ApplyPictureOptions(empty, {true, true, true});
  EXPECT_TRUE(empty.Empty());
}

TEST(PictureOptions, PicturesWithTheirOwnTransparencyAreKnownByExtensionInAnyCase) {
  // Only the text after the last dot counts, in any case. "png" with no dot, a ".png" folder with
  // a .jpg file, ".pngx" and the empty name all give false.
  const std::pair<const char*, bool> cases[] = {
      {"a.png", true},           {"B.PNG", true},   {"c.VzSpr", true}, {"/x/d.vzbck", true},
      {"e.bmp", false},          {"f.gif", false},  {"png", false},    {"g.png.bmp", false},
      {"/dir.png/h.jpg", false}, {"i.pngx", false}, {"", false},
  };
  for (const auto& [name, own] : cases) {
    EXPECT_EQ(CarriesOwnTransparency(QString::fromLatin1(name)), own) << name;
  }
}

TEST(PictureFilter, ListsWhatOurDecodersReadAndTheKindsOwnFiles) {
  // The "All Supported" entry lists the decoders' extensions, then the kind's own extension, and
  // then closes. The kind's own entry and the single-format entries follow.
  const QString decoders = QStringLiteral(
      "All Supported File Types (*.png *.gif *.jpg *.jpeg *.jpe *.jfif *.bmp *.dib *.ico *.tif "
      "*.tiff");
  const QString single = QStringLiteral(
      ";;BMP Images (*.bmp);;GIF Images (*.gif);;JPG Images (*.jpg);;PNG Images "
      "(*.png)");
  EXPECT_EQ(PictureFilter(TPictureKind::Sprite),
            decoders + " *.vzspr);;Vorzel Sprite Files (*.vzspr)" + single);
  EXPECT_EQ(PictureFilter(TPictureKind::Background),
            decoders + " *.vzbck);;Vorzel Background Files (*.vzbck)" + single);
  // Image has no file type of its own, so the "All Supported" list closes right after the
  // decoders.
  EXPECT_EQ(PictureFilter(TPictureKind::Image), decoders + ")" + single);
}

// --- A sprite made of several files -------------------------------------------------------

TEST_F(PictureDialogTest, SpriteFromFilesBringsEveryImageOnceToTheCommonSizeAtTheTopLeft) {
  // 32 x 32 and 48 x 16 give a common size of 48 x 32, the largest width and the largest height.
  const QString square = Write("square.bmp", TBitmap32(32, 32, kRed));
  const QString wide = Write("wide.bmp", TBitmap32(48, 16, kBlue));
  // Both orders: the size must not depend on which file comes first, and the images keep the order
  // of the list.
  for (const bool squareFirst : {true, false}) {
    SCOPED_TRACE(squareFirst ? "square first" : "wide first");
    const std::optional<CSprite> sprite =
        SpriteFromFiles(squareFirst ? QStringList{square, wide} : QStringList{wide, square}, {});
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->Count(), 2);
    const TBitmap32& red = sprite->i_bitmap[squareFirst ? 0 : 1];
    const TBitmap32& blue = sprite->i_bitmap[squareFirst ? 1 : 0];
    for (const TBitmap32* image : {&red, &blue}) {
      EXPECT_EQ(image->s_w, 48);
      EXPECT_EQ(image->s_h, 32);
    }
    // Each picture sits at the top-left of its grown bitmap. Red ends at (31, 31), so (32, 0) is
    // new and transparent; blue ends at (47, 15), so (0, 16) is new.
    EXPECT_EQ(red.GetPixel(31, 31), kRed);
    EXPECT_EQ(red.GetPixel(32, 0), imaging::kTransparent32);
    EXPECT_EQ(blue.GetPixel(47, 15), kBlue);
    EXPECT_EQ(blue.GetPixel(0, 16), imaging::kTransparent32);
    // The box is in inclusive pixel coordinates and covers the whole 48 x 32 union.
    EXPECT_EQ(sprite->i_bbox, (imaging::TRect32{0, 0, 47, 31}));
  }
}

// Applied after growing, Remove Background took the new transparent corner for the background
// and removed every black pixel, and Make Opaque turned the new area black.
TEST_F(PictureDialogTest, SpriteFromFilesAppliesTheOptionsBeforeGrowingThePictures) {
  // Tall is 16 x 32 with a green bottom-left pixel at (0, 31). Wide is 32 x 16 and all white apart
  // from one black pixel.
  TBitmap32 tall = Cornered(16, 32, kWhite, kGreen);
  tall.SetPixel(5, 5, kBlack);
  TBitmap32 wide = TBitmap32(32, 16, kWhite);
  wide.SetPixel(1, 1, kBlack);
  const std::optional<CSprite> sprite =
      SpriteFromFiles({Write("tall.bmp", tall), Write("wide.bmp", wide)}, {true, true, false});
  ASSERT_TRUE(sprite);
  ASSERT_EQ(sprite->Count(), 2);
  const TBitmap32& grownWide = sprite->i_bitmap[0];
  const TBitmap32& grownTall = sprite->i_bitmap[1];
  // Black is not the background colour of either picture, so the black pixels survive removal.
  EXPECT_EQ(grownWide.GetPixel(5, 5), kBlack);
  EXPECT_EQ(grownWide.GetPixel(0, 31), 0x0000FF00u) << "its own green removed";
  // (20, 5) lies beyond the 16 columns read from that file, in the grown area, so it stays
  // transparent and is not painted by Make Opaque.
  EXPECT_EQ(grownWide.GetPixel(20, 5), imaging::kTransparent32) << "the new area stays clear";
  EXPECT_EQ(grownTall.GetPixel(1, 1), kBlack);
  EXPECT_EQ(grownTall.GetPixel(0, 15), 0x00FFFFFFu) << "its own white removed";
  EXPECT_EQ(grownTall.GetPixel(0, 31), imaging::kTransparent32);
}

TEST_F(PictureDialogTest, SpriteFromFilesSkipsFilesThatGiveNothingAndTakesNoSettings) {
  CSprite stored;
  // A sprite file with settings unlike a new sprite's, to prove that SpriteFromFiles takes only
  // its image.
  stored.AddBitmap(TBitmap32(4, 8, kGreen));
  stored.i_xorig = 3;
  stored.i_yorig = 4;
  stored.i_colkind = kMaskRectangle;
  ASSERT_TRUE(stored.SaveToSpriteFile(m_folder + "stored.vzspr"));
  // Junk and a missing file are skipped. red.bmp gives one image, the _strip2 name splits the two
  // columns into two images, and the sprite file gives one: 4 in all, in list order.
  const QStringList files = {
      WriteJunk("junk.png"), Write("red.bmp", TBitmap32(8, 8, kRed)), m_folder + "missing.bmp",
      Write("two_strip2.png", Columns({kBlue, kWhite}, 8)), m_folder + "stored.vzspr"};
  const std::optional<CSprite> sprite = SpriteFromFiles(files, {});
  ASSERT_TRUE(sprite);
  ASSERT_EQ(sprite->Count(), 4);
  EXPECT_EQ(sprite->i_bitmap[0].GetPixel(0, 0), kRed);
  EXPECT_EQ(sprite->i_bitmap[1].GetPixel(0, 0), kBlue);
  EXPECT_EQ(sprite->i_bitmap[2].GetPixel(0, 0), kWhite);
  EXPECT_EQ(sprite->i_bitmap[3].GetPixel(0, 0), kGreen);
  // The result carries a new sprite's settings, not those stored in the file.
  EXPECT_EQ(sprite->i_xorig, 0);
  EXPECT_EQ(sprite->i_yorig, 0);
  EXPECT_EQ(sprite->i_colkind, kMaskPrecise);

  // With nothing readable, or no files at all, no sprite is made.
  EXPECT_FALSE(SpriteFromFiles({files[0], files[2]}, {}));
  EXPECT_FALSE(SpriteFromFiles({}, {}));
}

TEST_F(PictureDialogTest, SpriteFromFilesSkipsAFileThatWouldMakeThePicturesTooLarge) {
  // 2^14 wide and 2^14 high together would need 2^28 pixels per image.
  const QString wide = Write("wide.png", TBitmap32(1 << 14, 1, kRed));
  const QString tall = Write("tall.png", TBitmap32(1, 1 << 14, kBlue));
  const std::optional<CSprite> sprite = SpriteFromFiles({wide, tall}, {});
  ASSERT_TRUE(sprite);
  ASSERT_EQ(sprite->Count(), 1);
  EXPECT_EQ(sprite->i_bitmap[0].s_w, 1 << 14);
  EXPECT_EQ(sprite->i_bitmap[0].s_h, 1);
}

// --- The dialog and its panel -------------------------------------------------------------

TEST_F(PictureDialogTest, EachKindHasItsTitleSelectionAndOptionDefaults) {
  struct Case {
    TPictureKind kind;
    const char* title;
    QFileDialog::FileMode mode;
    bool removeBackground;
  };
  // Only Sprite allows choosing several files and ticks Remove Background by default.
  for (const Case c :
       {Case{TPictureKind::Sprite, "Open a Sprite Image", QFileDialog::ExistingFiles, true},
        Case{TPictureKind::Background, "Open a Background Image", QFileDialog::ExistingFile, false},
        Case{TPictureKind::Image, "Open an Image", QFileDialog::ExistingFile, false}}) {
    SCOPED_TRACE(c.title);
    TMyOpenPictureDialog& dialog = TMyOpenPictureDialog::CreateIt(c.kind);
    // CreateIt returns the same dialog on each call for a kind, which is why option changes
    // outlive a test.
    EXPECT_EQ(&TMyOpenPictureDialog::CreateIt(c.kind), &dialog) << "one dialog per kind";
    EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.title));
    EXPECT_EQ(dialog.fileMode(), c.mode);
    // The tests find child widgets by object name, such as listView and fileNameEdit, which exist
    // only in Qt's own dialog.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(RemoveBackground(dialog)->isChecked(), c.removeBackground);
    EXPECT_FALSE(SmoothEdges(dialog)->isChecked());
    EXPECT_FALSE(MakeOpaque(dialog)->isChecked());
    EXPECT_TRUE(ShowPreview(dialog)->isChecked());
    EXPECT_TRUE(dialog.isSizeGripEnabled());
    // The first name filter is the first ;;-separated section of PictureFilter, the "All
    // Supported" entry.
    EXPECT_EQ(dialog.nameFilters().value(0),
              PictureFilter(c.kind).section(QStringLiteral(";;"), 0, 0));
    EXPECT_FALSE(dialog.directory().absolutePath().startsWith(QApplication::applicationDirPath()))
        << "never in the program's folder";
  }
}

TEST_F(PictureDialogTest, ThePanelShowsBesideTheFilesInFull) {
  // Two frames of a ball on green.
  TBitmap32 walk(96, 32, kGreen);
  walk.FillRect(12, 6, 24, 20, kRed, imaging::kBlendCopy);
  walk.FillRect(60, 6, 24, 20, kBlue, imaging::kBlendCopy);
  const QString strip = Write("walk_strip2.bmp", walk);
  TMyOpenPictureDialog dialog(TPictureKind::Sprite);
  dialog.setDirectory(m_folder);
  dialog.show();
  Highlight(dialog, strip);
  EXPECT_TRUE(LaidOutInFull(dialog));
  EXPECT_EQ(ImagesText(dialog), QStringLiteral("Subimages: 2"));
  QGroupBox* group = dialog.findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("Image Information"));
  const QWidget* panel = Child<QWidget>(dialog, "PicturePanel");
  EXPECT_TRUE(panel->isVisible());
  const QWidget* files = Child<QWidget>(dialog, "splitter");
  // The panel's left edge must lie at or past the right edge of the splitter that holds the file
  // list.
  EXPECT_GE(panel->mapTo(&dialog, QPoint(0, 0)).x(),
            files->mapTo(&dialog, QPoint(files->width(), 0)).x())
      << "the panel stands right of the file list";
  // The preview frame is 136 x 136. The preview tests below use it, with its centre at (68, 68).
  EXPECT_EQ(Child<QLabel>(dialog, "Preview")->size(), QSize(136, 136));
  testing_support::SaveScreenshots(dialog, QStringLiteral("picture-dialog"));
}

TEST_F(PictureDialogTest, ListsPictureFilesWhateverTheCaseOfTheirExtension) {
  for (const char* name : {"UPPER.PNG", "Mixed.Bmp", "lower.gif"}) {
    Write(QLatin1String(name), TBitmap32(2, 2, kRed));
  }
  WriteJunk("notes.txt");
  TMyOpenPictureDialog dialog(TPictureKind::Image);
  dialog.setDirectory(m_folder);
  const auto* list = Child<QAbstractItemView>(dialog, "listView");
  // Reads the names under the view's root index and sorts them, so the model's row order does not
  // matter.
  const auto listed = [list] {
    QStringList names;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
      names << list->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
  };
  // Sorting is case-sensitive, so the capitals M and U come before the lowercase l.
  const QStringList expected = {"Mixed.Bmp", "UPPER.PNG", "lower.gif"};
  // The file list is read by a thread of the file model; this waits for its result only.
  EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == expected; }, 10000))
      << listed().join(u' ').toStdString();
}

TEST_F(PictureDialogTest, HighlightingABmpPreviewsItWithoutItsBottomLeftColour) {
  // The picture is red with green at its bottom-left (0, 5) and top-right (9, 0). Removal clears
  // every green pixel, not only the corner.
  TBitmap32 picture = Cornered(10, 6, kRed, kGreen);
  picture.SetPixel(9, 0, kGreen);
  const QString bmp = Write("p.bmp", picture);
  TMyOpenPictureDialog dialog(TPictureKind::Sprite);
  ASSERT_TRUE(RemoveBackground(dialog)->isChecked());
  Highlight(dialog, bmp);
  // A 10 x 6 picture lies at (63, 65), centred on (68, 68).
  const QImage& preview = dialog.PreviewImage();
  // (63, 70) is picture pixel (0, 5), and (72, 65) is (9, 0). Both removed, they show the white
  // frame behind. (64, 70) is (1, 5), still red.
  EXPECT_EQ(preview.pixel(63, 70), kWhite) << "the bottom-left green is gone";
  EXPECT_EQ(preview.pixel(72, 65), kWhite);
  EXPECT_EQ(preview.pixel(64, 70), kRed);
  EXPECT_EQ(dialog.Sprite().i_bitmap[0].GetPixel(0, 5), 0x0000FF00u);
  EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 10 x 6"));

  // Always from the picture as read: turning the option off gives the green back.
  RemoveBackground(dialog)->click();
  EXPECT_EQ(dialog.PreviewImage().pixel(63, 70), kGreen);
  EXPECT_EQ(dialog.Sprite().i_bitmap[0].GetPixel(0, 5), kGreen);
  MakeOpaque(dialog)->click();
  SmoothEdges(dialog)->click();
  // The flags read Make Opaque, Remove Background, Smooth Edges, matching the clicks above.
  EXPECT_EQ(dialog.Options(), (TPictureOptions{true, false, true}));
}

TEST_F(PictureDialogTest, PicturesWithTheirOwnTransparencyTurnTheOptionsOff) {
  CSprite sprite;
  sprite.AddBitmap(TBitmap32(2, 2, kRed));
  ASSERT_TRUE(sprite.SaveToSpriteFile(m_folder + "s.vzspr"));
  CBackground background;
  background.i_bitmap = TBitmap32(2, 2, kRed);
  ASSERT_TRUE(background.SaveToBackgroundFile(m_folder + "b.VZBCK"));
  Write("lower.png", TBitmap32(2, 2, kRed));
  Write("UPPER.PNG", TBitmap32(2, 2, kRed));
  Write("kept.bmp", TBitmap32(2, 2, kRed));
  // A folder with a picture's extension is not a file and must not count as one with its own
  // transparency.
  QDir(m_folder).mkpath(QStringLiteral("folder.png"));
  const std::pair<const char*, bool> cases[] = {
      {"lower.png", false}, {"UPPER.PNG", false}, {"s.vzspr", false},
      {"b.VZBCK", false},   {"kept.bmp", true},   {"folder.png", true},
  };
  for (const TPictureKind kind : {TPictureKind::Sprite, TPictureKind::Background}) {
    TMyOpenPictureDialog dialog(kind);
    for (const auto& [name, kept] : cases) {
      SCOPED_TRACE(testing::Message() << name << " kind " << int(kind));
      // All three options are ticked again before each highlight, so every case starts from the
      // same state.
      for (QCheckBox* option :
           {RemoveBackground(dialog), SmoothEdges(dialog), MakeOpaque(dialog)}) {
        option->setChecked(true);
      }
      Highlight(dialog, m_folder + QLatin1String(name));
      // PNG, sprite and background files, in any case, turn all three options off. kept.bmp and
      // the folder leave them on.
      EXPECT_EQ(dialog.Options(), (TPictureOptions{kept, kept, kept}));
    }
  }
}

TEST_F(PictureDialogTest, LargePicturesArePreviewedScaledIntoTheFrame) {
  struct Case {
    int w;
    int h;
    QRect shown;
  };
  // Pictures larger than 128 shrink to fit 128 with their ratio kept and are centred in a 4-pixel
  // margin. 256 x 64 halves to 128 x 32 at y = 4 + (128 - 32) / 2 = 52. 1000 x 1 keeps one row,
  // and 10 x 6 is not enlarged.
  const Case cases[] = {
      {256, 64, QRect(4, 52, 128, 32)},  {64, 256, QRect(52, 4, 32, 128)},
      {128, 128, QRect(4, 4, 128, 128)}, {10, 6, QRect(63, 65, 10, 6)},
      {129, 40, QRect(4, 49, 128, 39)},  {1000, 1, QRect(4, 68, 128, 1)},
  };
  TMyOpenPictureDialog dialog(TPictureKind::Image);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const QString name = QStringLiteral("p%1x%2.png").arg(c.w).arg(c.h);
    Highlight(dialog, Write(name, TBitmap32(c.w, c.h, kBlue)));
    const QImage& preview = dialog.PreviewImage();
    ASSERT_EQ(preview.size(), QSize(136, 136));
    int blue = 0;
    QRect found;
    for (int y = 0; y < 136; ++y) {
      for (int x = 0; x < 136; ++x) {
        // Collects the bounding box of blue pixels and counts them. Matching the area proves a
        // solid rectangle with no stray blue.
        if (preview.pixel(x, y) == kBlue) {
          ++blue;
          found |= QRect(x, y, 1, 1);
        }
      }
    }
    EXPECT_EQ(found, c.shown);
    EXPECT_EQ(blue, c.shown.width() * c.shown.height());
    // The frame has a black outer edge with white inside it, at (2, 2).
    EXPECT_EQ(preview.pixel(0, 0), kBlack);
    EXPECT_EQ(preview.pixel(135, 135), kBlack);
    EXPECT_EQ(preview.pixel(2, 2), kWhite);
    // The size label gives the file's own size, not the scaled one.
    EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: %1 x %2").arg(c.w).arg(c.h));
  }
}

TEST_F(PictureDialogTest, TellsTheSizeAndTheNumberOfSubimages) {
  Write("walk_strip3.png", TBitmap32(12, 5, kRed));
  Write("one.png", TBitmap32(7, 3, kRed));
  WriteJunk("bad.png");
  struct Case {
    TPictureKind kind;
    const char* file;
    const char* size;
    const char* images;
  };
  // As a sprite, the _strip3 name splits 12 x 5 into three 4 x 5 images, and the count shows only
  // when there are several. A background keeps the whole 12 x 5.
  const Case cases[] = {
      {TPictureKind::Sprite, "walk_strip3.png", "Size: 4 x 5", "Subimages: 3"},
      {TPictureKind::Sprite, "one.png", "Size: 7 x 3", ""},
      {TPictureKind::Sprite, "bad.png", "(no picture)", ""},
      {TPictureKind::Background, "walk_strip3.png", "Size: 12 x 5", ""},
      {TPictureKind::Background, "bad.png", "(no picture)", ""},
      {TPictureKind::Image, "one.png", "Size: 7 x 3", ""},
      {TPictureKind::Image, "missing.png", "(no picture)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TMyOpenPictureDialog dialog(c.kind);
    Highlight(dialog, m_folder + QLatin1String(c.file));
    EXPECT_EQ(SizeText(dialog), QLatin1String(c.size));
    EXPECT_EQ(ImagesText(dialog), QLatin1String(c.images));
    if (QLatin1String(c.size) == QLatin1String("(no picture)")) {
      // With no picture, the centre of the preview shows the white frame, and FileRead reports
      // that nothing was read.
      EXPECT_EQ(dialog.PreviewImage().pixel(68, 68), kWhite);
      EXPECT_FALSE(dialog.FileRead());
    }
  }
}

TEST_F(PictureDialogTest, AnimatesSpritesOfSeveralImagesWhileThePreviewShows) {
  // Two one-pixel frames, red then blue. Remove Background is turned off so neither frame's colour
  // is cleared.
  const QString strip = Write("walk_strip2.png", Columns({kRed, kBlue}, 1));
  TMyOpenPictureDialog dialog(TPictureKind::Sprite);
  RemoveBackground(dialog)->setChecked(false);
  Highlight(dialog, strip);
  const auto centre = [&] { return dialog.PreviewImage().pixel(68, 68); };
  EXPECT_EQ(centre(), kRed);
  // Each NextFrame moves to the next frame and wraps to the first after the last.
  dialog.NextFrame();
  EXPECT_EQ(centre(), kBlue);
  dialog.NextFrame();
  EXPECT_EQ(centre(), kRed);

  ShowPreview(dialog)->click();
  // Hiding the preview blanks it, while the size label still tells the frame size.
  EXPECT_EQ(centre(), kWhite);
  EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 1 x 1"));
  // The two calls above wrapped back to frame 0. With the preview off this call must not move it,
  // so AnimNumb stays 0.
  dialog.NextFrame();
  EXPECT_EQ(dialog.AnimNumb(), 0) << "nothing moves while the preview is off";
  ShowPreview(dialog)->click();
  EXPECT_EQ(centre(), kRed);

  // The timer runs only while the dialog shows.
  const QTimer* timer = Child<QTimer>(dialog, "AnimationTimer");
  // The timer ticks every 50 ms and starts and stops with the dialog's visibility.
  EXPECT_EQ(timer->interval(), 50);
  EXPECT_FALSE(timer->isActive());
  dialog.show();
  EXPECT_TRUE(timer->isActive());
  dialog.hide();
  EXPECT_FALSE(timer->isActive());
}

// A FIFO would block the dialog for as long as no program writes into it.
TEST_F(PictureDialogTest, PreviewsRegularFilesOnly) {
  const QString fifo = m_folder + "pipe.png";
  // mkfifo makes a named pipe with mode 0600. This needs a POSIX system.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  QDir(m_folder).mkpath(QStringLiteral("folder.bmp"));
  for (const TPictureKind kind :
       {TPictureKind::Sprite, TPictureKind::Background, TPictureKind::Image}) {
    TMyOpenPictureDialog dialog(kind);
    RemoveBackground(dialog)->setChecked(true);
    for (const QString& path : {fifo, m_folder + "folder.bmp"}) {
      SCOPED_TRACE(path.toStdString());
      // Neither the pipe nor the folder is read, and the options are not touched even though the
      // names end in .png and .bmp.
      EXPECT_FALSE(dialog.ShowFile(path));
      EXPECT_EQ(SizeText(dialog), QStringLiteral("(no picture)"));
      EXPECT_TRUE(RemoveBackground(dialog)->isChecked());
    }
  }
  // SpriteFromFiles does not read the pipe either.
  EXPECT_FALSE(SpriteFromFiles({fifo}, {}));
}

// --- The three entry points ---------------------------------------------------------------

TEST_F(PictureDialogTest, LoadSpriteFromDialogMakesANewSpriteOfTheChosenFiles) {
  // The pictures lie in another folder than the one passed in, so the test can see the folder
  // follow the choice.
  const QString pictures = FreshFolder();
  WritePicture(pictures + "square.bmp", Cornered(32, 32, kRed, kGreen));
  WritePicture(pictures + "wide.bmp", Cornered(48, 16, kBlue, kGreen));
  CSprite sprite;
  sprite.AddBitmap(TBitmap32(3, 2, kWhite));
  sprite.i_xorig = 5;
  sprite.i_bboxmode = kBoxFullImage;
  QString folder = m_folder;

  WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
    // The dialog opens in the folder passed and first shows the caller's current sprite.
    EXPECT_EQ(QDir(dialog.directory()), QDir(m_folder));
    EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 3 x 2")) << "the caller's sprite first";
    EXPECT_TRUE(RemoveBackground(dialog)->isChecked());
    // Typed as wide then square, so the wide picture becomes image 0.
    TypeAndOpen(dialog, pictures, {QStringLiteral("wide.bmp"), QStringLiteral("square.bmp")});
  });
  ASSERT_TRUE(LoadSpriteFromDialog(sprite, folder));
  ASSERT_EQ(sprite.Count(), 2);
  // 48 x 32: the largest width and height of the chosen pictures.
  EXPECT_EQ(sprite.Width(), 48);
  EXPECT_EQ(sprite.Height(), 32);
  EXPECT_EQ(sprite.i_bitmap[0].GetPixel(47, 15), kBlue) << "in the order of the dialog";
  EXPECT_EQ(sprite.i_bitmap[0].GetPixel(0, 15), 0x0000FF00u) << "Remove Background applied";
  EXPECT_EQ(sprite.i_bitmap[1].GetPixel(31, 31), kRed);
  // The chosen files make a new sprite, so the caller's origin and box mode go back to a new
  // sprite's values.
  EXPECT_EQ(sprite.i_xorig, 0) << "the settings of a new sprite";
  EXPECT_EQ(sprite.i_bboxmode, kBoxAutomatic);
  // On success the caller's folder is set to the folder the files came from.
  EXPECT_EQ(QDir(folder), QDir(pictures));
  EXPECT_TRUE(m_ui.Messages().isEmpty());
}

TEST_F(PictureDialogTest, StartsInTheGivenFolderElseWhereTheLastChoiceWasMade) {
  const QString project = FreshFolder();
  const QString given = FreshFolder();
  const QString chosen = FreshFolder();
  WritePicture(chosen + "p.bmp", TBitmap32(2, 2, kRed));
  platform::SetProjectFile(project + "game.vz81");
  TMyOpenPictureDialog dialog(TPictureKind::Image);
  struct Step {
    QString folder;  // what the caller passes
    QString shown;   // where the dialog starts
    bool choose;
  };
  // An empty or missing folder falls back to the project's folder until a choice is made, then to
  // the last chosen folder. A folder that exists is used as given.
  const Step steps[] = {
      {QString(), project, false}, {m_folder + "gone", project, false}, {given, given, true},
      {QString(), chosen, false},  {m_folder + "gone", chosen, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.folder.toStdString());
    QString folder = step.folder;
    WhenDialogShows([&](TMyOpenPictureDialog& shown) {
      EXPECT_EQ(QDir(shown.directory()), QDir(step.shown));
      if (step.choose) {
        TypeAndOpen(shown, chosen, {QStringLiteral("p.bmp")});
      }
    });
    // Choose gives the files only when Open is pressed. On cancel it returns nothing and leaves
    // folder as passed.
    const std::optional<QStringList> files = dialog.Choose(folder);
    EXPECT_EQ(files.has_value(), step.choose);
    EXPECT_EQ(QDir(folder), QDir(step.choose ? chosen : step.folder));
  }
  // Clears the project file so later tests do not start from this project's folder.
  platform::SetProjectFile(QString());
}

TEST_F(PictureDialogTest, CancelledOrUnreadableChoicesLeaveTheCallersObjectAlone) {
  WriteJunk("junk.png");
  WriteJunk("junk.bmp");
  struct Case {
    TPictureKind kind;
    std::optional<QStringList> chosen;
    const char* message;
  };
  // Cancelling returns false with no message. An unreadable choice returns false with one message,
  // worded for each kind.
  const Case cases[] = {
      {TPictureKind::Sprite, std::nullopt, nullptr},
      {TPictureKind::Sprite, QStringList{"junk.png", "junk.bmp"},
       "None of the chosen files could be read."},
      {TPictureKind::Background, std::nullopt, nullptr},
      {TPictureKind::Background, QStringList{"junk.png"}, "Failed to load background."},
      {TPictureKind::Image, std::nullopt, nullptr},
      {TPictureKind::Image, QStringList{"junk.bmp"}, "Failed to load the image."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << int(c.kind) << " chosen " << c.chosen.has_value());
    // Clears the messages so the check below sees only this case's.
    m_ui.Clear();
    const QString start = FreshFolder();
    QString folder = start;
    WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
      if (c.chosen) {
        TypeAndOpen(dialog, m_folder, *c.chosen);
      }
    });
    CSprite sprite;
    sprite.AddBitmap(TBitmap32(3, 2, kWhite));
    CBackground background;
    background.i_bitmap = TBitmap32(3, 2, kWhite);
    TBitmap32 bitmap(3, 2, kWhite);
    bool loaded = true;
    switch (c.kind) {
      case TPictureKind::Sprite:
        loaded = LoadSpriteFromDialog(sprite, folder);
        break;
      case TPictureKind::Background:
        loaded = LoadBackgroundFromDialog(background, folder);
        break;
      case TPictureKind::Image:
        loaded = LoadImageFromDialog(bitmap, folder);
        break;
    }
    // On failure the caller's sprite, background and bitmap must keep their 3 x 2 white content.
    EXPECT_FALSE(loaded);
    ASSERT_EQ(sprite.Count(), 1);
    EXPECT_EQ(sprite.i_bitmap[0].s_data, TBitmap32(3, 2, kWhite).s_data);
    EXPECT_EQ(background.i_bitmap.s_data, TBitmap32(3, 2, kWhite).s_data);
    EXPECT_EQ(bitmap.s_data, TBitmap32(3, 2, kWhite).s_data);
    EXPECT_EQ(m_ui.Messages(), c.message ? QStringList{QLatin1String(c.message)} : QStringList{});
    // Pressing Open moves the folder even when the files are then refused. A cancel leaves it at
    // start.
    EXPECT_EQ(QDir(folder), QDir(c.chosen ? m_folder : start))
        << "the folder follows an OK, even one refused";
  }
}

TEST_F(PictureDialogTest, LoadBackgroundFromDialogTakesTheTypedFileWithTheOptions) {
  const QString pictures = FreshFolder();
  WritePicture(pictures + "highlighted.bmp", TBitmap32(2, 2, kBlue));
  TBitmap32 picture = Cornered(5, 4, kRed, kGreen);
  // A half-transparent pixel at (4, 0) and a green corner show that the PNG is taken exactly as
  // read, with no option applied.
  picture.SetPixel(4, 0, 0x80FF0000u);
  WritePicture(pictures + "typed.png", picture);
  CBackground background;
  background.i_bitmap = TBitmap32(3, 2, kWhite);
  background.i_istileset = true;
  background.i_tilewidth = 40;
  QString folder;

  WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
    EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 3 x 2")) << "the caller's picture first";
    // The highlighted file only changes the preview. What is typed into the field is what gets
    // loaded.
    Highlight(dialog, pictures + "highlighted.bmp");
    EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 2 x 2"));
    TypeAndOpen(dialog, pictures, {QStringLiteral("typed.png")});
  });
  ASSERT_TRUE(LoadBackgroundFromDialog(background, folder));
  EXPECT_EQ(background.i_bitmap.s_data, picture.s_data)
      << "the file typed, read as it is: a PNG turns the options off";
  EXPECT_TRUE(background.i_istileset);
  EXPECT_EQ(background.i_tilewidth, 40) << "a picture keeps the tile settings";
  EXPECT_EQ(QDir(folder), QDir(pictures));

  // A background file brings its own settings; a BMP gets the options the user ticks.
  CBackground stored;
  stored.i_bitmap = TBitmap32(2, 2, kGreen);
  stored.i_tilewidth = 7;
  ASSERT_TRUE(stored.SaveToBackgroundFile(pictures + "stored.vzbck"));
  WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
    TypeAndOpen(dialog, pictures, {QStringLiteral("stored.vzbck")});
  });
  ASSERT_TRUE(LoadBackgroundFromDialog(background, folder));
  EXPECT_EQ(background.i_tilewidth, 7);
  EXPECT_FALSE(background.i_istileset);
  WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
    // The dialog now starts from the caller's 2 x 2 background.
    EXPECT_EQ(SizeText(dialog), QStringLiteral("Size: 2 x 2"));
    Highlight(dialog, pictures + "highlighted.bmp");
    // The click leaves Remove Background on, so the all-blue BMP loses every pixel's alpha, and
    // (1, 1) reads blue with zero alpha.
    RemoveBackground(dialog)->click();
    TypeAndOpen(dialog, pictures, {QStringLiteral("highlighted.bmp")});
  });
  ASSERT_TRUE(LoadBackgroundFromDialog(background, folder));
  EXPECT_EQ(background.i_bitmap.GetPixel(1, 1), 0x000000FFu);
}

TEST_F(PictureDialogTest, TheImageEditorsLoaderShowsItsOwnTitleAndOptions) {
  WritePicture(m_folder + "p.bmp", Cornered(4, 4, kRed, kGreen));
  QString shownTitle;
  WhenDialogShows([&](TMyOpenPictureDialog& dialog) {
    shownTitle = dialog.windowTitle();
    // This loader has no caller's picture to show first, and the Image dialog starts with Remove
    // Background off.
    EXPECT_EQ(SizeText(dialog), QStringLiteral("(no picture)"));
    EXPECT_FALSE(RemoveBackground(dialog)->isChecked());
    RemoveBackground(dialog)->click();
    TypeAndOpen(dialog, m_folder, {QStringLiteral("p.bmp")});
  });
  const std::optional<TBitmap32> picture = LoadImageForEditor(QStringLiteral("Paste an Image"));
  EXPECT_EQ(shownTitle, QStringLiteral("Paste an Image"));
  ASSERT_TRUE(picture);
  // Remove Background was turned on by the click, so the green corner (0, 3) is cleared while (1,
  // 3) stays red.
  EXPECT_EQ(picture->GetPixel(0, 3), 0x0000FF00u);
  EXPECT_EQ(picture->GetPixel(1, 3), kRed);
  // The editor's title holds only while that call's dialog shows. Afterwards the shared Image
  // dialog has its own title again.
  EXPECT_EQ(TMyOpenPictureDialog::CreateIt(TPictureKind::Image).windowTitle(),
            QStringLiteral("Open an Image"));
  // The options stay for the next time, as the dialog stays.
  EXPECT_TRUE(RemoveBackground(TMyOpenPictureDialog::CreateIt(TPictureKind::Image))->isChecked());
}

}  // namespace
}  // namespace model
