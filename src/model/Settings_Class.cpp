#include "model/Settings_Class.h"

#include "model/Constant_Class.h"
#include "model/DataNew_Class.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Support_FileName.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace model {

namespace {

constexpr std::int32_t kCurrentVersion = 800;
constexpr std::int32_t kOldestLegacyVersion = 500;
constexpr std::int32_t kNewestLegacyVersion = 702;

// The settings' pictures are 24-bit: whatever a file held, alpha plays no part.
QImage As24Bit(const QImage& image) {
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QByteArray ToByteArray(const CStream& str) {
  return QByteArray(reinterpret_cast<const char*>(str.Data()), static_cast<qsizetype>(str.Size()));
}

// Whether `count` items of at least `itemSize` bytes each can still follow.
bool CountFits(std::int32_t count, std::size_t itemSize, const CStream& str) {
  return count >= 0 && static_cast<std::size_t>(count) <= str.Remaining() / itemSize;
}

void ClampToRanges(CGameSettings& g) {
  g.scale = std::clamp(g.scale, -1, 999);
  g.colordepth = std::clamp(g.colordepth, 0, 2);
  g.resolution = std::clamp(g.resolution, 0, 6);
  g.frequency = std::clamp(g.frequency, 0, 5);
  g.priority = std::clamp(g.priority, 0, 2);
  g.loadbarmode = std::clamp(g.loadbarmode, 0, 2);
  g.loadalpha = std::clamp(g.loadalpha, 0, 255);
  for (std::int32_t* number :
       {&g.versionmajor, &g.versionminor, &g.versionrelease, &g.versionbuild}) {
    *number = std::clamp(*number, 0, 99);
  }
}

// Every field of the current layout. The executable form cannot tell the default bar images
// from the user's own, so a game's bar comes back as mode 2 with the images it shows; its
// loading image always shows.
void ReadFields(CStream& s, CGameSettings& g, bool exemode) {
  g.fullscreen = s.ReadBoolean();
  g.interpolate = s.ReadBoolean();
  g.noborder = s.ReadBoolean();
  g.showcursor = s.ReadBoolean();
  g.scale = s.ReadInteger();
  g.sizeable = s.ReadBoolean();
  g.stayontop = s.ReadBoolean();
  g.windowcolor = platform::TColor::FromInt32(s.ReadInteger());
  g.setresolution = s.ReadBoolean();
  g.colordepth = s.ReadInteger();
  g.resolution = s.ReadInteger();
  g.frequency = s.ReadInteger();
  g.nobuttons = s.ReadBoolean();
  g.displayflags = s.ReadInteger();
  g.noscreensaver = s.ReadBoolean();
  g.keyscreenmode = s.ReadBoolean();
  g.keyhelp = s.ReadBoolean();
  g.keyquit = s.ReadBoolean();
  g.keysaveload = s.ReadBoolean();
  g.keyscreenshot = s.ReadBoolean();
  g.closeasesc = s.ReadBoolean();
  g.priority = s.ReadInteger();
  g.freeze = s.ReadBoolean();
  if (exemode) {
    g.loadbarmode = s.ReadBoolean() ? 2 : 0;
  } else {
    g.loadbarmode = s.ReadInteger();
  }
  if (g.loadbarmode == 2) {
    g.backimage = As24Bit(s.ReadBitmap());
    g.frontimage = As24Bit(s.ReadBitmap());
  }
  g.showloadimage = exemode || s.ReadBoolean();
  if (g.showloadimage) {
    g.loadimage = As24Bit(s.ReadBitmap());
  }
  g.loadtransparent = s.ReadBoolean();
  g.loadalpha = s.ReadInteger();
  g.scaleprogress = s.ReadBoolean();
  if (!exemode) {
    g.gameicon = ToByteArray(s.ReadStream());
  }
  g.displayerrors = s.ReadBoolean();
  g.writeerrors = s.ReadBoolean();
  g.aborterrors = s.ReadBoolean();
  g.errorflags = s.ReadInteger();
  if (exemode) {
    return;
  }
  g.author = s.ReadString();
  g.version = s.ReadString();
  g.lastchanged = s.ReadReal();
  g.information = s.ReadString();
  g.versionmajor = s.ReadInteger();
  g.versionminor = s.ReadInteger();
  g.versionrelease = s.ReadInteger();
  g.versionbuild = s.ReadInteger();
  g.versioncompany = s.ReadString();
  g.versionproduct = s.ReadString();
  g.versioncopyright = s.ReadString();
  g.versiondescription = s.ReadString();
  g.settingschanged = s.ReadReal();
}

void WriteFields(CStream& s, const CGameSettings& g, bool exemode) {
  s.WriteBoolean(g.fullscreen);
  s.WriteBoolean(g.interpolate);
  s.WriteBoolean(g.noborder);
  s.WriteBoolean(g.showcursor);
  s.WriteInteger(g.scale);
  s.WriteBoolean(g.sizeable);
  s.WriteBoolean(g.stayontop);
  s.WriteInteger(g.windowcolor.ToInt32());
  s.WriteBoolean(g.setresolution);
  s.WriteInteger(g.colordepth);
  s.WriteInteger(g.resolution);
  s.WriteInteger(g.frequency);
  s.WriteBoolean(g.nobuttons);
  s.WriteInteger(g.displayflags);
  s.WriteBoolean(g.noscreensaver);
  s.WriteBoolean(g.keyscreenmode);
  s.WriteBoolean(g.keyhelp);
  s.WriteBoolean(g.keyquit);
  s.WriteBoolean(g.keysaveload);
  s.WriteBoolean(g.keyscreenshot);
  s.WriteBoolean(g.closeasesc);
  s.WriteInteger(g.priority);
  s.WriteBoolean(g.freeze);
  // Whether the bar images follow depends on the mode written, so a mode outside 0..2 must not
  // reach the stream: it would leave readers one or two Bitmaps out of step.
  const std::int32_t barmode = std::clamp(g.loadbarmode, 0, 2);
  if (exemode) {
    s.WriteBoolean(barmode > 0);
    if (barmode == 1) {
      s.WriteBitmap(CGameSettings::DefaultBackImage());
      s.WriteBitmap(CGameSettings::DefaultFrontImage());
    }
  } else {
    s.WriteInteger(barmode);
  }
  if (barmode == 2) {
    s.WriteBitmap(g.backimage);
    s.WriteBitmap(g.frontimage);
  }
  if (exemode) {
    s.WriteBitmap(g.showloadimage ? g.loadimage : CGameSettings::DefaultLoadImage());
  } else {
    s.WriteBoolean(g.showloadimage);
    if (g.showloadimage) {
      s.WriteBitmap(g.loadimage);
    }
  }
  s.WriteBoolean(g.loadtransparent);
  s.WriteInteger(g.loadalpha);
  s.WriteBoolean(g.scaleprogress);
  if (!exemode) {
    s.WriteStream(CStream(g.gameicon.constData(), static_cast<std::size_t>(g.gameicon.size())));
  }
  s.WriteBoolean(g.displayerrors);
  s.WriteBoolean(g.writeerrors);
  s.WriteBoolean(g.aborterrors);
  s.WriteInteger(g.errorflags);
  if (exemode) {
    return;
  }
  s.WriteString(g.author);
  s.WriteString(g.version);
  s.WriteReal(g.lastchanged);
  s.WriteString(g.information);
  s.WriteInteger(g.versionmajor);
  s.WriteInteger(g.versionminor);
  s.WriteInteger(g.versionrelease);
  s.WriteInteger(g.versionbuild);
  s.WriteString(g.versioncompany);
  s.WriteString(g.versionproduct);
  s.WriteString(g.versioncopyright);
  s.WriteString(g.versiondescription);
  s.WriteReal(g.settingschanged);
}

// Older files: a marker Integer, -1 for none, otherwise a compressed BMP file.
QImage ReadLegacyBitmap(CStream& s) {
  if (s.ReadInteger() == -1) {
    return QImage();
  }
  const CStream bmp = s.ReadStreamC();
  return As24Bit(DecodeBmp(bmp.Data(), bmp.Size()));
}

// What the layouts before 800 carried besides the settings, applied only once the whole section
// has been read.
struct LegacyLists {
  std::optional<std::vector<CConstants::Constant>> constants;
  std::optional<std::vector<std::unique_ptr<CDataFile>>> includedFiles;
};

// Old projects name paths on the machine they were made on. Only the text is taken: a file
// from elsewhere must not make loading look at this machine's files (and carry what it found
// into the next save). The file is read when a game is built, which names it when it is missing.
std::unique_ptr<CDataFile> ReferencedFile(const QString& path) {
  auto file = std::make_unique<CDataFile>();
  file->s_origname = path;
  file->s_exists = true;
  file->s_filename = platform::ExtractFileName(path);
  return file;
}

// The inline layouts 500..702; `v` is known to lie in that range. What a version does not store
// keeps its new-project value. False on an impossible count.
bool ReadLegacyFields(CStream& s, std::int32_t v, CGameSettings& g, LegacyLists& lists) {
  g.fullscreen = s.ReadBoolean();
  if (v >= 600) {
    g.interpolate = s.ReadBoolean();
  }
  g.noborder = s.ReadBoolean();
  g.showcursor = s.ReadBoolean();
  g.scale = s.ReadInteger();
  if (v >= 540) {
    g.sizeable = s.ReadBoolean();
    g.stayontop = s.ReadBoolean();
    g.windowcolor = platform::TColor::FromInt32(s.ReadInteger());
  } else {
    s.ReadInteger();
    s.ReadBoolean();
  }
  g.setresolution = s.ReadBoolean();
  if (v < 540) {
    s.ReadBoolean();
  }
  g.colordepth = s.ReadInteger();
  g.resolution = s.ReadInteger();
  g.frequency = s.ReadInteger();
  if (v < 540) {
    // These indices meant other lists before 540.
    g.colordepth = 0;
    g.resolution = 0;
    g.frequency = 0;
    s.ReadBoolean();
    s.ReadBoolean();
  }
  g.nobuttons = s.ReadBoolean();
  if (v >= 542) {
    g.displayflags = s.ReadInteger();
  }
  g.keyscreenmode = s.ReadBoolean();
  g.keyhelp = s.ReadBoolean();
  g.keyquit = s.ReadBoolean();
  g.keysaveload = s.ReadBoolean();
  if (v >= 701) {
    g.keyscreenshot = s.ReadBoolean();
  }
  if (v >= 620) {
    g.closeasesc = s.ReadBoolean();
  }
  if (v >= 520) {
    g.priority = s.ReadInteger();
  }
  if (v < 540) {
    s.ReadBoolean();
    s.ReadBoolean();
  }
  g.freeze = s.ReadBoolean();
  g.loadbarmode = s.ReadInteger();
  if (g.loadbarmode == 2) {
    g.backimage = ReadLegacyBitmap(s);
    g.frontimage = ReadLegacyBitmap(s);
  }
  g.showloadimage = s.ReadBoolean();
  if (g.showloadimage) {
    g.loadimage = ReadLegacyBitmap(s);
  }
  if (v >= 510) {
    g.loadtransparent = s.ReadBoolean();
    g.loadalpha = s.ReadInteger();
    g.scaleprogress = s.ReadBoolean();
  }
  g.gameicon = ToByteArray(s.ReadStream());
  g.displayerrors = s.ReadBoolean();
  g.writeerrors = s.ReadBoolean();
  g.aborterrors = s.ReadBoolean();
  g.errorflags = s.ReadBoolean() ? 1 : 0;
  g.author = s.ReadString();
  g.version = v < 700 ? QString::number(s.ReadInteger()) : s.ReadString();
  g.lastchanged = s.ReadReal();
  g.information = s.ReadString();

  if (v >= 530) {
    const std::int32_t count = s.ReadInteger();
    if (!CountFits(count, 8, s)) {
      return false;
    }
    auto& constants = lists.constants.emplace();
    for (std::int32_t i = 0; i < count; ++i) {
      QString name = s.ReadString();
      QString value = s.ReadString();
      constants.push_back({std::move(name), std::move(value)});
    }
  }
  if (v >= 702) {
    g.versionmajor = s.ReadInteger();
    g.versionminor = s.ReadInteger();
    g.versionrelease = s.ReadInteger();
    g.versionbuild = s.ReadInteger();
    g.versioncompany = s.ReadString();
    g.versionproduct = s.ReadString();
    g.versioncopyright = s.ReadString();
    g.versiondescription = s.ReadString();
  }
  if (v >= 541 && v <= 619) {
    const std::int32_t count = s.ReadInteger();
    if (!CountFits(count, 4, s)) {
      return false;
    }
    std::vector<QString> paths;
    for (std::int32_t i = 0; i < count; ++i) {
      paths.push_back(s.ReadString());
    }
    const std::int32_t exportMode = s.ReadInteger();
    const bool overwrite = s.ReadBoolean();
    const bool removeEnd = s.ReadBoolean();
    auto& files = lists.includedFiles.emplace();
    for (const QString& path : paths) {
      auto file = ReferencedFile(path);
      if (exportMode == 1) {
        file->s_exportaction = 1;
      }
      file->s_overwrite = overwrite;
      file->s_removeend = removeEnd;
      files.push_back(std::move(file));
    }
  }
  return true;
}

// The built-in pictures are drawn here, pixel by pixel, so that they come out the same on
// every machine without image files to ship.

struct Rgb {
  int r, g, b;
};

QRgb Mix(Rgb from, Rgb to, int step, int steps) {
  const auto channel = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
  return qRgb(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b));
}

QImage Draw(int width, int height, QImage::Format format,
            const std::function<QRgb(int x, int y)>& pixel) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      line[x] = pixel(x, y);
    }
  }
  return image;
}

