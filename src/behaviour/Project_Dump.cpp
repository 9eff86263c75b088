/*
 * Turns a whole project into a tree of TDumpValue nodes and writes that tree as indented JSON, so
 * that two models can be compared as text. One function per record kind maps the fields to named
 * members in a fixed order. Binary blocks and pictures become a size or dimensions plus a SHA-256
 * hash instead of their bytes. DumpProjectValue puts the top level together, and ToJson serialises
 * it through the recursive Write, which keeps members in the order they were added.
 */
#include "behaviour/Project_Dump.h"

#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Background_Class.h"
#include "model/Font_Class.h"
#include "model/Path_Class.h"
#include "model/Project.h"
#include "model/Script_Class.h"
#include "model/Sound_Class.h"
#include "model/Sprite_Class.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

// Left out of the dump, so that it says the same for the same model whatever file it came from
// and however often that was saved:
// - the file version: it tells where the model came from, not what it is;
// - every last-changed time (of resource slots, included files, triggers, constants, game
//   information and settings) and the settings' lastchanged: files before 800 do not hold them,
//   so reading gives them the loading time, and every save sets lastchanged;
// - the changed flags, which loading clears and editing sets;
// - what is derived from other fields and rebuilt when they are read: a path's polyline and its
//   length, a room's extents (which the editor widens while instances are placed but never
//   narrows);
// - the room window's maximised state, which is never stored;
// - events of objects without actions, which count as absent everywhere and are not stored.

namespace behaviour {

namespace {

using V = TDumpValue;

// These short helpers keep the long builder chains readable. Because they are plain functions,
// ArrayOf can take them directly, as ArrayOf(names, Text) does.
V Int(std::int64_t value) {
  return V::Integer(value);
}

V Bool(bool value) {
  return V::Boolean(value);
}

V Text(const QString& value) {
  return V::String(value);
}

// The digest is given as lowercase hex from toHex, 64 characters for SHA-256.
QString Sha256(const char* data, qsizetype size) {
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha256).toHex());
}

// A block is stored as its size and hash, not its bytes. Two blocks therefore compare equal
// exactly when their bytes hash alike, and the dump stays small however large the data is.
V Block(const char* data, std::size_t size) {
  return V::Object()
      .Add(QStringLiteral("size"), Int(static_cast<std::int64_t>(size)))
      .Add(QStringLiteral("sha256"), Text(Sha256(data, static_cast<qsizetype>(size))));
}

