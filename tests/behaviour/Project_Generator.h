/*
 * Generates whole project files of any accepted version from a seed, with every section filled by
 * randomly drawn records in the layout that version used, and records what the loader must write
 * back for each record. Make first decides which list slots exist, so every reference drawn by
 * Existing names an entry that is present. Each kind's record writer then fills a stored stream
 * and, when the stored form is older, an expected one. MakeList gathers these into slots, names
 * and the expected-bytes map. All draws come from one mt19937, so the order of calls in Make fixes
 * every byte.
 */
#pragma once

// A test-only generator of whole project files of every version whose sections hold real records
// in the forms that version stored, written from the layouts and kept apart from the production
// writers. The same seed, version and sizes always give the same bytes. Shared by the round-trip
// tests and the loader benchmark.

#include "model/Project_Writer.h"

#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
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

// How much a generated project holds. Every list gets `count` entries (`sprites` and `rooms` for
// those) of which about one in `deletedEvery` is deleted (never the first, so that references
// always have a target).
struct GeneratorSizes {
  // Entries per list other than sprites and rooms; also the number of triggers, constants and,
  // before 540, data files.
  int count = 4;
  int sprites = 4;
  int rooms = 4;
  // A slot after the first is deleted when Below(deletedEvery) is 0, so 4 deletes about one in
  // four; it must be positive because Below takes a modulo.
  int deletedEvery = 4;
  // Subimages per sprite are drawn from 0 to this value inclusive.
  int maxSubimages = 3;
  // Picture sides are drawn from 1 to this value.
  int maxImageSide = 12;
  // Instances per room are drawn from 0 to this value inclusive.
  int maxInstances = 6;
  // Tiles per room are drawn from 0 to this value inclusive.
  int maxTiles = 4;
  // Event draws per object, from 0 to this value; a repeated type and number replaces the earlier
  // event, so fewer may remain.
  int maxEvents = 4;
  // Actions per event are drawn from 1 to this value, so it must be positive.
  int maxActions = 3;
  // Moments per time line are drawn from 0 to this value inclusive.
  int maxMoments = 3;
};

// Holds the random engine and the bookkeeping that ties references, names and expected bytes
// together while one project is drawn.
class ProjectGenerator {
 public:
  // `version` chooses every record form; the seed alone fixes the random sequence.
  ProjectGenerator(std::int32_t version, std::uint32_t seed, GeneratorSizes sizes = {})
      : v(version), m_sizes(sizes), m_random(seed) {}

  // What the file holds, for the project writer. Once per generator: the random numbers go on.
  Content Make() {
    Content c;
    // Always nine digits, from 100000000 to 999999999.
    c.gameId = 100000000 + Below(900000000);
    for (std::uint8_t& b : c.guid) {
      b = static_cast<std::uint8_t>(Below(256));
    }
    c.settings = model::legacy_writers::Sample();
    c.fillersBefore = 100 + Below(500);
    c.fillersAfter = 100 + Below(500);
    c.key = 1 + Below(1000000);
    // Must run before any record writer, since Existing and MakeList read m_exists.
    MakeExistence();
    if (Current()) {
      for (int i = 0; i < m_sizes.count; ++i) {
        // A deleted trigger stays as an empty entry so that later indices keep their positions.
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
      // Fixed arguments give fixed times: Time(1000) is 45125.0 and Time(1001) is 45125.125.
      c.triggersTime = Time(1000);
      c.constantsTime = Time(1001);
    }
    // Constants are written for every version, with values from 0 to 9999.
    for (int i = 0; i < m_sizes.count; ++i) {
      c.constants.push_back({QStringLiteral("CONST_%1").arg(i), QString::number(Below(10000))});
    }
    // The lists are drawn in this order, and each takes draws from the shared engine, so
    // reordering them changes every later byte.
    c.lists[model::kKindSprites] = MakeList(model::kKindSprites, "spr", &ProjectGenerator::Sprite);
    c.lists[model::kKindSounds] = MakeList(model::kKindSounds, "snd", &ProjectGenerator::Sound);
    c.lists[model::kKindBackgrounds] =
        MakeList(model::kKindBackgrounds, "bck", &ProjectGenerator::Background);
    c.lists[model::kKindPaths] = MakeList(model::kKindPaths, "pth", &ProjectGenerator::Path);
    c.lists[model::kKindScripts] = MakeList(model::kKindScripts, "scr", &ProjectGenerator::Script);
    // Fonts exist from 540 on; older files get data files instead, although font slots were still
    // decided in MakeExistence.
    if (v >= 540) {
      c.lists[model::kKindFonts] = MakeList(model::kKindFonts, "fnt", &ProjectGenerator::Font);
    } else {
      for (int i = 0; i < m_sizes.count; ++i) {
        // Data file i holds 1 + i bytes, so the first holds one.
        c.dataFiles.push_back(model::project_writer::DataFile{
            QStringLiteral("data_%1").arg(i), QStringLiteral("data%1.bin").arg(i), Bytes(1 + i)});
      }
    }
    c.lists[model::kKindTimeLines] =
        MakeList(model::kKindTimeLines, "tml", &ProjectGenerator::TimeLine);
    c.lists[model::kKindObjects] = MakeList(model::kKindObjects, "obj", &ProjectGenerator::Object);
    c.lists[model::kKindRooms] = MakeList(model::kKindRooms, "rm", &ProjectGenerator::Room);
    // Kept at or above the last id handed out by Room, with a gap of 0 to 2.
    c.lastInstanceId = m_instanceId + Below(3);
    c.lastTileId = m_tileId + Below(3);
    MakeIncludedFiles(c);
    for (int i = 0; i < 2; ++i) {
      c.extensions << QStringLiteral("Package %1").arg(i);
    }
    MakeGameInformation(c);
    c.libraryCodes = kLibraryCodes;
    // Reads m_names, so it must come after every MakeList call.
    MakeTree(c);
    return c;
  }

  // After Make: the bytes each existing record must write once read, by kind and index.
  const std::map<std::pair<int, int>, QByteArray>& Expected() const { return m_expected; }

  // The file; `blocks`, when given, receives its compressed blocks as they are written.
  CStream Write(std::vector<QByteArray>* blocks = nullptr) {
    // Write runs Make itself, so Expected is filled once Write returns.
    Content c = Make();
    c.blocks = blocks;
    return model::project_writer::ProjectFile(c, v);
  }

 private:
  // Triggers are no resource kind; their entries are decided with the lists'.
  static constexpr int kTriggers = 0;

  // Only versions 800 and 810 use the current record forms.
  bool Current() const { return v >= 800; }

  // Gives 0 to n-1, so Below(3) is 0, 1 or 2; n must be positive.
  std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(m_random() % n); }
  bool Chance() { return Below(2) == 1; }
  // Distinct arguments give distinct times, each 1/8 apart from its neighbours.
  platform::TDateTime Time(int i) { return 45000.0 + i / 8.0; }

