/*
 * Checks the background record in several ways: its editable and executable stream forms, reading
 * back the current layout and every layout before it, the file wrapper around the record, and
 * loading pictures. It also checks drawing the picture, its tile grid and its preview. Helpers
 * build expected byte streams independently, from Integers and raw pixel words, so each test
 * compares exact bytes rather than trusting the writer. Failure tests start from Sample, whose
 * every field differs from a cleared background, and check that a failed read leaves each field as
 * it was.
 */
#include "model/Background_Class.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace model {
namespace {

using imaging::TBitmap32;
using imaging::TColor32;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Colours are 32-bit words with alpha in the top byte, the same layout QImage::pixel returns, so
// these compare directly with image pixels.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kBlack = 0xFF000000u;

// Copies the whole buffer whatever the stream's position, so two streams compare by everything
// written.
std::vector<std::uint8_t> Bytes(const CStream& str) {
  return {str.Data(), str.Data() + str.Size()};
}

// Leaves the position after the last value; callers that read the result rewind with
// SetPosition(0) first.
CStream Integers(std::initializer_list<std::int32_t> values) {
  CStream str;
  for (const std::int32_t value : values) {
    str.WriteInteger(value);
  }
  return str;
}

// Sets the fields directly, with no check that the pixel count equals w times h.
TBitmap32 Picture(std::int32_t w, std::int32_t h, std::vector<TColor32> pixels) {
  TBitmap32 picture;
  picture.s_w = w;
  picture.s_h = h;
  picture.s_data = std::move(pixels);
  return picture;
}

// Walks rows top to bottom, each left to right, giving the same order as TBitmap32::s_data.
std::vector<TColor32> Pixels(const QImage& image) {
  std::vector<TColor32> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      pixels.push_back(image.pixel(x, y));
    }
  }
  return pixels;
}

// A background with every field away from its cleared value.
CBackground Sample() {
  CBackground back;
  back.i_bitmap = Picture(2, 2, {kRed, 0x80112233u, 0x00000000u, kBlue});
  back.i_istileset = true;
  back.i_tilewidth = 8;
  back.i_tileheight = 9;
  back.i_tilexoff = 1;
  back.i_tileyoff = 2;
  back.i_tilehsep = 3;
  back.i_tilevsep = 4;
  return back;
}

void ExpectSame(const CBackground& actual, const CBackground& expected) {
  EXPECT_EQ(actual.i_bitmap.s_w, expected.i_bitmap.s_w);
  EXPECT_EQ(actual.i_bitmap.s_h, expected.i_bitmap.s_h);
  EXPECT_EQ(actual.i_bitmap.s_data, expected.i_bitmap.s_data);
  EXPECT_EQ(actual.i_istileset, expected.i_istileset);
  EXPECT_EQ(actual.i_tilewidth, expected.i_tilewidth);
  EXPECT_EQ(actual.i_tileheight, expected.i_tileheight);
  EXPECT_EQ(actual.i_tilexoff, expected.i_tilexoff);
  EXPECT_EQ(actual.i_tileyoff, expected.i_tileyoff);
  EXPECT_EQ(actual.i_tilehsep, expected.i_tilehsep);
  EXPECT_EQ(actual.i_tilevsep, expected.i_tilevsep);
}

TEST(BackgroundRecord, ClearedRecordWritesItsDefaults) {
  CBackground back = Sample();
  back.Clear();
  CStream str;
  // false asks for the editable form; the executable form, saved with true, leaves out the tile
  // settings.
  ASSERT_TRUE(back.SaveToStream(str, false));
  // 710, not a tile set, 16 x 16 tiles without offset or separation, then the empty picture.
  EXPECT_EQ(Bytes(str), Bytes(Integers({710, 0, 16, 16, 0, 0, 0, 0, 800, 0, 0})));
}

TEST(BackgroundRecord, ExecutableFormIsTheVersionAndTheRecolouredPicture) {
  CBackground back = Sample();
  back.i_bitmap = Picture(2, 1, {kRed, 0x00000000u});
  CStream str;
  ASSERT_TRUE(back.SaveToStream(str, true));

  // After 710 come 800, the width 2 and the height 1, then 8, the byte count of two 4-byte pixels,
  // and then the pixels themselves.
  CStream expected = Integers({710, 800, 2, 1, 8});
  // The invisible pixel takes its neighbour's colour and stays invisible.
  for (const TColor32 pixel : {kRed, 0x00FF0000u}) {
    expected.WriteBytes(&pixel, sizeof pixel);
  }
  EXPECT_EQ(Bytes(str), Bytes(expected));
  EXPECT_EQ(back.i_bitmap.s_data[1], 0x00000000u) << "the background itself keeps its pixels";
}

