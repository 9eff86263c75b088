#include "model/Support_Bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace model {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kV2HeaderSize = 52;
constexpr std::size_t kV3HeaderSize = 56;
constexpr std::size_t kV4HeaderSize = 108;
constexpr std::size_t kV5HeaderSize = 124;
constexpr std::size_t kOs2MinHeaderSize = 16;
constexpr std::size_t kOs2MaxHeaderSize = 64;

// Large enough for any picture a game uses, small enough that the ARGB32 result (at most
// 512 MiB) cannot exhaust memory on a whim of the file. An RLE stream of a few bytes can
// legitimately describe the whole area, so the cap is the only bound on compressed images. The
// same cap as the program's pictures, so whatever decodes here can become one.
constexpr std::int64_t kMaxSide = std::int64_t{1} << 20;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;
// Run-length data can leave rows unset, so a few bytes could ask for the largest picture. Real
// encoders end each row with at least two bytes, which bounds a picture to a few thousand pixels
// per byte of data; beyond that, and beyond a size no small file needs, the data cannot be real.
constexpr std::int64_t kRlePixelsPerByte = 4096;
constexpr std::int64_t kRleFreePixels = std::int64_t{1} << 20;

// The values an OS/2 2.x header uses differently (3 Huffman 1D, 4 RLE24) and Windows' embedded
// JPEG and PNG (4, 5) are not decoded.
enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

constexpr QRgb kOpaqueBlack = 0xFF000000u;

std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// One channel of a pixel read as a little-endian integer. The masked value is scaled to 0..255
// with rounding to nearest, (v * 255 + max / 2) / max, which keeps both ends exact for any
// width (5 bits: (v * 255 + 15) / 31) and also copes with masks wider than 8 bits.
class Channel {
 public:
  Channel() = default;
  explicit Channel(std::uint32_t mask)
      : m_mask(mask), m_shift(mask == 0 ? 0 : std::countr_zero(mask)), m_max(mask >> m_shift) {}

  bool Present() const { return m_mask != 0; }

  int Scale(std::uint32_t pixel) const {
    if (m_max == 0) {
      return 0;
    }
    // A masked value is a sub-mask of m_max, so it never exceeds it.
    const std::uint64_t value = (pixel & m_mask) >> m_shift;
    if (m_max == 0xFF) {
      return static_cast<int>(value);
    }
    return static_cast<int>((value * 255 + m_max / 2) / m_max);
  }

 private:
  std::uint32_t m_mask = 0;
  int m_shift = 0;
  std::uint64_t m_max = 0;
};