  // Sound and file data: a pattern with noise in the low bits, which compresses poorly, as
  // sounds do.
  QByteArray Bytes(std::size_t size) {
    // The high nibble follows base + 3i and the low nibble is random: with base 0, byte 5 has high
    // nibble 0 (15 & 0xF0) and a random low nibble.
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    // One draw for the pattern, then one more draw per byte.
    const std::uint32_t base = m_random();
    for (std::size_t i = 0; i < size; ++i) {
      data[static_cast<qsizetype>(i)] =
          static_cast<char>(((base + i * 3) & 0xF0) | (m_random() & 0x0F));
    }
    return data;
  }

  // Chosen over the sized overload by its argument type; it gives a stream's written bytes.
  static QByteArray Bytes(const CStream& s) { return model::project_writer::Bytes(s); }

  // Every key other than sprites and rooms, triggers included, gets `count`.
  int CountOf(int kind) const {
    return kind == model::kKindSprites ? m_sizes.sprites
           : kind == model::kKindRooms ? m_sizes.rooms
                                       : m_sizes.count;
  }

  // Which entries of the lists and triggers exist; decided first so that every reference points
  // at something that is there. Files before 800 have no triggers.
  void MakeExistence() {
    // The order of kinds fixes which draws decide which slots.
    for (const int kind : std::initializer_list<int>{
             kTriggers, model::kKindSprites, model::kKindSounds, model::kKindBackgrounds,
             model::kKindPaths, model::kKindScripts, model::kKindFonts, model::kKindTimeLines,
             model::kKindObjects, model::kKindRooms}) {
      std::vector<bool>& exists = m_exists[kind];
      for (int i = 0; i < CountOf(kind); ++i) {
        // Short-circuiting means no draw is made for index 0, nor for any trigger before 800,
        // where every trigger slot is false.
        exists.push_back((kind != kTriggers || Current()) &&
                         (i == 0 || Below(m_sizes.deletedEvery) != 0));
      }
    }
  }

  // An index of an existing slot of `kind`, or -1 now and then.
  std::int32_t Existing(int kind, bool orNone = true) {
    // When `orNone` is set, one call in four gives -1 before the slots are looked at.
    if (orNone && Below(4) == 0) {
      return -1;
    }
    const std::vector<bool>& exists = m_exists[kind];
    std::vector<std::int32_t> there;
    for (std::size_t i = 0; i < exists.size(); ++i) {
      if (exists[i]) {
        there.push_back(static_cast<std::int32_t>(i));
      }
    }
    // With no existing slot the result is -1 even when `orNone` is false, as for triggers before
    // 800.
    return there.empty() ? -1
                         : there[static_cast<std::size_t>(Below(static_cast<int>(there.size())))];
  }

  // Each record writer writes the record as the file's version stores it into `s` and, when that
  // is not the current form, into `e` the current form the program must write after reading it.
  using RecordWriter = void (ProjectGenerator::*)(CStream& s, CStream& e, int index);