V Block(const QByteArray& bytes) {
  return Block(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The stream's bytes are reinterpreted as char so they can share the same hashing path.
V Block(const model::CStream& stream) {
  return Block(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

// Pixels are hashed as four bytes each, blue, green, red and alpha (the little-endian form of
// $AARRGGBB, as they lie in memory here), spelled out so that the hash is the same on any machine.
// They go through a buffer of bounded size, whatever the size the picture claims.
class TPixelHash {
 public:
  // Pixels are fed in parts no larger than the buffer. For example, 10000 pixels go in as 4096,
  // 4096 and 1808. qToLittleEndian fixes the byte order before the bytes reach the hash.
  void Add(const std::uint32_t* pixels, std::size_t count) {
    while (count > 0) {
      const std::size_t part = std::min(count, m_buffer.size());
      for (std::size_t i = 0; i < part; ++i) {
        m_buffer[i] = qToLittleEndian(pixels[i]);
      }
      m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(m_buffer.data()),
                                    static_cast<qsizetype>(part * sizeof(std::uint32_t))));
      pixels += part;
      count -= part;
    }
  }

  // The hash covers every pixel added so far. It is called once, after the last Add.
  QString Result() const { return QString::fromLatin1(m_hash.result().toHex()); }

 private:
  // 4096 pixels of four bytes make a 16 KiB buffer, reused for every part.
  std::array<std::uint32_t, 4096> m_buffer{};
  QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

V Picture(std::int32_t width, std::int32_t height, const TPixelHash& hash) {
  return V::Object()
      .Add(QStringLiteral("width"), Int(width))
      .Add(QStringLiteral("height"), Int(height))
      .Add(QStringLiteral("sha256"), Text(hash.Result()));
}

// The hash covers s_data as it is stored, while the width and height come from s_w and s_h.
V Picture(const imaging::TBitmap32& bitmap) {
  TPixelHash hash;
  hash.Add(bitmap.s_data.data(), bitmap.s_data.size());
  return Picture(bitmap.s_w, bitmap.s_h, hash);
}

V Picture(const QImage& image) {
  // A null image becomes JSON null, not a picture with zero size.
  if (image.isNull()) {
    return V::Null();
  }
  // Converting to ARGB32 makes every pixel one 32-bit word whatever the source format. Rows are
  // then hashed one at a time with width pixels each, so any padding at the end of a scan line is
  // never hashed.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TPixelHash hash;
  for (int y = 0; y < argb.height(); ++y) {
    hash.Add(reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y)),
             static_cast<std::size_t>(argb.width()));
  }
  return Picture(argb.width(), argb.height(), hash);
}

// Works for any container that a range-for can walk: dump is called on each item in order, and its
// results become the array's elements.
template <typename Items, typename Dump>
V ArrayOf(const Items& items, Dump dump) {
  V array = V::Array();
  for (const auto& item : items) {
    array.Append(dump(item));
  }
  return array;
}

// The window colour is written as its ToInt32 value, the three images as pictures and the icon as
// a block. The key order here is the order in the JSON.
V Settings(const model::CGameSettings& g) {
  return V::Object()
      .Add(QStringLiteral("fullscreen"), Bool(g.fullscreen))
      .Add(QStringLiteral("interpolate"), Bool(g.interpolate))
      .Add(QStringLiteral("noborder"), Bool(g.noborder))
      .Add(QStringLiteral("showcursor"), Bool(g.showcursor))
      .Add(QStringLiteral("scale"), Int(g.scale))
      .Add(QStringLiteral("sizeable"), Bool(g.sizeable))
      .Add(QStringLiteral("stayontop"), Bool(g.stayontop))
      .Add(QStringLiteral("windowcolor"), Int(g.windowcolor.ToInt32()))
      .Add(QStringLiteral("setresolution"), Bool(g.setresolution))
      .Add(QStringLiteral("colordepth"), Int(g.colordepth))
      .Add(QStringLiteral("resolution"), Int(g.resolution))
      .Add(QStringLiteral("frequency"), Int(g.frequency))
      .Add(QStringLiteral("nobuttons"), Bool(g.nobuttons))
      .Add(QStringLiteral("displayflags"), Int(g.displayflags))
      .Add(QStringLiteral("noscreensaver"), Bool(g.noscreensaver))
      .Add(QStringLiteral("keyscreenmode"), Bool(g.keyscreenmode))
      .Add(QStringLiteral("keyhelp"), Bool(g.keyhelp))
      .Add(QStringLiteral("keyquit"), Bool(g.keyquit))
      .Add(QStringLiteral("keysaveload"), Bool(g.keysaveload))
      .Add(QStringLiteral("keyscreenshot"), Bool(g.keyscreenshot))
      .Add(QStringLiteral("closeasesc"), Bool(g.closeasesc))
      .Add(QStringLiteral("priority"), Int(g.priority))
      .Add(QStringLiteral("freeze"), Bool(g.freeze))
      .Add(QStringLiteral("loadbarmode"), Int(g.loadbarmode))
      .Add(QStringLiteral("backimage"), Picture(g.backimage))
      .Add(QStringLiteral("frontimage"), Picture(g.frontimage))
      .Add(QStringLiteral("showloadimage"), Bool(g.showloadimage))
      .Add(QStringLiteral("loadimage"), Picture(g.loadimage))
      .Add(QStringLiteral("loadtransparent"), Bool(g.loadtransparent))
      .Add(QStringLiteral("loadalpha"), Int(g.loadalpha))
      .Add(QStringLiteral("scaleprogress"), Bool(g.scaleprogress))
      .Add(QStringLiteral("gameicon"), Block(g.gameicon))
      .Add(QStringLiteral("displayerrors"), Bool(g.displayerrors))
      .Add(QStringLiteral("writeerrors"), Bool(g.writeerrors))
      .Add(QStringLiteral("aborterrors"), Bool(g.aborterrors))
      .Add(QStringLiteral("errorflags"), Int(g.errorflags))
      .Add(QStringLiteral("author"), Text(g.author))
      .Add(QStringLiteral("version"), Text(g.version))
      .Add(QStringLiteral("information"), Text(g.information))
      .Add(QStringLiteral("versionmajor"), Int(g.versionmajor))
      .Add(QStringLiteral("versionminor"), Int(g.versionminor))
      .Add(QStringLiteral("versionrelease"), Int(g.versionrelease))
      .Add(QStringLiteral("versionbuild"), Int(g.versionbuild))
      .Add(QStringLiteral("versioncompany"), Text(g.versioncompany))
      .Add(QStringLiteral("versionproduct"), Text(g.versionproduct))
      .Add(QStringLiteral("versioncopyright"), Text(g.versioncopyright))
      .Add(QStringLiteral("versiondescription"), Text(g.versiondescription));
}

V Trigger(const model::CTrigger& t) {
  return V::Object()
      .Add(QStringLiteral("i_name"), Text(t.i_name))
      .Add(QStringLiteral("i_condition"), Text(t.i_condition))
      .Add(QStringLiteral("i_constname"), Text(t.i_constname))
      .Add(QStringLiteral("i_moment"), Int(t.i_moment));
}

// A slot with no trigger is written as null, so each array position still matches the trigger's
// index.
V Triggers(const model::CTriggerList& triggers) {
  V entries = V::Array();
  for (int i = 0; i < triggers.Count(); ++i) {
    const model::CTrigger* trigger = triggers.Get(i);
    entries.Append(trigger != nullptr ? Trigger(*trigger) : V::Null());
  }
  return entries;
}

V Constants(const model::CConstants& constants) {
  // Constants keep the order that All gives them, each as a name and value pair of strings.
  return ArrayOf(constants.All(), [](const model::CConstants::Constant& c) {
    return V::Object()
        .Add(QStringLiteral("name"), Text(c.name))
        .Add(QStringLiteral("value"), Text(c.value));
  });
}

// The sound data is hashed only when HasData reports data; otherwise the member is null.
V Sound(const model::CSound& s) {
  return V::Object()
      .Add(QStringLiteral("s_kind"), Int(s.s_kind))
      .Add(QStringLiteral("s_extension"), Text(s.s_extension))
      .Add(QStringLiteral("s_effects"), Int(s.s_effects))
      .Add(QStringLiteral("s_origname"), Text(s.s_origname))
      .Add(QStringLiteral("s_volume"), V::Real(s.s_volume))
      .Add(QStringLiteral("s_pan"), V::Real(s.s_pan))
      .Add(QStringLiteral("s_preload"), Bool(s.s_preload))
      .Add(QStringLiteral("s_sound"), s.HasData() ? Block(*s.s_sound) : V::Null());
}

// The bounding box becomes a nested object, and i_bitmap gives one picture entry per bitmap in its
// stored order.
V Sprite(const model::CSprite& s) {
  return V::Object()
      .Add(QStringLiteral("i_xorig"), Int(s.i_xorig))
      .Add(QStringLiteral("i_yorig"), Int(s.i_yorig))
      .Add(QStringLiteral("i_colkind"), Int(s.i_colkind))
      .Add(QStringLiteral("i_coltolerance"), Int(s.i_coltolerance))
      .Add(QStringLiteral("i_sepmasks"), Bool(s.i_sepmasks))
      .Add(QStringLiteral("i_bboxmode"), Int(s.i_bboxmode))
      .Add(QStringLiteral("i_bbox"), V::Object()
                                         .Add(QStringLiteral("Left"), Int(s.i_bbox.Left))
                                         .Add(QStringLiteral("Top"), Int(s.i_bbox.Top))
                                         .Add(QStringLiteral("Right"), Int(s.i_bbox.Right))
                                         .Add(QStringLiteral("Bottom"), Int(s.i_bbox.Bottom)))
      .Add(QStringLiteral("i_bitmap"),
           ArrayOf(s.i_bitmap, [](const imaging::TBitmap32& b) { return Picture(b); }));
}

V Background(const model::CBackground& b) {
  return V::Object()
      .Add(QStringLiteral("i_bitmap"), Picture(b.i_bitmap))
      .Add(QStringLiteral("i_istileset"), Bool(b.i_istileset))
      .Add(QStringLiteral("i_tilewidth"), Int(b.i_tilewidth))
      .Add(QStringLiteral("i_tileheight"), Int(b.i_tileheight))
      .Add(QStringLiteral("i_tilexoff"), Int(b.i_tilexoff))
      .Add(QStringLiteral("i_tileyoff"), Int(b.i_tileyoff))
      .Add(QStringLiteral("i_tilehsep"), Int(b.i_tilehsep))
      .Add(QStringLiteral("i_tilevsep"), Int(b.i_tilevsep));
}

// The waypoints and settings are read through the path's accessors. The speed is written as a
// real, like x and y.
V Path(const model::CPath& p) {
  return V::Object()
      .Add(QStringLiteral("i_points"), ArrayOf(p.Points(),
                                               [](const model::RWayPoint& w) {
                                                 return V::Object()
                                                     .Add(QStringLiteral("x"), V::Real(w.x))
                                                     .Add(QStringLiteral("y"), V::Real(w.y))
                                                     .Add(QStringLiteral("speed"),
                                                          V::Real(w.speed));
                                               }))
      .Add(QStringLiteral("i_kind"), Int(p.Kind()))
      .Add(QStringLiteral("i_closed"), Bool(p.Closed()))
      .Add(QStringLiteral("i_precision"), Int(p.Precision()))
      .Add(QStringLiteral("i_backroom"), Int(p.BackRoom()))
      .Add(QStringLiteral("i_hsnap"), Int(p.HSnap()))
      .Add(QStringLiteral("i_vsnap"), Int(p.VSnap()));
}

V Script(const model::CScript& s) {
  return V::Object().Add(QStringLiteral("s_text"), Text(s.s_text));
}

V Font(const model::CFont& f) {
  return V::Object()
      .Add(QStringLiteral("s_name"), Text(f.Name()))
      .Add(QStringLiteral("s_size"), Int(f.Size()))
      .Add(QStringLiteral("s_bold"), Bool(f.Bold()))
      .Add(QStringLiteral("s_italic"), Bool(f.Italic()))
      .Add(QStringLiteral("s_first"), Int(f.First()))
      .Add(QStringLiteral("s_last"), Int(f.Last()))
      .Add(QStringLiteral("s_charset"), Int(f.Charset()))
      .Add(QStringLiteral("s_AntiAlias"), Int(f.AntiAlias()));
}

// Every field of an action is written, the argument types and argument strings as whole arrays, so
// two actions match only if every field matches.
V Action(const CAction& a) {
  return V::Object()
      .Add(QStringLiteral("act_libid"), Int(a.act_libid))
      .Add(QStringLiteral("act_id"), Int(a.act_id))
      .Add(QStringLiteral("act_kind"), Int(a.act_kind))
      .Add(QStringLiteral("act_userelative"), Bool(a.act_userelative))
      .Add(QStringLiteral("act_isquestion"), Bool(a.act_isquestion))
      .Add(QStringLiteral("act_useapplyto"), Bool(a.act_useapplyto))
      .Add(QStringLiteral("act_exetype"), Int(a.act_exetype))
      .Add(QStringLiteral("act_functionname"), Text(a.act_functionname))
      .Add(QStringLiteral("act_codestring"), Text(a.act_codestring))
      .Add(QStringLiteral("act_argumentcount"), Int(a.act_argumentcount))
      .Add(QStringLiteral("act_argtype"), ArrayOf(a.act_argtype, Int))
      .Add(QStringLiteral("act_who"), Int(a.act_who))
      .Add(QStringLiteral("act_relative"), Bool(a.act_relative))
      .Add(QStringLiteral("act_argstring"), ArrayOf(a.act_argstring, Text))
      .Add(QStringLiteral("act_isnot"), Bool(a.act_isnot));
}

V Actions(const CEvent& event) {
  return ArrayOf(event.e_actions, Action);
}

// Moments are written in stored order, each with its step and its actions.
V TimeLine(const CTimeLine& t) {
  return V::Object().Add(QStringLiteral("s_moments"),
                         ArrayOf(t.s_moments, [](const CTimeLine::Moment& m) {
                           return V::Object()
                               .Add(QStringLiteral("step"), Int(m.step))
                               .Add(QStringLiteral("e_actions"), Actions(m.event));
                         }));
}

// The events are flattened into one list of type, number and actions, in order of type and then
// number. Empty events are skipped, so an object whose only events are empty writes an empty
// array.
V Object(const CObject& o) {
  V events = V::Array();
  for (std::size_t etype = 0; etype < o.o_events.size(); ++etype) {
    for (const auto& [enumb, event] : o.o_events[etype]) {
      if (!event.Empty()) {
        events.Append(V::Object()
                          .Add(QStringLiteral("etype"), Int(static_cast<std::int64_t>(etype)))
                          .Add(QStringLiteral("enumb"), Int(enumb))
                          .Add(QStringLiteral("e_actions"), Actions(event)));
      }
    }
  }
  return V::Object()
      .Add(QStringLiteral("o_spriteindex"), Int(o.o_spriteindex))
      .Add(QStringLiteral("o_solid"), Bool(o.o_solid))
      .Add(QStringLiteral("o_visible"), Bool(o.o_visible))
      .Add(QStringLiteral("o_depth"), Int(o.o_depth))
      .Add(QStringLiteral("o_persistent"), Bool(o.o_persistent))
      .Add(QStringLiteral("o_parent"), Int(o.o_parent))
      .Add(QStringLiteral("o_mask"), Int(o.o_mask))
      .Add(QStringLiteral("o_events"), std::move(events));
}

V Layer(const model::RBackground& b) {
  return V::Object()
      .Add(QStringLiteral("visible"), Bool(b.visible))
      .Add(QStringLiteral("foreground"), Bool(b.foreground))
      .Add(QStringLiteral("index"), Int(b.index))
      .Add(QStringLiteral("x"), Int(b.x))
      .Add(QStringLiteral("y"), Int(b.y))
      .Add(QStringLiteral("htiled"), Bool(b.htiled))
      .Add(QStringLiteral("vtiled"), Bool(b.vtiled))
      .Add(QStringLiteral("hspeed"), Int(b.hspeed))
      .Add(QStringLiteral("vspeed"), Int(b.vspeed))
      .Add(QStringLiteral("stretch"), Bool(b.stretch));
}

V View(const model::RView& v) {
  return V::Object()
      .Add(QStringLiteral("visible"), Bool(v.visible))
      .Add(QStringLiteral("xview"), Int(v.xview))
      .Add(QStringLiteral("yview"), Int(v.yview))
      .Add(QStringLiteral("wview"), Int(v.wview))
      .Add(QStringLiteral("hview"), Int(v.hview))
      .Add(QStringLiteral("xport"), Int(v.xport))
      .Add(QStringLiteral("yport"), Int(v.yport))
      .Add(QStringLiteral("wport"), Int(v.wport))
      .Add(QStringLiteral("hport"), Int(v.hport))
      .Add(QStringLiteral("hborder"), Int(v.hborder))
      .Add(QStringLiteral("vborder"), Int(v.vborder))
      .Add(QStringLiteral("hspeed"), Int(v.hspeed))
      .Add(QStringLiteral("vspeed"), Int(v.vspeed))
      .Add(QStringLiteral("index"), Int(v.index));
}

V Instance(const model::RInstance& i) {
  return V::Object()
      .Add(QStringLiteral("x"), Int(i.x))
      .Add(QStringLiteral("y"), Int(i.y))
      .Add(QStringLiteral("index"), Int(i.index))
      .Add(QStringLiteral("id"), Int(i.id))
      .Add(QStringLiteral("code"), Text(i.code))
      .Add(QStringLiteral("locked"), Bool(i.locked));
}

V Tile(const model::RTile& t) {
  return V::Object()
      .Add(QStringLiteral("x"), Int(t.x))
      .Add(QStringLiteral("y"), Int(t.y))
      .Add(QStringLiteral("index"), Int(t.index))
      .Add(QStringLiteral("xo"), Int(t.xo))
      .Add(QStringLiteral("yo"), Int(t.yo))
      .Add(QStringLiteral("w"), Int(t.w))
      .Add(QStringLiteral("h"), Int(t.h))
      .Add(QStringLiteral("depth"), Int(t.depth))
      .Add(QStringLiteral("id"), Int(t.id))
      .Add(QStringLiteral("locked"), Bool(t.locked));
}

V EditorSettings(const model::RVorzelSettings& s) {
  return V::Object()
      .Add(QStringLiteral("isset"), Bool(s.isset))
      .Add(QStringLiteral("w"), Int(s.w))
      .Add(QStringLiteral("h"), Int(s.h))
      .Add(QStringLiteral("show_grid"), Bool(s.show_grid))
      .Add(QStringLiteral("show_objects"), Bool(s.show_objects))
      .Add(QStringLiteral("show_tiles"), Bool(s.show_tiles))
      .Add(QStringLiteral("show_backgrounds"), Bool(s.show_backgrounds))
      .Add(QStringLiteral("show_foregrounds"), Bool(s.show_foregrounds))
      .Add(QStringLiteral("show_views"), Bool(s.show_views))
      .Add(QStringLiteral("delete_underlying_obj"), Bool(s.delete_underlying_obj))
      .Add(QStringLiteral("delete_underlying_tiles"), Bool(s.delete_underlying_tiles))
      .Add(QStringLiteral("page"), Int(s.page))
      .Add(QStringLiteral("xoffset"), Int(s.xoffset))
      .Add(QStringLiteral("yoffset"), Int(s.yoffset));
}

V Room(const model::CRoom& r) {
  return V::Object()
      .Add(QStringLiteral("r_caption"), Text(r.r_caption))
      .Add(QStringLiteral("r_speed"), Int(r.r_speed))
      .Add(QStringLiteral("r_width"), Int(r.r_width))
      .Add(QStringLiteral("r_height"), Int(r.r_height))
      .Add(QStringLiteral("r_vsnap"), Int(r.r_vsnap))
      .Add(QStringLiteral("r_hsnap"), Int(r.r_hsnap))
      .Add(QStringLiteral("r_isometric"), Bool(r.r_isometric))
      .Add(QStringLiteral("r_persistent"), Bool(r.r_persistent))
      .Add(QStringLiteral("r_color"), Int(r.r_color))
      .Add(QStringLiteral("r_showcolor"), Bool(r.r_showcolor))
      .Add(QStringLiteral("r_background"), ArrayOf(r.r_background, Layer))
      .Add(QStringLiteral("r_enableviews"), Bool(r.r_enableviews))
      .Add(QStringLiteral("r_clearViewBackground"), Bool(r.r_clearViewBackground))
      .Add(QStringLiteral("r_view"), ArrayOf(r.r_view, View))
      .Add(QStringLiteral("r_code"), Text(r.r_code))
      .Add(QStringLiteral("r_instance"), ArrayOf(r.r_instance, Instance))
      .Add(QStringLiteral("r_tile"), ArrayOf(r.r_tile, Tile))
      .Add(QStringLiteral("r_vorzelsettings"), EditorSettings(r.r_vorzelsettings));
}

// The kind of the list chooses the record type, and each static_cast depends on the list holding
// records of that type. Any kind not listed falls to the room branch.
V Record(int kind, const model::CRecord& record) {
  switch (kind) {
    case model::kKindSounds:
      return Sound(static_cast<const model::CSound&>(record));
    case model::kKindSprites:
      return Sprite(static_cast<const model::CSprite&>(record));
    case model::kKindBackgrounds:
      return Background(static_cast<const model::CBackground&>(record));
    case model::kKindPaths:
      return Path(static_cast<const model::CPath&>(record));
    case model::kKindScripts:
      return Script(static_cast<const model::CScript&>(record));
    case model::kKindFonts:
      return Font(static_cast<const model::CFont&>(record));
    case model::kKindTimeLines:
      return TimeLine(static_cast<const CTimeLine&>(record));
    case model::kKindObjects:
      return Object(static_cast<const CObject&>(record));
    default:  // rooms
      return Room(static_cast<const model::CRoom&>(record));
  }
}

// A slot with no resource is written as null, so array positions keep the resource indices.
V ResourceList(const model::CResourceList& list) {
  V entries = V::Array();
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.Exists(i)) {
      entries.Append(V::Null());
      continue;
    }
    entries.Append(V::Object()
                       .Add(QStringLiteral("name"), Text(list.NameOf(i)))
                       .Add(QStringLiteral("record"), Record(list.Kind(), *list.Get(i))));
  }
  return entries;
}

