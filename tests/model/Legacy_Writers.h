/*
 * WriteBody and CurrentSection write the current layout: version 800 ahead of a body passed
 * through WriteStreamC, in project or executable form. LegacySection writes the older inline
 * layouts 500 to 702 straight after the version, each field gated on it, with pictures going
 * through WriteLegacyBitmap. Fields pairs every setting with the first layout that stores it and a
 * Text rendering of its value, so settings read back can be compared one by one against Sample.
 */
#pragma once

// Test-only writers of every layout of the game settings, written from the tables and kept apart
// from the production writer, with the means to compare settings field by field. Shared by the
// tests of the settings section and of whole project files.

#include "model/Constant_Class.h"
#include "model/Settings_Class.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace model::legacy_writers {

// Each overload renders one field type as text, so settings compare by string equality and a
// mismatch prints readably; FIELD picks the overload by the member's type.
inline QString Text(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString Text(std::int32_t value) {
  return QString::number(value);
}
// Colours print as their value in hexadecimal, without padding.
inline QString Text(platform::TColor value) {
  return QString::number(value.Value(), 16);
}
// Seventeen significant digits give distinct doubles distinct text, so two reals match as strings
// only when they are equal as numbers.
inline QString Text(double value) {
  return QString::number(value, 'g', 17);
}
// The quotes keep leading and trailing spaces, and an empty string, visible in failure messages.
inline QString Text(const QString& value) {
  return QStringLiteral("\"%1\"").arg(value);
}
inline QString Text(const QByteArray& value) {
  return QString::fromLatin1(value.toHex());
}
// Size and a digest of the colours; alpha plays no part in the settings' pictures.
inline QString Text(const QImage& value) {
  // A null image prints as none, which never equals a real image's text since that starts with its
  // size.
  if (value.isNull()) {
    return QStringLiteral("none");
  }
  // Converting first gives every source format four bytes per pixel; hashing only width times 4
  // bytes of each scan line leaves any line padding out of the digest.
  const QImage rgb = value.convertToFormat(QImage::Format_RGB32);
  QCryptographicHash hash(QCryptographicHash::Md5);
  for (int y = 0; y < rgb.height(); ++y) {
    hash.addData(
        QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
  }
  return QStringLiteral("%1x%2 %3")
      .arg(rgb.width())
      .arg(rgb.height())
      .arg(QString::fromLatin1(hash.result().toHex()));
}

// Used as since, 800 lies above 702, the newest inline layout, so no older layout counts as
// storing such a field.
inline constexpr int kCurrentOnly = 800;

// Each field with the first older layout that stores it.
struct Field {
  const char* name;
  // A layout numbered below this does not carry the field.
  int since;
  // Renders the field of a settings object through the Text overload for its type.
  std::function<QString(const CGameSettings&)> text;
};

// Stringizes the member for messages and wraps Text of that member in a lambda; it is undefined
// after Fields so includers never see it.
#define FIELD(member, since)                                              \
  Field {                                                                 \
#member, since, [](const CGameSettings& g) { return Text(g.member); } \
  }

inline const std::vector<Field>& Fields() {
  // A function-local static, built on the first call and shared by every caller; the order follows
  // the fields of WriteBody.
  static const std::vector<Field> fields = {
      FIELD(fullscreen, 500),
      FIELD(interpolate, 600),
      FIELD(noborder, 500),
      FIELD(showcursor, 500),
      FIELD(scale, 500),
      FIELD(sizeable, 540),
      FIELD(stayontop, 540),
      FIELD(windowcolor, 540),
      FIELD(setresolution, 500),
      // Stored since 500, but read back as "no change" before 540.
      FIELD(colordepth, 540),
      FIELD(resolution, 540),
      FIELD(frequency, 540),
      FIELD(nobuttons, 500),
      FIELD(displayflags, 542),
      FIELD(noscreensaver, kCurrentOnly),
      FIELD(keyscreenmode, 500),
      FIELD(keyhelp, 500),
      FIELD(keyquit, 500),
      FIELD(keysaveload, 500),
      FIELD(keyscreenshot, 701),
      FIELD(closeasesc, 620),
      FIELD(priority, 520),
      FIELD(freeze, 500),
      FIELD(loadbarmode, 500),
      FIELD(backimage, 500),
      FIELD(frontimage, 500),
      FIELD(showloadimage, 500),
      FIELD(loadimage, 500),
      FIELD(loadtransparent, 510),
      FIELD(loadalpha, 510),
      FIELD(scaleprogress, 510),
      FIELD(gameicon, 500),
      FIELD(displayerrors, 500),
      FIELD(writeerrors, 500),
      FIELD(aborterrors, 500),
      FIELD(errorflags, 500),
      FIELD(author, 500),
      FIELD(version, 500),
      FIELD(lastchanged, 500),
      FIELD(information, 500),
      FIELD(versionmajor, 702),
      FIELD(versionminor, 702),
      FIELD(versionrelease, 702),
      FIELD(versionbuild, 702),
      FIELD(versioncompany, 702),
      FIELD(versionproduct, 702),
      FIELD(versioncopyright, 702),
      FIELD(versiondescription, 702),
      FIELD(settingschanged, kCurrentOnly),
  };
  return fields;
}

#undef FIELD

// The pixels depend on position and seed, so the three pictures of Sample differ; qRgb keeps only
// the low eight bits of each channel, so larger values wrap.
inline QImage Picture(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, qRgb(seed * 40 + x * 17, y * 60 + seed, (x + y) * 30));
    }
  }
  return image;
}

