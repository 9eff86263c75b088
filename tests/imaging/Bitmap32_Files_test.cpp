/*
 * Tests the image loaders and the PNG writer of the imaging namespace against files made at run
 * time by libpng, libjpeg, libtiff, giflib (through WriteGif) and model::EncodeBmp24, and against
 * hand-built BMP, ICO, PNG chunk and GIF bytes. Fixtures either go to disk through WriteFixture
 * and come back through LoadFromImageFile, or stay in memory and go through Decode, which picks
 * the format from the content alone. Failure cases start from the Sentinel bitmap and require it
 * to be unchanged afterwards, so a decoder may touch its output only once it has succeeded. The
 * writer tests compare against exact bytes, a zlib stream built here, QImage and a reload.
 */
#include "imaging/Bitmap32_Files.h"

#include "model/Support_Bmp.h"
#include "support/GifWriter.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <jpeglib.h>
#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Any decoder that fails must leave this exactly as it was.
TBitmap32 Sentinel() {
  // One pixel of a fixed value, so a failed decoder that touches the width, the height or the
  // pixel data shows up in IsSentinel.
  TBitmap32 bitmap;
  bitmap.s_w = 1;
  bitmap.s_h = 1;
  bitmap.s_data = {0x12345678u};
  return bitmap;
}

// Vector equality checks both the length and every value, so a resized or refilled pixel buffer
// fails even when the size fields are unchanged.
bool IsSentinel(const TBitmap32& bitmap) {
  return bitmap.s_w == 1 && bitmap.s_h == 1 && bitmap.s_data == std::vector<TColor32>{0x12345678u};
}

// Width and height are not checked against the pixel count; the writer tests build inconsistent
// bitmaps on purpose this way.
TBitmap32 Picture(std::int32_t width, std::int32_t height, std::vector<TColor32> pixels) {
  TBitmap32 bitmap;
  bitmap.s_w = width;
  bitmap.s_h = height;
  bitmap.s_data = std::move(pixels);
  return bitmap;
}

// The bytes are copied into a QByteArray with an explicit size, so zero bytes inside binary
// fixtures are kept. The returned path is what LoadFromImageFile reads.
QString WriteFixture(const QString& name, const Bytes& bytes) {
  const QString path = testing_support::FreshFolder() + name;
  testing_support::WriteWholeFile(
      path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  return path;
}

// Each char becomes uint8_t with modulo 256 wrapping, so a byte such as 0xFF keeps its value even
// where char is signed.
Bytes ReadBytes(const QString& path) {
  const QByteArray bytes = testing_support::ReadWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

// Only the content decides the format, never a file name. Because of the short-circuit,
// DecodePicture never runs on data that SniffPictureFormat rejects, and in that case the bitmap is
// not touched.
bool Decode(const Bytes& bytes, TBitmap32& bitmap) {
  PictureFormat format{};
  return SniffPictureFormat(bytes.data(), bytes.size(), format) &&
         DecodePicture(format, bytes.data(), bytes.size(), bitmap);
}

// Most significant byte first, as PNG lengths, sizes and CRCs need: 100000 = 0x000186A0 gives 00
// 01 86 A0.
void AddBe32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Writes the low size bytes, least significant first; higher bits are dropped, so AddLe(b, 54, 2)
// gives 36 00.
void AddLe(Bytes& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

// Each of the four 8-bit channels is compared on its own, so the tolerance is per channel, not on
// the packed number: 0x80C76432 against 0x80C86432 differs by 1 in red and passes with tolerance
// 2.
void ExpectNear(TColor32 actual, TColor32 expected, int tolerance, const std::string& where) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - e), tolerance)
        << where << std::hex << ": got " << actual << ", expected " << expected;
  }
}

// ---- fixtures written by libpng ----

struct PngFixture {
  const char* name = "";
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // One of the PNG_COLOR_TYPE_* constants, passed to png_set_IHDR unchanged.
  int colourType = 0;
  // Bits per sample; with depths below 8, several pixels share one byte of raw, high bits first.
  int depth = 0;
  bool interlaced = false;
  Bytes raw = {};  // packed rows as they stand in the file, before filtering
  std::vector<png_color> palette = {};
  // One alpha value per palette entry; palette entries past the end of this list count as opaque
  // under the PNG rules.
  Bytes paletteAlpha = {};
  // At most one entry; its gray field is the grey level that becomes fully transparent.
  std::vector<png_color_16> transparentGrey = {};
  // Row-major straight ARGB, one value per pixel, compared exactly with the decoded s_data.
  std::vector<TColor32> expected = {};
};

