#pragma once

// A test-only generator of whole project files of every version whose sections hold real records
// in the forms that version stored, written from the layouts and kept apart from the production
// writers. The same seed, version and sizes always give the same bytes. Shared by the round-trip
// tests and the loader benchmark (which reaches it by relative paths, having no test folders on
// its include path).

#include "../model/Project_Writer.h"

#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace behaviour::project_generator {

using model::CStream;
using model::project_writer::Content;
using model::project_writer::Node;
using model::project_writer::Slot;
using model::project_writer::Slots;

// Every version a project file may have, with one of the scrambled ones between the ends.
inline constexpr std::int32_t kAcceptedVersions[] = {500, 520, 530, 540, 541, 542, 600, 620,
                                                     700, 701, 702, 750, 799, 800, 810};

// The initialisation code of the action libraries, as a loaded program would write it.
inline const QStringList kLibraryCodes = {QStringLiteral("var lib_ready;"),
                                          QStringLiteral("lib_ready = true;")};

// How much a generated project holds. Every list gets `count` entries of which about one in
// `deletedEvery` is deleted (never the first, so that references always have a target).
struct GeneratorSizes {
  int count = 4;
  int deletedEvery = 4;
  int maxSubimages = 3;
  int maxImageSide = 12;
  int maxInstances = 6;
  int maxTiles = 4;
  int maxEvents = 4;
  int maxActions = 3;
  int maxMoments = 3;
};

class ProjectGenerator {
 public:
  ProjectGenerator(std::int32_t version, std::uint32_t seed, GeneratorSizes sizes = {})
      : v(version), m_sizes(sizes), m_random(seed) {}

  // The content of the file; `blocks`, when given, receives its compressed blocks as they are
  // written.
  Content Make() {
    Content c;
    c.gameId = 100000000 + Below(900000000);
    for (std::uint8_t& b : c.guid) {
      b = static_cast<std::uint8_t>(Below(256));
    }
    c.settings = model::legacy_writers::Sample();
    c.fillersBefore = 100 + Below(500);
    c.fillersAfter = 100 + Below(500);
    c.key = 1 + Below(1000000);
    MakeExistence();
    if (Current()) {
      for (int i = 0; i < m_sizes.count; ++i) {
        if (!m_exists[kTriggers][static_cast<std::size_t>(i)]) {
          c.triggers.emplace_back();
          continue;
        }
        model::CTrigger t;
        t.i_name = QStringLiteral("trigger_%1").arg(i);
        t.i_condition = QStringLiteral("instance_number(obj_%1) > %2").arg(i).arg(Below(9));
        t.i_moment = Below(3);
        t.i_constname = QStringLiteral("ev_trigger_%1").arg(i);
        c.triggers.push_back(t);
      }
      c.triggersTime = Time(1000);
      c.constantsTime = Time(1001);
    }
    for (int i = 0; i < m_sizes.count; ++i) {
      c.constants.push_back({QStringLiteral("CONST_%1").arg(i), QString::number(Below(10000))});
    }
    c.lists[model::kKindSprites] = MakeList(model::kKindSprites, "spr", &ProjectGenerator::Sprite);
    c.lists[model::kKindSounds] = MakeList(model::kKindSounds, "snd", &ProjectGenerator::Sound);
    c.lists[model::kKindBackgrounds] =
        MakeList(model::kKindBackgrounds, "bck", &ProjectGenerator::Background);
    c.lists[model::kKindPaths] = MakeList(model::kKindPaths, "pth", &ProjectGenerator::Path);
    c.lists[model::kKindScripts] = MakeList(model::kKindScripts, "scr", &ProjectGenerator::Script);
    if (v >= 540) {
      c.lists[model::kKindFonts] = MakeList(model::kKindFonts, "fnt", &ProjectGenerator::Font);
    } else {
      for (int i = 0; i < m_sizes.count; ++i) {
        c.dataFiles.push_back(model::project_writer::DataFile{
            QStringLiteral("data_%1").arg(i), QStringLiteral("data%1.bin").arg(i), Bytes(1 + i)});
      }
    }
    c.lists[model::kKindTimeLines] =
        MakeList(model::kKindTimeLines, "tml", &ProjectGenerator::TimeLine);
    c.lists[model::kKindObjects] = MakeList(model::kKindObjects, "obj", &ProjectGenerator::Object);
    c.lists[model::kKindRooms] = MakeList(model::kKindRooms, "rm", &ProjectGenerator::Room);
    c.lastInstanceId = m_instanceId + Below(3);
    c.lastTileId = m_tileId + Below(3);
    MakeIncludedFiles(c);
    for (int i = 0; i < 2; ++i) {
      c.extensions << QStringLiteral("Package %1").arg(i);
    }
    MakeGameInformation(c);
    c.libraryCodes = kLibraryCodes;
    MakeTree(c);
    return c;
  }

