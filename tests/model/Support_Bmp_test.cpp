/*
 * Tests DecodeBmp and EncodeBmp24 by building BMP files byte by byte in little-endian order.
 * InfoHeader serialises an Info into one of the info-header layouts, and BmpFile puts the 14-byte
 * file header in front and appends colour tables and pixel rows. Variants lists well-formed files
 * with their expected pixels, top row first; each file is decoded whole and also at every shorter
 * length. HostileInputs lists malformed files, and each must give a null image together with a
 * non-empty error text. The encoder tests compare exact bytes, then read the result back with
 * DecodeBmp and with Qt's own BMP reader.
 */
#include "model/Support_Bmp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first and drops every bit above 16, so 0x12345678 appends 0x78, 0x56.
void Add16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Two Add16 calls, so 0x12345678 becomes 78 56 34 12; callers cast signed fields first, so a
// height of -2 is written as FE FF FF FF.
void Add32(Bytes& bytes, std::uint32_t value) {
  Add16(bytes, value);
  Add16(bytes, value >> 16);
}

// Joins the parts in list order into one buffer.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The fields of an info header. A 12-byte size gives the OS/2 1.x layout; any other size is the
// 40-byte layout followed by `masks`, cut or zero-extended to `size`.
struct Info {
  // The defaults describe a valid 1x1, 24-bit, uncompressed picture, so each case names only the
  // fields that differ from it.
  std::uint32_t size = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // Written straight after the 40-byte part: three masks fill a 52-byte header and four fill a
  // 56-byte one.
  std::vector<std::uint32_t> masks = {};
  std::uint16_t planes = 1;
};

// The 12-byte layout has 16-bit sides, so width and height are truncated; 0xFFFF gives the largest
// core sides, as CoreSidesOverCap uses.
Bytes InfoHeader(const Info& info) {
  Bytes bytes;
  Add32(bytes, info.size);
  if (info.size == 12) {
    Add16(bytes, static_cast<std::uint32_t>(info.width));
    Add16(bytes, static_cast<std::uint32_t>(info.height));
    Add16(bytes, info.planes);
    Add16(bytes, info.bitCount);
    return bytes;
  }
  Add32(bytes, static_cast<std::uint32_t>(info.width));
  Add32(bytes, static_cast<std::uint32_t>(info.height));
  Add16(bytes, info.planes);
  Add16(bytes, info.bitCount);
  Add32(bytes, info.compression);
  // Image size, then horizontal and vertical resolution, all written as zero.
  for (int unused = 0; unused < 3; ++unused) {  // image size, resolution
    Add32(bytes, 0);
  }
  Add32(bytes, info.colorsUsed);
  // Colours-important, which closes the 40-byte part (4 + 4 + 4 + 2 + 2 + 4 + 12 + 4 + 4).
  Add32(bytes, 0);
  for (std::uint32_t mask : info.masks) {
    Add32(bytes, mask);
  }
  // Cuts or zero-pads to the declared size. Size 16 keeps only size, width, height, planes and bit
  // count; size 64 with six masks is exactly 40 + 24 bytes; size 0 leaves no bytes at all, not
  // even the size field.
  bytes.resize(info.size, 0);
  return bytes;
}

// A whole file; the pixel offset is the one a writer puts there unless given.
Bytes BmpFile(const Bytes& info, const Bytes& tables, const Bytes& pixels,
              std::optional<std::uint32_t> pixelOffset = std::nullopt) {
  // The file header holds the magic, the total file size, four reserved zero bytes and the offset
  // of the pixel rows.
  Bytes file = {'B', 'M'};
  Add32(file, static_cast<std::uint32_t>(14 + info.size() + tables.size() + pixels.size()));
  Add32(file, 0);
  // The default offset points right after the header and tables, e.g. 14 + 40 = 54 for a default
  // Info with no tables.
  Add32(file, pixelOffset.value_or(static_cast<std::uint32_t>(14 + info.size() + tables.size())));
  return Cat({file, info, tables, pixels});
}