// Whether the pixel centre (x + 0.5, y + 0.5) lies in the rounded square from `low` to `high`.
bool InRoundedSquare(int x, int y, double low, double high, double radius) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  const double dx = std::max({low + radius - cx, 0.0, cx - (high - radius)});
  const double dy = std::max({low + radius - cy, 0.0, cy - (high - radius)});
  return cx >= low && cx <= high && cy >= low && cy <= high && dx * dx + dy * dy <= radius * radius;
}

// Whether the pixel centre lies in the triangle pointing right with its back edge at `left` from
// `top` to `bottom` and its tip at `tip`.
bool InPlayTriangle(int x, int y, double left, double top, double bottom, double tip) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  const double middle = (top + bottom) / 2;
  const double reach = (tip - left) * (1 - std::abs(cy - middle) / ((bottom - top) / 2));
  return cy >= top && cy <= bottom && cx >= left && cx <= left + reach;
}

QRgb IconPixel(int x, int y) {
  constexpr Rgb kTop{0x3A, 0x8E, 0xE6};
  constexpr Rgb kBottom{0x1B, 0x3F, 0x9C};
  if (!InRoundedSquare(x, y, 1, 31, 6)) {
    return qRgba(0, 0, 0, 0);
  }
  if (!InRoundedSquare(x, y, 2, 30, 5)) {
    return qRgb(0x10, 0x24, 0x5C);
  }
  if (InPlayTriangle(x, y, 11, 8, 24, 24)) {
    return qRgb(0xFF, 0xFF, 0xFF);
  }
  return Mix(kTop, kBottom, y, 31);
}

