/*
 * Writes action-library streams field by field, in the order the library reader takes them, so
 * tests can build libraries with the exact values or flaws they need. WriteLib writes the library
 * header and then each Def through WriteDef, and returns the stream rewound. SaveLib stores such a
 * stream at a path, and LoadOnlyLibrary saves one library as main.lib in a fresh lib folder and
 * loads that folder into the process-wide table through ActionLibraries.
 */
#pragma once

// Action library files as their authors write them, for the tests of everything that reads or
// uses them.

#include "behaviour/Action_Library.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <vector>

namespace behaviour {

// A definition as a library author writes it; only what the tests vary.
struct Def {
  std::int32_t id = 1;
  std::int32_t kind = kActionNormal;
  bool hidden = false;
  bool advanced = false;
  QString name = QStringLiteral("Move");
  // WriteDef writes this count twice and then that many argument records.
  std::int32_t argumentRecords = 2;
  std::int32_t version = 520;
  QString listText = QStringLiteral("list");
  QString hintText = QStringLiteral("hint");
  std::int32_t interfaceKind = 0;
  bool question = true;
  bool applyTo = false;
  // Each argument's kind; menus for those not given.
  std::vector<std::int32_t> argKinds = {};
  QString argMenu = QStringLiteral("a|b");
};

inline QImage KeyedPicture() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(0xFFFF00FFu);
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) {
      image.setPixel(x, y, 0xFF00FF00u);
    }
  }
  return image;
}

inline void WriteDef(model::CStream& s, const Def& d) {
  s.WriteInteger(d.version);
  s.WriteString(d.name);
  s.WriteInteger(d.id);
  // Every definition carries the same 24-bit BMP of a keyed 32 x 32 picture, written as a nested
  // stream.
  const std::vector<std::uint8_t> bmp = model::EncodeBmp24(KeyedPicture());
  s.WriteStream(model::CStream(bmp.data(), bmp.size()));
  s.WriteBoolean(d.hidden);
  s.WriteBoolean(d.advanced);
  // The extra boolean is written only for version 520 and up, so a lower version shifts every
  // later field.
  if (d.version >= 520) {
    s.WriteBoolean(true);
  }
  s.WriteString(QStringLiteral("Hint %1").arg(d.id));
  s.WriteString(d.listText);
  s.WriteString(d.hintText);
  s.WriteInteger(d.kind);
  s.WriteInteger(d.interfaceKind);
  s.WriteBoolean(d.question);
  s.WriteBoolean(d.applyTo);
  s.WriteBoolean(true);
  s.WriteInteger(d.argumentRecords);
  s.WriteInteger(d.argumentRecords);
  for (std::int32_t i = 0; i < d.argumentRecords; ++i) {
    s.WriteString(QStringLiteral("arg%1").arg(i));
    // The index is compared as size_t so it can be checked against argKinds.size().
    s.WriteInteger(static_cast<std::size_t>(i) < d.argKinds.size()
                       ? d.argKinds[static_cast<std::size_t>(i)]
                       : kArgMenu);
    s.WriteString(QStringLiteral("1"));
    s.WriteString(d.argMenu);
  }
  s.WriteInteger(1);
  s.WriteString(QStringLiteral("action_move"));
  s.WriteString(QString());
}

struct Lib {
  std::int32_t version = 520;
  std::int32_t id = 20001;
  QString caption = QStringLiteral("move");
  bool advanced = false;
  std::vector<Def> defs = {Def{}};
};

inline model::CStream WriteLib(const Lib& l) {
  model::CStream s;
  s.WriteInteger(l.version);
  s.WriteString(l.caption);
  s.WriteInteger(l.id);
  s.WriteString(QStringLiteral("author"));
  s.WriteInteger(101);
  s.WriteReal(45000.5);
  s.WriteString(QStringLiteral("info"));
  s.WriteString(QStringLiteral("init of ") + l.caption);
  s.WriteBoolean(l.advanced);
  s.WriteInteger(99);
  s.WriteInteger(static_cast<std::int32_t>(l.defs.size()));
  for (const Def& d : l.defs) {
    WriteDef(s, d);
  }
  // The stream is rewound so a reader, or SaveToFile, starts at the header.
  s.SetPosition(0);
  return s;
}

inline QString SaveLib(const QString& path, const Lib& l) {
  WriteLib(l).SaveToFile(path);
  return path;
}

// The process-wide table holding only `l`, read from a fresh folder as the program reads its
// libraries.
inline void LoadOnlyLibrary(const Lib& l) {
  const QString folder = testing_support::FreshFolder() + QStringLiteral("lib");
  QDir().mkpath(folder);
  SaveLib(folder + QStringLiteral("/main.lib"), l);
  // Only the first folder is given, and the other three are empty.
  ActionLibraries().LoadActionLibraries({folder, {}, {}, {}});
}

}  // namespace behaviour