// Serialises the Info first, so the sizes in the file header count the bytes actually written.
Bytes BmpFile(const Info& info, const Bytes& tables, const Bytes& pixels,
              std::optional<std::uint32_t> pixelOffset = std::nullopt) {
  return BmpFile(InfoHeader(info), tables, pixels, pixelOffset);
}

// Palette entries B, G, R and a reserved byte that must not become alpha.
Bytes Palette(std::initializer_list<QRgb> colors) {
  Bytes bytes;
  for (QRgb color : colors) {
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(qBlue(color)), static_cast<std::uint8_t>(qGreen(color)),
                  static_cast<std::uint8_t>(qRed(color)), 0x77});
  }
  return bytes;
}

// Three bytes per entry, as the 12-byte core header uses, with no reserved byte.
Bytes CorePalette(std::initializer_list<QRgb> colors) {
  Bytes bytes;
  for (QRgb color : colors) {
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(qBlue(color)), static_cast<std::uint8_t>(qGreen(color)),
                  static_cast<std::uint8_t>(qRed(color))});
  }
  return bytes;
}

// Bit-field masks written as a table after a 40-byte header, where compression 3 or 6 expects
// them.
Bytes Masks(std::initializer_list<std::uint32_t> masks) {
  Bytes bytes;
  for (std::uint32_t mask : masks) {
    Add32(bytes, mask);
  }
  return bytes;
}

// The channels differ within each colour and between colours, so swapped channels or wrong palette
// indices change the result.
const QRgb kA = qRgb(0x10, 0x20, 0x30);
const QRgb kB = qRgb(0xC0, 0x80, 0x40);
const QRgb kC = qRgb(0x01, 0xFE, 0x7F);
const QRgb kD = qRgb(0x99, 0x33, 0x66);
const QRgb kBlack = qRgb(0, 0, 0);

// Entry i of a full 16-colour palette.
QRgb E(int i) {
  return qRgb(i * 16, 255 - i * 16, i);
}

// Exactly 16 entries, so a 4-bit file with colorsUsed 0 finds its whole palette here; the reserved
// bytes here are 0.
Bytes Palette16() {
  Bytes bytes;
  for (int i = 0; i < 16; ++i) {
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(qBlue(E(i))), static_cast<std::uint8_t>(qGreen(E(i))),
                  static_cast<std::uint8_t>(qRed(E(i))), 0});
  }
  return bytes;
}

// Row by row from the top, in the same order as Variant::pixels.
std::vector<QRgb> Pixels(const QImage& image) {
  std::vector<QRgb> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      pixels.push_back(image.pixel(x, y));
    }
  }
  return pixels;
}

QImage Decode(const Bytes& file, QString* error = nullptr) {
  return DecodeBmp(file.data(), file.size(), error);
}

// One well-formed file with its expected size and pixels; name becomes the gtest name, so it may
// hold only letters and digits.
struct Variant {
  std::string name;
  Bytes file;
  int width;
  int height;
  std::vector<QRgb> pixels;  // top row first
};

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const Variant& variant, std::ostream* os) {
  *os << variant.name;
}