class Decoder {
 public:
  Decoder(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  QImage Decode();
  const char* Reason() const { return m_reason; }

 private:
  bool Fail(const char* reason) {
    m_reason = reason;
    return false;
  }
  bool ReadHeaders();
  bool CheckFormat();
  bool ReadMasks();
  bool ReadPalette();
  bool LocatePixels();
  bool DecodeRows(QImage& image) const;
  bool DecodeRle(QImage& image);
  // The image line of the `fileRow`th row stored in the file.
  QRgb* Line(QImage& image, std::int64_t fileRow) const {
    return reinterpret_cast<QRgb*>(
        image.scanLine(static_cast<int>(m_topDown ? fileRow : m_rows - 1 - fileRow)));
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  const char* m_reason = "";

  std::size_t m_infoSize = 0;
  bool m_os2 = false;
  std::int64_t m_width = 0;
  std::int64_t m_rows = 0;
  bool m_topDown = false;
  unsigned m_bitCount = 0;
  std::uint32_t m_compression = kRgb;
  std::uint32_t m_colorsUsed = 0;
  std::size_t m_headersEnd = 0;
  std::array<Channel, 4> m_channels;  // red, green, blue, alpha
  std::array<QRgb, 256> m_palette{};
  std::size_t m_paletteEnd = 0;
  std::size_t m_pixelOffset = 0;
};

QImage Decoder::Decode() {
  if (!ReadHeaders() || !CheckFormat() || !ReadMasks() || !ReadPalette() || !LocatePixels()) {
    return {};
  }
  QImage image(static_cast<int>(m_width), static_cast<int>(m_rows), QImage::Format_ARGB32);
  if (image.isNull()) {
    Fail("not enough memory for the image");
    return {};
  }
  const bool decoded =
      (m_compression == kRle8 || m_compression == kRle4) ? DecodeRle(image) : DecodeRows(image);
  return decoded ? image : QImage();
}

bool Decoder::ReadHeaders() {
  if (m_size < kFileHeaderSize + 4) {
    return Fail("file too short for a BMP header");
  }
  if (m_data[0] != 'B' || m_data[1] != 'M') {
    return Fail("not a BMP file");
  }
  m_infoSize = Get32(m_data + kFileHeaderSize);
  if (m_infoSize > m_size - kFileHeaderSize) {
    return Fail("info header truncated");
  }
  const std::uint8_t* info = m_data + kFileHeaderSize;
  std::uint16_t planes = 0;
  if (m_infoSize == kCoreHeaderSize) {
    // OS/2 1.x: unsigned 16-bit sides, so always bottom-up; no compression, no colour count.
    m_width = Get16(info + 4);
    const std::int64_t height = Get16(info + 6);
    m_rows = height;
    planes = Get16(info + 8);
    m_bitCount = Get16(info + 10);
    if (height == 0) {
      return Fail("image height is 0");
    }
  } else {
    const bool windows = m_infoSize == kInfoHeaderSize || m_infoSize == kV2HeaderSize ||
                         m_infoSize == kV3HeaderSize || m_infoSize == kV4HeaderSize ||
                         m_infoSize == kV5HeaderSize;
    m_os2 = !windows && m_infoSize >= kOs2MinHeaderSize && m_infoSize <= kOs2MaxHeaderSize;
    if (!windows && !m_os2) {
      return Fail("unsupported info header size");
    }
    // An OS/2 2.x header may stop after any field; the missing ones are 0.
    const auto field = [&](std::size_t offset) -> std::uint32_t {
      return offset + 4 <= m_infoSize ? Get32(info + offset) : 0;
    };
    m_width = static_cast<std::int32_t>(Get32(info + 4));
    const std::int64_t height = static_cast<std::int32_t>(Get32(info + 8));
    if (height == 0) {
      return Fail("image height is 0");
    }
    m_topDown = height < 0;
    m_rows = m_topDown ? -height : height;
    planes = Get16(info + 12);
    m_bitCount = Get16(info + 14);
    m_compression = field(16);
    m_colorsUsed = field(32);
  }
  if (planes != 1) {
    return Fail("plane count is not 1");
  }
  if (m_width <= 0) {
    return Fail("image width is not positive");
  }
  if (m_width > kMaxSide || m_rows > kMaxSide || m_width * m_rows > kMaxPixels) {
    return Fail("image dimensions too large");
  }
  return true;
}

bool Decoder::CheckFormat() {
  const unsigned bits = m_bitCount;
  bool valid = false;
  switch (m_compression) {
    case kRgb:
      valid = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
              bits == 32;
      break;
    case kRle8:
      valid = bits == 8;
      break;
    case kRle4:
      valid = bits == 4;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (m_os2) {
        return Fail("unsupported OS/2 compression");
      }
      valid = bits == 16 || bits == 32;
      break;
    default:
      return Fail("unsupported compression");
  }
  return valid ? true : Fail("unsupported bit count for the compression");
}

bool Decoder::ReadMasks() {
  m_headersEnd = kFileHeaderSize + m_infoSize;
  if (m_compression == kBitFields || m_compression == kAlphaBitFields) {
    // The masks start right after the 40-byte part; a longer header holds some or all of them,
    // the rest follow it.
    const std::size_t count = m_compression == kAlphaBitFields ? 4 : 3;
    const std::size_t masksEnd = kFileHeaderSize + kInfoHeaderSize + 4 * count;
    if (masksEnd > m_size) {
      return Fail("bit masks truncated");
    }
    m_headersEnd = std::max(m_headersEnd, masksEnd);
    const std::uint8_t* masks = m_data + kFileHeaderSize + kInfoHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
      m_channels[i] = Channel(Get32(masks + 4 * i));
    }
    if (count == 3 && m_infoSize >= kV3HeaderSize) {
      m_channels[3] = Channel(Get32(masks + 12));
    }
  } else if (m_bitCount == 16) {
    m_channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
  } else {
    const Channel alpha = m_bitCount == 32 ? Channel(0xFF000000u) : Channel();
    m_channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), alpha};
  }
  return true;
}