TEST(BackgroundRecord, RoundTripsEveryField) {
  CBackground back = Sample();
  CStream str;
  ASSERT_TRUE(back.SaveToStream(str, false));
  // Rewinds so the reader starts at the record's first Integer.
  str.SetPosition(0);
  CBackground read;
  ASSERT_TRUE(read.LoadFromStream(str));
  ExpectSame(read, back);
  // Nothing is left over, so the reader consumes exactly what the writer produced.
  EXPECT_EQ(str.Remaining(), 0u);
}

TEST(BackgroundRecord, UnknownVersionsFailAndChangeNothing) {
  // Each version sits next to accepted ones: 399 below the oldest legacy layout, 544 above the
  // newest, and 709 and 711 on either side of 710; 800 is the Integer that opens the picture data.
  for (const std::int32_t version : {399, 544, 709, 711, 800}) {
    // The trailing zeros supply enough fields that only the version can cause the failure.
    CStream str = Integers({version, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    str.SetPosition(0);
    CBackground back = Sample();
    EXPECT_FALSE(back.LoadFromStream(str)) << version;
    ExpectSame(back, Sample());
  }
}

TEST(BackgroundRecord, EveryCutShortRecordFailsAndChangesNothing) {
  CStream whole;
  Sample().SaveToStream(whole, false);
  // Every prefix of a full record, from no bytes up to one byte short, must fail.
  for (std::size_t size = 0; size < whole.Size(); ++size) {
    CStream cut(whole.Data(), size);
    CBackground back;
    // 77 is a marker, so a partly applied read would show.
    back.i_tilewidth = 77;
    // A short read may end in false or in StreamError; either is accepted, but the fields must be
    // untouched afterwards.
    try {
      EXPECT_FALSE(back.LoadFromStream(cut)) << size;
    } catch (const StreamError&) {
    }
    EXPECT_TRUE(back.i_bitmap.Empty()) << size;
    EXPECT_EQ(back.i_tilewidth, 77) << size;
  }
}

// The layouts of the programs before 710, written here from their description and kept apart from
// the reader. The two Integers and the Booleans the reader skips hold values it must not take for
// anything else.
struct LegacyRecord {
  std::int32_t version;
  // When set, the picture's transparent colour is cut out; the cases below expect alpha 0 on the
  // blue pixel.
  bool transparent;
  // Written only from version 542 on.
  bool smooth;
  std::optional<std::vector<std::uint8_t>> bmp;  // none: no picture follows
};

// Traced per version after the transparency flag: 400 gets two more Booleans, 540 one more, 541
// none, 542 the smoothing flag and one more. 543 gets the smoothing flag and two more, then the
// six tile Integers: width 24, height 25, offsets 1 and 2, separations 3 and 4.
CStream WriteLegacy(const LegacyRecord& rec) {
  CStream str = Integers({rec.version, 111, 222});
  str.WriteBoolean(rec.transparent);
  if (rec.version >= 542) {
    str.WriteBoolean(rec.smooth);
    str.WriteBoolean(true);
  }
  if (rec.version == 400) {
    str.WriteBoolean(true);
  }
  if (rec.version <= 540) {
    str.WriteBoolean(true);
  }
  if (rec.version >= 543) {
    str.WriteBoolean(true);
    for (const std::int32_t value : {24, 25, 1, 2, 3, 4}) {
      str.WriteInteger(value);
    }
  }
  str.WriteBoolean(rec.bmp.has_value());
  if (rec.bmp) {
    // The picture follows as a counted block, after one more Integer the reader must skip.
    str.WriteInteger(333);
    str.WriteStreamC(CStream(rec.bmp->data(), rec.bmp->size()));
  }
  // Whatever follows the record is no business of its reader.
  str.WriteInteger(4242);
  // Rewinds so the returned stream is ready for LoadFromStream.
  str.SetPosition(0);
  return str;
}

// Bottom row blue on the left, the rest red: the colour that becomes transparent is blue.
std::vector<std::uint8_t> TwoByTwoBmp() {
  // RGB32 carries no alpha, so any transparency in the result comes from the reader picking the
  // colour.
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  return EncodeBmp24(image);
}

std::vector<std::uint8_t> AlphaOf(const TBitmap32& picture) {
  std::vector<std::uint8_t> alphas;
  for (const TColor32 pixel : picture.s_data) {
    alphas.push_back(imaging::Alpha32(pixel));
  }
  return alphas;
}

TEST(BackgroundRecord, ReadsEveryLegacyLayout) {
  struct Case {
    LegacyRecord rec;
    bool tilesStored;
    std::vector<std::uint8_t> alphas;
  };
  const std::vector<std::uint8_t> bmp = TwoByTwoBmp();
  // Pixels are in row-major order, so index 2 is the bottom-left blue pixel. It gets alpha 0
  // wherever transparency is asked for, and every pixel gets 255 when transparency is not asked
  // for. Only version 543 carries tile settings, and the case without a picture expects an empty
  // bitmap.
  const std::vector<Case> cases = {
      {{400, true, false, bmp}, false, {255, 255, 0, 255}},
      {{540, true, false, bmp}, false, {255, 255, 0, 255}},
      {{541, false, false, bmp}, false, {255, 255, 255, 255}},
      // The one transparent pixel softens its three neighbours.
      {{542, true, true, bmp}, false, {223, 223, 0, 223}},
      {{543, true, true, bmp}, true, {223, 223, 0, 223}},
      {{543, false, true, bmp}, true, {255, 255, 255, 255}},
      {{543, true, true, std::nullopt}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.rec.version << " transparent "
                                    << c.rec.transparent << " picture " << c.rec.bmp.has_value());
    CStream str = WriteLegacy(c.rec);
    // Starting from Sample shows that a legacy read resets the tile fields rather than keeping
    // Sample's 8 by 9 tiles.
    CBackground back = Sample();
    ASSERT_TRUE(back.LoadFromStream(str));
    EXPECT_EQ(str.ReadInteger(), 4242) << "read exactly the record";
    EXPECT_EQ(AlphaOf(back.i_bitmap), c.alphas);
    if (c.rec.bmp) {
      // Masking off alpha shows the colours survive: red stays red, and the transparent pixel
      // keeps its blue.
      EXPECT_EQ(back.i_bitmap.s_data[0] & 0xFFFFFFu, 0xFF0000u);
      EXPECT_EQ(back.i_bitmap.s_data[2] & 0xFFFFFFu, 0x0000FFu);
    }
    // A default-constructed background supplies the tile size that a record without tiles falls
    // back to.
    const CBackground cleared;
    EXPECT_EQ(back.i_istileset, c.tilesStored);
    EXPECT_EQ(back.i_tilewidth, c.tilesStored ? 24 : cleared.i_tilewidth);
    EXPECT_EQ(back.i_tileheight, c.tilesStored ? 25 : cleared.i_tileheight);
    EXPECT_EQ(back.i_tilexoff, c.tilesStored ? 1 : 0);
    EXPECT_EQ(back.i_tileyoff, c.tilesStored ? 2 : 0);
    EXPECT_EQ(back.i_tilehsep, c.tilesStored ? 3 : 0);
    EXPECT_EQ(back.i_tilevsep, c.tilesStored ? 4 : 0);
  }
}

TEST(BackgroundRecord, LegacyPictureThatDoesNotDecodeLeavesTheBackgroundWithout) {
  // A five-byte block that starts like a BMP but cannot decode; the load still succeeds.
  CStream str = WriteLegacy({543, true, true, std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}});
  CBackground back = Sample();
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_TRUE(back.i_bitmap.Empty());
  // Reading carried on past the undecodable block to the trailing marker.
  EXPECT_EQ(str.ReadInteger(), 4242);
}

TEST(BackgroundRecord, AssignBitmapCopiesAndIgnoresNone) {
  CBackground back;
  const TBitmap32 picture = Picture(1, 1, {kGreen});
  back.AssignBitmap(&picture);
  // A null pointer leaves the picture copied just before in place.
  back.AssignBitmap(nullptr);
  EXPECT_EQ(back.GetBitmap().s_data, picture.s_data);
  EXPECT_EQ(back.Width(), 1);
}

class BackgroundFileTest : public ::testing::Test {
 protected:
  // Each test gets its own empty folder, so file names never collide across tests.
  const QString m_folder = FreshFolder();
};

TEST_F(BackgroundFileTest, RoundTripsThroughABackgroundFile) {
  const QString name = m_folder + QStringLiteral("b.vzbck");
  ASSERT_TRUE(Sample().SaveToBackgroundFile(name));
  CBackground read;
  ASSERT_TRUE(read.LoadFromBackgroundFile(name));
  ExpectSame(read, Sample());

  CStream file;
  ASSERT_TRUE(file.LoadFromFile(name));
  // The file holds 1234321, then the record as a counted block, then nothing.
  EXPECT_EQ(file.ReadInteger(), 1234321);
  CStream record = file.ReadStreamC();
  CStream expected;
  Sample().SaveToStream(expected, false);
  EXPECT_EQ(Bytes(record), Bytes(expected));
  EXPECT_EQ(file.Remaining(), 0u);
}

TEST_F(BackgroundFileTest, BadFilesFailAndChangeNothing) {
  const QString good = m_folder + QStringLiteral("good.vzbck");
  ASSERT_TRUE(Sample().SaveToBackgroundFile(good));
  const QByteArray whole = ReadWholeFile(good);

  // One less than the leading Integer the writer uses, followed by a well-formed record.
  CStream wrongMagic = Integers({1234320});
  CStream record;
  Sample().SaveToStream(record, false);
  wrongMagic.WriteStreamC(record);
  CStream badRecord = Integers({1234321});
  // A block holding only 709, a version the reader refuses.
  badRecord.WriteStreamC(Integers({709}));
  // Claims a block of 0x7FFFFFFF bytes while only eight more bytes follow.
  const CStream absurdCount = Integers({1234321, 0x7FFFFFFF, 1, 2});

  struct Case {
    const char* what;
    std::optional<QByteArray> content;  // none: no file at all
  };
  const auto bytesOf = [](const CStream& str) {
    return QByteArray(reinterpret_cast<const char*>(str.Data()),
                      static_cast<qsizetype>(str.Size()));
  };
  // "cut short" drops the last three bytes of a good file; "magic only" keeps just its leading
  // Integer.
  const std::vector<Case> cases = {
      {"missing", std::nullopt},
      {"empty", QByteArray()},
      {"wrong magic", bytesOf(wrongMagic)},
      {"record of an unknown version", bytesOf(badRecord)},
      {"block longer than the file", bytesOf(absurdCount)},
      {"cut short", whole.left(whole.size() - 3)},
      {"magic only", whole.left(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = m_folder + QString::fromLatin1(c.what) + QStringLiteral(".vzbck");
    // The missing case writes nothing, so the name points at no file.
    if (c.content) {
      WriteWholeFile(name, *c.content);
    }
    CBackground back = Sample();
    back.i_tilewidth = 99;
    EXPECT_FALSE(back.LoadFromBackgroundFile(name));
    // LoadFromFile sends these names to the background-file reader and must fail the same way.
    EXPECT_FALSE(back.LoadFromFile(name));
    CBackground expected = Sample();
    expected.i_tilewidth = 99;
    ExpectSame(back, expected);
  }
}

TEST_F(BackgroundFileTest, SavingIntoAMissingFolderFails) {
  EXPECT_FALSE(Sample().SaveToBackgroundFile(m_folder + QStringLiteral("no/such/b.vzbck")));
}

TEST_F(BackgroundFileTest, LoadFromFileTakesPicturesAndBackgroundFiles) {
  const QString png = m_folder + QStringLiteral("p.png");
  // The middle pixel has partial alpha, so matching pixels after the round trip show the PNG keeps
  // alpha exactly.
  ASSERT_TRUE(imaging::SaveToImageFile(Picture(3, 1, {kRed, 0x40010203u, kBlue}), png));
  CBackground back = Sample();
  ASSERT_TRUE(back.LoadFromFile(png));
  // Only the picture changes; Sample's tile settings survive a picture load.
  CBackground expected = Sample();
  expected.i_bitmap = Picture(3, 1, {kRed, 0x40010203u, kBlue});
  ExpectSame(back, expected);

  // The extension in any case makes a background file, whose tile settings come along.
  const QString vzbck = m_folder + QStringLiteral("B.VzBcK");
  CBackground other;
  other.i_tilevsep = 12;
  ASSERT_TRUE(other.SaveToBackgroundFile(vzbck));
  ASSERT_TRUE(back.LoadFromFile(vzbck));
  ExpectSame(back, other);
}

TEST_F(BackgroundFileTest, BrokenPictureLeavesTheBackgroundUntouched) {
  const QString broken = m_folder + QStringLiteral("broken.png");
  // Nineteen bytes that begin like a PNG but do not decode as one.
  WriteWholeFile(broken, QByteArray("\x89PNG\r\n\x1a\n-not-really", 19));
  CBackground back = Sample();
  EXPECT_FALSE(back.LoadFromFile(broken));
  // A missing picture also fails without touching the object.
  EXPECT_FALSE(back.LoadFromFile(m_folder + QStringLiteral("missing.png")));
  ExpectSame(back, Sample());
}

// The tile grid over a flat colour: inverted pixels show as X.
QStringList GridRows(const CBackground& back, std::int32_t w, std::int32_t h) {
  QImage target(w, h, QImage::Format_ARGB32);
  // 0xFFEFDFCF is this fill with each colour byte XORed with 0xFF, so X marks a pixel the grid
  // inverted once, and '?' catches any other change.
  target.fill(0xFF102030u);
  back.DrawTileGrid(target);
  QStringList rows;
  for (int y = 0; y < h; ++y) {
    QString row;
    for (int x = 0; x < w; ++x) {
      const TColor32 pixel = target.pixel(x, y);
      row += pixel == 0xFF102030u ? u'.' : pixel == 0xFFEFDFCFu ? u'X' : u'?';
    }
    rows << row;
  }
  return rows;
}

TEST(BackgroundTileGrid, OutlinesEveryTileWithOffsetAndSeparation) {
  CBackground back;
  back.i_bitmap = TBitmap32(8, 7, kWhite);
  back.i_istileset = true;
  back.i_tilewidth = 3;
  back.i_tileheight = 3;
  back.i_tilexoff = 1;
  back.i_tileyoff = 1;
  back.i_tilehsep = 1;
  // Tiles of 3 by 3 start at x = 1 and 5 (width 3 plus separation 1) and at y = 1 and 4 (no
  // vertical separation). Row 0 and column 0 stay clear because of the offsets, and each tile's
  // centre is off its outline.
  EXPECT_EQ(GridRows(back, 8, 7), (QStringList{
                                      "........",
                                      ".XXX.XXX",
                                      ".X.X.X.X",
                                      ".XXX.XXX",
                                      ".XXX.XXX",
                                      ".X.X.X.X",
                                      ".XXX.XXX",
                                  }));
}

TEST(BackgroundTileGrid, NoGridForSmallTilesOrWithoutTileSet) {
  CBackground back;
  back.i_bitmap = TBitmap32(4, 4, kWhite);
  back.i_istileset = false;
  back.i_tilewidth = 3;
  back.i_tileheight = 3;
  // Without a tile set nothing is drawn.
  EXPECT_EQ(GridRows(back, 4, 4).join(QString()), QString(16, u'.'));
  back.i_istileset = true;
  back.i_tilewidth = 2;
  // Width 2 draws no grid even with a tile set, where width 3 did in the test above.
  EXPECT_EQ(GridRows(back, 4, 4).join(QString()), QString(16, u'.'));
}

// Sizes come from files: a tile far larger than the target costs only the target's pixels.
TEST(BackgroundTileGrid, HugeTilesDrawOnlyWhatFallsInsideTheTarget) {
  CBackground back;
  back.i_bitmap = TBitmap32(4, 3, kWhite);
  back.i_istileset = true;
  back.i_tilewidth = 2000000000;
  back.i_tileheight = 2000000000;
  back.i_tilehsep = 2000000000;
  // Only the first tile's top and left edges fall inside. Its right edge lies at x = 2000000000,
  // and the next tile's start, 4000000000, lies beyond the Integer range; neither draws here.
  EXPECT_EQ(GridRows(back, 4, 3), (QStringList{"XXXX", "X...", "X..."}));
}

TEST(BackgroundPreview, ShowsThePictureOverTheBackdropWithTheGrid) {
  CBackground back;
  // A background without a picture has no preview.
  EXPECT_TRUE(back.PreviewImage().isNull());
  back.i_bitmap = Picture(5, 3, std::vector<TColor32>(15, 0x00000000u));
  // Index 6 is x = 1, y = 1 in a picture 5 pixels wide.
  back.i_bitmap.s_data[6] = kRed;
  back.i_istileset = true;
  back.i_tilewidth = 3;
  back.i_tileheight = 3;
  const QImage preview = back.PreviewImage();
  const QImage backdrop = imaging::TransparencyBackdropImage(5, 3);
  ASSERT_EQ(preview.size(), QSize(5, 3));
  EXPECT_EQ(preview.pixel(4, 1), backdrop.pixel(4, 1)) << "transparent and off the grid";
  EXPECT_EQ(preview.pixel(1, 1), kRed) << "inside the first tile";
  // Grid pixels show the backdrop with its colour bits inverted and its alpha kept.
  EXPECT_EQ(preview.pixel(0, 0), backdrop.pixel(0, 0) ^ 0x00FFFFFFu) << "on the grid";
}

QImage Target(std::int32_t w, std::int32_t h) {
  QImage target(w, h, QImage::Format_ARGB32);
  target.fill(kBlack);
  return target;
}

TEST(BackgroundDraw, DrawBlendsAndStretchDrawCopies) {
  CBackground back;
  back.i_bitmap = Picture(1, 1, {0x80FF0000u});
  QImage blended = Target(2, 2);
  // Draw blends: half-alpha red over black gives 0x7F red at full alpha at (1, 0).
  back.Draw(blended, 1, 0);
  EXPECT_EQ(Pixels(blended), (std::vector<TColor32>{kBlack, 0xFF7F0000u, kBlack, kBlack}));

  QImage copied = Target(2, 2);
  // StretchDraw writes the picture's word, alpha included, into each covered pixel without
  // blending.
  back.StretchDraw(copied, 0, 0, 2, 1);
  EXPECT_EQ(Pixels(copied), (std::vector<TColor32>{0x80FF0000u, 0x80FF0000u, kBlack, kBlack}));
}

TEST(BackgroundDraw, DrawPartPlacesAndRoundsUpTheScaledPart) {
  CBackground back;
  back.i_bitmap = Picture(4, 1, {kRed, kGreen, kBlue, kWhite});
  // At scale 1.5 the part of two pixels from x = 1 starts at floor(1 + 1.5) and covers
  // floor(3 + 0.9999) pixels.
  QImage target = Target(8, 1);
  back.DrawPart(target, 1, 0, 1, 0, QRect(1, 0, 2, 1), 1.5);
  EXPECT_EQ(Pixels(target),
            (std::vector<TColor32>{kBlack, kBlack, kGreen, kGreen, kBlue, kBlack, kBlack, kBlack}));

  // A part reaching left of the picture keeps the rest where it would have been.
  QImage clipped = Target(8, 1);
  // The part's column -1 would land at target x 2, so column 0 lands at 3 and column 1 at 4.
  back.DrawPart(clipped, 0, 0, 2, 0, QRect(-1, 0, 3, 1), 1);
  EXPECT_EQ(Pixels(clipped),
            (std::vector<TColor32>{kBlack, kBlack, kBlack, kRed, kGreen, kBlack, kBlack, kBlack}));
}

// A picture of four colours drawn tiled along one direction into a strip of eight pixels; the
// expectation names the picture's pixel that lands on each target pixel (-1: untouched).
struct TiledCase {
  const char* what;
  bool vertical;
  std::int32_t area;  // the area starts here and reaches to the end of the strip
  // Where a copy of the picture begins, measured from the area's start: with the area at 2, offset
  // 1 puts the untiled picture's first pixel at x = 3.
  std::int32_t offset;
  bool tiled;
  // Stretch factor for the picture before zoom; the product must leave at least one pixel, or
  // nothing is drawn.
  double scale;
  double zoom;
  // One entry per strip pixel, in order.
  std::vector<int> expected;
};

std::vector<TiledCase> TiledCases() {
  // -4001 is 1 more than a multiple of 4 below zero, so x = 0 shows picture pixel 1, as with -5.
  // Offset 3 shows copies also run leftwards: x = 0 is 3 before a copy, giving pixel 1. At scale
  // 0.1 the 4-pixel picture shrinks below one pixel and draws nothing.
  return {
      {"negative start", false, 0, -5, true, 1, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
      {"negative start, vertical", true, 0, -5, true, 1, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
      {"far negative start", false, 0, -4001, true, 1, 1, {1, 2, 3, 0, 1, 2, 3, 0}},
      // -11 screen pixels at zoom 2 lie in room pixel -6, so the pattern starts at -12.
      {"negative start at zoom 2", false, 0, -11, true, 1, 2, {2, 2, 3, 3, 0, 0, 1, 1}},
      // Repeated every 8 pixels when stretched to twice the size: -12 is 4 pixels into a copy.
      {"negative start of a stretched picture",
       false,
       0,
       -12,
       true,
       2,
       1,
       {2, 2, 3, 3, 0, 0, 1, 1}},
      {"positive start fills to the left as well",
       false,
       0,
       3,
       true,
       1,
       1,
       {1, 2, 3, 0, 1, 2, 3, 0}},
      {"area inside the target", false, 2, 0, true, 1, 1, {-1, -1, 0, 1, 2, 3, 0, 1}},
      {"not tiled, negative start", false, 0, -2, false, 1, 1, {2, 3, -1, -1, -1, -1, -1, -1}},
      {"not tiled, inside the area", false, 2, 1, false, 1, 1, {-1, -1, -1, 0, 1, 2, 3, -1}},
      {"scale rounding to nothing", false, 0, 0, true, 0.1, 1, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"no scale", false, 0, 0, true, 0, 1, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"no zoom", false, 0, 0, true, 1, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
}

class BackgroundDrawTiled : public ::testing::TestWithParam<TiledCase> {};

TEST_P(BackgroundDrawTiled, FillsTheAreaWithThePatternInPlace) {
  const TiledCase& c = GetParam();
  const std::vector<TColor32> colours = {kRed, kGreen, kBlue, kWhite};
  CBackground back;
  back.i_bitmap = c.vertical ? Picture(1, 4, colours) : Picture(4, 1, colours);
  QImage target = c.vertical ? Target(1, 8) : Target(8, 1);
  // Makes the area reach the strip's last pixel.
  const std::int32_t length = 8 - c.area;
  if (c.vertical) {
    // Vertical cases pass the offset, tiling flag and scale for y, and fix x to width 1, untiled,
    // at scale 1; horizontal cases do the reverse.
    back.DrawTiled(target, 0, c.area, 1, length, 0, c.offset, false, c.tiled, 1, c.scale, c.zoom);
  } else {
    back.DrawTiled(target, c.area, 0, length, 1, c.offset, 0, c.tiled, false, c.scale, 1, c.zoom);
  }
  std::vector<TColor32> expected;
  for (const int index : c.expected) {
    // -1 maps to the untouched black of the target.
    expected.push_back(index < 0 ? kBlack : colours[static_cast<std::size_t>(index)]);
  }
  EXPECT_EQ(Pixels(target), expected);
}

// Parameter names in gtest may hold only letters, digits and underscores, so the name keeps just
// the alphanumeric characters of what.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundDrawTiled, ::testing::ValuesIn(TiledCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != 0; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
                               name += *p;
                             }
                           }
                           return name;
                         });

TEST(BackgroundDraw, TiledAreaIsClippedToTheTarget) {
  CBackground back;
  back.i_bitmap = Picture(2, 2, {kRed, kGreen, kBlue, kWhite});
  QImage target = Target(3, 3);
  // The pattern is placed from the area's unclipped start x = -100, an even distance from 0 for a
  // 2-pixel picture, so column 0 shows picture column 0. Row 0 stays black because the area starts
  // at y = 1.
  back.DrawTiled(target, -100, 1, 1000, 1000, 0, 0, true, true, 1, 1, 1);
  EXPECT_EQ(Pixels(target), (std::vector<TColor32>{kBlack, kBlack, kBlack, kRed, kGreen, kRed,
                                                   kBlue, kWhite, kBlue}));
}

}  // namespace
}  // namespace model