V DataFile(const model::CDataFile& f) {
  return V::Object()
      .Add(QStringLiteral("s_filename"), Text(f.s_filename))
      .Add(QStringLiteral("s_origname"), Text(f.s_origname))
      .Add(QStringLiteral("s_exists"), Bool(f.s_exists))
      .Add(QStringLiteral("s_size"), Int(f.s_size))
      .Add(QStringLiteral("s_store"), Bool(f.s_store))
      .Add(QStringLiteral("s_data"), Block(f.s_data))
      .Add(QStringLiteral("s_exportaction"), Int(f.s_exportaction))
      .Add(QStringLiteral("s_exportdir"), Text(f.s_exportdir))
      .Add(QStringLiteral("s_overwrite"), Bool(f.s_overwrite))
      .Add(QStringLiteral("s_freedata"), Bool(f.s_freedata))
      .Add(QStringLiteral("s_removeend"), Bool(f.s_removeend));
}

V IncludedFiles(const model::CIncludedFiles& files) {
  V entries = V::Array();
  for (int i = 0; i < files.Count(); ++i) {
    // Unlike the resource lists, every included file is dereferenced without an existence check.
    entries.Append(DataFile(*files.Get(i)));
  }
  return entries;
}

V GameInfo(const model::CGameInformation& g) {
  return V::Object()
      .Add(QStringLiteral("rtf"), Block(g.rtf))
      .Add(QStringLiteral("backgroundColor"), Int(g.backgroundColor.ToInt32()))
      .Add(QStringLiteral("inGameWindow"), Bool(g.inGameWindow))
      .Add(QStringLiteral("caption"), Text(g.caption))
      .Add(QStringLiteral("left"), Int(g.left))
      .Add(QStringLiteral("top"), Int(g.top))
      .Add(QStringLiteral("width"), Int(g.width))
      .Add(QStringLiteral("height"), Int(g.height))
      .Add(QStringLiteral("showBorder"), Bool(g.showBorder))
      .Add(QStringLiteral("sizeable"), Bool(g.sizeable))
      .Add(QStringLiteral("stayOnTop"), Bool(g.stayOnTop))
      .Add(QStringLiteral("pauseGame"), Bool(g.pauseGame));
}