void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// An .ico file with one 32x32 image of 32 bits: icon directory, directory entry, then the
// image as a BMP info header of double height, the colour rows and the AND mask rows, both
// bottom-up. The mask marks the fully transparent pixels for readers that ignore alpha.
QByteArray BuildDefaultIcon() {
  constexpr int kSize = 32;
  constexpr std::uint32_t kHeaderSize = 40;
  constexpr std::uint32_t kColourSize = kSize * kSize * 4;
  constexpr std::uint32_t kMaskSize = kSize * kSize / 8;
  constexpr std::uint32_t kImageOffset = 6 + 16;
  const QImage pixels = Draw(kSize, kSize, QImage::Format_ARGB32, IconPixel);

  QByteArray ico;
  AppendLittleEndian(ico, 0, 2);  // reserved
  AppendLittleEndian(ico, 1, 2);  // an icon, not a cursor
  AppendLittleEndian(ico, 1, 2);  // one image
  AppendLittleEndian(ico, kSize, 1);
  AppendLittleEndian(ico, kSize, 1);
  AppendLittleEndian(ico, 0, 1);  // no palette
  AppendLittleEndian(ico, 0, 1);
  AppendLittleEndian(ico, 1, 2);   // planes
  AppendLittleEndian(ico, 32, 2);  // bits per pixel
  AppendLittleEndian(ico, kHeaderSize + kColourSize + kMaskSize, 4);
  AppendLittleEndian(ico, kImageOffset, 4);

  AppendLittleEndian(ico, kHeaderSize, 4);
  AppendLittleEndian(ico, kSize, 4);
  AppendLittleEndian(ico, 2 * kSize, 4);
  AppendLittleEndian(ico, 1, 2);
  AppendLittleEndian(ico, 32, 2);
  AppendLittleEndian(ico, 0, 4);  // uncompressed
  AppendLittleEndian(ico, kColourSize + kMaskSize, 4);
  for (int i = 0; i < 4; ++i) {
    AppendLittleEndian(ico, 0, 4);  // resolution and palette counts
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; ++x) {
      AppendLittleEndian(ico, pixels.pixel(x, y), 4);
    }
  }
  for (int y = kSize - 1; y >= 0; --y) {
    std::uint32_t row = 0;
    for (int x = 0; x < kSize; ++x) {
      if (qAlpha(pixels.pixel(x, y)) == 0) {
        row |= 0x80000000u >> x;
      }
    }
    // Mask rows are big-endian bit strings: the leftmost pixel is the top bit of the first byte.
    for (int shift = 24; shift >= 0; shift -= 8) {
      AppendLittleEndian(ico, row >> shift, 1);
    }
  }
  return ico;
}