// Every field away from its new-project value, and inside the range the editor allows.
inline CGameSettings Sample() {
  CGameSettings g;
  g.fullscreen = true;
  g.interpolate = true;
  g.noborder = true;
  g.showcursor = false;
  g.scale = 150;
  g.sizeable = true;
  g.stayontop = true;
  g.windowcolor = platform::TColor(0x12, 0x34, 0x56);
  g.setresolution = true;
  g.colordepth = 2;
  g.resolution = 4;
  g.frequency = 3;
  g.nobuttons = true;
  // With the high bit set the stored int32 is negative, so its sign has to survive writing and
  // reading.
  g.displayflags = static_cast<std::int32_t>(0x80000005u);
  g.noscreensaver = false;
  g.keyscreenmode = false;
  g.keyhelp = false;
  g.keyquit = false;
  g.keysaveload = false;
  g.keyscreenshot = false;
  g.closeasesc = false;
  g.priority = 2;
  g.freeze = true;
  g.loadbarmode = 2;
  g.backimage = Picture(5, 2, 1);
  g.frontimage = Picture(5, 2, 2);
  g.showloadimage = true;
  g.loadimage = Picture(3, 4, 3);
  g.loadtransparent = true;
  g.loadalpha = 128;
  g.scaleprogress = false;
  // Not an icon any decoder accepts: it must come back byte for byte all the same.
  g.gameicon = QByteArray("\x00\x00\x01\x00 not really an icon", 24);
  g.displayerrors = false;
  g.writeerrors = true;
  g.aborterrors = true;
  g.errorflags = 1;
  g.author = QString::fromUtf8(
      "Ann \xC3\x9C"
      "ser");
  // A numeric text, since layouts below 700 store the version as an integer: 123 goes out as the
  // number 123.
  g.version = QStringLiteral("123");
  g.lastchanged = 45000.25;
  // A CR LF pair inside the text checks that line breaks survive within strings.
  g.information = QStringLiteral("First line\r\nSecond line");
  g.versionmajor = 7;
  g.versionminor = 8;
  g.versionrelease = 9;
  g.versionbuild = 99;
  g.versioncompany = QStringLiteral("Company");
  g.versionproduct = QStringLiteral("Product");
  g.versioncopyright = QStringLiteral("(c) 2024");
  g.versiondescription = QStringLiteral("Description");
  g.settingschanged = 44000.5;
  return g;
}

