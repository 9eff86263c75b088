#pragma once

#include "platform/Support_Color.h"
#include "platform/Support_DateTime.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace model {

class CConstants;
class CIncludedFiles;
class CStream;

// The global game settings: one record per project, the first section of the project file and
// the first thing in an executable's game data. The fields are in stream order and start with
// the values of a new project.
class CGameSettings {
 public:
  bool fullscreen = false;
  bool interpolate = false;
  bool noborder = false;
  bool showcursor = true;
  // Above 0 a fixed scale in percent (up to 999), -1 keep the aspect ratio, 0 full scale.
  std::int32_t scale = -1;
  bool sizeable = false;
  bool stayontop = false;
  platform::TColor windowcolor;
  bool setresolution = false;
  std::int32_t colordepth = 0;  // 0 no change, 16-bit, 32-bit
  std::int32_t resolution = 0;  // 0 no change, 320x240 .. 1600x1200 (6)
  std::int32_t frequency = 0;   // 0 no change, 60, 70, 85, 100, 120 (5)
  bool nobuttons = false;
  // Bit 0 synchronisation, bit 31 software vertex processing; the runner may read the others,
  // so they are kept as stored.
  std::int32_t displayflags = 0;
  bool noscreensaver = true;
  bool keyscreenmode = true;
  bool keyhelp = true;
  bool keyquit = true;
  bool keysaveload = true;
  bool keyscreenshot = true;
  bool closeasesc = true;
  std::int32_t priority = 0;  // normal, high, highest
  bool freeze = false;
  std::int32_t loadbarmode = 1;  // 0 none, 1 the default bar, 2 backimage and frontimage
  QImage backimage;              // null when none; stored only while loadbarmode is 2
  QImage frontimage;
  bool showloadimage = false;
  QImage loadimage;  // stored only while showloadimage is on
  bool loadtransparent = false;
  std::int32_t loadalpha = 255;
  bool scaleprogress = true;
  // The bytes of an .ico file, kept exactly as loaded: the executable writer decodes them, and
  // an icon it cannot use must not cost the user the project.
  QByteArray gameicon = DefaultGameIcon();
  bool displayerrors = true;
  bool writeerrors = false;
  bool aborterrors = false;
  // Bit 0 treats uninitialised variables as 0, bit 1 checks the arguments of calls.
  std::int32_t errorflags = 2;
  QString author;
  QString version = QStringLiteral("100");
  platform::TDateTime lastchanged = platform::Now();  // set to the time of every save
  QString information;
  std::int32_t versionmajor = 1;
  std::int32_t versionminor = 0;
  std::int32_t versionrelease = 0;
  std::int32_t versionbuild = 0;
  QString versioncompany;
  QString versionproduct;
  QString versioncopyright;
  QString versiondescription;
  platform::TDateTime settingschanged = platform::Now();  // last-changed time of the section

  // Back to a new project's values, the default icon included; clears the changed flag.
  void Clear();

  // Reads the section: its version, then the current layout (800 and above, in a compressed
  // block) or the layout of an older file (500..702, inline), which also carries the project's
  // constants (from 530) and included files (541..619); those replace what `constants` and
  // `includedFiles` hold. Values outside the ranges the editor allows are clamped. False on any
  // other version or an impossible count; a StreamError passes through when the data end early.
  // Nothing is changed unless the whole section was read; on success the changed flag is clear.
  bool ReadSection(CStream& str, CConstants& constants, CIncludedFiles& includedFiles);
  // Writes version 800 and the current layout; outside the executable form lastchanged is set to
  // the time of writing first, so that it tells when the project was saved.
  // The executable form tells the runner which bar and loading images to show, the defaults
  // included, and leaves out the icon (the executable carries it as a resource) and the
  // descriptive fields from author on.
  bool WriteSection(CStream& str, bool exemode);
  // The executable form (the runner's side); the fields it leaves out keep their defaults.
  bool ReadExeSection(CStream& str);

  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  // settingschanged = now and the changed flag set.
  void MarkChanged();

  // The built-in pictures: a 32x32 32-bit icon with a transparent margin, and the images the
  // runner shows when the user chose none of their own (24-bit).
  static QByteArray DefaultGameIcon();
  static QImage DefaultBackImage();
  static QImage DefaultFrontImage();
  static QImage DefaultLoadImage();

 private:
  bool m_changed = false;
};

}  // namespace model