  CStream Write(std::vector<QByteArray>* blocks = nullptr) {
    Content c = Make();
    c.blocks = blocks;
    return model::project_writer::ProjectFile(c, v);
  }

 private:
  enum List { kTriggers, kObjects, kSprites, kBackgrounds, kLists };

  bool Current() const { return v >= 800; }

  std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(m_random() % n); }
  bool Chance() { return Below(2) == 1; }
  platform::TDateTime Time(int i) { return 45000.0 + i / 8.0; }

  // Bytes that compress about as much as real pictures and sounds do: a pattern with noise in
  // the low bits.
  QByteArray Bytes(std::size_t size) {
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    const std::uint32_t base = m_random();
    for (std::size_t i = 0; i < size; ++i) {
      data[static_cast<qsizetype>(i)] =
          static_cast<char>(((base + i * 3) & 0xF0) | (m_random() & 0x0F));
    }
    return data;
  }

  static QByteArray Bytes(const CStream& s) { return model::project_writer::Bytes(s); }

  void WriteBytes(CStream& s, const QByteArray& data) {
    s.WriteBytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                 static_cast<std::size_t>(data.size()));
  }

  // Which entries of the lists that others refer to exist; decided first so that every reference
  // points at something that is there. Files before 800 have no triggers.
  void MakeExistence() {
    for (int list = 0; list < kLists; ++list) {
      std::vector<bool>& exists = m_exists[list];
      for (int i = 0; i < m_sizes.count; ++i) {
        exists.push_back((list != kTriggers || Current()) &&
                         (i == 0 || Below(m_sizes.deletedEvery) != 0));
      }
    }
  }

  // An index of an existing slot of `list`, or -1 now and then.
  std::int32_t Existing(List list, bool orNone = true) {
    if (orNone && Below(4) == 0) {
      return -1;
    }
    std::vector<std::int32_t> there;
    for (std::size_t i = 0; i < m_exists[list].size(); ++i) {
      if (m_exists[list][i]) {
        there.push_back(static_cast<std::int32_t>(i));
      }
    }
    return there.empty() ? -1
                         : there[static_cast<std::size_t>(Below(static_cast<int>(there.size())))];
  }

  using RecordWriter = void (ProjectGenerator::*)(CStream&, int);

  Slots MakeList(int kind, const char* prefix, RecordWriter record) {
    Slots entries;
    for (int i = 0; i < m_sizes.count; ++i) {
      const List list = kind == model::kKindObjects       ? kObjects
                        : kind == model::kKindSprites     ? kSprites
                        : kind == model::kKindBackgrounds ? kBackgrounds
                                                          : kLists;
      const bool exists = list != kLists
                              ? static_cast<bool>(m_exists[list][static_cast<std::size_t>(i)])
                              : i == 0 || Below(m_sizes.deletedEvery) != 0;
      if (!exists) {
        entries.emplace_back();
        continue;
      }
      CStream body;
      (this->*record)(body, i);
      m_names[kind].push_back({i, QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i)});
      entries.push_back(
          Slot{m_names[kind].back().second, Time(kind * 100 + i), QString(), Bytes(body)});
    }
    return entries;
  }

  // --- Records ---

  // A picture of `w` by `h` in blue, green, red, alpha order.
  QByteArray Pixels(int w, int h) {
    return Bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }

  // The stored form of a 32-bit picture.
  void Bitmap(CStream& s, int w, int h) {
    s.WriteInteger(800);
    s.WriteInteger(w);
    s.WriteInteger(h);
    if (w * h > 0) {
      const QByteArray pixels = Pixels(w, h);
      s.WriteInteger(static_cast<std::int32_t>(pixels.size()));
      WriteBytes(s, pixels);
    }
  }

  // A BMP file of the older records, in a compressed block after an Integer nobody reads.
  void LegacyBitmap(CStream& s, int w, int h) {
    s.WriteInteger(Below(1000));
    QImage image(w, h, QImage::Format_RGB32);
    const QByteArray pixels = Pixels(w, h);
    for (int y = 0; y < h; ++y) {
      std::copy_n(pixels.constData() + static_cast<qsizetype>(y) * w * 4, w * 4,
                  reinterpret_cast<char*>(image.scanLine(y)));
    }
    const std::vector<std::uint8_t> bmp = model::EncodeBmp24(image);
    s.WriteStreamC(CStream(bmp.data(), bmp.size()));
  }

  int Side() { return 1 + Below(m_sizes.maxImageSide); }

  void Sprite(CStream& s, int) {
    const int count = Below(m_sizes.maxSubimages + 1);
    const int w = Side();
    const int h = Side();
    const std::int32_t left = Below(w);
    const std::int32_t top = Below(h);
    const std::int32_t right = left + Below(w - left);
    const std::int32_t bottom = top + Below(h - top);
    if (Current()) {
      // Both versions of the current form are read the same way.
      s.WriteInteger(v == 800 ? 810 : 800);
      s.WriteInteger(Below(w));
      s.WriteInteger(Below(h));
      s.WriteInteger(count);
      for (int i = 0; i < count; ++i) {
        Bitmap(s, w, h);
      }
      s.WriteInteger(Below(4));
      s.WriteInteger(Below(256));
      s.WriteBoolean(Chance());
      s.WriteInteger(Below(3));
      for (const std::int32_t side : {left, right, bottom, top}) {
        s.WriteInteger(side);
      }
      return;
    }
    const std::int32_t version = std::min(v, 542);
    s.WriteInteger(version);
    s.WriteInteger(w);
    s.WriteInteger(h);
    for (const std::int32_t side : {left, right, bottom, top}) {
      s.WriteInteger(side);
    }
    s.WriteBoolean(Chance());  // transparent
    if (version >= 542) {
      s.WriteBoolean(Chance());  // smooth edges
      s.WriteBoolean(Chance());
    }
    s.WriteInteger(Below(3));
    s.WriteBoolean(Chance());  // precise
    if (version <= 540) {
      s.WriteBoolean(Chance());
    }
    s.WriteInteger(Below(w));
    s.WriteInteger(Below(h));
    s.WriteInteger(count);
    for (int i = 0; i < count; ++i) {
      LegacyBitmap(s, w, h);
    }
  }

  void Background(CStream& s, int) {
    const int w = Side();
    const int h = Side();
    auto tiles = [&] {
      s.WriteBoolean(Chance());
      for (int i = 0; i < 6; ++i) {
        s.WriteInteger(Below(64));
      }
    };
    if (v >= 710) {
      s.WriteInteger(710);
      tiles();
      Bitmap(s, w, h);
      return;
    }
    const std::int32_t version = std::min(v, 543);
    s.WriteInteger(version);
    s.WriteInteger(w);
    s.WriteInteger(h);
    s.WriteBoolean(Chance());  // transparent
    if (version >= 542) {
      s.WriteBoolean(Chance());  // smooth edges
      s.WriteBoolean(Chance());
    }
    if (version <= 540) {
      s.WriteBoolean(Chance());
    }
    if (version >= 543) {
      tiles();
    }
    const bool image = Below(5) != 0;
    s.WriteBoolean(image);
    if (image) {
      LegacyBitmap(s, w, h);
    }
  }

  void Sound(CStream& s, int i) {
    static const char* const kExtensions[] = {".wav", ".mid", ".mp3", ".ogg"};
    const std::int32_t kind = Below(4);
    const QString extension = QString::fromLatin1(kExtensions[kind]);
    const QByteArray data = Bytes(static_cast<std::size_t>(16 + Below(64)));
    if (v < 600) {
      s.WriteInteger(440);
      // A stored kind below 0 means the record has no data.
      const bool withData = Below(4) != 0;
      s.WriteInteger(withData ? kind : -1);
      s.WriteString(extension);
      if (withData) {
        s.WriteStreamC(CStream(data.constData(), static_cast<std::size_t>(data.size())));
      }
      s.WriteBoolean(Chance());
      s.WriteInteger(Below(100));
      s.WriteBoolean(Chance());
      return;
    }
    s.WriteInteger(Current() ? 800 : 600);
    s.WriteInteger(kind);
    s.WriteString(extension);
    s.WriteString(QStringLiteral("/home/ann/sounds/sound%1%2").arg(i).arg(extension));
    const bool withData = Below(4) != 0;
    s.WriteBoolean(withData);
    if (withData) {
      const CStream block(data.constData(), static_cast<std::size_t>(data.size()));
      if (Current()) {
        s.WriteStream(block);
      } else {
        s.WriteStreamC(block);
      }
    }
    s.WriteInteger(Below(32));
    s.WriteReal(Below(101) / 100.0);
    s.WriteReal((Below(201) - 100) / 100.0);
    s.WriteBoolean(Chance());
  }

  void Path(CStream& s, int) {
    const bool old = v < 530;
    s.WriteInteger(old ? 420 : 530);
    s.WriteInteger(Below(2));
    if (old) {
      s.WriteInteger(1 + Below(2));
    } else {
      s.WriteBoolean(Chance());
    }
    s.WriteInteger(Below(9));
    if (!old) {
      s.WriteInteger(Chance() ? -1 : 0);  // the first room is always there
      s.WriteInteger(1 + Below(64));
      s.WriteInteger(1 + Below(64));
    }
    const int points = Below(6);
    s.WriteInteger(points);
    for (int p = 0; p < points; ++p) {
      s.WriteReal(Below(2000) / 4.0);
      s.WriteReal(Below(2000) / 4.0);
      s.WriteReal(1 + Below(400));
    }
  }

  void Script(CStream& s, int i) {
    s.WriteInteger(Current() ? 800 : 400);
    s.WriteString(QStringLiteral("// script %1\r\nvar a;\r\na = argument0 + %2;\r\nreturn a;")
                      .arg(i)
                      .arg(Below(100)));
  }

  void Font(CStream& s, int i) {
    static const std::int32_t kCharsets[] = {1, 2, 77, 128, 161, 204, 238, 255};
    s.WriteInteger(Current() ? 800 : 540);
    s.WriteString(i % 2 == 0 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif"));
    s.WriteInteger(6 + Below(30));
    s.WriteBoolean(Chance());
    s.WriteBoolean(Chance());
    const std::int32_t first = Below(128);
    std::int32_t packed = first;
    if (Current()) {
      const std::int32_t charset = kCharsets[Below(8)];
      packed |= (charset == 1 ? 0 : charset) << 16;
      packed |= (Below(4) + 1) << 24;
    }
    s.WriteInteger(packed);
    s.WriteInteger(first + Below(128));
  }

  // --- Behaviour ---

  void Action(CStream& s) {
    s.WriteInteger(440);
    // Library ids of nobody's libraries, so that no loaded definition overrides what is stored.
    s.WriteInteger(31000 + Below(3));
    s.WriteInteger(Below(1000));
    s.WriteInteger(Below(8));
    s.WriteBoolean(Chance());
    s.WriteBoolean(Chance());
    s.WriteBoolean(Chance());
    s.WriteInteger(Below(3));
    s.WriteString(QStringLiteral("action_function_%1").arg(Below(50)));
    s.WriteString(Chance() ? QString() : QStringLiteral("x += %1;\r\ny = x;").arg(Below(10)));
    s.WriteInteger(Below(9));
    s.WriteInteger(8);
    for (int a = 0; a < 8; ++a) {
      s.WriteInteger(Below(16));
    }
    s.WriteInteger(Chance() ? -1 - Below(2) : Existing(kObjects, false));
    s.WriteBoolean(Chance());
    s.WriteInteger(8);
    for (int a = 0; a < 8; ++a) {
      s.WriteString(Chance() ? QString() : QStringLiteral("arg%1 * %2").arg(a).arg(Below(50)));
    }
    s.WriteBoolean(Chance());
  }

  void Event(CStream& s) {
    s.WriteInteger(400);
    const int actions = 1 + Below(m_sizes.maxActions);
    s.WriteInteger(actions);
    for (int a = 0; a < actions; ++a) {
      Action(s);
    }
  }

  void TimeLine(CStream& s, int) {
    s.WriteInteger(500);
    const int moments = Below(m_sizes.maxMoments + 1);
    s.WriteInteger(moments);
    std::int32_t step = Below(10);
    for (int m = 0; m < moments; ++m) {
      s.WriteInteger(step);
      Event(s);
      step += 1 + Below(100);
    }
  }

  // An event number of its type that names something that exists.
  std::int32_t EventNumber(std::int32_t type) {
    switch (type) {
      case 2:
        return Below(12);
      case 4:
        return Existing(kObjects, false);
      case 5:
      case 9:
      case 10:
        return Below(256);
      case 6:
        return Below(60);
      case 7:
        return Below(31);
      case 11:
        return Existing(kTriggers, false);
      default:
        return Below(3);
    }
  }

  void Object(CStream& s, int) {
    s.WriteInteger(430);
    s.WriteInteger(Existing(kSprites));
    s.WriteBoolean(Chance());
    s.WriteBoolean(Chance());
    s.WriteInteger(Below(2001) - 1000);
    s.WriteBoolean(Chance());
    const std::int32_t parent = Existing(kObjects);
    s.WriteInteger(parent < 0 ? -100 : parent);
    s.WriteInteger(Existing(kSprites));
    s.WriteInteger(11);
    std::map<std::int32_t, std::set<std::int32_t>> events;
    const int count = Below(m_sizes.maxEvents + 1);
    for (int e = 0; e < count; ++e) {
      const std::int32_t type = Below(12);
      const std::int32_t number = EventNumber(type);
      if (number >= 0) {
        events[type].insert(number);
      }
    }
    for (std::int32_t type = 0; type <= 11; ++type) {
      // Numbers from the highest down, as the editor has always written them.
      for (auto it = events[type].rbegin(); it != events[type].rend(); ++it) {
        s.WriteInteger(*it);
        Event(s);
      }
      s.WriteInteger(-1);
    }
  }

  // --- Rooms ---

  void Room(CStream& s, int i) {
    const std::int32_t version = std::min(v, 541);
    s.WriteInteger(version);
    s.WriteString(QStringLiteral("Room %1").arg(i));
    const std::int32_t width = 320 + Below(1000);
    const std::int32_t height = 240 + Below(1000);
    s.WriteInteger(width);
    s.WriteInteger(height);
    s.WriteInteger(1 + Below(64));
    s.WriteInteger(1 + Below(64));
    if (version >= 520) {
      s.WriteBoolean(Chance());
    }
    s.WriteInteger(1 + Below(60));
    s.WriteBoolean(Chance());
    s.WriteInteger(Below(0x1000000));
    s.WriteInteger(Below(4));
    s.WriteString(Chance() ? QString()
                           : QStringLiteral("room_speed = %1;\r\nscore = 0;").arg(Below(60)));
    s.WriteInteger(8);
    for (int l = 0; l < 8; ++l) {
      s.WriteBoolean(Chance());
      s.WriteBoolean(Chance());
      s.WriteInteger(Existing(kBackgrounds));
      s.WriteInteger(Below(100));
      s.WriteInteger(Below(100));
      s.WriteBoolean(Chance());
      s.WriteBoolean(Chance());
      s.WriteInteger(Below(9) - 4);
      s.WriteInteger(Below(9) - 4);
      if (version >= 520) {
        s.WriteBoolean(Chance());
      }
    }
    s.WriteBoolean(Chance());
    s.WriteInteger(8);
    for (int w = 0; w < 8; ++w) {
      s.WriteBoolean(Chance());
      s.WriteInteger(Below(100));
      s.WriteInteger(Below(100));
      s.WriteInteger(100 + Below(540));
      s.WriteInteger(100 + Below(380));
      s.WriteInteger(Below(100));
      s.WriteInteger(Below(100));
      if (version >= 540) {
        s.WriteInteger(100 + Below(540));
        s.WriteInteger(100 + Below(380));
      }
      s.WriteInteger(Below(64));
      s.WriteInteger(Below(64));
      s.WriteInteger(Below(10) - 1);
      s.WriteInteger(Below(10) - 1);
      s.WriteInteger(Existing(kObjects));
    }
    const int instances = Below(m_sizes.maxInstances + 1);
    s.WriteInteger(instances);
    for (int n = 0; n < instances; ++n) {
      s.WriteInteger(Below(width + 64) - 32);
      s.WriteInteger(Below(height + 64) - 32);
      s.WriteInteger(Existing(kObjects, false));
      s.WriteInteger(++m_instanceId);
      s.WriteString(Below(3) == 0 ? QStringLiteral("hp = %1;").arg(Below(100)) : QString());
      s.WriteBoolean(Chance());
    }
    const int tiles = Below(m_sizes.maxTiles + 1);
    s.WriteInteger(tiles);
    for (int t = 0; t < tiles; ++t) {
      s.WriteInteger(Below(width));
      s.WriteInteger(Below(height));
      s.WriteInteger(Existing(kBackgrounds, false));
      s.WriteInteger(Below(16));
      s.WriteInteger(Below(16));
      s.WriteInteger(1 + Below(32));
      s.WriteInteger(1 + Below(32));
      s.WriteInteger(Below(2000000) - 1000000);
      s.WriteInteger(++m_tileId);
      if (version >= 520) {
        s.WriteBoolean(Chance());
      }
    }
    // The room editor's settings.
    s.WriteBoolean(Chance());
    s.WriteInteger(200 + Below(800));
    s.WriteInteger(200 + Below(600));
    for (int b = 0; b < 3; ++b) {
      s.WriteBoolean(Chance());
    }
    if (version < 520) {
      s.WriteBoolean(Chance());
    }
    for (int b = 0; b < 5; ++b) {
      s.WriteBoolean(Chance());
    }
    if (version < 520) {
      s.WriteBoolean(Chance());
    }
    if (version < 541) {
      for (int n = 0; n < (version >= 520 ? 6 : 4); ++n) {
        s.WriteInteger(Below(100));
      }
    }
    s.WriteInteger(Below(4));
    s.WriteInteger(Below(500));
    s.WriteInteger(Below(500));
  }

  // --- The single sections ---

  void MakeIncludedFiles(Content& c) {
    for (int i = 0; i < 3; ++i) {
      model::project_writer::IncludedFile included;
      model::CDataFile& f = included.file;
      f.s_filename = QStringLiteral("file%1.dat").arg(i);
      f.s_origname = QStringLiteral("/home/ann/data/file%1.dat").arg(i);
      f.s_exists = i != 2;
      f.s_store = f.s_exists && Chance();
      const QByteArray data = Bytes(static_cast<std::size_t>(8 + Below(32)));
      f.s_size = static_cast<std::int32_t>(data.size());
      if (f.s_store) {
        f.s_data = CStream(data.constData(), static_cast<std::size_t>(data.size()));
      }
      f.s_exportaction = Below(4);
      f.s_exportdir = f.s_exportaction == 3 ? QStringLiteral("levels") : QString();
      f.s_overwrite = Chance();
      f.s_freedata = Chance();
      f.s_removeend = Chance();
      included.time = Time(2000 + i);
      c.includedFiles.push_back(included);
    }
  }

  void MakeGameInformation(Content& c) {
    model::CGameInformation& info = c.gameInfo;
    info.rtf = QStringLiteral("{\\rtf1\\ansi Game number %1.\\par}").arg(Below(1000)).toUtf8();
    info.backgroundColor = platform::TColor::FromInt32(Below(0x1000000));
    info.inGameWindow = Chance();
    info.caption = QStringLiteral("Help %1").arg(Below(100));
    info.left = Below(100);
    info.top = Below(100);
    info.width = 200 + Below(600);
    info.height = 200 + Below(400);
    info.showBorder = Chance();
    info.sizeable = Chance();
    info.stayOnTop = Chance();
    info.pauseGame = Chance();
    info.SetTime(Time(3000));
  }

  // The default entries, each holding its kind's resources: some in a group, the rest at the top.
  void MakeTree(Content& c) {
    using model::CResource;
    using model::project_writer::Entry;
    using model::project_writer::Group;
    using model::project_writer::Leaf;
    static const std::map<int, QString> kCaptions = {
        {model::kKindSprites, "Sprites"},
        {model::kKindSounds, "Sounds"},
        {model::kKindBackgrounds, "Backgrounds"},
        {model::kKindPaths, "Paths"},
        {model::kKindScripts, "Scripts"},
        {model::kKindFonts, "Fonts"},
        {model::kKindTimeLines, "Time Lines"},
        {model::kKindObjects, "Objects"},
        {model::kKindRooms, "Rooms"},
        {model::kKindGameInfo, "Game Information"},
        {model::kKindSettings, "Global Game Settings"},
        {model::kKindExtensions, "Extension Packages"}};
    for (const int kind : model::project_writer::kTreeOrder) {
      const QString& caption = kCaptions.at(kind);
      if (kind == model::kKindGameInfo || kind == model::kKindSettings ||
          kind == model::kKindExtensions) {
        c.tree.push_back(Entry(CResource::kLeaf, kind, caption));
        continue;
      }
      Node group = Group(kind, QStringLiteral("group of %1").arg(caption));
      std::vector<Node> top;
      for (const auto& [index, name] : m_names[kind]) {
        (Chance() ? group.children : top).push_back(Leaf(kind, index, name));
      }
      top.insert(top.begin(), std::move(group));
      c.tree.push_back(Entry(CResource::kTopLevel, kind, caption, std::move(top)));
    }
    c.dataFilesTree = Entry(CResource::kTopLevel, 5, "Data Files", {Leaf(5, 0, "data_0")});
  }

  const std::int32_t v;
  const GeneratorSizes m_sizes;
  std::mt19937 m_random;
  std::vector<bool> m_exists[kLists];
  std::map<int, std::vector<std::pair<int, QString>>> m_names;
  std::int32_t m_instanceId = 100000;
  std::int32_t m_tileId = 10000000;
};

}  // namespace behaviour::project_generator