bool Decoder::ReadPalette() {
  m_paletteEnd = m_headersEnd;
  m_palette.fill(kOpaqueBlack);
  if (m_bitCount > 8) {
    // A colour table here is only a hint for palette displays; bfOffBits steps over it.
    return true;
  }
  const std::size_t capacity = std::size_t{1} << m_bitCount;
  const std::size_t entries =
      m_colorsUsed == 0 ? capacity : std::min<std::size_t>(m_colorsUsed, capacity);
  const std::size_t entrySize = m_infoSize == kCoreHeaderSize ? 3 : 4;
  if (entries * entrySize > m_size - m_headersEnd) {
    return Fail("palette truncated");
  }
  const std::uint8_t* entry = m_data + m_headersEnd;
  for (std::size_t i = 0; i < entries; ++i, entry += entrySize) {
    m_palette[i] = qRgb(entry[2], entry[1], entry[0]);
  }
  m_paletteEnd = m_headersEnd + entries * entrySize;
  return true;
}

bool Decoder::LocatePixels() {
  const std::size_t offset = Get32(m_data + 10);
  // Some writers leave bfOffBits 0; the rows then follow the palette. Any other offset that
  // points into the headers means they were misread, so guessing would only show garbage.
  if (offset == 0) {
    m_pixelOffset = m_paletteEnd;
  } else if (offset < m_paletteEnd) {
    return Fail("pixel data offset inside the headers");
  } else if (offset > m_size) {
    return Fail("pixel data offset past the end of the file");
  } else {
    m_pixelOffset = offset;
  }
  if (m_compression == kRle8 || m_compression == kRle4) {
    const auto dataBytes = static_cast<std::int64_t>(m_size - m_pixelOffset);
    if (m_width * m_rows > std::max(kRleFreePixels, dataBytes * kRlePixelsPerByte)) {
      return Fail("run-length data too short for the picture size");
    }
    return true;
  }
  // The last row's padding may be missing; some writers stop at its last pixel.
  const std::uint64_t rowBits = static_cast<std::uint64_t>(m_width) * m_bitCount;
  const std::uint64_t rowBytes = (rowBits + 31) / 32 * 4;
  const std::uint64_t needed =
      rowBytes * static_cast<std::uint64_t>(m_rows - 1) + (rowBits + 7) / 8;
  if (needed > m_size - m_pixelOffset) {
    return Fail("pixel data truncated");
  }
  return true;
}

bool Decoder::DecodeRows(QImage& image) const {
  const std::size_t width = static_cast<std::size_t>(m_width);
  const std::size_t rowBytes = (width * m_bitCount + 31) / 32 * 4;
  for (std::int64_t row = 0; row < m_rows; ++row) {
    const std::uint8_t* src = m_data + m_pixelOffset + static_cast<std::size_t>(row) * rowBytes;
    QRgb* dst = Line(image, row);
    if (m_bitCount <= 8) {
      const unsigned indexMask = (1u << m_bitCount) - 1;
      for (std::size_t x = 0; x < width; ++x) {
        const std::size_t bit = x * m_bitCount;
        // The leftmost pixel is in the most significant bits of its byte.
        const unsigned shift = 8 - m_bitCount - static_cast<unsigned>(bit % 8);
        dst[x] = m_palette[(src[bit / 8] >> shift) & indexMask];
      }
      continue;
    }
    const std::size_t pixelBytes = m_bitCount / 8;
    for (std::size_t x = 0; x < width; ++x, src += pixelBytes) {
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        pixel |= static_cast<std::uint32_t>(src[i]) << (8 * i);
      }
      const int alpha = m_channels[3].Present() ? m_channels[3].Scale(pixel) : 0xFF;
      dst[x] = qRgba(m_channels[0].Scale(pixel), m_channels[1].Scale(pixel),
                     m_channels[2].Scale(pixel), alpha);
    }
  }
  return true;
}