// Builds the PNG in memory: a capture-less lambda acts as the libpng write callback and appends to
// the vector passed as the io pointer; the flush callback is null.
Bytes WritePng(const PngFixture& f) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, f.width, f.height, f.depth, f.colourType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty()) {
    png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
  }
  if (!f.paletteAlpha.empty()) {
    png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()),
                 nullptr);
  }
  if (!f.transparentGrey.empty()) {
    png_set_tRNS(png, info, nullptr, 0, f.transparentGrey.data());
  }
  png_write_info(png, info);
  // raw must hold height rows of equal length: the interlaced fixture has 189 bytes for 7 rows,
  // giving 27 = 9 pixels × 3 bytes per row.
  const std::size_t stride = f.raw.size() / f.height;
  std::vector<png_bytep> rows;
  // Copied because libpng takes non-const row pointers and f is const.
  Bytes raw = f.raw;
  for (std::uint32_t y = 0; y < f.height; ++y) {
    rows.push_back(raw.data() + y * stride);
  }
  // png_write_image runs the Adam7 passes itself when interlacing is on, so raw stays in plain
  // top-to-bottom order for every fixture.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<PngFixture> PngFixtures() {
  const png_color red{255, 0, 0};
  const png_color green{0, 255, 0};
  const png_color blue{0, 0, 255};
  PngFixture interlaced{.name = "rgb8_interlaced",
                        .width = 9,
                        .height = 7,
                        .colourType = PNG_COLOR_TYPE_RGB,
                        .depth = 8,
                        .interlaced = true};
  for (std::uint32_t y = 0; y < 7; ++y) {
    for (std::uint32_t x = 0; x < 9; ++x) {
      // Every channel stays within one byte: x*20 reaches 160, y*30 reaches 180, and x+y reaches
      // 14.
      const std::uint8_t r = static_cast<std::uint8_t>(x * 20);
      const std::uint8_t g = static_cast<std::uint8_t>(y * 30);
      const std::uint8_t b = static_cast<std::uint8_t>(x + y);
      interlaced.raw.insert(interlaced.raw.end(), {r, g, b});
      interlaced.expected.push_back(0xFF000000u | TColor32{r} << 16 | TColor32{g} << 8 | b);
    }
  }
  // The tRNS list has only two entries, so blue keeps full alpha: red becomes 0x00FF0000 with
  // alpha 0, green 0x8000FF00 with alpha 128, and blue 0xFF0000FF. In the 2-bit case the single
  // byte 0x18 = 00 01 10 00 holds the indices 0, 1 and 2, then padding.
  const std::vector<TColor32> redGreenBlue = {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu};
  // rgba16 keeps the high byte of each 16-bit sample (0xFFFF, 0, 0x8080, 0x8080 gives 0x80FF0080).
  // grey1_trns reads 0xA0 as the bits 1 0 1 0, and its transparent level 1 turns white into
  // 0x00FFFFFF. The all-transparent case requires the colours to survive under zero alpha. The
  // interlaced fixture must stay last, because the truncation test takes back().
  return {
      {.name = "palette8_trns",
       .width = 3,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_PALETTE,
       .depth = 8,
       .raw = {0, 1, 2},
       .palette = {red, green, blue},
       .paletteAlpha = {0, 128},
       .expected = redGreenBlue},
      {.name = "palette2_trns",
       .width = 3,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_PALETTE,
       .depth = 2,
       .raw = {0x18},
       .palette = {red, green, blue},
       .paletteAlpha = {0, 128},
       .expected = redGreenBlue},
      {.name = "rgba16",
       .width = 2,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_RGBA,
       .depth = 16,
       .raw = {0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
       .expected = {0x80FF0080u, 0x00000000u}},
      {.name = "grey16",
       .width = 1,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_GRAY,
       .depth = 16,
       .raw = {0x12, 0x12},
       .expected = {0xFF121212u}},
      {.name = "grey_alpha8",
       .width = 2,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_GRAY_ALPHA,
       .depth = 8,
       .raw = {0x40, 0xFF, 0x80, 0x00},
       .expected = {0xFF404040u, 0x00808080u}},
      {.name = "grey1_trns",
       .width = 4,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_GRAY,
       .depth = 1,
       .raw = {0xA0},
       .transparentGrey = {{0, 0, 0, 0, 1}},
       .expected = {0x00FFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0xFF000000u}},
      {.name = "rgba8_all_transparent",
       .width = 2,
       .height = 1,
       .colourType = PNG_COLOR_TYPE_RGBA,
       .depth = 8,
       .raw = {10, 20, 30, 0, 40, 50, 60, 0},
       .expected = {0x000A141Eu, 0x0028323Cu}},
      interlaced,
  };
}

TEST(Bitmap32FilesPngRead, DecodesEveryLayoutToStraightArgb) {
  for (const PngFixture& fixture : PngFixtures()) {
    SCOPED_TRACE(fixture.name);
    // Starting from the sentinel checks that a successful load replaces all three fields, not only
    // the pixels.
    TBitmap32 bitmap = Sentinel();
    ASSERT_TRUE(LoadFromImageFile(
        bitmap, WriteFixture(QString::fromLatin1(fixture.name) + ".png", WritePng(fixture))));
    EXPECT_EQ(bitmap.s_w, static_cast<std::int32_t>(fixture.width));
    EXPECT_EQ(bitmap.s_h, static_cast<std::int32_t>(fixture.height));
    EXPECT_EQ(bitmap.s_data, fixture.expected);
  }
}