// The children are written before the node's own fields are added, and the recursion goes as deep
// as the tree does.
V TreeNode(const model::CTreeNode& node) {
  V children = V::Array();
  for (int i = 0; i < node.ChildCount(); ++i) {
    children.Append(TreeNode(*node.Child(i)));
  }
  return V::Object()
      .Add(QStringLiteral("text"), Text(node.text))
      .Add(QStringLiteral("rtype"), Int(node.res.rtype))
      .Add(QStringLiteral("rkind"), Int(node.res.rkind))
      .Add(QStringLiteral("index"), Int(node.res.index))
      .Add(QStringLiteral("children"), std::move(children));
}

// The visible tree in the order it is shown; the hidden one (the entries only advanced mode
// shows, while it is off) by kind number.
V Tree(const model::CResourceTree& tree) {
  // Top-level rows are read through the Qt model index in display order.
  V visible = V::Array();
  for (int row = 0; row < tree.rowCount(); ++row) {
    visible.Append(TreeNode(*tree.NodeFromIndex(tree.index(row, 0))));
  }
  V hidden = V::Array();
  // The loop covers kKindObjects through kKindExtensions inclusive. It keeps only top-level
  // entries that exist and are not visible at the moment.
  for (int kind = model::kKindObjects; kind <= model::kKindExtensions; ++kind) {
    const model::CTreeNode* entry = tree.TopLevel(kind);
    if (entry != nullptr && !tree.IsVisible(entry)) {
      hidden.Append(TreeNode(*entry));
    }
  }
  return V::Object()
      .Add(QStringLiteral("visible"), std::move(visible))
      .Add(QStringLiteral("hidden"), std::move(hidden));
}