// The fields of the current layout; the executable form with its differences. Values are
// written as they are, out-of-range ones included.
inline void WriteBody(CStream& s, const CGameSettings& g, bool exemode) {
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
  // In the executable form loadbarmode shrinks to a boolean. Mode 1 writes the default bar
  // pictures, mode 2 the project's own, mode 0 none. The load image is always written, with the
  // default standing in when showloadimage is off.
  if (exemode) {
    s.WriteBoolean(g.loadbarmode > 0);
    if (g.loadbarmode == 1) {
      s.WriteBitmap(CGameSettings::DefaultBackImage());
      s.WriteBitmap(CGameSettings::DefaultFrontImage());
    } else if (g.loadbarmode == 2) {
      s.WriteBitmap(g.backimage);
      s.WriteBitmap(g.frontimage);
    }
    s.WriteBitmap(g.showloadimage ? g.loadimage : CGameSettings::DefaultLoadImage());
  } else {
    // The project form keeps the mode as an integer. It writes bars only for mode 2 and the load
    // image only when shown, so a reader must check these values before expecting pictures.
    s.WriteInteger(g.loadbarmode);
    if (g.loadbarmode == 2) {
      s.WriteBitmap(g.backimage);
      s.WriteBitmap(g.frontimage);
    }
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
  // The executable form ends after the error settings; the icon, author, version strings and both
  // reals appear only in the project form.
  if (exemode) {
    return;
  }
  s.WriteString(g.author);
  s.WriteString(g.version);
  s.WriteReal(g.lastchanged);
  s.WriteString(g.information);
  for (const std::int32_t number :
       {g.versionmajor, g.versionminor, g.versionrelease, g.versionbuild}) {
    s.WriteInteger(number);
  }
  for (const QString& text :
       {g.versioncompany, g.versionproduct, g.versioncopyright, g.versiondescription}) {
    s.WriteString(text);
  }
  s.WriteReal(g.settingschanged);
}

// A different v writes the current body under another version number.
inline CStream CurrentSection(const CGameSettings& g, std::int32_t v = 800) {
  CStream body;
  WriteBody(body, g, false);
  CStream section;
  section.WriteInteger(v);
  section.WriteStreamC(body);
  return section;
}

// What the older layouts carry besides the settings, and the markers of their bitmaps.
struct LegacyExtras {
  // Non-empty by default, so readers of layouts from 530 (constants) and 541 to 619 (include
  // paths) must step over real strings.
  std::vector<CConstants::Constant> constants = {{"width", "640"}, {"title", "\"Ann\""}};
  std::vector<QString> includePaths = {"C:\\games\\music.mid", "levels/one.txt"};
  std::int32_t exportMode = 1;
  bool overwrite = true;
  bool removeEnd = false;
  // Written before each present image; a null image gets -1 instead.
  std::int32_t imageMarker = 0;
  // Replaces the BMP file of every image written, to store pictures that cannot be decoded.
  QByteArray imageBytes;
};

// A null image writes only -1. Otherwise the marker is followed, through WriteStreamC, by
// imageBytes when set or else by the image encoded by EncodeBmp24.
inline void WriteLegacyBitmap(CStream& s, const QImage& image, const LegacyExtras& x) {
  if (image.isNull()) {
    s.WriteInteger(-1);
    return;
  }
  s.WriteInteger(x.imageMarker);
  if (!x.imageBytes.isEmpty()) {
    s.WriteStreamC(
        CStream(x.imageBytes.constData(), static_cast<std::size_t>(x.imageBytes.size())));
    return;
  }
  const std::vector<std::uint8_t> bmp = EncodeBmp24(image);
  s.WriteStreamC(CStream(bmp.data(), bmp.size()));
}

// The inline layouts 500..702. Fields a version ignores get values that would show if read.
inline CStream LegacySection(std::int32_t v, const CGameSettings& g, const LegacyExtras& x = {}) {
  CStream s;
  // Unlike CurrentSection, the fields follow the version directly in the same stream, with no
  // nested body.
  s.WriteInteger(v);
  s.WriteBoolean(g.fullscreen);
  if (v >= 600) {
    s.WriteBoolean(g.interpolate);
  }
  s.WriteBoolean(g.noborder);
  s.WriteBoolean(g.showcursor);
  s.WriteInteger(g.scale);
  if (v >= 540) {
    s.WriteBoolean(g.sizeable);
    s.WriteBoolean(g.stayontop);
    s.WriteInteger(g.windowcolor.ToInt32());
  } else {
    // Below 540 an integer and a boolean fill the slots where sizeable, stayontop and windowcolor
    // sit later.
    s.WriteInteger(0x00ABCDEF);
    s.WriteBoolean(true);
  }
  s.WriteBoolean(g.setresolution);
  // Below 540 an extra boolean sits between setresolution and colordepth, and two more follow
  // frequency.
  if (v < 540) {
    s.WriteBoolean(true);
  }
  s.WriteInteger(g.colordepth);
  s.WriteInteger(g.resolution);
  s.WriteInteger(g.frequency);
  if (v < 540) {
    s.WriteBoolean(true);
    s.WriteBoolean(true);
  }
  s.WriteBoolean(g.nobuttons);
  if (v >= 542) {
    // noscreensaver, which WriteBody puts after displayflags, is in none of these layouts.
    s.WriteInteger(g.displayflags);
  }
  s.WriteBoolean(g.keyscreenmode);
  s.WriteBoolean(g.keyhelp);
  s.WriteBoolean(g.keyquit);
  s.WriteBoolean(g.keysaveload);
  // The key settings come in this order: keyscreenshot from 701, closeasesc from 620, priority
  // from 520.
  if (v >= 701) {
    s.WriteBoolean(g.keyscreenshot);
  }
  if (v >= 620) {
    s.WriteBoolean(g.closeasesc);
  }
  if (v >= 520) {
    s.WriteInteger(g.priority);
  }
  if (v < 540) {
    s.WriteBoolean(true);
    s.WriteBoolean(true);
  }
  s.WriteBoolean(g.freeze);
  // Here loadbarmode stays an integer in every version, with bar pictures only for mode 2.
  s.WriteInteger(g.loadbarmode);
  if (g.loadbarmode == 2) {
    WriteLegacyBitmap(s, g.backimage, x);
    WriteLegacyBitmap(s, g.frontimage, x);
  }
  s.WriteBoolean(g.showloadimage);
  if (g.showloadimage) {
    WriteLegacyBitmap(s, g.loadimage, x);
  }
  if (v >= 510) {
    s.WriteBoolean(g.loadtransparent);
    s.WriteInteger(g.loadalpha);
    s.WriteBoolean(g.scaleprogress);
  }
  // The icon goes through WriteStream in every inline layout, apart from the pictures, which use
  // WriteLegacyBitmap.
  s.WriteStream(CStream(g.gameicon.constData(), static_cast<std::size_t>(g.gameicon.size())));
  s.WriteBoolean(g.displayerrors);
  s.WriteBoolean(g.writeerrors);
  s.WriteBoolean(g.aborterrors);
  // Only the lowest bit of errorflags is stored, as a boolean, so any higher bits are lost in
  // these layouts.
  s.WriteBoolean((g.errorflags & 1) != 0);
  s.WriteString(g.author);
  if (v < 700) {
    // QString::toInt gives 0 for a non-numeric version, so only numeric text like 123 comes back
    // from these layouts.
    s.WriteInteger(g.version.toInt());
  } else {
    s.WriteString(g.version);
  }
  s.WriteReal(g.lastchanged);
  s.WriteString(g.information);
  if (v >= 530) {
    // From 530 a count precedes the name and value string pairs of the constants.
    s.WriteInteger(static_cast<std::int32_t>(x.constants.size()));
    for (const auto& constant : x.constants) {
      s.WriteString(constant.name);
      s.WriteString(constant.value);
    }
  }
  if (v >= 702) {
    s.WriteInteger(g.versionmajor);
    s.WriteInteger(g.versionminor);
    s.WriteInteger(g.versionrelease);
    s.WriteInteger(g.versionbuild);
    s.WriteString(g.versioncompany);
    s.WriteString(g.versionproduct);
    s.WriteString(g.versioncopyright);
    s.WriteString(g.versiondescription);
  }
  // Only 541 to 619 end with the include paths, the export mode and two booleans; from 620 these
  // are gone.
  if (v >= 541 && v <= 619) {
    s.WriteInteger(static_cast<std::int32_t>(x.includePaths.size()));
    for (const QString& path : x.includePaths) {
      s.WriteString(path);
    }
    s.WriteInteger(x.exportMode);
    s.WriteBoolean(x.overwrite);
    s.WriteBoolean(x.removeEnd);
  }
  return s;
}

}  // namespace model::legacy_writers