TEST(Bitmap32FilesPngRead, RejectsHugeAndTruncatedFiles) {
  // IHDR claiming 100000 x 100000 followed by real image data: without the cap the decoder
  // would try to allocate 40 GB.
  Bytes huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Writes a complete chunk: the big-endian length of the data, then the type and data, then a CRC
  // over the type and data. The checksums are valid, so only a size limit can reject the file.
  const auto chunk = [&huge](const char* type, const Bytes& data) {
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    AddBe32(huge, static_cast<std::uint32_t>(data.size()));
    huge.insert(huge.end(), body.begin(), body.end());
    AddBe32(huge, static_cast<std::uint32_t>(crc32(0, body.data(), uInt(body.size()))));
  };
  Bytes header;
  AddBe32(header, 100000);
  AddBe32(header, 100000);
  // Bit depth 8, colour type 6 (RGBA), then the compression, filter and interlace methods, all
  // zero.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", header);
  // A single row: a filter byte plus 4 bytes for each of the 100000 pixels, all zero, so the
  // stream compresses to very little while the header promises far more.
  Bytes row(1 + 4 * 100000, 0);
  Bytes compressed(compressBound(uLong(row.size())));
  uLongf length = compressed.size();
  compress(compressed.data(), &length, row.data(), uLong(row.size()));
  compressed.resize(length);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  TBitmap32 bitmap = Sentinel();
  EXPECT_FALSE(Decode(huge, bitmap));
  EXPECT_TRUE(IsSentinel(bitmap));

  // Every cut before the end of the image data fails.
  const Bytes whole = WritePng(PngFixtures().back());
  // The bound stops 12 bytes short of the end, which is the length of an empty IEND chunk (length,
  // type and CRC), so losing only the trailer is not required to fail.
  for (std::size_t cut = 0; cut + 12 < whole.size(); ++cut) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // DecodePicture is called directly, skipping the sniffing, so even cuts shorter than the
    // signature reach the PNG decoder.
    EXPECT_FALSE(DecodePicture(PictureFormat::Png, part.data(), part.size(), bitmap)) << cut;
    // The same bitmap is reused for every cut, so the test stops at the first change; later checks
    // would compare against a damaged value.
    ASSERT_TRUE(IsSentinel(bitmap)) << cut;
  }
}

// ---- the PNG writer ----

TEST(Bitmap32FilesPngWrite, OnePixelIsExactlyTheseBytes) {
  // Pins the whole file, so any change in chunk order, header fields, compression level or
  // filtering shows up here.
  const Bytes expected = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                          0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                          0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
                          0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
                          0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00,
                          0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // Whatever the extension says, the file is PNG.
  const QString path = testing_support::FreshFolder() + "red.jpg";
  // The .jpg name tests that the format does not follow the extension.
  ASSERT_TRUE(SaveToImageFile(Picture(1, 1, {0xFFFF0000u}), path));
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(Bitmap32FilesPngWrite, ImageDataIsOneDefaultLevelZlibStreamOfUnfilteredRows) {
  // Large and noisy enough that the compressed data spans many output buffers.
  const std::int32_t width = 301;
  const std::int32_t height = 203;
  std::vector<TColor32> pixels(std::size_t(width) * height);
  std::uint32_t seed = 7;
  for (TColor32& p : pixels) {
    // A 32-bit linear congruential step that wraps modulo 2^32, so the pixels vary in all four
    // channels, alpha included.
    seed = seed * 1664525u + 1013904223u;
    p = seed;
  }
  const TBitmap32 bitmap = Picture(width, height, pixels);
  const Bytes png = EncodePng(bitmap);
  Bytes raw;
  for (std::int32_t y = 0; y < height; ++y) {
    // Filter type 0 (None) at the start of each row.
    raw.push_back(0);
    for (std::int32_t x = 0; x < width; ++x) {
      const TColor32 p = pixels[std::size_t(y) * width + x];
      // Turns each ARGB value into the R, G, B, A byte order of a PNG row.
      raw.insert(raw.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                             std::uint8_t(p >> 24)});
    }
  }
  Bytes compressed(compressBound(uLong(raw.size())));
  uLongf length = compressed.size();
  // The writer's data must match zlib's default-level one-shot output byte for byte, even though
  // it is produced through many output buffers.
  ASSERT_EQ(
      compress2(compressed.data(), &length, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION),
      Z_OK);
  compressed.resize(length);
  // The 8-byte signature plus the IHDR chunk: 4 length bytes, 4 type bytes, 13 data bytes and a
  // 4-byte CRC make 25.
  const std::size_t idat = 8 + 25;
  // Leaves room for exactly one IDAT chunk (12 bytes of framing plus the data) and a 12-byte IEND,
  // so the writer may emit no other chunk and no split data.
  ASSERT_EQ(png.size(), idat + 12 + compressed.size() + 12);
  // Skips the IDAT length and type and takes only the zlib stream.
  const Bytes stored(png.begin() + idat + 8, png.begin() + idat + 8 + compressed.size());
  EXPECT_TRUE(stored == compressed);

  // Another reader sees the same pixels, and so do we.
  const QString path = testing_support::FreshFolder() + "noise.png";
  ASSERT_TRUE(SaveToImageFile(bitmap, path));
  const QImage image(path);
  // QImage reports 8-bit RGBA PNGs as Format_ARGB32, whose QRgb pixels use the same 0xAARRGGBB
  // layout as TColor32.
  ASSERT_EQ(image.format(), QImage::Format_ARGB32);
  // (300, 202) is the bottom-right pixel, the last one written.
  EXPECT_EQ(image.pixel(300, 202), pixels.back());
  TBitmap32 back;
  ASSERT_TRUE(LoadFromImageFile(back, path));
  EXPECT_EQ(back.s_w, width);
  EXPECT_EQ(back.s_h, height);
  EXPECT_TRUE(back.s_data == pixels);
}