// Indentation is two spaces per level of depth.
void Indent(QByteArray& out, int depth) {
  out.append(QByteArray(2 * depth, ' '));
}

// Escapes text for JSON and writes it as UTF-8. A valid surrogate pair is encoded together as one
// character, while a lone surrogate cannot become UTF-8 and is escaped instead.
void WriteString(QByteArray& out, const QString& text) {
  out.append('"');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append(text.mid(i, 2).toUtf8());
      ++i;
    } else if (u == u'"' || u == u'\\') {
      out.append('\\').append(static_cast<char>(u));
    } else if (u == u'\n') {
      out.append("\\n");
    } else if (u == u'\r') {
      out.append("\\r");
    } else if (u == u'\t') {
      out.append("\\t");
    } else if (u < 0x20 || c.isSurrogate()) {
      out.append("\\u").append(QByteArray::number(static_cast<int>(u), 16).rightJustified(4, '0'));
    } else {
      out.append(QString(c).toUtf8());
    }
  }
  out.append('"');
}

// JSON has no NaN or infinity, so these are written as quoted strings. Seventeen significant
// digits are enough to read back the same double, so 0.1 is written as 0.10000000000000001.
QByteArray RealText(double value) {
  if (std::isnan(value)) {
    return "\"NaN\"";
  }
  if (std::isinf(value)) {
    return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  }
  return QByteArray::number(value, 'g', 17);
}

}  // namespace