// A progress bar picture: a one-pixel frame around a top-to-bottom gradient.
QImage DrawBar(Rgb frame, Rgb top, Rgb bottom) {
  constexpr int kWidth = 240;
  constexpr int kHeight = 16;
  return Draw(kWidth, kHeight, QImage::Format_RGB32, [&](int x, int y) {
    if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
      return qRgb(frame.r, frame.g, frame.b);
    }
    return Mix(top, bottom, y - 1, kHeight - 3);
  });
}

QImage DrawLoadImage() {
  constexpr int kWidth = 320;
  constexpr int kHeight = 120;
  return Draw(kWidth, kHeight, QImage::Format_RGB32, [](int x, int y) {
    if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) {
      return qRgb(0x5A, 0x7C, 0xB0);
    }
    if (InPlayTriangle(x, y, 136, 28, 92, 192)) {
      return qRgb(0xE8, 0xEE, 0xF6);
    }
    return Mix({0x20, 0x28, 0x38}, {0x10, 0x14, 0x1C}, y, kHeight - 1);
  });
}

}  // namespace

void CGameSettings::Clear() {
  *this = CGameSettings();
}

bool CGameSettings::ReadSection(CStream& str, CConstants& constants,
                                CIncludedFiles& includedFiles) {
  CGameSettings loaded;
  LegacyLists lists;
  const std::int32_t v = str.ReadInteger();
  if (v >= kCurrentVersion) {
    // Later versions may add fields at the end; what this version knows is all it reads.
    CStream body = str.ReadStreamC();
    ReadFields(body, loaded, false);
  } else if (v >= kOldestLegacyVersion && v <= kNewestLegacyVersion) {
    if (!ReadLegacyFields(str, v, loaded, lists)) {
      return false;
    }
  } else {
    return false;
  }
  ClampToRanges(loaded);

  *this = std::move(loaded);
  if (lists.constants) {
    constants.ReplaceAll(std::move(*lists.constants));
    constants.SetTime(platform::Now());
    constants.SetChanged(false);
  }
  if (lists.includedFiles) {
    includedFiles.Clear();
    for (auto& file : *lists.includedFiles) {
      includedFiles.Append(std::move(file));
    }
    includedFiles.SetChanged(false);
  }
  return true;
}