TEST(Bitmap32FilesPngWrite, RefusesEmptyOrInconsistentBitmapsAndFailedWrites) {
  const QString folder = testing_support::FreshFolder();
  // A default bitmap has no pixels and must be refused.
  EXPECT_FALSE(SaveToImageFile(TBitmap32{}, folder + "empty.png"));
  EXPECT_FALSE(SaveToImageFile(Picture(0, 5, {}), folder + "empty.png"));
  // A 2 × 2 bitmap needs 4 pixels but gets 3.
  EXPECT_FALSE(SaveToImageFile(Picture(2, 2, {1, 2, 3}), folder + "short.png"));
  // Both refused saves used this name, so this checks that a refusal creates no file.
  EXPECT_FALSE(QFile::exists(folder + "empty.png"));
  // The folder does not exist, so opening the file fails and the save must report it.
  EXPECT_FALSE(SaveToImageFile(Picture(1, 1, {0}), folder + "missing/folder.png"));
}

// ---- JPEG, written by libjpeg ----

Bytes WriteJpeg(int width, int height, J_COLOR_SPACE space, int components, bool progressive,
                const Bytes& samples) {
  // Compresses into memory: jpeg_mem_dest allocates the output buffer, and the caller frees it
  // with free once the bytes are copied. The standard error manager is used, so libjpeg errors are
  // not returned as values.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = space;
  // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
  // before it.
  jpeg_set_defaults(&info);
  // Quality 100 keeps the lossy error inside the tolerance of 2 that the callers use.
  jpeg_set_quality(&info, 100, TRUE);
  if (progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const row pointers although it only reads them; each row is width ×
    // components bytes of samples.
    JSAMPROW row =
        const_cast<JSAMPROW>(samples.data() + std::size_t(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(Bitmap32FilesJpeg, DecodesProgressiveGreyAndCmykPictures) {
  const struct {
    const char* name;
    J_COLOR_SPACE space;
    int components;
    bool progressive;
    Bytes sample;
    TColor32 expected;
  } cases[] = {
      {"baseline rgb", JCS_RGB, 3, false, {200, 100, 50}, 0xFFC86432u},
      {"progressive rgb", JCS_RGB, 3, true, {30, 160, 220}, 0xFF1EA0DCu},
      {"grey", JCS_GRAYSCALE, 1, true, {77}, 0xFF4D4D4Du},
      // Adobe's inverted inks: full "cyan" byte and full "black" byte is pure red.
      {"cmyk", JCS_CMYK, 4, false, {255, 0, 0, 255}, 0xFFFF0000u},
      {"cmyk grey", JCS_CMYK, 4, true, {255, 255, 255, 128}, 0xFF808080u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples;
    // 24 × 17 is not a multiple of the 8- or 16-pixel block size, so the decoder must handle
    // partial blocks at the right and bottom edges.
    for (int i = 0; i < 24 * 17; ++i) {
      samples.insert(samples.end(), c.sample.begin(), c.sample.end());
    }
    const Bytes jpeg = WriteJpeg(24, 17, c.space, c.components, c.progressive, samples);
    TBitmap32 bitmap;
    ASSERT_TRUE(LoadFromImageFile(bitmap, WriteFixture("picture.jpeg", jpeg)));
    ASSERT_EQ(bitmap.s_w, 24);
    ASSERT_EQ(bitmap.s_h, 17);
    // Checking the first and last pixels covers both corners of the partial edge blocks; exact
    // equality is not possible after lossy compression.
    ExpectNear(bitmap.s_data.front(), c.expected, 2, "first pixel");
    ExpectNear(bitmap.s_data.back(), c.expected, 2, "last pixel");
  }
}

// ---- TIFF, written by libtiff ----

struct TiffFixture {
  const char* name;
  // An EXTRASAMPLE_* value that tells libtiff whether the fourth sample is associated
  // (premultiplied) or unassociated alpha.
  std::uint16_t extraSample;
  // True writes 16 × 16 tiles, false writes strips of 3 rows.
  bool tiled;
  Bytes rgba;  // as stored: premultiplied when the alpha is associated
  TColor32 expected;
  // The per-channel tolerance passed to ExpectNear.
  int tolerance;
};

// libtiff writes to a real file in a fresh folder, which is then read back as bytes for the
// in-memory decoders.
Bytes WriteTiff(const TiffFixture& f, std::uint32_t width, std::uint32_t height) {
  const QString path = testing_support::FreshFolder() + "picture.tif";
  TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // A count of one extra sample, passed by pointer as the tag requires.
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &f.extraSample);
  Bytes pixels;
  // Only the strip path reads this buffer; the tiled path repeats the pixel into one tile instead.
  for (std::uint32_t i = 0; i < width * height; ++i) {
    pixels.insert(pixels.end(), f.rgba.begin(), f.rgba.end());
  }
  if (f.tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    // Every tile is the same pixel repeated, and the loops step past the image edge, so a 20 × 18
    // image takes 2 × 2 tiles covering 32 × 32.
    Bytes tile(16 * 16 * 4);
    for (std::size_t i = 0; i < tile.size(); ++i) {
      tile[i] = f.rgba[i % 4];
    }
    for (std::uint32_t y = 0; y < height; y += 16) {
      for (std::uint32_t x = 0; x < width; x += 16) {
        TIFFWriteTile(tiff, tile.data(), x, y, 0, 0);
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
    for (std::uint32_t y = 0; y < height; ++y) {
      // Each scanline is width × 4 bytes; with 3 rows per strip, 18 rows make 6 strips.
      TIFFWriteScanline(tiff, pixels.data() + y * width * 4, y, 0);
    }
  }
  TIFFClose(tiff);
  return ReadBytes(path);
}

TEST(Bitmap32FilesTiff, DecodesBothKindsOfAlphaStraightInStripsAndTiles) {
  // Associated alpha is divided back out: 100 × 255 / 128 ≈ 199 (0xC7), 50 × 255 / 128 ≈ 100
  // (0x64) and 25 × 255 / 128 ≈ 50 (0x32), giving 0x80C76432. With zero alpha the colour must come
  // out as 0.
  const TiffFixture cases[] = {
      {"unassociated", EXTRASAMPLE_UNASSALPHA, false, {200, 100, 50, 128}, 0x80C86432u, 2},
      {"associated", EXTRASAMPLE_ASSOCALPHA, false, {100, 50, 25, 128}, 0x80C76432u, 2},
      {"associated tiled", EXTRASAMPLE_ASSOCALPHA, true, {10, 20, 30, 255}, 0xFF0A141Eu, 0},
      {"all transparent", EXTRASAMPLE_UNASSALPHA, true, {10, 20, 30, 0}, 0x00000000u, 0},
  };
  for (const TiffFixture& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 bitmap;
    ASSERT_TRUE(Decode(WriteTiff(c, 20, 18), bitmap));
    ASSERT_EQ(bitmap.s_w, 20);
    ASSERT_EQ(bitmap.s_h, 18);
    // Samples the first pixel, the last of the first row and the very last pixel, so the tile and
    // strip edges are covered.
    for (const std::size_t i : {std::size_t{0}, std::size_t{19}, bitmap.s_data.size() - 1}) {
      ExpectNear(bitmap.s_data[i], c.expected, c.tolerance, std::to_string(i));
    }
  }
}

// ---- GIF, written by giflib ----

// Rows of an interlaced frame are stored out of order, so each row names itself.
std::vector<GifByteType> RowIndices(int width, int height) {
  std::vector<GifByteType> indices;
  for (int y = 0; y < height; ++y) {
    // Index y % 4 repeats the four-colour cycle, so a row put in the wrong place by deinterlacing
    // shows as a wrong colour.
    indices.insert(indices.end(), std::size_t(width), GifByteType(y % 4));
  }
  return indices;
}

std::vector<GifFrameFixture> ThreeFrames() {
  // In the order the placement test reads them back: left, top, width, height, then disposal and
  // delay. Only the first frame has transparent index 0, and only the third, 2 × 9, is interlaced.
  return {
      {0, 0, 3, 2, false, DISPOSE_BACKGROUND, 10, 0, {0, 1, 2, 3, 1, 0}},
      {1, 1, 2, 1, false, DISPOSE_PREVIOUS, 20, NO_TRANSPARENT_COLOR, {3, 3}},
      {0, 0, 2, 9, true, DISPOSE_DO_NOT, 0, NO_TRANSPARENT_COLOR, RowIndices(2, 9)},
  };
}

TEST(Bitmap32FilesGif, FirstFrameSitsOnATransparentScreen) {
  TBitmap32 bitmap;
  ASSERT_TRUE(LoadFromImageFile(bitmap, WriteFixture("anim.gif", WriteGif(4, 9, ThreeFrames()))));
  ASSERT_EQ(bitmap.s_w, 4);
  ASSERT_EQ(bitmap.s_h, 9);
  EXPECT_EQ(bitmap.s_data[0], 0x00000000u);  // the transparent index
  // Index 1 of the first frame is red; byRow below gives the same index-to-colour order (black,
  // red, green, blue).
  EXPECT_EQ(bitmap.s_data[1], 0xFFFF0000u);
  EXPECT_EQ(bitmap.s_data[3], 0x00000000u);  // outside the frame
  // Pixel 4 is row 1, column 0 of the first frame, which holds index 3 (blue); pixel 5 holds index
  // 1 (red).
  EXPECT_EQ(bitmap.s_data[4], 0xFF0000FFu);
  EXPECT_EQ(bitmap.s_data[5], 0xFFFF0000u);

  // A GIF that really is transparent everywhere stays so.
  ASSERT_TRUE(Decode(WriteGif(2, 1, {{0, 0, 2, 1, false, 0, 0, 1, {1, 1}}}), bitmap));
  EXPECT_EQ(bitmap.s_data, (std::vector<TColor32>{0, 0}));
}

TEST(Bitmap32FilesGif, FramesKeepPlacementDisposalAndDelay) {
  const Bytes gif = WriteGif(4, 9, ThreeFrames());
  GifAnimation animation;
  ASSERT_TRUE(ReadGifFrames(WriteFixture("anim.gif", gif), animation));
  EXPECT_EQ(animation.screenWidth, 4);
  EXPECT_EQ(animation.screenHeight, 9);
  ASSERT_EQ(animation.frames.size(), 3u);
  const struct {
    std::int32_t left, top, width, height;
    GifDisposal disposal;
    std::int32_t delay;
  } expected[] = {{0, 0, 3, 2, GifDisposal::RestoreBackground, 10},
                  {1, 1, 2, 1, GifDisposal::RestorePrevious, 20},
                  {0, 0, 2, 9, GifDisposal::Keep, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const GifFrame& frame = animation.frames[i];
    EXPECT_EQ(frame.left, expected[i].left);
    EXPECT_EQ(frame.top, expected[i].top);
    EXPECT_EQ(frame.image.s_w, expected[i].width);
    EXPECT_EQ(frame.image.s_h, expected[i].height);
    EXPECT_EQ(frame.disposal, expected[i].disposal);
    EXPECT_EQ(frame.delayCentiseconds, expected[i].delay);
  }
  // Index 0 is transparent only in the frame whose control block says so.
  EXPECT_EQ(animation.frames[0].image.s_data[0], 0x00000000u);
  // The second frame's index 3 is blue and stays opaque, since that frame has no transparent
  // index.
  EXPECT_EQ(animation.frames[1].image.s_data[0], 0xFF0000FFu);
  const TColor32 byRow[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int y = 0; y < 9; ++y) {
    // Column 0 of each row of the interlaced frame must show its own row's colour, which proves
    // that the rows were reordered.
    EXPECT_EQ(animation.frames[2].image.s_data[std::size_t(y) * 2], byRow[y % 4]) << y;
  }

  // Cut inside the last frame: the whole frames before it remain.
  const Bytes cut(gif.begin(), gif.end() - 8);
  GifAnimation partial;
  // The in-memory reader reports success with the frames completed before the cut, not failure.
  ASSERT_TRUE(DecodeGifFrames(cut.data(), cut.size(), partial));
  EXPECT_EQ(partial.frames.size(), 2u);
}

TEST(Bitmap32FilesGif, RejectsAGifWithoutFrames) {
  // Header, a 1 x 1 screen without colour table, and the trailer at once.
  const Bytes empty = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
  GifAnimation animation;
  animation.screenWidth = 77;
  // A failed read must leave the animation as it was, which the preset screen width shows.
  EXPECT_FALSE(DecodeGifFrames(empty.data(), empty.size(), animation));
  EXPECT_EQ(animation.screenWidth, 77);
  TBitmap32 bitmap = Sentinel();
  // The plain decode path must also refuse a GIF without frames and keep the sentinel.
  EXPECT_FALSE(Decode(empty, bitmap));
  EXPECT_TRUE(IsSentinel(bitmap));
}

// ---- BMP and ICO ----

// A 32-bit BMP info header and rows as an icon stores them: height doubled, bottom row first,
// followed by the AND mask.
Bytes IconDib(std::int32_t width, std::int32_t height, const std::vector<TColor32>& pixels,
              const std::vector<int>& maskedPixels) {
  Bytes dib;
  // BITMAPINFOHEADER fields: header size 40, width, doubled height, 1 plane and 32 bits per pixel;
  // resize zero-fills the rest, so there is no compression and no palette.
  AddLe(dib, 40, 4);
  AddLe(dib, std::uint32_t(width), 4);
  AddLe(dib, std::uint32_t(2 * height), 4);
  AddLe(dib, 1, 2);
  AddLe(dib, 32, 2);
  dib.resize(40, 0);
  // Rows go bottom-up; each TColor32 is stored little-endian, which gives B, G, R, A bytes.
  for (std::int32_t y = height - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < width; ++x) {
      AddLe(dib, pixels[std::size_t(y * width + x)], 4);
    }
  }
  // One bit per pixel, rows padded to 4 bytes: width 2 gives (2 + 31) / 32 × 4 = 4 bytes per row.
  const std::size_t maskStride = std::size_t(width + 31) / 32 * 4;
  Bytes mask(maskStride * std::size_t(height), 0);
  for (const int i : maskedPixels) {
    const int x = i % width;
    // The mask is bottom-up too, so pixel index i maps to a flipped row.
    const int y = height - 1 - i / width;
    // The leftmost pixel is the high bit: x = 1 sets 0x40 in its row's first byte.
    mask[std::size_t(y) * maskStride + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
  }
  dib.insert(dib.end(), mask.begin(), mask.end());
  return dib;
}

Bytes Icon(const std::vector<std::pair<int, Bytes>>& entries) {
  // Reserved 0, then type 1, followed by the image count.
  Bytes ico = {0, 0, 1, 0};
  AddLe(ico, std::uint32_t(entries.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte directory entry per image, then the
  // images follow one another in order.
  std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
  for (const auto& [side, data] : entries) {
    // Width and height are one byte each, taken from side, then a colour count of 0 and a reserved
    // byte.
    ico.insert(ico.end(), {std::uint8_t(side), std::uint8_t(side), 0, 0});
    AddLe(ico, 1, 2);
    AddLe(ico, 32, 2);
    AddLe(ico, std::uint32_t(data.size()), 4);
    AddLe(ico, offset, 4);
    offset += std::uint32_t(data.size());
  }
  for (const auto& entry : entries) {
    ico.insert(ico.end(), entry.second.begin(), entry.second.end());
  }
  return ico;
}

TEST(Bitmap32FilesBmpIco, PicturesWithoutAlphaComeOutOpaque) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  TBitmap32 bitmap;
  // A 24-bit BMP has no alpha channel, so every pixel must come out with alpha 0xFF.
  ASSERT_TRUE(LoadFromImageFile(bitmap, WriteFixture("p.bmp", model::EncodeBmp24(image))));
  EXPECT_EQ(bitmap.s_w, 3);
  EXPECT_EQ(bitmap.s_h, 2);
  EXPECT_EQ(bitmap.s_data, std::vector<TColor32>(6, 0xFF0A141Eu));

  const struct {
    const char* name;
    std::vector<TColor32> pixels;
    std::vector<int> masked;
    std::vector<TColor32> expected;
  } icons[] = {
      {"own alpha ignores the mask",
       {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x10101010u},
       {0, 2},
       {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x10101010u}},
      {"no alpha uses the mask",
       {0x00FF0000u, 0x00000000u, 0x0000FF00u, 0x00101010u},
       {1},
       {0xFFFF0000u, 0x00000000u, 0xFF00FF00u, 0xFF101010u}},
  };
  for (const auto& c : icons) {
    SCOPED_TRACE(c.name);
    const Bytes small = IconDib(1, 1, {0xFFFFFFFFu}, {});
    // The directory lists a 1 × 1 and a 2 × 2 image, and the checks that follow require the 2 × 2
    // one.
    ASSERT_TRUE(Decode(Icon({{1, small}, {2, IconDib(2, 2, c.pixels, c.masked)}}), bitmap));
    EXPECT_EQ(bitmap.s_w, 2);
    EXPECT_EQ(bitmap.s_h, 2);
    EXPECT_EQ(bitmap.s_data, c.expected);
  }

  // An embedded PNG keeps its alpha, even when it is zero everywhere.
  const Bytes png = EncodePng(Picture(2, 1, {0x00112233u, 0x00445566u}));
  ASSERT_TRUE(Decode(Icon({{2, png}}), bitmap));
  EXPECT_EQ(bitmap.s_data, (std::vector<TColor32>{0x00112233u, 0x00445566u}));
}

// ---- every format ----

TEST(Bitmap32FilesLoad, MissingUnknownAndHostileFilesFailAndLeaveTheBitmap) {
  const QString folder = testing_support::FreshFolder();
  TBitmap32 bitmap = Sentinel();
  // Missing, empty and text files fail before any decoder touches the bitmap.
  EXPECT_FALSE(LoadFromImageFile(bitmap, folder + "missing.png"));
  EXPECT_FALSE(LoadFromImageFile(bitmap, WriteFixture("empty.png", {})));
  EXPECT_FALSE(LoadFromImageFile(bitmap, WriteFixture("text.png", {'h', 'e', 'l', 'l', 'o'})));
  EXPECT_TRUE(IsSentinel(bitmap));

  // Headers claiming 100000 x 100000 pixels.
  Bytes bmp = {'B', 'M'};
  // Fields in order: file size, reserved, pixel offset 54, info header size 40, width, height,
  // planes 1 and 24 bits per pixel.
  AddLe(bmp, 54 + 12, 4);
  AddLe(bmp, 0, 4);
  AddLe(bmp, 54, 4);
  AddLe(bmp, 40, 4);
  AddLe(bmp, 100000, 4);
  AddLe(bmp, 100000, 4);
  AddLe(bmp, 1, 2);
  AddLe(bmp, 24, 2);
  // Only 12 bytes of pixel data follow, far fewer than the header promises.
  bmp.resize(54 + 12, 0);
  Bytes jpeg = WriteJpeg(8, 8, JCS_RGB, 3, false, Bytes(8 * 8 * 3, 90));
  // Looks for the baseline start-of-frame marker 0xFF 0xC0. After it come the length (2 bytes),
  // the precision (1), the height and then the width, big-endian, so i + 5 and i + 7 are their
  // high bytes: 8 = 0x0008 becomes 0xFF08.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = 0xFF;  // height 65288, width 65288
      jpeg[i + 7] = 0xFF;
    }
  }
  Bytes gif = {'G', 'I', 'F', '8',  '9',  'a',  0xA0, 0x86, 0xA0, 0x86, 0,    0,    0, ',', 0,
               0,   0,   0,   0xA0, 0x86, 0xA0, 0x86, 0,    2,    2,    0x4C, 0x01, 0, ';'};
  gif[6] = gif[8] = 0xFF;  // a 65535 x 65535 screen and frame
  gif[7] = gif[9] = 0xFF;
  // The image descriptor starts with ',' at offset 13; left and top take offsets 14 to 17, so the
  // frame width and height are at 18 to 21, little-endian.
  gif[18] = gif[19] = gif[20] = gif[21] = 0xFF;
  const TiffFixture tiffFixture{"t", EXTRASAMPLE_UNASSALPHA, false, {1, 2, 3, 4}, 0, 0};
  Bytes tiff = WriteTiff(tiffFixture, 1, 1);
  {
    // Patch the 1 x 1 dimensions of the first directory to 100000 x 100000.
    const std::uint32_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::uint32_t(tiff[7]) << 24;
    const std::uint16_t count = std::uint16_t(tiff[ifd] | tiff[ifd + 1] << 8);
    // Each directory entry is 12 bytes: tag (2), type (2), count (4) and value (4), with the value
    // stored inline.
    for (std::uint32_t e = ifd + 2; e < ifd + 2 + 12u * count; e += 12) {
      const int tag = tiff[e] | tiff[e + 1] << 8;
      if (tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH) {
        tiff[e + 2] = 4;  // LONG
        // The inline value bytes A0 86 01 00 read little-endian as 0x000186A0.
        tiff[e + 8] = 0xA0;
        tiff[e + 9] = 0x86;
        tiff[e + 10] = 0x01;
        tiff[e + 11] = 0;
      }
    }
  }
  for (const Bytes* hostile : {&bmp, &jpeg, &gif, &tiff}) {
    EXPECT_FALSE(Decode(*hostile, bitmap)) << hostile - &bmp;
    EXPECT_TRUE(IsSentinel(bitmap));
  }
}

TEST(Bitmap32FilesLoad, TruncatedFilesNeverMisbehave) {
  // Progressive, so a cut file can stop between scans that each cover the whole picture.
  Bytes jpeg = WriteJpeg(16, 16, JCS_RGB, 3, true, Bytes(16 * 16 * 3, 120));
  const TiffFixture tiffFixture{"t", EXTRASAMPLE_ASSOCALPHA, true, {1, 2, 3, 4}, 0, 0};
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const Bytes files[] = {
      WritePng(PngFixtures().front()),
      jpeg,
      WriteGif(4, 9, ThreeFrames()),
      model::EncodeBmp24(image),
      Icon({{2, IconDib(2, 2, {1, 2, 3, 4}, {0})}}),
      WriteTiff(tiffFixture, 20, 18),
  };
  // With VORZEL_WRITE_CORPUS naming a folder, these are the seeds of the fuzz target, whose
  // first byte picks the decoder (6 is the GIF frame reader).
  const QString corpus = qEnvironmentVariable("VORZEL_WRITE_CORPUS");
  // Runs only when the environment variable is set; otherwise no file is written.
  for (std::size_t i = 0; i < std::size(files) && !corpus.isEmpty(); ++i) {
    // Each file gets a seed whose first byte is its own index. The GIF gets a second one with
    // selector 6; for the other files both entries are the same, so the same seed is written
    // twice.
    for (const std::size_t selector : {i, i == 2 ? std::size_t{6} : i}) {
      Bytes seed = {std::uint8_t(selector)};
      seed.insert(seed.end(), files[i].begin(), files[i].end());
      testing_support::WriteWholeFile(
          corpus + QString("/seed%1").arg(selector),
          QByteArray(reinterpret_cast<const char*>(seed.data()), qsizetype(seed.size())));
    }
  }
  for (const Bytes& whole : files) {
    TBitmap32 full;
    // The whole file must decode, giving the full size that every partial success is compared
    // against.
    ASSERT_TRUE(Decode(whole, full));
    // Every prefix from empty to one byte short of the whole file.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      TBitmap32 bitmap = Sentinel();
      // A viewer may show what arrived of a JPEG or an animation, at the picture's full size.
      if (Decode(part, bitmap)) {
        // Any partial result must be at full size, with a pixel buffer to match.
        EXPECT_EQ(bitmap.s_w, full.s_w) << cut;
        EXPECT_EQ(bitmap.s_h, full.s_h) << cut;
        EXPECT_EQ(bitmap.s_data.size(), full.s_data.size()) << cut;
      } else {
        // A refused prefix must leave the bitmap exactly as it was.
        EXPECT_TRUE(IsSentinel(bitmap)) << cut;
      }
    }
  }
}

}  // namespace
}  // namespace imaging