// Each factory sets the type and then the one member that type uses. Array, Object and Null are
// not shown here.
TDumpValue TDumpValue::Boolean(bool value) {
  TDumpValue v(Type::kBoolean);
  v.m_boolean = value;
  return v;
}

TDumpValue TDumpValue::Integer(std::int64_t value) {
  TDumpValue v(Type::kInteger);
  v.m_integer = value;
  return v;
}

TDumpValue TDumpValue::Real(double value) {
  TDumpValue v(Type::kReal);
  v.m_real = value;
  return v;
}

TDumpValue TDumpValue::String(const QString& value) {
  TDumpValue v(Type::kString);
  v.m_string = value;
  return v;
}

// Adds an item at the end without a key; arrays are built this way. It returns *this so calls can
// be chained.
TDumpValue& TDumpValue::Append(TDumpValue item) {
  m_items.push_back(std::move(item));
  return *this;
}

// m_keys and m_items are kept parallel, so key i names item i. A repeated key is stored twice, and
// Member finds only the first one.
TDumpValue& TDumpValue::Add(const QString& key, TDumpValue value) {
  m_keys.append(key);
  m_items.push_back(std::move(value));
  return *this;
}

// Searches the keys one by one. The result is nullptr for a value that is not an object or for a
// key that is not present.
const TDumpValue* TDumpValue::Member(const QString& key) const {
  if (m_type != Type::kObject) {
    return nullptr;
  }
  const qsizetype at = m_keys.indexOf(key);
  return at < 0 ? nullptr : &m_items[static_cast<std::size_t>(at)];
}