// Worked cases. Bits2: 0xE4 is 11 10 01 00, i.e. indices 3 2 1 0, giving D C B A, and 0xC0 gives
// the fifth pixel D. Bits16Default555: 0x7FFF is white, 0xFC00 has the unused top bit set and red
// 31, and 0x0210 has green and blue 16 of 31, which become 132. Bits16BitFields565: 0x0821 holds
// red 1/31, green 1/63 and blue 1/31, which become 8, 4 and 8. Bits16V2: 0xAF84 with 4-bit masks
// gives 15, 8 and 4, scaled to 255, 136 and 68.
std::vector<Variant> Variants() {
  // More cases. Bits1: rows are stored bottom first, 0xA0 is B A B, and 0x5F is A B A with set
  // filler bits. Bits24RowPadding: 9 bytes per row padded to 12. Bits32AlphaBitFieldsAfterHeader:
  // the masks pick bytes 1, 2, 3 and 0 as red, green, blue and alpha. Rle8RunsClipAtRightEdge: a
  // run of 5 and an absolute run of 3 in a width of 2 give B B at the bottom and C C at the top.
  // PixelOffsetPastPaletteIsHonoured: offset 58 skips the four 9s.
  return {
      {"Bits1",
       BmpFile(Info{.width = 3, .height = 2, .bitCount = 1, .colorsUsed = 2}, Palette({kA, kB}),
               // Bottom row B A B, then top row A B A with the unused low bits set.
               {0xA0, 0, 0, 0, 0x5F, 0xFF, 0xFF, 0xFF}),
       3,
       2,
       {kA, kB, kA, kB, kA, kB}},
      {"Bits1ColorsUsedPastCapacity",
       BmpFile(Info{.width = 2, .bitCount = 1, .colorsUsed = 300}, Palette({kA, kB}),
               {0x40, 0, 0, 0}),
       2,
       1,
       {kA, kB}},
      {"Bits2",
       BmpFile(Info{.width = 5, .bitCount = 2}, Palette({kA, kB, kC, kD}), {0xE4, 0xC0, 0, 0}),
       5,
       1,
       {kD, kC, kB, kA, kD}},
      {"Bits4FullPaletteWhenColorsUsedIs0",
       BmpFile(Info{.width = 3, .bitCount = 4}, Palette16(), {0xF0, 0x90, 0, 0}),
       3,
       1,
       {E(15), E(0), E(9)}},
      {"Bits8IndexPastPaletteIsBlack",
       BmpFile(Info{.width = 3, .bitCount = 8, .colorsUsed = 2}, Palette({kA, kB}), {1, 2, 255, 0}),
       3,
       1,
       {kB, kBlack, kBlack}},
      {"Bits16Default555IgnoresTopBit",
       BmpFile(Info{.width = 3, .bitCount = 16}, {}, {0xFF, 0x7F, 0x00, 0xFC, 0x10, 0x02, 0, 0}),
       3,
       1,
       {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 132, 132)}},
      {"Bits16BitFields565",
       BmpFile(Info{.width = 3, .bitCount = 16, .compression = 3}, Masks({0xF800, 0x07E0, 0x001F}),
               {0x00, 0xF8, 0x21, 0x08, 0xE0, 0x07, 0, 0}),
       3,
       1,
       {qRgb(255, 0, 0), qRgb(8, 4, 8), qRgb(0, 255, 0)}},
      {"Bits16V2HeaderHoldsMasks",
       BmpFile(
           Info{.size = 52, .bitCount = 16, .compression = 3, .masks = {0x0F00, 0x00F0, 0x000F}},
           {}, {0x84, 0xAF, 0, 0}),
       1,
       1,
       {qRgb(255, 136, 68)}},
      {"Bits16V3HeaderAlphaMask",
       BmpFile(Info{.size = 56,
                    .bitCount = 16,
                    .compression = 3,
                    .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
               {}, {0x84, 0x8F, 0, 0}),
       1,
       1,
       {qRgba(255, 136, 68, 136)}},
      {"Bits24RowPadding",
       BmpFile(Info{.width = 3, .height = 2}, {},
               {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,  //
                10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE}),
       3,
       2,
       {qRgb(12, 11, 10), qRgb(15, 14, 13), qRgb(18, 17, 16), qRgb(3, 2, 1), qRgb(6, 5, 4),
        qRgb(9, 8, 7)}},
      {"Bits24TopDown",
       BmpFile(Info{.height = -2}, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       1,
       2,
       {qRgb(3, 2, 1), qRgb(6, 5, 4)}},
      {"Bits32KeepsFourthByteAsAlpha",
       BmpFile(Info{.width = 3, .bitCount = 32}, {}, {1, 2, 3, 0, 4, 5, 6, 0x80, 7, 8, 9, 0xFF}),
       3,
       1,
       {qRgba(3, 2, 1, 0), qRgba(6, 5, 4, 0x80), qRgba(9, 8, 7, 0xFF)}},
      {"Bits32V4HeaderMasksIgnoredWithoutBitFields",
       BmpFile(Info{.size = 108, .bitCount = 32, .masks = {0xFF, 0xFF00, 0xFF0000, 0}}, {},
               {1, 2, 3, 4}),
       1,
       1,
       {qRgba(3, 2, 1, 4)}},
      {"Bits32V5AlphaMask",
       BmpFile(Info{.size = 124,
                    .bitCount = 32,
                    .compression = 3,
                    .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
               {}, {10, 20, 30, 40}),
       1,
       1,
       {qRgba(10, 20, 30, 40)}},
      {"Bits32BitFieldsWithoutAlphaMaskAreOpaque",
       BmpFile(Info{.bitCount = 32, .compression = 3}, Masks({0xFF0000, 0xFF00, 0xFF}),
               {1, 2, 3, 0}),
       1,
       1,
       {qRgb(3, 2, 1)}},
      {"Bits32AlphaBitFieldsAfterHeader",
       BmpFile(Info{.bitCount = 32, .compression = 6}, Masks({0xFF00, 0xFF0000, 0xFF000000, 0xFF}),
               {40, 10, 20, 30}),
       1,
       1,
       {qRgba(10, 20, 30, 40)}},
      {"Os2CoreHeaderThreeBytePalette",
       BmpFile(Info{.size = 12, .width = 2, .height = 2, .bitCount = 1}, CorePalette({kA, kB}),
               {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
       2,
       2,
       {kB, kA, kA, kB}},
      // The OS/2 fields after the 40-byte part (units, rendering...) are not masks.
      {"Os2V2Header64",
       BmpFile(
           Info{
               .size = 64, .width = 2, .bitCount = 8, .colorsUsed = 2, .masks = {1, 2, 3, 4, 5, 6}},
           Palette({kA, kB}), {1, 0, 0, 0}),
       2,
       1,
       {kB, kA}},
      {"Os2V2Header16", BmpFile(Info{.size = 16}, {}, {1, 2, 3, 0}), 1, 1, {qRgb(3, 2, 1)}},
      {"PixelOffset0MeansAfterPalette",
       BmpFile(Info{.width = 2, .bitCount = 8, .colorsUsed = 2}, Palette({kA, kB}), {1, 0, 0, 0},
               0),
       2,
       1,
       {kB, kA}},
      {"PixelOffsetPastPaletteIsHonoured",
       BmpFile(Info{}, {}, {9, 9, 9, 9, 1, 2, 3, 0}, 14 + 40 + 4),
       1,
       1,
       {qRgb(3, 2, 1)}},
      {"LastRowPaddingMayBeMissing",
       BmpFile(Info{.height = 2}, {}, {1, 2, 3, 0, 4, 5, 6}),
       1,
       2,
       {qRgb(6, 5, 4), qRgb(3, 2, 1)}},
      {"Rle8SkippedPixelsArePaletteEntry0",
       BmpFile(Info{.width = 6, .height = 3, .bitCount = 8, .compression = 1, .colorsUsed = 4},
               Palette({kA, kB, kC, kD}),
               {
                   0x03, 0x01,                    // B B B
                   0x00, 0x03, 0x02, 0x03, 0x01,  // absolute C D B
                   0x00,                          // its padding
                   0x00, 0x00,                    // end of line
                   0x00, 0x02, 0x02, 0x01,        // delta: two right, one up
                   0x02, 0x03,                    // D D
                   0x00, 0x01,                    // end of bitmap
               }),
       6,
       3,
       {kA, kA, kD, kD, kA, kA,  //
        kA, kA, kA, kA, kA, kA,  //
        kB, kB, kB, kC, kD, kB}},
      {"Rle8RunsClipAtRightEdge",
       BmpFile(Info{.width = 2, .height = 2, .bitCount = 8, .compression = 1, .colorsUsed = 3},
               Palette({kA, kB, kC}),
               {0x05, 0x01, 0x00, 0x00, 0x00, 0x03, 2, 2, 2, 0x00, 0x00, 0x01}),
       2,
       2,
       {kC, kC, kB, kB}},
      {"Rle8TopDown",
       BmpFile(Info{.height = -2, .bitCount = 8, .compression = 1, .colorsUsed = 3},
               Palette({kA, kB, kC}), {0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x01}),
       1,
       2,
       {kB, kC}},
      {"Rle8EndOfBitmapMayBeMissingAfterLastRow",
       BmpFile(Info{.bitCount = 8, .compression = 1, .colorsUsed = 2}, Palette({kA, kB}),
               {0x01, 0x01, 0x00, 0x00}),
       1,
       1,
       {kB}},
      {"Rle4",
       BmpFile(Info{.width = 6, .height = 2, .bitCount = 4, .compression = 2}, Palette16(),
               {
                   0x00, 0x05, 0x12, 0x34, 0x50,  // absolute 1 2 3 4 5
                   0x00,                          // its padding
                   0x01, 0x60,                    // 6
                   0x00, 0x00,                    // end of line
                   0x00, 0x02, 0x02, 0x00,        // delta: two right
                   0x03, 0x7A,                    // 7 A 7
                   0x00, 0x01,                    // end of bitmap
               }),
       6,
       2,
       {E(0), E(0), E(7), E(10), E(7), E(0),  //
        E(1), E(2), E(3), E(4), E(5), E(6)}},
  };
}

class DecodeBmpVariant : public ::testing::TestWithParam<Variant> {};

// Every variant must come out as ARGB32, whatever its bit depth, with the exact size and pixels.
TEST_P(DecodeBmpVariant, GivesExpectedPixels) {
  const Variant& variant = GetParam();
  QString error;
  const QImage image = Decode(variant.file, &error);
  ASSERT_FALSE(image.isNull()) << error.toStdString();
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  ASSERT_EQ(image.width(), variant.width);
  ASSERT_EQ(image.height(), variant.height);
  EXPECT_EQ(Pixels(image), variant.pixels);
}

// A cut file must never be read past its end, and must never decode to anything but nothing or
// the whole picture (only missing trailing padding or a missing final end-of-bitmap code is
// tolerated).
TEST_P(DecodeBmpVariant, EveryPrefixGivesNullOrTheWholeImage) {
  // The whole-file result is the reference that every accepted prefix must equal.
  const Bytes& file = GetParam().file;
  const QImage whole = Decode(file);
  // Runs from 0 to size - 1, so every strict prefix is tried, the empty one included, but never
  // the whole file.
  for (std::size_t length = 0; length < file.size(); ++length) {
    // A copy of exactly `length` bytes, so that the sanitizer sees any read beyond it.
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    QString error;
    const QImage image = Decode(prefix, &error);
    if (image.isNull()) {
      // A refused prefix must still give a reason.
      EXPECT_FALSE(error.isEmpty()) << "length " << length;
    } else {
      // A prefix may decode only if it equals the whole picture, e.g. when the bytes cut are only
      // the last row's padding.
      EXPECT_EQ(image, whole) << "length " << length;
    }
  }
}

// The lambda gives each instance its Variant name instead of an index.
INSTANTIATE_TEST_SUITE_P(Variants, DecodeBmpVariant, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return info.param.name;
                         });

// A malformed file together with the name its test is given.
struct Hostile {
  std::string name;
  Bytes file;
};

void PrintTo(const Hostile& hostile, std::ostream* os) {
  *os << hostile.name;
}

// A valid 4x2, 8-bit RLE file with two palette entries around the given stream, so each RLE case
// differs only in its stream.
Bytes Rle8(const Bytes& stream) {
  return BmpFile(Info{.width = 4, .height = 2, .bitCount = 8, .compression = 1, .colorsUsed = 2},
                 Palette({kA, kB}), stream);
}

// Every entry must give a null image with an error, checked in GivesNullImageWithReason.
std::vector<Hostile> HostileInputs() {
  // Two 24-bit rows of two pixels: 6 bytes each plus 2 bytes of padding.
  const Bytes pixels2x2 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Bytes endOfBitmap = {0x00, 0x01};
  Bytes wrongMagic = BmpFile(Info{}, {}, {1, 2, 3, 0});
  // The magic becomes "BA", while every other byte stays valid.
  wrongMagic[1] = 'A';
  // A 124-byte header; HeaderLongerThanFile keeps 14 + 100 bytes of it, so the header claims 24
  // bytes more than remain.
  const Bytes v5 = BmpFile(Info{.size = 124}, {}, {1, 2, 3, 0});
  // RowsTruncated drops the last 3 bytes of this file, which cuts into pixel data and not only
  // padding.
  const Bytes rowsShort = BmpFile(Info{.width = 2, .height = 2}, {}, pixels2x2);
  // Worked numbers. HeightInt32Min has no positive int32 counterpart. WidthOverCap is one past a
  // side of 2^20. PixelCountOverCap has sides 2^15 and 2^14, each under that, but 2^29 pixels.
  // HugeRowsInSmallFile declares 2^20 * 4 * 256 bytes, which is 1 GiB, against 64 bytes of data.
  // PixelOffsetPastEnd points at byte 59 of a 58-byte file. RleAbsolutePaddingMissing has an odd
  // absolute run of 3 without its pad byte.
  return {
      {"Empty", {}},
      {"OnlyMagic", {'B', 'M'}},
      {"WrongMagic", wrongMagic},
      {"HeaderSize0", BmpFile(Info{.size = 0}, {}, {1, 2, 3, 0})},
      {"HeaderSize13", BmpFile(Info{.size = 13}, {}, {1, 2, 3, 0})},
      {"HeaderSize65", BmpFile(Info{.size = 65}, {}, {1, 2, 3, 0})},
      {"HeaderSize200", BmpFile(Info{.size = 200}, {}, {1, 2, 3, 0})},
      {"HeaderLongerThanFile", Bytes(v5.begin(), v5.begin() + 14 + 100)},
      {"Width0", BmpFile(Info{.width = 0}, {}, {})},
      {"WidthNegative", BmpFile(Info{.width = -1}, {}, {1, 2, 3, 0})},
      {"Height0", BmpFile(Info{.height = 0}, {}, {})},
      {"HeightInt32Min",
       BmpFile(Info{.height = std::numeric_limits<std::int32_t>::min()}, {}, {1, 2, 3, 0})},
      {"CoreHeight0", BmpFile(Info{.size = 12, .height = 0}, {}, {})},
      {"Planes0", BmpFile(Info{.planes = 0}, {}, {1, 2, 3, 0})},
      {"Planes2", BmpFile(Info{.planes = 2}, {}, {1, 2, 3, 0})},
      {"BitCount0", BmpFile(Info{.bitCount = 0}, {}, {1, 2, 3, 0})},
      {"BitCount3", BmpFile(Info{.bitCount = 3}, Palette({kA}), {0, 0, 0, 0})},
      {"BitCount64", BmpFile(Info{.bitCount = 64}, {}, Bytes(8, 0))},
      {"CompressionJpeg", BmpFile(Info{.compression = 4}, {}, {1, 2, 3, 0})},
      {"CompressionPng", BmpFile(Info{.compression = 5}, {}, {1, 2, 3, 0})},
      {"CompressionUnknown", BmpFile(Info{.compression = 0x1000}, {}, {1, 2, 3, 0})},
      {"Os2Huffman",
       BmpFile(Info{.size = 64, .bitCount = 1, .compression = 3}, Palette({kA, kB}), {0, 0, 0, 0})},
      {"Os2Rle24", BmpFile(Info{.size = 64, .compression = 4}, {}, {0x01, 1, 2, 3, 0x00, 0x01})},
      {"Os2BitFields", BmpFile(Info{.size = 64, .bitCount = 16, .compression = 3},
                               Masks({0xF800, 0x07E0, 0x1F}), {0, 0, 0, 0})},
      {"Rle8With24Bits", BmpFile(Info{.compression = 1}, {}, endOfBitmap)},
      {"Rle4With8Bits",
       BmpFile(Info{.bitCount = 8, .compression = 2, .colorsUsed = 1}, Palette({kA}), endOfBitmap)},
      {"BitFieldsWith24Bits",
       BmpFile(Info{.compression = 3}, Masks({0xFF0000, 0xFF00, 0xFF}), {1, 2, 3, 0})},
      {"BitFieldsWith8Bits",
       BmpFile(Info{.bitCount = 8, .compression = 3}, Masks({0xE0, 0x1C, 0x03}), {1, 0, 0, 0})},
      // RLE files cannot be bounded by their data size, only by the dimension caps.
      {"WidthOverCap",
       BmpFile(Info{.width = (1 << 20) + 1, .bitCount = 8, .compression = 1, .colorsUsed = 1},
               Palette({kA}), endOfBitmap)},
      {"HeightOverCap",
       BmpFile(Info{.height = -((1 << 20) + 1), .bitCount = 8, .compression = 1, .colorsUsed = 1},
               Palette({kA}), endOfBitmap)},
      {"PixelCountOverCap", BmpFile(Info{.width = 1 << 15,
                                         .height = 1 << 14,
                                         .bitCount = 8,
                                         .compression = 1,
                                         .colorsUsed = 1},
                                    Palette({kA}), endOfBitmap)},
      {"CoreSidesOverCap",
       BmpFile(Info{.size = 12, .width = 0xFFFF, .height = 0xFFFF, .bitCount = 24}, {}, {})},
      {"HugeRowsInSmallFile",
       BmpFile(Info{.width = 1 << 20, .height = 1 << 8, .bitCount = 32}, {}, Bytes(64, 0))},
      {"PixelOffsetPastEnd", BmpFile(Info{}, {}, {1, 2, 3, 0}, 14 + 40 + 5)},
      {"PixelOffsetInsideHeader", BmpFile(Info{}, {}, {1, 2, 3, 0}, 20)},
      {"PixelOffsetInsidePalette",
       BmpFile(Info{.bitCount = 8, .colorsUsed = 2}, Palette({kA, kB}), {1, 0, 0, 0}, 14 + 40 + 4)},
      {"PaletteTruncated", BmpFile(Info{.bitCount = 8}, Palette({kA, kB}), {})},
      {"MasksTruncated",
       BmpFile(Info{.bitCount = 16, .compression = 3}, Masks({0xF800, 0x07E0}), {})},
      {"AlphaMaskTruncated",
       BmpFile(
           Info{.size = 52, .bitCount = 32, .compression = 6, .masks = {0xFF0000, 0xFF00, 0xFF}},
           {}, {})},
      {"RowsTruncated", Bytes(rowsShort.begin(), rowsShort.end() - 3)},
      {"RleStreamEmpty", Rle8({})},
      // Two bytes that would have the decoder allocate a gigabyte of empty picture.
      {"RleHugePictureFromTwoBytes",
       BmpFile(
           Info{.width = 16384, .height = 16384, .bitCount = 8, .compression = 1, .colorsUsed = 2},
           Palette({kA, kB}), endOfBitmap)},
      {"RleStopsMidRow", Rle8({0x02, 0x01})},
      {"RleStopsBeforeLastRow", Rle8({0x04, 0x01, 0x00, 0x00})},
      {"RleDeltaCut", Rle8({0x00, 0x02, 0x01})},
      {"RleAbsoluteRunCut", Rle8({0x00, 0x04, 0x01, 0x01, 0x01})},
      {"RleAbsolutePaddingMissing", Rle8({0x00, 0x03, 0x01, 0x01, 0x01})},
      {"RleOddByteAtEnd", Rle8({0x04, 0x01, 0x00, 0x00, 0x04, 0x01, 0x00})},
  };
}

class DecodeBmpHostile : public ::testing::TestWithParam<Hostile> {};

// Both conditions are needed: a null image without a reason fails as well.
TEST_P(DecodeBmpHostile, GivesNullImageWithReason) {
  QString error;
  EXPECT_TRUE(Decode(GetParam().file, &error).isNull());
  EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecodeBmpHostile, ::testing::ValuesIn(HostileInputs()),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           return info.param.name;
                         });

// On success the error string is left as the caller passed it, so only a null image marks a
// failure.
TEST(DecodeBmp, LeavesErrorAloneOnSuccess) {
  QString error = QStringLiteral("untouched");
  EXPECT_FALSE(Decode(BmpFile(Info{}, {}, {1, 2, 3, 0}), &error).isNull());
  EXPECT_EQ(error, QStringLiteral("untouched"));
}

// The pixels have different alphas; the 24-bit file drops alpha, so its bytes must not depend on
// it.
TEST(EncodeBmp24, WritesHeadersBottomUpRowsAndZeroPadding) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(1, 2, 3, 255));
  image.setPixel(1, 0, qRgba(4, 5, 6, 0));
  image.setPixel(2, 0, qRgba(7, 8, 9, 128));
  image.setPixel(0, 1, qRgb(10, 11, 12));
  image.setPixel(1, 1, qRgb(13, 14, 15));
  image.setPixel(2, 1, qRgb(16, 17, 18));

  // 54 bytes of headers plus two rows of 9 bytes padded to 12 gives 78; the image-size field is
  // 24, i.e. 2 * 12.
  const Bytes expected = Cat({
      {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0},  // file header: 78 bytes, rows at 54
      {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0},             // header size, width, height
      {1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0},            // planes, bits, compression, image size
      Bytes(16, 0),                                      // resolution, colour counts
      {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0},     // bottom row
      {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0},              // top row
  });
  const Bytes file = EncodeBmp24(image);
  EXPECT_EQ(file, expected);

  // What the decoder should return: the same colours with alpha forced to 255, because the file
  // stores none.
  QImage opaque = image;
  for (int y = 0; y < opaque.height(); ++y) {
    for (int x = 0; x < opaque.width(); ++x) {
      opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    }
  }
  EXPECT_EQ(Decode(file), opaque);
}

// Widths 1 to 4 give rows of 3, 6, 9 and 12 bytes, which need 1, 2, 3 and 0 bytes of padding.
TEST(EncodeBmp24, RoundTripsEveryRowPadding) {
  for (int width = 1; width <= 4; ++width) {
    SCOPED_TRACE(width);
    QImage image(width, 3, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < width; ++x) {
        image.setPixel(x, y, qRgb(x * 60, y * 70, x + y));
      }
    }
    const Bytes file = EncodeBmp24(image);
    // Rounds up to a multiple of 4, e.g. width 1 gives (3 + 3) / 4 * 4 = 4.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(file.size(), 54 + rowBytes * 3);
    EXPECT_EQ(Decode(file), image.convertToFormat(QImage::Format_ARGB32));
    // An independent reader agrees that the file is well formed.
    const QImage other = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
    EXPECT_EQ(other.convertToFormat(QImage::Format_ARGB32),
              image.convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(EncodeBmp24, NullImageGivesNoBytes) {
  // A null image is encoded as an empty byte vector, not as a header with no pixels.
  EXPECT_TRUE(EncodeBmp24(QImage()).empty());
}

}  // namespace
}  // namespace model