  // A deleted slot becomes a default Slot, so list indices match the slot indices used by
  // references.
  Slots MakeList(int kind, const char* prefix, RecordWriter record) {
    Slots entries;
    for (int i = 0; i < CountOf(kind); ++i) {
      const bool exists = m_exists[kind][static_cast<std::size_t>(i)];
      if (!exists) {
        entries.emplace_back();
        continue;
      }
      CStream stored;
      CStream expected;
      (this->*record)(stored, expected, i);
      const QString name = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i);
      // Indices 1, 4, 7 and so on get a suffix given as UTF-8 bytes, so names with non-ASCII
      // characters are covered.
      m_names[kind].push_back(
          {i, i % 3 == 1 ? name + QString::fromUtf8("_\xC3\xA4\xE2\x82\xAC") : name});
      // TimeLine never writes `e` and Object always does, so a time line's expected bytes are its
      // stored ones.
      m_expected[{kind, i}] = Bytes(expected.Size() > 0 ? expected : stored);
      entries.push_back(
          Slot{m_names[kind].back().second, Time(kind * 100 + i), QString(), Bytes(stored)});
    }
    return entries;
  }

  // Writes the same value into the stored record and the expected one.
  struct Twin {
    // Holds references only, so a Twin must not outlive the two streams.
    CStream& s;
    CStream& e;
    void Integer(std::int32_t x) {
      s.WriteInteger(x);
      e.WriteInteger(x);
    }
    void Boolean(bool x) {
      s.WriteBoolean(x);
      e.WriteBoolean(x);
    }
    void Real(double x) {
      s.WriteReal(x);
      e.WriteReal(x);
    }
    void String(const QString& x) {
      s.WriteString(x);
      e.WriteString(x);
    }
  };

  // --- Pictures ---

  int Side() { return 1 + Below(m_sizes.maxImageSide); }

  // A picture of `w` by `h` in blue, green, red, alpha order, as sprites mostly are: a shaded
  // figure with a little noise on a transparent ground.
  QByteArray Pixels(int w, int h) {
    // Four bytes per pixel, w * h * 4 in all.
    QByteArray pixels(static_cast<qsizetype>(w) * h * 4, Qt::Uninitialized);
    auto* p = reinterpret_cast<std::uint8_t*>(pixels.data());
    // One red value for the whole picture.
    const auto red = static_cast<std::uint8_t>(m_random());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x, p += 4) {
        // Doubled offsets from the centre keep odd and even sizes symmetric; the test is the
        // ellipse (dx/w)² + (dy/h)² ≤ 1 multiplied through. For w = h = 4, pixel (0, 0) gives 288
        // > 256 and stays transparent, while (1, 1) gives 32 and is inside.
        const int dx = 2 * x + 1 - w;
        const int dy = 2 * y + 1 - h;
        const bool inside = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
        // Blue ramps across the figure with 0 to 3 of noise; green ramps down it.
        p[0] = inside ? static_cast<std::uint8_t>(x * 255 / w + (m_random() & 3)) : 0;
        p[1] = inside ? static_cast<std::uint8_t>(y * 255 / h) : 0;
        p[2] = inside ? red : 0;
        p[3] = inside ? 255 : 0;
      }
    }
    return pixels;
  }

  // The stored form of a 32-bit picture.
  static void Bitmap(CStream& s, int w, int h, const QByteArray& pixels) {
    // Pixel data follows only when the area is positive, so a 0-wide picture writes just its
    // version and sides.
    s.WriteInteger(800);
    s.WriteInteger(w);
    s.WriteInteger(h);
    if (w * h > 0) {
      s.WriteInteger(static_cast<std::int32_t>(pixels.size()));
      s.WriteBytes(reinterpret_cast<const std::uint8_t*>(pixels.constData()),
                   static_cast<std::size_t>(pixels.size()));
    }
  }

  // What the older records' pictures become when read: opaque, the colour of the bottom-left
  // pixel made transparent, and the edges of transparent parts softened, in place, row by row.
  static QByteArray Converted(QByteArray pixels, int w, int h, bool transparent, bool smooth) {
    // Takes the pixels by value and returns the changed copy.
    auto* p = reinterpret_cast<std::uint8_t*>(pixels.data());
    auto alpha = [&](int x, int y) -> std::uint8_t& {
      return p[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x)) *
                   4 +
               3];
    };
    // Every pixel is made opaque first, so the alpha that Pixels drew is dropped.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        alpha(x, y) = 255;
      }
    }
    if (transparent) {
      // Offset of the bottom-left pixel, row h - 1 and column 0: for w = 3 and h = 2 it is 12.
      const std::size_t at = static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w) * 4;
      const std::array<std::uint8_t, 4> corner = {p[at], p[at + 1], p[at + 2], p[at + 3]};
      for (std::size_t i = 0; i < static_cast<std::size_t>(pixels.size()); i += 4) {
        // All four bytes are compared, but alpha is already 255 everywhere, so only the colour
        // decides.
        if (std::equal(corner.begin(), corner.end(), p + i)) {
          p[i + 3] = 0;
        }
      }
    }
    // Each transparent pixel takes 32 from every neighbour of its clipped 3×3 block that has at
    // least 32; an opaque pixel beside two transparent ones goes from 255 to 223 to 191, and one
    // brought to 0 counts as transparent when the scan reaches it.
    if (smooth) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (alpha(x, y) != 0) {
            continue;
          }
          for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
              if (alpha(nx, ny) >= 32) {
                alpha(nx, ny) = static_cast<std::uint8_t>(alpha(nx, ny) - 32);
              }
            }
          }
        }
      }
    }
    return pixels;
  }

  // A picture of the older records: a BMP file in a compressed block after an Integer nobody
  // reads; the picture expected from it goes to `e`.
  void LegacyBitmap(CStream& s, CStream& e, int w, int h, bool transparent, bool smooth) {
    // The leading integer is random.
    s.WriteInteger(Below(1000));
    // The pixel rows are copied into an RGB32 image; the 24-bit BMP keeps only their colour.
    QImage image(w, h, QImage::Format_RGB32);
    const QByteArray pixels = Pixels(w, h);
    for (int y = 0; y < h; ++y) {
      std::copy_n(pixels.constData() + static_cast<qsizetype>(y) * w * 4, w * 4,
                  reinterpret_cast<char*>(image.scanLine(y)));
    }
    const std::vector<std::uint8_t> bmp = model::EncodeBmp24(image);
    // The BMP goes in as a compressed block.
    s.WriteStreamC(CStream(bmp.data(), bmp.size()));
    // The expected record holds the 32-bit form of the converted pixels, with the same
    // transparency and smoothing flags that were stored.
    Bitmap(e, w, h, Converted(pixels, w, h, transparent, smooth));
  }

  void Sprite(CStream& s, CStream& e, int) {
    // A count of 0 gives a sprite with no pictures.
    const int count = Below(m_sizes.maxSubimages + 1);
    const int w = Side();
    const int h = Side();
    const std::int32_t left = Below(w);
    const std::int32_t top = Below(h);
    // right lies from left to w - 1: with w = 5 and left = 2 it is 2, 3 or 4. bottom and top
    // follow the same rule.
    const std::int32_t right = left + Below(w - left);
    const std::int32_t bottom = top + Below(h - top);
    const std::int32_t xorig = Below(w);
    const std::int32_t yorig = Below(h);
    if (Current()) {
      // Both versions of the current form are read the same way.
      s.WriteInteger(v == 800 ? 810 : 800);
      e.WriteInteger(800);
      // Past the version, the stored and expected records are identical.
      Twin t{s, e};
      t.Integer(xorig);
      t.Integer(yorig);
      t.Integer(count);
      for (int i = 0; i < count; ++i) {
        const QByteArray pixels = Pixels(w, h);
        Bitmap(s, w, h, pixels);
        Bitmap(e, w, h, pixels);
      }
      t.Integer(Below(4));
      t.Integer(Below(256));
      t.Boolean(Chance());
      t.Integer(Below(3));
      // The sides go in the order left, right, bottom, top in both forms.
      for (const std::int32_t side : {left, right, bottom, top}) {
        t.Integer(side);
      }
      return;
    }
    // Files from 600 to 799 also store the 542 form.
    const std::int32_t version = std::min(v, 542);
    s.WriteInteger(version);
    s.WriteInteger(w);
    s.WriteInteger(h);
    for (const std::int32_t side : {left, right, bottom, top}) {
      s.WriteInteger(side);
    }
    const bool transparent = Chance();
    // Before 542 smoothing is false and no draw is made.
    const bool smooth = version >= 542 && Chance();
    s.WriteBoolean(transparent);
    if (version >= 542) {
      s.WriteBoolean(smooth);
      // This flag is stored but has no place in the expected record.
      s.WriteBoolean(Chance());
    }
    const std::int32_t mode = Below(3);
    const bool precise = Chance();
    s.WriteInteger(mode);
    s.WriteBoolean(precise);
    // Up to 540 one more flag is stored and dropped.
    if (version <= 540) {
      s.WriteBoolean(Chance());
    }
    s.WriteInteger(xorig);
    s.WriteInteger(yorig);
    s.WriteInteger(count);
    // The expected record takes the 800 form whatever was stored.
    e.WriteInteger(800);
    e.WriteInteger(xorig);
    e.WriteInteger(yorig);
    e.WriteInteger(count);
    for (int i = 0; i < count; ++i) {
      LegacyBitmap(s, e, w, h, transparent, smooth);
    }
    // Precise is expected as 0 and otherwise as 1, followed by the fixed 0 and true.
    e.WriteInteger(precise ? 0 : 1);
    e.WriteInteger(0);
    e.WriteBoolean(true);
    e.WriteInteger(mode);
    for (const std::int32_t side : {left, right, bottom, top}) {
      e.WriteInteger(side);
    }
  }

  void Background(CStream& s, CStream& e, int) {
    // Now and then a picture without pixels that still has a height.
    const int w = v >= 710 && Below(6) == 0 ? 0 : Side();
    const int h = Side();
    // From 710 the stored form is the current one; `e` stays empty, so MakeList expects the stored
    // bytes.
    if (v >= 710) {
      s.WriteInteger(710);
      s.WriteBoolean(Chance());
      for (int i = 0; i < 6; ++i) {
        s.WriteInteger(Below(64));
      }
      Bitmap(s, w, h, Pixels(w, h));
      return;
    }
    // Files from 600 to 709 store the 543 form.
    const std::int32_t version = std::min(v, 543);
    s.WriteInteger(version);
    s.WriteInteger(w);
    s.WriteInteger(h);
    const bool transparent = Chance();
    const bool smooth = version >= 542 && Chance();
    s.WriteBoolean(transparent);
    if (version >= 542) {
      s.WriteBoolean(smooth);
      s.WriteBoolean(Chance());
    }
    if (version <= 540) {
      s.WriteBoolean(Chance());
    }
    e.WriteInteger(710);
    // From 543 the flag and six tile values are stored and copied; older files expect false and
    // 16, 16, 0, 0, 0, 0.
    if (version >= 543) {
      Twin t{s, e};
      t.Boolean(Chance());
      for (int i = 0; i < 6; ++i) {
        t.Integer(Below(64));
      }
    } else {
      e.WriteBoolean(false);
      for (const std::int32_t tile : {16, 16, 0, 0, 0, 0}) {
        e.WriteInteger(tile);
      }
    }
    // One background in five has no image, and an empty 0×0 picture is expected for it.
    const bool image = Below(5) != 0;
    s.WriteBoolean(image);
    if (image) {
      LegacyBitmap(s, e, w, h, transparent, smooth);
    } else {
      Bitmap(e, 0, 0, {});
    }
  }

  void Sound(CStream& s, CStream& e, int i) {
    static const char* const kExtensions[] = {".wav", ".MID", ".mp3", ".ogg"};
    const std::int32_t kind = Below(4);
    const QString extension = QString::fromLatin1(kExtensions[kind]);
    // One sound in five has no bytes; the rest have 16 to 79.
    const QByteArray data = Bytes(static_cast<std::size_t>(Below(5) == 0 ? 0 : 16 + Below(64)));
    const CStream block(data.constData(), static_cast<std::size_t>(data.size()));
    const bool withData = Below(4) != 0;
    if (v < 600) {
      s.WriteInteger(440);
      // A stored kind below 0 means the record has no data; the kind read is that of the
      // extension.
      s.WriteInteger(withData ? kind : -1);
      s.WriteString(extension);
      if (withData) {
        s.WriteStreamC(block);
      }
      s.WriteBoolean(Chance());
      s.WriteInteger(Below(100));
      const bool notPreloaded = Chance();
      s.WriteBoolean(notPreloaded);
      e.WriteInteger(800);
      // Kinds 0 and 1 stay as they are; kinds 2 and 3 both become 3.
      e.WriteInteger(kind == 0 ? 0 : kind == 1 ? 1 : 3);
      e.WriteString(extension);
      // The old form has no file name, so an empty one is expected.
      e.WriteString(QString());
      e.WriteBoolean(withData);
      if (withData) {
        // Stored compressed but expected uncompressed.
        e.WriteStream(block);
      }
      // Fixed values are expected after it, and the preload flag is the inverse of the stored one.
      e.WriteInteger(0);
      e.WriteReal(1.0);
      e.WriteReal(0.0);
      e.WriteBoolean(!notPreloaded);
      return;
    }
    // Files from 600 to 799 store the 600 form.
    s.WriteInteger(Current() ? 800 : 600);
    e.WriteInteger(800);
    Twin t{s, e};
    t.Integer(kind);
    t.String(extension);
    t.String(QStringLiteral("/home/ann/sounds/sound%1%2").arg(i).arg(extension));
    t.Boolean(withData);
    if (withData) {
      // Only current files store the data uncompressed; 600 to 799 compress it, and the expected
      // form is always uncompressed.
      if (Current()) {
        s.WriteStream(block);
      } else {
        s.WriteStreamC(block);
      }
      e.WriteStream(block);
    }
    t.Integer(Below(32));
    // Hundredths from 0.00 to 1.00, then from -1.00 to 1.00.
    t.Real(Below(101) / 100.0);
    t.Real((Below(201) - 100) / 100.0);
    t.Boolean(Chance());
  }

  void Path(CStream& s, CStream& e, int) {
    // Files before 530 store the 420 form.
    const bool old = v < 530;
    s.WriteInteger(old ? 420 : 530);
    e.WriteInteger(530);
    Twin t{s, e};
    t.Integer(Below(2));
    if (old) {
      // Stored as 1 or 2 and expected as a flag that is true for 2.
      const std::int32_t closed = 1 + Below(2);
      s.WriteInteger(closed);
      e.WriteBoolean(closed == 2);
    } else {
      t.Boolean(Chance());
    }
    t.Integer(Below(9));
    if (old) {
      // Older files lack these three values, so -1, 16 and 16 are expected.
      for (const std::int32_t value : {-1, 16, 16}) {
        e.WriteInteger(value);
      }
    } else {
      t.Integer(Chance() ? -1 : 0);  // the first room is always there
      t.Integer(1 + Below(64));
      t.Integer(1 + Below(64));
    }
    // 0 to 5 points, each of three reals; coordinates are quarters from 0 to 499.75.
    const int points = Below(6);
    t.Integer(points);
    for (int p = 0; p < points; ++p) {
      t.Real(Below(2000) / 4.0);
      t.Real(Below(2000) / 4.0);
      t.Real(1 + Below(400));
    }
  }

  void Script(CStream& s, CStream& e, int i) {
    // Only the version differs; files before 800 store 400.
    s.WriteInteger(Current() ? 800 : 400);
    e.WriteInteger(800);
    Twin{s, e}.String(QStringLiteral("// script %1\r\nvar a;\r\na = argument0 + %2;\r\nreturn a;")
                          .arg(i)
                          .arg(Below(100)));
  }

  void Font(CStream& s, CStream& e, int i) {
    static const std::int32_t kCharsets[] = {1, 2, 77, 128, 161, 204, 238, 255};
    s.WriteInteger(Current() ? 800 : 540);
    e.WriteInteger(800);
    Twin t{s, e};
    t.String(i % 2 == 0 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif"));
    t.Integer(6 + Below(30));
    t.Boolean(Chance());
    t.Boolean(Chance());
    const std::int32_t first = Below(128);
    if (Current()) {
      // Set 1 is stored as 0, and the anti-aliasing one higher.
      const std::int32_t charset = kCharsets[Below(8)];
      // The first character (below 128) goes in the low bits, the set in bits 16 to 23 and a value
      // from 1 to 4 in bits 24 up: first 65, set 204 and a draw of 2 pack as 65 | 204 << 16 | 3 <<
      // 24.
      t.Integer(first | (charset == 1 ? 0 : charset) << 16 | (Below(4) + 1) << 24);
    } else {
      // Before the packing: the default set and the finest anti-aliasing.
      s.WriteInteger(first);
      // 4 << 24 with a set of 0 is what the expected record holds.
      e.WriteInteger(first | 4 << 24);
    }
    // The last character is from first to first + 127, never below first.
    t.Integer(first + Below(128));
  }

  // --- Behaviour ---

  void Action(CStream& s) {
    // Actions have no expected counterpart; their bytes are copied unchanged wherever the event is
    // written.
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
    // Eight argument kinds, and later eight argument strings, each preceded by its count.
    s.WriteInteger(8);
    for (int a = 0; a < 8; ++a) {
      s.WriteInteger(Below(16));
    }
    // -1, -2 or an existing object, never a deleted one.
    s.WriteInteger(Chance() ? -1 - Below(2) : Existing(model::kKindObjects, false));
    s.WriteBoolean(Chance());
    s.WriteInteger(8);
    for (int a = 0; a < 8; ++a) {
      s.WriteString(Chance() ? QString() : QStringLiteral("arg%1 * %2").arg(a).arg(Below(50)));
    }
    s.WriteBoolean(Chance());
  }

  void Event(CStream& s) {
    s.WriteInteger(400);
    // Each event holds 1 to maxActions actions.
    const int actions = 1 + Below(m_sizes.maxActions);
    s.WriteInteger(actions);
    for (int a = 0; a < actions; ++a) {
      Action(s);
    }
  }

  // Nothing goes to the expected stream, so MakeList takes the stored bytes as expected.
  void TimeLine(CStream& s, CStream&, int) {
    s.WriteInteger(500);
    const int moments = Below(m_sizes.maxMoments + 1);
    s.WriteInteger(moments);
    // Steps as stored, equal neighbours included.
    std::int32_t step = Below(10);
    for (int m = 0; m < moments; ++m) {
      s.WriteInteger(step);
      Event(s);
      // A draw of 0 repeats the previous step.
      step += Below(100);
    }
  }

  // An event number of its type that names something that exists.
  std::int32_t EventNumber(std::int32_t type) {
    // Types 4 and 11 name existing objects and triggers; type 11 gives -1 when no trigger exists,
    // as before 800, and Object then drops the draw.
    switch (type) {
      case 2:
        return Below(12);
      case 4:
        return Existing(model::kKindObjects, false);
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

  void Object(CStream& s, CStream& e, int) {
    // The form is the same for every version; the expected record differs only in its event lists.
    s.WriteInteger(430);
    e.WriteInteger(430);
    Twin t{s, e};
    t.Integer(Existing(model::kKindSprites));
    t.Boolean(Chance());
    t.Boolean(Chance());
    t.Integer(Below(2001) - 1000);
    t.Boolean(Chance());
    const std::int32_t parent = Existing(model::kKindObjects);
    // No parent (-1) is stored as -100.
    t.Integer(parent < 0 ? -100 : parent);
    t.Integer(Existing(model::kKindSprites));
    // Keyed by type, then number, so each number is unique within its type.
    std::map<std::int32_t, std::map<std::int32_t, QByteArray>> events;
    const int count = Below(m_sizes.maxEvents + 1);
    std::int32_t highest = -1;
    for (int n = 0; n < count; ++n) {
      const std::int32_t type = Below(12);
      const std::int32_t number = EventNumber(type);
      if (number >= 0) {
        CStream event;
        Event(event);
        // The event is written once and its bytes go to both streams.
        events[type][number] = Bytes(event);
        highest = std::max(highest, type);
      }
    }
    // Files may stop after the last type that has events, and list an event's numbers in any
    // order; the program writes every type, the numbers from the highest down.
    const std::int32_t last = Chance() ? 11 : highest;
    const bool ascending = Chance();
    s.WriteInteger(last);
    e.WriteInteger(11);
    for (std::int32_t type = 0; type <= 11; ++type) {
      const std::map<std::int32_t, QByteArray>& numbers = events[type];
      // Each type's list ends with -1.
      auto write = [&](CStream& to, auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
          to.WriteInteger(it->first);
          to.WriteBytes(reinterpret_cast<const std::uint8_t*>(it->second.constData()),
                        static_cast<std::size_t>(it->second.size()));
        }
        to.WriteInteger(-1);
      };
      // Types above `last` are left out of the stored record only.
      if (type <= last) {
        if (ascending) {
          write(s, numbers.begin(), numbers.end());
        } else {
          write(s, numbers.rbegin(), numbers.rend());
        }
      }
      // For numbers {3, 7}, ascending storage gives 3, 7, -1 and the expected record gives 7, 3,
      // -1.
      write(e, numbers.rbegin(), numbers.rend());
    }
  }

  // --- Rooms ---

  void Room(CStream& s, CStream& e, int i) {
    // Files from 542 on store the 541 form, and 541 is always expected.
    const std::int32_t version = std::min(v, 541);
    s.WriteInteger(version);
    e.WriteInteger(541);
    Twin t{s, e};
    t.String(QStringLiteral("Room %1").arg(i));
    const std::int32_t width = 320 + Below(1000);
    const std::int32_t height = 240 + Below(1000);
    t.Integer(width);
    t.Integer(height);
    t.Integer(1 + Below(64));
    t.Integer(1 + Below(64));
    // Stored from 520 on; older rooms expect false.
    if (version >= 520) {
      t.Boolean(Chance());
    } else {
      e.WriteBoolean(false);
    }
    t.Integer(1 + Below(60));
    t.Boolean(Chance());
    t.Integer(Below(0x1000000));
    t.Integer(Below(4));
    // The creation code is read without the blanks around it.
    const QString code = QStringLiteral("room_speed = %1;\r\nscore = 0;").arg(Below(60));
    const bool blanks = Chance();
    // Blanks are added around the code in about half the rooms; the expected record has none.
    s.WriteString(blanks ? QStringLiteral(" \t\r\n") + code + QStringLiteral("\r\n ") : code);
    e.WriteString(code);
    // Eight background entries, each preceded by their count.
    t.Integer(8);
    for (int l = 0; l < 8; ++l) {
      t.Boolean(Chance());
      t.Boolean(Chance());
      t.Integer(Existing(model::kKindBackgrounds));
      t.Integer(Below(100));
      t.Integer(Below(100));
      t.Boolean(Chance());
      t.Boolean(Chance());
      t.Integer(Below(9) - 4);
      t.Integer(Below(9) - 4);
      if (version >= 520) {
        t.Boolean(Chance());
      } else {
        e.WriteBoolean(false);
      }
    }
    t.Boolean(Chance());
    // Eight views, each preceded by their count.
    t.Integer(8);
    for (int w = 0; w < 8; ++w) {
      t.Boolean(Chance());
      const std::int32_t xview = Below(100);
      const std::int32_t yview = Below(100);
      const std::int32_t wview = 100 + Below(540);
      const std::int32_t hview = 100 + Below(380);
      for (const std::int32_t value : {xview, yview, wview, hview, Below(100), Below(100)}) {
        t.Integer(value);
      }
      // Stored from 540 on; older rooms expect the view's width and height.
      if (version >= 540) {
        t.Integer(100 + Below(540));
        t.Integer(100 + Below(380));
      } else {
        // The port had the size of the view.
        e.WriteInteger(wview);
        e.WriteInteger(hview);
      }
      t.Integer(Below(64));
      t.Integer(Below(64));
      t.Integer(Below(10) - 1);
      t.Integer(Below(10) - 1);
      t.Integer(Existing(model::kKindObjects));
    }
    const int instances = Below(m_sizes.maxInstances + 1);
    t.Integer(instances);
    for (int n = 0; n < instances; ++n) {
      // Positions may lie up to 32 outside the room.
      t.Integer(Below(width + 64) - 32);
      t.Integer(Below(height + 64) - 32);
      t.Integer(Existing(model::kKindObjects, false));
      // Ids rise across all rooms from 100001, so each instance id is unique.
      t.Integer(++m_instanceId);
      t.String(Below(3) == 0 ? QStringLiteral("hp = %1;").arg(Below(100)) : QString());
      t.Boolean(Chance());
    }
    const int tiles = Below(m_sizes.maxTiles + 1);
    t.Integer(tiles);
    for (int n = 0; n < tiles; ++n) {
      t.Integer(Below(width));
      t.Integer(Below(height));
      t.Integer(Existing(model::kKindBackgrounds, false));
      t.Integer(Below(16));
      t.Integer(Below(16));
      t.Integer(1 + Below(32));
      t.Integer(1 + Below(32));
      t.Integer(Below(2000000) - 1000000);
      // Tile ids rise across all rooms from 10000001.
      t.Integer(++m_tileId);
      if (version >= 520) {
        t.Boolean(Chance());
      } else {
        e.WriteBoolean(false);
      }
    }
    // The room editor's settings, with the values older versions kept and no longer do.
    t.Boolean(Chance());
    t.Integer(200 + Below(800));
    t.Integer(200 + Below(600));
    for (int b = 0; b < 3; ++b) {
      t.Boolean(Chance());
    }
    // Stored before 520 and dropped on reading.
    if (version < 520) {
      s.WriteBoolean(Chance());
    }
    for (int b = 0; b < 5; ++b) {
      t.Boolean(Chance());
    }
    if (version < 520) {
      s.WriteBoolean(Chance());
    }
    // Rooms from 520 to 540 store six more integers and older rooms four; all are dropped.
    if (version < 541) {
      for (int n = 0; n < (version >= 520 ? 6 : 4); ++n) {
        s.WriteInteger(Below(100));
      }
    }
    t.Integer(Below(4));
    t.Integer(Below(500));
    t.Integer(Below(500));
  }

  // --- The single sections ---

  void MakeIncludedFiles(Content& c) {
    // Exactly three included files.
    for (int i = 0; i < 3; ++i) {
      model::project_writer::IncludedFile included;
      model::CDataFile& f = included.file;
      f.s_filename = QStringLiteral("file%1.dat").arg(i);
      f.s_origname = QStringLiteral("/home/ann/data/file%1.dat").arg(i);
      // The third is marked missing and so is never stored.
      f.s_exists = i != 2;
      f.s_store = f.s_exists && Chance();
      // The size is recorded whether or not the data is kept.
      const QByteArray data = Bytes(static_cast<std::size_t>(8 + Below(32)));
      f.s_size = static_cast<std::int32_t>(data.size());
      if (f.s_store) {
        f.s_data = CStream(data.constData(), static_cast<std::size_t>(data.size()));
      }
      f.s_exportaction = Below(4);
      // Only action 3 gets an export directory.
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
    // Drawn below 0x1000000.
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
    // Entries follow kTreeOrder; at() throws if a kind in it has no caption.
    for (const int kind : model::project_writer::kTreeOrder) {
      const QString& caption = kCaptions.at(kind);
      // These three kinds are single leaves without resources.
      if (kind == model::kKindGameInfo || kind == model::kKindSettings ||
          kind == model::kKindExtensions) {
        c.tree.push_back(Entry(CResource::kLeaf, kind, caption));
        continue;
      }
      Node group = Group(kind, QStringLiteral("group of %1").arg(caption));
      std::vector<Node> top;
      // Each existing resource goes into the group or to the top level by one Chance draw, in
      // index order.
      for (const auto& [index, name] : m_names[kind]) {
        (Chance() ? group.children : top).push_back(Leaf(kind, index, name));
      }
      // The group always comes first among the top-level nodes.
      top.insert(top.begin(), std::move(group));
      c.tree.push_back(Entry(CResource::kTopLevel, kind, caption, std::move(top)));
    }
    // Fixed: one leaf for data file 0, whatever the version.
    c.dataFilesTree = Entry(CResource::kTopLevel, 5, "Data Files", {Leaf(5, 0, "data_0")});
  }

  const std::int32_t v;
  const GeneratorSizes m_sizes;
  std::mt19937 m_random;
  // Keyed by kind with kTriggers as 0; filled once by MakeExistence.
  std::map<int, std::vector<bool>> m_exists;
  // Index and name of each existing entry, in index order; MakeList fills it and MakeTree reads
  // it.
  std::map<int, std::vector<std::pair<int, QString>>> m_names;
  std::map<std::pair<int, int>, QByteArray> m_expected;
  // The last instance id given; it is pre-incremented, so the first one is 100001.
  std::int32_t m_instanceId = 100000;
  // The last tile id given, pre-incremented like the instance ids.
  std::int32_t m_tileId = 10000000;
};

}  // namespace behaviour::project_generator