// The whole tree is written from depth 0 and followed by one newline.
QByteArray TDumpValue::ToJson() const {
  QByteArray out;
  Write(out, 0);
  out.append('\n');
  return out;
}

// Scalars are written at once. Arrays and objects fall through to the shared code below.
void TDumpValue::Write(QByteArray& out, int depth) const {
  switch (m_type) {
    case Type::kNull:
      out.append("null");
      return;
    case Type::kBoolean:
      out.append(m_boolean ? "true" : "false");
      return;
    case Type::kInteger:
      out.append(QByteArray::number(static_cast<qlonglong>(m_integer)));
      return;
    case Type::kReal:
      out.append(RealText(m_real));
      return;
    case Type::kString:
      WriteString(out, m_string);
      return;
    case Type::kArray:
    case Type::kObject:
      break;
  }
  const bool object = m_type == Type::kObject;
  // An empty array or object stays on one line as [] or {}.
  if (m_items.empty()) {
    out.append(object ? "{}" : "[]");
    return;
  }
  out.append(object ? "{\n" : "[\n");
  // Each item goes on its own line, indented one level deeper than its parent, with a comma after
  // every item except the last.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    Indent(out, depth + 1);
    if (object) {
      WriteString(out, m_keys[static_cast<qsizetype>(i)]);
      out.append(": ");
    }
    m_items[i].Write(out, depth + 1);
    out.append(i + 1 < m_items.size() ? ",\n" : "\n");
  }
  // The closing bracket lines up with the line that opened it.
  Indent(out, depth);
  out.append(object ? '}' : ']');
}