// Windows draws an RLE bitmap onto whatever is below it, so skipped pixels have no colour of
// their own. Palette entry 0 is what Windows itself shows when it expands the bitmap into
// fresh (zeroed) palette memory, and it keeps the image opaque like every other palette format.
//
// Runs that go past the right edge are clipped rather than wrapped. Decoding ends at the
// end-of-bitmap code or once a code moves below the last row; a stream that runs out before
// either is truncated and fails, as does a code cut short.
bool Decoder::DecodeRle(QImage& image) {
  image.fill(m_palette[0]);
  const bool rle8 = m_compression == kRle8;
  const std::uint8_t* const end = m_data + m_size;
  const std::uint8_t* p = m_data + m_pixelOffset;
  std::int64_t x = 0;
  std::int64_t row = 0;
  QRgb* line = Line(image, row);
  const auto put = [&](unsigned index) {
    if (x < m_width) {
      line[x] = m_palette[index];
    }
    ++x;
  };
  while (row < m_rows) {
    if (end - p < 2) {
      return Fail("RLE data truncated");
    }
    const unsigned count = p[0];
    const unsigned value = p[1];
    p += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        put(rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
      }
      continue;
    }
    if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (end - p < 2) {
        return Fail("RLE data truncated");
      }
      x += p[0];
      row += p[1];
      p += 2;
    } else {
      const std::size_t bytes = rle8 ? value : (value + 1) / 2;
      const std::size_t padded = bytes + bytes % 2;
      if (static_cast<std::size_t>(end - p) < padded) {
        return Fail("RLE data truncated");
      }
      for (unsigned i = 0; i < value; ++i) {
        put(rle8 ? p[i] : (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F));
      }
      p += padded;
    }
    if (row < m_rows) {
      line = Line(image, row);
    }
  }
  return true;
}

void Put16(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t value) {
  Put16(p, value);
  Put16(p + 2, value >> 16);
}

}  // namespace

QImage DecodeBmp(const std::uint8_t* data, std::size_t size, QString* error) {
  Decoder decoder(data, size);
  QImage image = decoder.Decode();
  if (image.isNull() && error != nullptr) {
    *error = QString::fromLatin1(decoder.Reason());
  }
  return image;
}

std::vector<std::uint8_t> EncodeBmp24(const QImage& image) {
  if (image.isNull()) {
    return {};
  }
  // Non-premultiplied, so dropping alpha keeps each pixel's own colour.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) {
    return {};
  }
  const std::size_t width = static_cast<std::size_t>(argb.width());
  const std::size_t height = static_cast<std::size_t>(argb.height());
  const std::uint64_t rowBytes = (std::uint64_t{width} * 3 + 3) / 4 * 4;
  const std::uint64_t pixelBytes = rowBytes * height;
  const std::uint64_t headersSize = kFileHeaderSize + kInfoHeaderSize;
  if (headersSize + pixelBytes > std::numeric_limits<std::uint32_t>::max()) {
    return {};
  }
  std::vector<std::uint8_t> file(headersSize + pixelBytes, 0);
  std::uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, static_cast<std::uint32_t>(file.size()));
  Put32(p + 10, static_cast<std::uint32_t>(headersSize));
  p += kFileHeaderSize;
  Put32(p, kInfoHeaderSize);
  Put32(p + 4, static_cast<std::uint32_t>(width));
  Put32(p + 8, static_cast<std::uint32_t>(height));
  Put16(p + 12, 1);
  Put16(p + 14, 24);
  Put32(p + 16, kRgb);
  Put32(p + 20, static_cast<std::uint32_t>(pixelBytes));
  p += kInfoHeaderSize;
  for (std::size_t y = height; y-- > 0; p += rowBytes) {
    const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(static_cast<int>(y)));
    std::uint8_t* dst = p;
    for (std::size_t x = 0; x < width; ++x) {
      *dst++ = static_cast<std::uint8_t>(qBlue(src[x]));
      *dst++ = static_cast<std::uint8_t>(qGreen(src[x]));
      *dst++ = static_cast<std::uint8_t>(qRed(src[x]));
    }
  }
  return file;
}

}  // namespace model
