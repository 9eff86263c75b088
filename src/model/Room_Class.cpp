/*
 * Keeps a room record: its caption, size and flags, background layers, views, instances, tiles and
 * editor settings, and reads and writes it in a stored form (versions 500 to 541) and a shorter
 * executable form. Index-based getters and setters ignore out-of-range positions, and the instance
 * and tile lists can be sorted, searched, shifted, locked and pruned. Box math runs in 64 bits and
 * is clamped back to 32 bits, so stored coordinates of any size cannot overflow. Whatever a pass
 * needs to know about objects comes through an ObjectCache, which asks the CRoomLookup once per
 * object index. Drawing sorts the room, then paints the color, the back layers, tiles and
 * instances merged by depth, and the foreground layers.
 */
#include "model/Room_Class.h"

#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "model/Sprite_Class.h"
#include "model/Support_Stream.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace model {

namespace {

// SaveToStream always writes this version, and LoadFromExeStream accepts no other.
constexpr std::int32_t kVersion = 541;
constexpr std::int32_t kOldestVersion = 500;
// Versions from which parts of the record are stored.
constexpr std::int32_t kIsometricFrom = 520;
constexpr std::int32_t kStretchFrom = 520;
constexpr std::int32_t kTileLockFrom = 520;
// Before this version a view stores no port size, so ReadView uses the view size for it.
constexpr std::int32_t kPortSizeFrom = 540;
// Older editor settings carry values no longer used: two Booleans before 520, then four
// Integers before 520 and six from 520 until the current version.
constexpr std::int32_t kSettingsTrimmedFrom = 520;

// Bit 1 set turns r_showcolor on. Bit 2 set means the view background is kept, so
// r_clearViewBackground is the inverse of that bit.
constexpr std::int32_t kFlagShowColor = 1;
constexpr std::int32_t kFlagKeepViewBackground = 2;

// The fewest bytes a stored instance (four Integers, the code's count, locked) and tile (nine
// Integers) can take: counts are checked against them before anything is allocated.
constexpr std::size_t kInstanceBytes = 6 * 4;
constexpr std::size_t kTileBytes = 9 * 4;

// Hit testing and the extents give objects without a sprite different boxes.
constexpr std::int64_t kNoSpriteHitSize = 16;
// Hit tests use 16, extents use 32 and the outside checks use 1. For the outside checks, an
// instance without a sprite counts only by its own pixel.
constexpr std::int64_t kNoSpriteExtentSize = 32;
constexpr std::int64_t kNoSpriteOutsideSize = 1;

// Stored positions may be anything: boxes are worked out in 64 bits so that no sum overflows.
struct Box {
  // The fields come from 32-bit values, so left + width always fits in 64 bits.
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;