// The top-level key order is fixed here and so fixes the order of the JSON. The guid is written as
// text through GuidText.
TDumpValue DumpProjectValue(const model::CProject& project) {
  return V::Object()
      .Add(QStringLiteral("gameId"), Int(project.gameId))
      .Add(QStringLiteral("guid"), Text(project.GuidText()))
      .Add(QStringLiteral("settings"), Settings(project.settings))
      .Add(QStringLiteral("triggers"), Triggers(project.triggers))
      .Add(QStringLiteral("constants"), Constants(project.constants))
      .Add(QStringLiteral("sounds"), ResourceList(project.sounds))
      .Add(QStringLiteral("sprites"), ResourceList(project.sprites))
      .Add(QStringLiteral("backgrounds"), ResourceList(project.backgrounds))
      .Add(QStringLiteral("paths"), ResourceList(project.paths))
      .Add(QStringLiteral("scripts"), ResourceList(project.scripts))
      .Add(QStringLiteral("fonts"), ResourceList(project.fonts))
      .Add(QStringLiteral("timelines"), ResourceList(project.timelines))
      .Add(QStringLiteral("objects"), ResourceList(project.objects))
      .Add(QStringLiteral("rooms"), ResourceList(project.rooms))
      .Add(QStringLiteral("lastInstanceId"), Int(project.lastInstanceId))
      .Add(QStringLiteral("lastTileId"), Int(project.lastTileId))
      .Add(QStringLiteral("includedFiles"), IncludedFiles(project.includedFiles))
      .Add(QStringLiteral("extensions"), ArrayOf(project.extensions.names, Text))
      .Add(QStringLiteral("gameInfo"), GameInfo(project.gameInfo))
      .Add(QStringLiteral("tree"), Tree(project.tree));
}

// Builds the value tree and writes it in one call.
QByteArray DumpProject(const model::CProject& project) {
  return DumpProjectValue(project).ToJson();
}

}  // namespace behaviour