bool CGameSettings::ReadExeSection(CStream& str) {
  CGameSettings loaded;
  if (str.ReadInteger() != kCurrentVersion) {
    return false;
  }
  CStream body = str.ReadStreamC();
  ReadFields(body, loaded, true);
  ClampToRanges(loaded);
  *this = std::move(loaded);
  return true;
}

bool CGameSettings::WriteSection(CStream& str, bool exemode) {
  if (!exemode) {
    lastchanged = platform::Now();
  }
  CStream body;
  WriteFields(body, *this, exemode);
  str.WriteInteger(kCurrentVersion);
  str.WriteStreamC(std::move(body));
  return true;
}

void CGameSettings::MarkChanged() {
  settingschanged = platform::Now();
  m_changed = true;
}

QByteArray CGameSettings::DefaultGameIcon() {
  static const QByteArray icon = BuildDefaultIcon();
  return icon;
}

QImage CGameSettings::DefaultBackImage() {
  static const QImage image = DrawBar({0x90, 0x90, 0x90}, {0x38, 0x38, 0x38}, {0x24, 0x24, 0x24});
  return image;
}

QImage CGameSettings::DefaultFrontImage() {
  static const QImage image = DrawBar({0x1E, 0x5A, 0x28}, {0x7C, 0xE0, 0x6A}, {0x2E, 0x9A, 0x3C});
  return image;
}

QImage CGameSettings::DefaultLoadImage() {
  static const QImage image = DrawLoadImage();
  return image;
}

}  // namespace model