  bool Contains(std::int64_t x, std::int64_t y) const {
    // The box is half-open. A box at left 10 with width 16 contains x from 10 to 25 but not 26,
    // and a width of zero or less contains nothing.
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

Box TileBox(const RTile& tile) {
  // Covers the tile's place in the room; xo and yo are offsets into the background image and play
  // no part here.
  return {tile.x, tile.y, tile.w, tile.h};
}

std::int32_t Saturated(std::int64_t value) {
  // Clamps to the 32-bit range. For example, 2147483647 + 5 gives 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t NextId(std::int32_t& last) {
  // A counter at the top of the range (only a hostile file puts it there) stays there rather
  // than overflowing.
  if (last < std::numeric_limits<std::int32_t>::max()) {
    // Pre-increments, so the returned id is the new last one. A counter at 0 hands out 1 first.
    ++last;
  }
  return last;
}

// Leading and trailing blanks and control characters go.
QString TrimmedCode(const QString& code) {
  // Every UTF-16 unit at or below ' ' counts as blank: "  x\n" becomes "x", and a code made only
  // of blanks becomes empty.
  qsizetype first = 0;
  qsizetype last = code.size();
  while (first < last && code[first].unicode() <= u' ') {
    ++first;
  }
  while (last > first && code[last - 1].unicode() <= u' ') {
    --last;
  }
  return code.mid(first, last - first);
}

// What one pass over many instances needs of their objects, asked of the lookup once per
// object: rooms hold tens of thousands of instances of a few objects.
class ObjectCache {
 public:
  // known records that the lookup was asked, so a missing object is cached as exists = false and
  // is not asked again.
  struct Entry {
    bool known = false;
    bool exists = false;
    bool hasSprite = false;
    RSpriteBox sprite;
    int depth = 0;
  };

  explicit ObjectCache(const CRoomLookup& lookup) : m_lookup(lookup) {}

  // Fills the entry on first use and hands back a reference into the cache.
  const Entry& Get(int obj) {
    Entry& entry = Slot(obj);
    if (!entry.known) {
      entry.known = true;
      entry.exists = m_lookup.ObjectExists(obj);
      if (entry.exists) {
        const int spr = m_lookup.ObjectSprite(obj);
        // hasSprite needs both a non-negative sprite index and a SpriteBox call that succeeds.
        entry.hasSprite = spr >= 0 && m_lookup.SpriteBox(spr, entry.sprite);
        entry.depth = m_lookup.ObjectDepth(obj);
      }
    }
    return entry;
  }

  // False for an instance of a missing object.
  bool BoxOf(const RInstance& inst, std::int64_t noSpriteSize, Box& box) {
    // The sprite's origin shifts the box. An instance at (100, 50) with origin (8, 8) and a 16×16
    // sprite gets the box left 92, top 42, 16 wide and 16 high.
    const Entry& entry = Get(inst.index);
    if (!entry.exists) {
      return false;
    }
    if (entry.hasSprite) {
      box = {std::int64_t{inst.x} - entry.sprite.xorig, std::int64_t{inst.y} - entry.sprite.yorig,
             entry.sprite.width, entry.sprite.height};
    } else {
      box = {inst.x, inst.y, noSpriteSize, noSpriteSize};
    }
    return true;
  }

 private:
  // Object indices are small in any real project; stored nonsense goes to the map.
  static constexpr int kDense = 1 << 16;

  // Indices from 0 to 65535 go into a vector grown on demand; negative or larger ones go into the
  // map, where operator[] creates a default entry.
  Entry& Slot(int obj) {
    if (obj >= 0 && obj < kDense) {
      const auto at = static_cast<std::size_t>(obj);
      if (at >= m_dense.size()) {
        m_dense.resize(at + 1);
      }
      return m_dense[at];
    }
    return m_sparse[obj];
  }

  const CRoomLookup& m_lookup;
  std::vector<Entry> m_dense;
  std::unordered_map<int, Entry> m_sparse;
};

// Grows the rectangle to cover the box. Here right and bottom are left + width and top + height,
// clamped to 32 bits.
void Widen(RRoomRect& rect, const Box& box) {
  rect.left = Saturated(std::min<std::int64_t>(rect.left, box.left));
  rect.top = Saturated(std::min<std::int64_t>(rect.top, box.top));
  rect.right = Saturated(std::max<std::int64_t>(rect.right, box.left + box.width));
  rect.bottom = Saturated(std::max<std::int64_t>(rect.bottom, box.top + box.height));
}

// True only when no pixel of the box lies in the room's 0..width-1 by 0..height-1. A box at left
// -16 with width 16 ends at -1 and is outside; with width 17 it reaches 0 and is not.
bool BoxOutside(const Box& box, std::int32_t width, std::int32_t height) {
  return box.left >= width || box.left + box.width - 1 < 0 || box.top >= height ||
         box.top + box.height - 1 < 0;
}

// Reorders `items` by a stable sort of the positions in [first, last) under `less`.
template <typename T, typename Less>
void StableSortRange(std::vector<T>& items, std::size_t first, std::size_t last, Less less) {
  // Stable, so elements with equal keys keep their previous relative order.
  std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(first),
                   items.begin() + static_cast<std::ptrdiff_t>(last), less);
}

// Indices that are negative or past the end of the map become -1.
int Mapped(const std::vector<int>& map, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < map.size()
             ? map[static_cast<std::size_t>(index)]
             : -1;
}

// Reads fields in the order WriteLayer writes them. Before 520 stretch is not stored and keeps the
// value Clear gave it.
void ReadLayer(CStream& str, RBackground& layer, std::int32_t version) {
  layer.visible = str.ReadBoolean();
  layer.foreground = str.ReadBoolean();
  layer.index = str.ReadInteger();
  layer.x = str.ReadInteger();
  layer.y = str.ReadInteger();
  layer.htiled = str.ReadBoolean();
  layer.vtiled = str.ReadBoolean();
  layer.hspeed = str.ReadInteger();
  layer.vspeed = str.ReadInteger();
  if (version >= kStretchFrom) {
    layer.stretch = str.ReadBoolean();
  }
}

// Always writes stretch, because saving always uses the current version.
void WriteLayer(CStream& str, const RBackground& layer) {
  str.WriteBoolean(layer.visible);
  str.WriteBoolean(layer.foreground);
  str.WriteInteger(layer.index);
  str.WriteInteger(layer.x);
  str.WriteInteger(layer.y);
  str.WriteBoolean(layer.htiled);
  str.WriteBoolean(layer.vtiled);
  str.WriteInteger(layer.hspeed);
  str.WriteInteger(layer.vspeed);
  str.WriteBoolean(layer.stretch);
}

// Reads in WriteView's order for versions from 540 on; older records lack wport and hport.
void ReadView(CStream& str, RView& view, std::int32_t version) {
  view.visible = str.ReadBoolean();
  view.xview = str.ReadInteger();
  view.yview = str.ReadInteger();
  view.wview = str.ReadInteger();
  view.hview = str.ReadInteger();
  view.xport = str.ReadInteger();
  view.yport = str.ReadInteger();
  if (version >= kPortSizeFrom) {
    view.wport = str.ReadInteger();
    view.hport = str.ReadInteger();
  } else {
    view.wport = view.wview;
    view.hport = view.hview;
  }
  view.hborder = str.ReadInteger();
  view.vborder = str.ReadInteger();
  view.hspeed = str.ReadInteger();
  view.vspeed = str.ReadInteger();
  view.index = str.ReadInteger();
}

// Writes the 13 integers in the order ReadView reads them for the current version.
void WriteView(CStream& str, const RView& view) {
  str.WriteBoolean(view.visible);
  for (const std::int32_t value :
       {view.xview, view.yview, view.wview, view.hview, view.xport, view.yport, view.wport,
        view.hport, view.hborder, view.vborder, view.hspeed, view.vspeed, view.index}) {
    str.WriteInteger(value);
  }
}

void SkipIntegers(CStream& str, int count) {
  for (int i = 0; i < count; ++i) {
    str.ReadInteger();
  }
}

// Versions before 520 have an extra Boolean after show_tiles and another after
// delete_underlying_tiles. Versions below 541 then hold unused integers: 4 before 520 and 6 from
// 520 on. For example, version 530 reads no extra Booleans but skips 6 integers before page.
void ReadSettings(CStream& str, RVorzelSettings& set, std::int32_t version) {
  set.isset = str.ReadBoolean();
  set.w = str.ReadInteger();
  set.h = str.ReadInteger();
  set.show_grid = str.ReadBoolean();
  set.show_objects = str.ReadBoolean();
  set.show_tiles = str.ReadBoolean();
  if (version < kSettingsTrimmedFrom) {
    str.ReadBoolean();
  }
  set.show_backgrounds = str.ReadBoolean();
  set.show_foregrounds = str.ReadBoolean();
  set.show_views = str.ReadBoolean();
  set.delete_underlying_obj = str.ReadBoolean();
  set.delete_underlying_tiles = str.ReadBoolean();
  if (version < kSettingsTrimmedFrom) {
    str.ReadBoolean();
  }
  if (version < kVersion) {
    SkipIntegers(str, version >= kSettingsTrimmedFrom ? 6 : 4);
  }
  set.page = str.ReadInteger();
  set.xoffset = str.ReadInteger();
  set.yoffset = str.ReadInteger();
}

// Writes the current layout, with none of the unused values ReadSettings skips for older versions.
void WriteSettings(CStream& str, const RVorzelSettings& set) {
  str.WriteBoolean(set.isset);
  str.WriteInteger(set.w);
  str.WriteInteger(set.h);
  for (const bool value :
       {set.show_grid, set.show_objects, set.show_tiles, set.show_backgrounds, set.show_foregrounds,
        set.show_views, set.delete_underlying_obj, set.delete_underlying_tiles}) {
    str.WriteBoolean(value);
  }
  str.WriteInteger(set.page);
  str.WriteInteger(set.xoffset);
  str.WriteInteger(set.yoffset);
}

// A count that precedes elements of at least `bytes` bytes each; -1 when it cannot be right.
int ReadElementCount(CStream& str, std::size_t bytes) {
  // Caps the count by the bytes left. With 100 bytes remaining and 24 per element, a count of 4 is
  // accepted and 5 gives -1.
  const std::int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / bytes) {
    return -1;
  }
  return count;
}

template <typename T>
bool ValidIndex(const std::vector<T>& items, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

}  // namespace

// Assigning a default room resets every field, including the extents and both lists.
void CRoom::Clear() {
  *this = CRoom();
}

void CRoom::Assign(const CRoom& obj) {
  *this = obj;
}

// Out-of-range layers read as a default layer; SetBackground and the other setters below ignore
// such indices.
RBackground CRoom::GetBackground(int index) const {
  return index >= 0 && index < kLayers ? r_background[static_cast<std::size_t>(index)]
                                       : RBackground();
}

void CRoom::SetBackground(int index, const RBackground& val) {
  if (index >= 0 && index < kLayers) {
    r_background[static_cast<std::size_t>(index)] = val;
  }
}

RView CRoom::GetView(int index) const {
  return index >= 0 && index < kLayers ? r_view[static_cast<std::size_t>(index)] : RView();
}

void CRoom::SetView(int index, const RView& val) {
  if (index >= 0 && index < kLayers) {
    r_view[static_cast<std::size_t>(index)] = val;
  }
}

RInstance CRoom::GetInstance(int index) const {
  return ValidIndex(r_instance, index) ? r_instance[static_cast<std::size_t>(index)] : RInstance();
}

void CRoom::SetInstance(int index, const RInstance& val) {
  if (ValidIndex(r_instance, index)) {
    r_instance[static_cast<std::size_t>(index)] = val;
  }
}

RTile CRoom::GetTile(int index) const {
  return ValidIndex(r_tile, index) ? r_tile[static_cast<std::size_t>(index)] : RTile();
}

void CRoom::SetTile(int index, const RTile& val) {
  if (ValidIndex(r_tile, index)) {
    r_tile[static_cast<std::size_t>(index)] = val;
  }
}

int CRoom::Add(int x, int y, int _obj, std::int32_t& lastInstanceId, const CRoomLookup& lookup) {
  RInstance inst;
  inst.x = x;
  inst.y = y;
  inst.index = _obj;
  // The caller owns the counter, so ids stay unique across every room that shares it.
  inst.id = NextId(lastInstanceId);
  r_instance.push_back(inst);
  // Recomputed, not widened: deletions, moves and a smaller room since the last computation may
  // have left them larger than the room's contents.
  CalcExtents(lookup);
  return Number() - 1;
}

// Later instances move down one position. The extents are left as they were.
void CRoom::Delete(int ind) {
  if (ValidIndex(r_instance, ind)) {
    r_instance.erase(r_instance.begin() + ind);
  }
}

void CRoom::DeleteAll() {
  r_instance.clear();
}

// Moves the instance to the end of the list, where TopInstanceAt finds it first: [a,b,c,d] with
// ind 1 becomes [a,c,d,b].
void CRoom::BringToFront(int ind) {
  if (ValidIndex(r_instance, ind)) {
    std::rotate(r_instance.begin() + ind, r_instance.begin() + ind + 1, r_instance.end());
  }
}

// Moves the instance to the start and keeps the others in order: [a,b,c,d] with ind 2 becomes
// [c,a,b,d].
void CRoom::SendToBack(int ind) {
  if (ValidIndex(r_instance, ind)) {
    std::rotate(r_instance.begin(), r_instance.begin() + ind, r_instance.begin() + ind + 1);
  }
}

void CRoom::Shift(int xoff, int yoff) {
  for (RInstance& inst : r_instance) {
    inst.x = Saturated(std::int64_t{inst.x} + xoff);
    inst.y = Saturated(std::int64_t{inst.y} + yoff);
  }
}

void CRoom::Lock(bool dolock) {
  for (RInstance& inst : r_instance) {
    inst.locked = dolock;
  }
}

// Order 1 sorts by x and order 2 by y; any other value sorts by object depth, deepest first.
void CRoom::SortInstances(int order, const CRoomLookup& lookup) {
  if (order == 1) {
    StableSortRange(r_instance, 0, r_instance.size(),
                    [](const RInstance& a, const RInstance& b) { return a.x < b.x; });
    return;
  }
  if (order == 2) {
    StableSortRange(r_instance, 0, r_instance.size(),
                    [](const RInstance& a, const RInstance& b) { return a.y < b.y; });
    return;
  }
  // Sorting the depths alongside the instances keeps the lookup out of the comparisons.
  ObjectCache objects(lookup);
  struct Keyed {
    int depth;
    RInstance inst;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(r_instance.size());
  for (RInstance& inst : r_instance) {
    // The moved-from elements of r_instance are overwritten from keyed at the end.
    keyed.push_back({objects.Get(inst.index).depth, std::move(inst)});
  }
  // Instances of missing objects act as fixed barriers: only the runs between them are sorted.
  // With depths [10, 20, missing, 0, 5], the result is [20, 10, missing, 5, 0].
  const auto deeper = [](const Keyed& a, const Keyed& b) { return a.depth > b.depth; };
  std::size_t first = 0;
  for (std::size_t i = 0; i <= keyed.size(); ++i) {
    if (i == keyed.size() || !objects.Get(keyed[i].inst.index).exists) {
      StableSortRange(keyed, first, i, deeper);
      first = i + 1;
    }
  }
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    r_instance[i] = std::move(keyed[i].inst);
  }
}

// Linear search by id; -1 when no instance has it.
int CRoom::Find(int id) const {
  const auto found = std::find_if(r_instance.begin(), r_instance.end(),
                                  [id](const RInstance& inst) { return inst.id == id; });
  return found == r_instance.end() ? -1 : static_cast<int>(found - r_instance.begin());
}

// Scans from the start of the list, so the first instance in stacking order wins. Instances of
// missing objects are never hit, and those without a sprite are hit within 16×16 from their
// position.
int CRoom::BottomInstanceAt(int x, int y, const CRoomLookup& lookup) const {
  ObjectCache objects(lookup);
  Box box;
  for (std::size_t i = 0; i < r_instance.size(); ++i) {
    if (objects.BoxOf(r_instance[i], kNoSpriteHitSize, box) && box.Contains(x, y)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Scans from the end of the list, so the last instance whose box holds the point wins.
int CRoom::TopInstanceAt(int x, int y, const CRoomLookup& lookup) const {
  ObjectCache objects(lookup);
  Box box;
  for (std::size_t i = r_instance.size(); i-- > 0;) {
    if (objects.BoxOf(r_instance[i], kNoSpriteHitSize, box) && box.Contains(x, y)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Unlike Add, this only widens the extents, which is enough because a tile's box needs no lookup.
int CRoom::AddTile(const RTile& val, std::int32_t& lastTileId) {
  RTile tile = val;
  tile.id = NextId(lastTileId);
  r_tile.push_back(tile);
  Widen(r_extents, TileBox(tile));
  return TileNumber() - 1;
}

void CRoom::DeleteTile(int ind) {
  if (ValidIndex(r_tile, ind)) {
    r_tile.erase(r_tile.begin() + ind);
  }
}

// Only tiles at exactly that depth are considered, and the last one in the list wins.
int CRoom::TopTileAt(int x, int y, int depth) const {
  for (std::size_t i = r_tile.size(); i-- > 0;) {
    if (r_tile[i].depth == depth && TileBox(r_tile[i]).Contains(x, y)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Removes every tile at that depth whose box holds the point, not just the top one.
void CRoom::DeleteTilesAt(int x, int y, int depth) {
  std::erase_if(r_tile, [&](const RTile& tile) {
    return tile.depth == depth && TileBox(tile).Contains(x, y);
  });
}

void CRoom::DeleteAllTiles(int depth) {
  std::erase_if(r_tile, [depth](const RTile& tile) { return tile.depth == depth; });
}

void CRoom::ShiftTiles(int xoff, int yoff, int depth) {
  for (RTile& tile : r_tile) {
    if (tile.depth == depth) {
      tile.x = Saturated(std::int64_t{tile.x} + xoff);
      tile.y = Saturated(std::int64_t{tile.y} + yoff);
    }
  }
}

void CRoom::LockTiles(bool dolock, int depth) {
  for (RTile& tile : r_tile) {
    if (tile.depth == depth) {
      tile.locked = dolock;
    }
  }
}

// Order 0 sorts every tile by depth, deepest first, and ignores the depth argument. Orders 1 and 2
// sort only the tiles of that depth, by x or y, and put them back into the positions those tiles
// held, so tiles of other depths stay where they are. Any other order does nothing.
void CRoom::SortTiles(int order, int depth) {
  if (order == 0) {
    StableSortRange(r_tile, 0, r_tile.size(),
                    [](const RTile& a, const RTile& b) { return a.depth > b.depth; });
    return;
  }
  if (order != 1 && order != 2) {
    return;
  }
  std::vector<std::size_t> places;
  std::vector<RTile> layer;
  for (std::size_t i = 0; i < r_tile.size(); ++i) {
    if (r_tile[i].depth == depth) {
      places.push_back(i);
      layer.push_back(r_tile[i]);
    }
  }
  if (order == 1) {
    StableSortRange(layer, 0, layer.size(),
                    [](const RTile& a, const RTile& b) { return a.x < b.x; });
  } else {
    StableSortRange(layer, 0, layer.size(),
                    [](const RTile& a, const RTile& b) { return a.y < b.y; });
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    r_tile[places[i]] = std::move(layer[i]);
  }
}

int CRoom::FindTile(int id) const {
  const auto found =
      std::find_if(r_tile.begin(), r_tile.end(), [id](const RTile& tile) { return tile.id == id; });
  return found == r_tile.end() ? -1 : static_cast<int>(found - r_tile.begin());
}

// Drops instances whose object does not exist and tiles whose background index the list does not
// hold.
void CRoom::CleanUp(const CRoomLookup& lookup, const CResourceList& backgrounds) {
  ObjectCache objects(lookup);
  std::erase_if(r_instance, [&](const RInstance& inst) { return !objects.Get(inst.index).exists; });
  std::erase_if(r_tile, [&](const RTile& tile) { return !backgrounds.Exists(tile.index); });
}

// Starts from the room rectangle and adds every instance of an existing object (32×32 when it has
// no sprite) and every tile.
void CRoom::CalcExtents(const CRoomLookup& lookup) {
  r_extents = {0, 0, r_width, r_height};
  ObjectCache objects(lookup);
  Box box;
  for (const RInstance& inst : r_instance) {
    if (objects.BoxOf(inst, kNoSpriteExtentSize, box)) {
      Widen(r_extents, box);
    }
  }
  for (const RTile& tile : r_tile) {
    Widen(r_extents, TileBox(tile));
  }
}

// Instances of missing objects are not counted as outside.
bool CRoom::CheckOutside(const CRoomLookup& lookup) const {
  ObjectCache objects(lookup);
  Box box;
  return std::any_of(r_instance.begin(), r_instance.end(), [&](const RInstance& inst) {
    return objects.BoxOf(inst, kNoSpriteOutsideSize, box) && BoxOutside(box, r_width, r_height);
  });
}

// Unlike CheckOutside, this also removes instances of missing objects, since BoxOf fails for them.
void CRoom::RemoveOutside(const CRoomLookup& lookup) {
  ObjectCache objects(lookup);
  Box box;
  std::erase_if(r_instance, [&](const RInstance& inst) {
    return !objects.BoxOf(inst, kNoSpriteOutsideSize, box) || BoxOutside(box, r_width, r_height);
  });
}

bool CRoom::CheckTileOutside() const {
  return std::any_of(r_tile.begin(), r_tile.end(), [this](const RTile& tile) {
    return BoxOutside(TileBox(tile), r_width, r_height);
  });
}

void CRoom::RemoveTileOutside() {
  std::erase_if(r_tile,
                [this](const RTile& tile) { return BoxOutside(TileBox(tile), r_width, r_height); });
}

// Remaps indices through the maps, so indices the maps do not cover become -1. Views follow
// objects, so they go through objectMap. Every instance and tile also gets a fresh id from the
// counters.
void CRoom::Adjust(const std::vector<int>& backgroundMap, const std::vector<int>& objectMap,
                   std::int32_t& lastInstanceId, std::int32_t& lastTileId) {
  for (RBackground& layer : r_background) {
    layer.index = Mapped(backgroundMap, layer.index);
  }
  for (RView& view : r_view) {
    view.index = Mapped(objectMap, view.index);
  }
  for (RInstance& inst : r_instance) {
    inst.index = Mapped(objectMap, inst.index);
    inst.id = NextId(lastInstanceId);
  }
  for (RTile& tile : r_tile) {
    tile.index = Mapped(backgroundMap, tile.index);
    tile.id = NextId(lastTileId);
  }
}

// Sorts the room's own instances and tiles as a side effect. Before each instance of an existing
// object, it emits every remaining tile whose depth is at least the object's depth, so on equal
// depth the tile is drawn first. With tile depths [100, 0] and instance depths [50, -10], the
// order is tile 0, instance 0, tile 1, instance 1.
std::vector<RDrawItem> CRoom::DrawOrder(const CRoomLookup& lookup) {
  SortInstances(0, lookup);
  SortTiles(0, 0);
  ObjectCache objects(lookup);
  std::vector<RDrawItem> order;
  order.reserve(r_instance.size() + r_tile.size());
  std::size_t tile = 0;
  for (std::size_t i = 0; i < r_instance.size(); ++i) {
    const ObjectCache::Entry& object = objects.Get(r_instance[i].index);
    if (!object.exists) {
      continue;
    }
    while (tile < r_tile.size() && r_tile[tile].depth >= object.depth) {
      order.push_back({true, static_cast<int>(tile++)});
    }
    order.push_back({false, static_cast<int>(i)});
  }
  while (tile < r_tile.size()) {
    order.push_back({true, static_cast<int>(tile++)});
  }
  return order;
}

// Clear comes first so that fields an older version does not store keep their defaults.
bool CRoom::LoadFromStream(CStream& str) {
  Clear();
  const std::int32_t version = str.ReadInteger();
  return version >= kOldestVersion && version <= kVersion && ReadBody(str, version, false);
}

bool CRoom::LoadFromExeStream(CStream& str) {
  Clear();
  return str.ReadInteger() == kVersion && ReadBody(str, kVersion, true);
}

// Reads fields in SaveToStream's order. The executable form leaves out the snaps, isometric, the
// instance and tile locks and the editor settings.
bool CRoom::ReadBody(CStream& str, std::int32_t version, bool exemode) {
  r_caption = str.ReadString();
  r_width = str.ReadInteger();
  r_height = str.ReadInteger();
  if (!exemode) {
    r_vsnap = str.ReadInteger();
    r_hsnap = str.ReadInteger();
    if (version >= kIsometricFrom) {
      r_isometric = str.ReadBoolean();
    }
  }
  r_speed = str.ReadInteger();
  r_persistent = str.ReadBoolean();
  r_color = str.ReadInteger();
  const std::int32_t flags = str.ReadInteger();
  r_showcolor = (flags & kFlagShowColor) != 0;
  r_clearViewBackground = (flags & kFlagKeepViewBackground) == 0;
  r_code = TrimmedCode(str.ReadString());

  // Up to kLayers layers are accepted; any not stored keep their defaults, and a larger count
  // fails the whole read.
  const std::int32_t layers = str.ReadInteger();
  if (layers < 0 || layers > kLayers) {
    return false;
  }
  for (int i = 0; i < layers; ++i) {
    ReadLayer(str, r_background[static_cast<std::size_t>(i)], version);
  }
  r_enableviews = str.ReadBoolean();
  const std::int32_t views = str.ReadInteger();
  if (views < 0 || views > kLayers) {
    return false;
  }
  for (int i = 0; i < views; ++i) {
    ReadView(str, r_view[static_cast<std::size_t>(i)], version);
  }

  // In the executable form an instance has no locked field, so the minimum size drops by 4 bytes.
  const int instances = ReadElementCount(str, kInstanceBytes - (exemode ? 4 : 0));
  if (instances < 0) {
    return false;
  }
  r_instance.resize(static_cast<std::size_t>(instances));
  for (RInstance& inst : r_instance) {
    inst.x = str.ReadInteger();
    inst.y = str.ReadInteger();
    inst.index = str.ReadInteger();
    inst.id = str.ReadInteger();
    inst.code = str.ReadString();
    if (!exemode) {
      inst.locked = str.ReadBoolean();
    }
  }
  // Tile locks are present only from 520 and never in the executable form, and the minimum size
  // per tile grows to match.
  const bool tileLocks = version >= kTileLockFrom && !exemode;
  const int tiles = ReadElementCount(str, kTileBytes + (tileLocks ? 4 : 0));
  if (tiles < 0) {
    return false;
  }
  r_tile.resize(static_cast<std::size_t>(tiles));
  for (RTile& tile : r_tile) {
    tile.x = str.ReadInteger();
    tile.y = str.ReadInteger();
    tile.index = str.ReadInteger();
    tile.xo = str.ReadInteger();
    tile.yo = str.ReadInteger();
    tile.w = str.ReadInteger();
    tile.h = str.ReadInteger();
    tile.depth = str.ReadInteger();
    tile.id = str.ReadInteger();
    if (tileLocks) {
      tile.locked = str.ReadBoolean();
    }
  }
  if (!exemode) {
    ReadSettings(str, r_vorzelsettings, version);
  }

  // Only the room and its tiles can be measured here, because instance boxes need the object
  // lookup; RoomsLoaded adds them through CalcExtents.
  r_extents = {0, 0, r_width, r_height};
  for (const RTile& tile : r_tile) {
    Widen(r_extents, TileBox(tile));
  }
  return true;
}

// Always writes the current version and all kLayers layers and views, so the output reads back
// through the newest path of ReadBody.
bool CRoom::SaveToStream(CStream& str, bool exemode) {
  str.WriteInteger(kVersion);
  str.WriteString(r_caption);
  str.WriteInteger(r_width);
  str.WriteInteger(r_height);
  if (!exemode) {
    str.WriteInteger(r_vsnap);
    str.WriteInteger(r_hsnap);
    str.WriteBoolean(r_isometric);
  }
  str.WriteInteger(r_speed);
  str.WriteBoolean(r_persistent);
  str.WriteInteger(r_color);
  str.WriteInteger((r_showcolor ? kFlagShowColor : 0) |
                   (r_clearViewBackground ? 0 : kFlagKeepViewBackground));
  str.WriteString(r_code);
  str.WriteInteger(kLayers);
  for (const RBackground& layer : r_background) {
    WriteLayer(str, layer);
  }
  str.WriteBoolean(r_enableviews);
  str.WriteInteger(kLayers);
  for (const RView& view : r_view) {
    WriteView(str, view);
  }
  str.WriteInteger(Number());
  for (const RInstance& inst : r_instance) {
    str.WriteInteger(inst.x);
    str.WriteInteger(inst.y);
    str.WriteInteger(inst.index);
    str.WriteInteger(inst.id);
    str.WriteString(inst.code);
    if (!exemode) {
      str.WriteBoolean(inst.locked);
    }
  }
  str.WriteInteger(TileNumber());
  for (const RTile& tile : r_tile) {
    for (const std::int32_t value :
         {tile.x, tile.y, tile.index, tile.xo, tile.yo, tile.w, tile.h, tile.depth, tile.id}) {
      str.WriteInteger(value);
    }
    if (!exemode) {
      str.WriteBoolean(tile.locked);
    }
  }
  if (!exemode) {
    WriteSettings(str, r_vorzelsettings);
  }
  return true;
}

std::unique_ptr<CRecord> CRoom::Clone() const {
  return std::make_unique<CRoom>(*this);
}

// Raises both counters to the highest stored ids, so later NextId calls cannot repeat one. It then
// recomputes the extents with the instances included. Entries for which GetAs gives null are
// skipped.
void RoomsLoaded(const CResourceList& rooms, const CRoomLookup& lookup,
                 std::int32_t& lastInstanceId, std::int32_t& lastTileId) {
  for (int i = 0; i < rooms.Count(); ++i) {
    CRoom* room = rooms.GetAs<CRoom>(i);
    if (room == nullptr) {
      continue;
    }
    for (const RInstance& inst : room->r_instance) {
      lastInstanceId = std::max(lastInstanceId, inst.id);
    }
    for (const RTile& tile : room->r_tile) {
      lastTileId = std::max(lastTileId, tile.id);
    }
    room->CalcExtents(lookup);
  }
}

// Runs CleanUp on each room, dropping instances of missing objects and tiles of missing
// backgrounds before writing.
void RoomsBeforeSave(const CResourceList& rooms, const CRoomLookup& lookup,
                     const CResourceList& backgrounds) {
  for (int i = 0; i < rooms.Count(); ++i) {
    if (CRoom* room = rooms.GetAs<CRoom>(i)) {
      room->CleanUp(lookup, backgrounds);
    }
  }
}

namespace {

// Floors, then clamps to 32 bits: 2.7 gives 2 and -0.5 gives -1.
std::int32_t Scaled(double value) {
  const double v = std::floor(value);
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// Does nothing unless the image is ARGB32 and zoom is positive; a NaN zoom fails the test too.
// Layers whose foreground flag matches are drawn in array order.
void CRoom::DrawBackgrounds(QImage& bm, bool foreground, int xoff, int yoff, double zoom,
                            const RRoomDrawContext& context) const {
  if (bm.format() != QImage::Format_ARGB32 || !(zoom > 0)) {
    return;
  }
  const std::int32_t w = Scaled(r_width * zoom);
  const std::int32_t h = Scaled(r_height * zoom);
  for (const RBackground& layer : r_background) {
    if (!layer.visible || layer.foreground != foreground) {
      continue;
    }
    const auto* back = context.backgrounds.GetAs<CBackground>(layer.index);
    if (back == nullptr || back->i_bitmap.Empty()) {
      continue;
    }
    // Stretching fits the background to the room: a 640-wide room with a 320-wide background gives
    // xscale 2.0.
    const double xscale = layer.stretch ? static_cast<double>(r_width) / back->Width() : 1.0;
    const double yscale = layer.stretch ? static_cast<double>(r_height) / back->Height() : 1.0;
    back->DrawTiled(bm, -xoff, -yoff, w, h, Scaled(layer.x * zoom), Scaled(layer.y * zoom),
                    layer.htiled, layer.vtiled, xscale, yscale, zoom);
  }
}

// Fills with the room color when r_showcolor is set, otherwise with the editor color if the
// context asks for it, and otherwise draws nothing.
void CRoom::DrawColor(QImage& bm, int xoff, int yoff, double zoom,
                      const RRoomDrawContext& context) const {
  if (bm.format() != QImage::Format_ARGB32 || !(zoom > 0) ||
      !(r_showcolor || context.fillWithEditorColor)) {
    return;
  }
  const platform::TColor color =
      r_showcolor ? platform::TColor::FromInt32(r_color) : context.editorColor;
  QPainter painter(&bm);
  painter.fillRect(QRect(-xoff, -yoff, Scaled(r_width * zoom), Scaled(r_height * zoom)),
                   QColor::fromRgb(color.ToQRgb()));
}

// item.index is taken as valid for its list, which holds for items DrawOrder just built. A tile
// copies the source rectangle (xo, yo, w, h) of its background to its room position.
void CRoom::DrawItem(QImage& bm, const RDrawItem& item, int xoff, int yoff, double zoom,
                     const RRoomDrawContext& context) const {
  if (item.tile) {
    const RTile& tile = r_tile[static_cast<std::size_t>(item.index)];
    if (const auto* back = context.backgrounds.GetAs<CBackground>(tile.index)) {
      back->DrawPart(bm, -xoff, -yoff, tile.x, tile.y, QRect(tile.xo, tile.yo, tile.w, tile.h),
                     zoom);
    }
    return;
  }
  const RInstance& inst = r_instance[static_cast<std::size_t>(item.index)];
  if (const auto* sprite =
          context.sprites.GetAs<CSprite>(context.lookup.ObjectSprite(inst.index))) {
    sprite->Draw(bm, inst.x * zoom, inst.y * zoom, -xoff, -yoff, zoom);
  }
}

// Paints the color, the back layers, then tiles and instances merged by depth, then the foreground
// layers. Not const, because DrawOrder re-sorts the room.
void CRoom::Draw(QImage& bm, int xoff, int yoff, double zoom, const RRoomDrawContext& context) {
  if (bm.format() != QImage::Format_ARGB32 || !(zoom > 0)) {
    return;
  }
  DrawColor(bm, xoff, yoff, zoom, context);
  DrawBackgrounds(bm, false, xoff, yoff, zoom, context);
  for (const RDrawItem& item : DrawOrder(context.lookup)) {
    DrawItem(bm, item, xoff, yoff, zoom, context);
  }
  DrawBackgrounds(bm, true, xoff, yoff, zoom, context);
}

}  // namespace model
