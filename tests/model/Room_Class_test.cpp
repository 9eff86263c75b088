/*
 * Tests CRoom's stored form, its list operations and its drawing, mostly by writing bytes and
 * comparing whole streams as strings. Expected streams are built field by field through Stored,
 * which rewinds them so they can be read or compared at once. Older layouts come from OlderRoom,
 * whose recorded count offsets let the hostile-input test overwrite single counts. Queries that
 * need object depths or sprite boxes go through a TableRoomLookup filled per test, and drawing
 * also takes sprite and background resource lists.
 */
#include "model/Room_Class.h"

#include "model/Background_Class.h"
#include "model/Sprite_Class.h"

#include "model/Resource_List.h"
#include "model/Script_Class.h"
#include "model/Support_Stream.h"

#include "support/RoomLookup.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace model {
namespace {

using TableLookup = testing_support::TableRoomLookup;

// Rooms ask the backgrounds list only whether a slot holds a resource; any record fills one.
CResourceList Backgrounds(int count) {
  // The factory fills each new slot, so every Add call leaves one occupied slot; Delete on the
  // result empties a slot, which tests use for references to deleted backgrounds.
  CResourceList list(kKindBackgrounds, [] { return std::make_unique<CScript>(); });
  for (int i = 0; i < count; ++i) {
    list.Add();
  }
  return list;
}

// Runs the writer and rewinds to position 0, so the stream can be loaded directly or compared byte
// for byte through ConvertToString.
CStream Stored(const std::function<void(CStream&)>& write) {
  CStream str;
  write(str);
  str.SetPosition(0);
  return str;
}

// Instance identifiers in list order, so reordering tests can compare whole sequences.
std::vector<int> Ids(const CRoom& room) {
  std::vector<int> ids;
  for (const RInstance& inst : room.r_instance) {
    ids.push_back(inst.id);
  }
  return ids;
}

std::vector<int> TileIds(const CRoom& room) {
  std::vector<int> ids;
  for (const RTile& tile : room.r_tile) {
    ids.push_back(tile.id);
  }
  return ids;
}

// The third argument goes into index, the object index that the lookup resolves to a sprite and
// depth.
RInstance Instance(int x, int y, int obj, int id) {
  RInstance inst;
  inst.x = x;
  inst.y = y;
  inst.index = obj;
  inst.id = id;
  return inst;
}

// The background index is the last parameter and defaults to 0; the tile's source offsets xo and
// yo stay at their defaults.
RTile Tile(int x, int y, int w, int h, int depth, int id, int bck = 0) {
  RTile tile;
  tile.x = x;
  tile.y = y;
  tile.w = w;
  tile.h = h;
  tile.depth = depth;
  tile.id = id;
  tile.index = bck;
  return tile;
}

// Writes the default layer and view blocks in stored order: a count of 8, then per layer visible,
// foreground, index -1, x, y, htiled, vtiled, hspeed, vspeed and stretch; then the views-enabled
// flag; then a count of 8 and per view visible plus thirteen integers (view rectangle, port
// rectangle, borders 32 and 32, speeds -1 and -1, index -1).
void WriteDefaultLayers(CStream& s) {
  s.WriteInteger(8);
  for (int i = 0; i < 8; ++i) {
    s.WriteBoolean(false);
    s.WriteBoolean(false);
    s.WriteInteger(-1);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteBoolean(true);
    s.WriteBoolean(true);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteBoolean(false);
  }
  s.WriteBoolean(false);
  s.WriteInteger(8);
  for (int i = 0; i < 8; ++i) {
    s.WriteBoolean(false);
    for (const int v : {0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1}) {
      s.WriteInteger(v);
    }
  }
}

TEST(RoomTest, NewRoomWritesItsDefaults) {
  const CStream expected = Stored([](CStream& s) {
    // The first integer is the format version; readers reject anything below 500 or above 541.
    s.WriteInteger(541);
    s.WriteString(QString());
    // Width and height, then vertical and horizontal snap, then the isometric flag.
    s.WriteInteger(640);
    s.WriteInteger(480);
    s.WriteInteger(32);
    s.WriteInteger(32);
    s.WriteBoolean(false);
    s.WriteInteger(30);
    s.WriteBoolean(false);
    s.WriteInteger(12632256);
    // Background flags: bit 0 is set when the room colour is shown and bit 1 when the view
    // background is not cleared, so the defaults give 1.
    s.WriteInteger(1);
    s.WriteString(QString());
    WriteDefaultLayers(s);
    // Instance count and tile count, both zero, then the editor settings: the set flag, width and
    // height, eight display flags, and page with x and y offsets.
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteBoolean(false);
    s.WriteInteger(0);
    s.WriteInteger(0);
    for (const bool b : {true, true, true, true, true, false, false, true}) {
      s.WriteBoolean(b);
    }
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(0);
  });
  CRoom room;
  CStream written;
  // The second argument false selects the full record form that the editor loads back; true
  // selects the executable form.
  ASSERT_TRUE(room.SaveToStream(written, false));
  EXPECT_EQ(written.ConvertToString(), expected.ConvertToString());
  // A new room's extents equal its own rectangle, since it holds nothing that could widen them.
  EXPECT_EQ(room.r_extents, (RRoomRect{0, 0, 640, 480}));
}

// In the executable form snaps, isometric and all editor-only data are left out: instance and tile
// lock flags and the editor settings block, so setting them must not change the output.
TEST(RoomTest, ExecutableFormLeavesOutEditorData) {
  CRoom room;
  room.r_caption = QStringLiteral("Hall");
  room.r_isometric = true;
  room.r_clearViewBackground = false;
  room.r_showcolor = false;
  room.r_instance.push_back(Instance(10, 20, 3, 100001));
  room.r_instance.back().code = QStringLiteral("hp = 3;");
  room.r_instance.back().locked = true;
  room.r_tile.push_back(Tile(1, 2, 16, 8, 1000, 10000001, 4));
  room.r_tile.back().xo = 32;
  room.r_tile.back().yo = 48;
  room.r_tile.back().locked = true;
  room.r_vorzelsettings.isset = true;

  const CStream expected = Stored([](CStream& s) {
    s.WriteInteger(541);
    s.WriteString(QStringLiteral("Hall"));
    s.WriteInteger(640);
    s.WriteInteger(480);
    // Speed follows the size directly, as snaps and isometric are not written; flags 2 means
    // colour hidden and view background not cleared.
    s.WriteInteger(30);
    s.WriteBoolean(false);
    s.WriteInteger(12632256);
    s.WriteInteger(2);
    s.WriteString(QString());
    WriteDefaultLayers(s);
    s.WriteInteger(1);
    for (const int v : {10, 20, 3, 100001}) {
      s.WriteInteger(v);
    }
    // Instances keep their creation code but lose the lock flag.
    s.WriteString(QStringLiteral("hp = 3;"));
    s.WriteInteger(1);
    // Tile fields in stored order: x, y, background index, xo, yo, w, h, depth, id.
    for (const int v : {1, 2, 4, 32, 48, 16, 8, 1000, 10000001}) {
      s.WriteInteger(v);
    }
  });
  CStream written;
  ASSERT_TRUE(room.SaveToStream(written, true));
  EXPECT_EQ(written.ConvertToString(), expected.ConvertToString());
}

// Everything away from its default, so that a field lost or swapped shows.
CRoom FullRoom() {
  CRoom room;
  room.r_caption = QStringLiteral("Caves");
  room.r_speed = 60;
  room.r_width = 1024;
  room.r_height = 768;
  room.r_vsnap = 8;
  room.r_hsnap = 12;
  room.r_isometric = true;
  room.r_persistent = true;
  room.r_color = 0x123456;
  room.r_showcolor = false;
  room.r_enableviews = true;
  room.r_clearViewBackground = false;
  room.r_code = QStringLiteral("global.level = 2;");
  for (int i = 0; i < CRoom::kLayers; ++i) {
    // Each layer gets values derived from i, so layers differ from one another and a layer read
    // into the wrong slot would show.
    RBackground layer{i % 2 == 0, i % 3 == 0, i, i * 10, -i, i % 2 == 1, i % 3 != 0, i, -i, true};
    room.SetBackground(i, layer);
    // Values follow the stored view order, so view 7's port width is 400 + 7 = 407, checked after
    // reading.
    RView view{true, i, i + 1, 300 + i, 200 + i, 5, 6, 400 + i, 250 + i, 7, 8, 9, 10, i - 1};
    room.SetView(i, view);
  }
  room.r_instance.push_back(Instance(5, 6, 2, 100004));
  room.r_instance.back().code = QStringLiteral("speed = 4;");
  room.r_instance.push_back(Instance(-7, 8, 0, 100002));
  room.r_instance.back().locked = true;
  room.r_tile.push_back(Tile(0, 0, 32, 32, 1000000, 10000003, 1));
  room.r_tile.back().locked = true;
  room.r_vorzelsettings = {true, 900,  700,   false, true, false, true, false,
                           true, true, false, 2,     30,   40,    true};
  return room;
}

// Saving what was loaded must give the same bytes, and the load must consume the whole stream with
// nothing left over.
TEST(RoomTest, RecordRoundTripKeepsEveryStoredField) {
  CRoom room = FullRoom();
  CStream first;
  ASSERT_TRUE(room.SaveToStream(first, false));
  first.SetPosition(0);
  CRoom read;
  ASSERT_TRUE(read.LoadFromStream(first));
  EXPECT_EQ(first.Remaining(), 0u);
  CStream second;
  read.SaveToStream(second, false);
  EXPECT_EQ(second.ConvertToString(), first.ConvertToString());
  EXPECT_TRUE(read.r_instance[1].locked);
  EXPECT_EQ(read.r_view[7].wport, 407);
  // The maximised flag is not written, so a loaded room has it false while Assign below copies it.
  EXPECT_FALSE(read.r_vorzelsettings.maximised) << "kept in memory only";
  EXPECT_EQ(read.r_extents, (RRoomRect{0, 0, 1024, 768}));

  CRoom copy;
  copy.Assign(room);
  CStream copied;
  copy.SaveToStream(copied, false);
  EXPECT_EQ(copied.ConvertToString(), first.ConvertToString());
  EXPECT_TRUE(copy.r_vorzelsettings.maximised);

  // Clear must restore every stored field, which shows as bytes identical to a fresh room's.
  copy.Clear();
  CStream cleared, fresh;
  copy.SaveToStream(cleared, false);
  CRoom().SaveToStream(fresh, false);
  EXPECT_EQ(cleared.ConvertToString(), fresh.ConvertToString());
}

// Where OlderRoom wrote its counts.
struct CountPositions {
  std::size_t layers = 0;
  std::size_t views = 0;
  std::size_t instances = 0;
  std::size_t tiles = 0;
};

// The stored layout of each older version, written from the record's history rather than
// through the production writer. Layer 0 and view 0 only, to show that the stored counts rule.
CStream OlderRoom(std::int32_t version, CountPositions* counts = nullptr) {
  CountPositions ignored;
  // When no output is wanted the positions go to a local; the lambda holds it by reference, which
  // stays valid because Stored runs the lambda before OlderRoom returns.
  CountPositions& at = counts != nullptr ? *counts : ignored;
  return Stored([version, &at](CStream& s) {
    s.WriteInteger(version);
    s.WriteString(QStringLiteral("Old"));
    s.WriteInteger(800);
    s.WriteInteger(600);
    s.WriteInteger(8);
    s.WriteInteger(12);
    // From version 520 the isometric flag, the layer stretch flag and the tile lock flag are
    // stored.
    if (version >= 520) {
      s.WriteBoolean(true);
    }
    s.WriteInteger(50);
    s.WriteBoolean(true);
    s.WriteInteger(255);
    // Flags 3: colour shown and view background not cleared.
    s.WriteInteger(3);
    // Padding and a control character around the code; after loading the test expects exactly
    // room_code();.
    s.WriteString(QStringLiteral(" \t\r\nroom_code();\r\n\x01 "));
    at.layers = s.Position();
    // Only one layer is stored; layers 1 to 7 must keep their default index -1 after loading.
    s.WriteInteger(1);
    s.WriteBoolean(true);
    s.WriteBoolean(true);
    s.WriteInteger(3);
    s.WriteInteger(5);
    s.WriteInteger(6);
    s.WriteBoolean(false);
    s.WriteBoolean(true);
    s.WriteInteger(1);
    s.WriteInteger(-2);
    if (version >= 520) {
      s.WriteBoolean(true);
    }
    // The views-enabled flag, then a view count of 1.
    s.WriteBoolean(true);
    at.views = s.Position();
    s.WriteInteger(1);
    s.WriteBoolean(true);
    for (const int v : {1, 2, 300, 200, 10, 20}) {
      s.WriteInteger(v);
    }
    // Port size is stored only from version 540; older rooms read it as the view size, 300 by 200.
    if (version >= 540) {
      s.WriteInteger(400);
      s.WriteInteger(350);
    }
    for (const int v : {5, 6, 7, 8, 2}) {
      s.WriteInteger(v);
    }
    at.instances = s.Position();
    s.WriteInteger(1);
    for (const int v : {11, 12, 4, 100007}) {
      s.WriteInteger(v);
    }
    s.WriteString(QStringLiteral("x += 1;"));
    // The instance lock flag is stored in every version.
    s.WriteBoolean(true);
    at.tiles = s.Position();
    s.WriteInteger(1);
    for (const int v : {13, 14, 2, 0, 16, 16, 16, 500, 10000009}) {
      s.WriteInteger(v);
    }
    if (version >= 520) {
      s.WriteBoolean(true);
    }
    // Editor settings: the set flag, width 900 and height 700, then the display flags in stored
    // order.
    s.WriteBoolean(true);
    s.WriteInteger(900);
    s.WriteInteger(700);
    s.WriteBoolean(false);
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    // Before 520 one extra flag sits in each of these two places and must be read past.
    if (version < 520) {
      s.WriteBoolean(true);
    }
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    s.WriteBoolean(true);
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    if (version < 520) {
      s.WriteBoolean(true);
    }
    // Rooms before 541 carry trailing integers, six from 520 and four before, which the reader
    // must skip so that Remaining ends at zero.
    if (version < 541) {
      for (int i = 0; i < (version >= 520 ? 6 : 4); ++i) {
        s.WriteInteger(77);
      }
    }
    s.WriteInteger(2);
    s.WriteInteger(30);
    s.WriteInteger(40);
  });
}

TEST(RoomTest, EveryStoredVersionReads) {
  // Each version boundary and its neighbour, so that every version test in the reader is hit from
  // both sides.
  for (const std::int32_t version : {500, 510, 519, 520, 530, 539, 540, 541}) {
    SCOPED_TRACE(version);
    CStream str = OlderRoom(version);
    CRoom room;
    ASSERT_TRUE(room.LoadFromStream(str));
    EXPECT_EQ(str.Remaining(), 0u);
    EXPECT_EQ(room.r_caption, QStringLiteral("Old"));
    EXPECT_EQ(room.r_width, 800);
    EXPECT_EQ(room.r_height, 600);
    EXPECT_EQ(room.r_vsnap, 8);
    EXPECT_EQ(room.r_hsnap, 12);
    EXPECT_EQ(room.r_isometric, version >= 520);
    EXPECT_EQ(room.r_speed, 50);
    EXPECT_TRUE(room.r_persistent);
    EXPECT_EQ(room.r_color, 255);
    EXPECT_TRUE(room.r_showcolor);
    EXPECT_FALSE(room.r_clearViewBackground);
    EXPECT_EQ(room.r_code, QStringLiteral("room_code();"));

    const RBackground& layer = room.r_background[0];
    EXPECT_TRUE(layer.visible && layer.foreground);
    EXPECT_EQ(layer.index, 3);
    EXPECT_EQ(layer.x, 5);
    EXPECT_EQ(layer.y, 6);
    EXPECT_FALSE(layer.htiled);
    EXPECT_TRUE(layer.vtiled);
    EXPECT_EQ(layer.hspeed, 1);
    EXPECT_EQ(layer.vspeed, -2);
    EXPECT_EQ(layer.stretch, version >= 520);
    EXPECT_EQ(room.r_background[1].index, -1) << "layers not stored keep their defaults";

    EXPECT_TRUE(room.r_enableviews);
    const RView& view = room.r_view[0];
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.xview, 1);
    EXPECT_EQ(view.yview, 2);
    EXPECT_EQ(view.wview, 300);
    EXPECT_EQ(view.hview, 200);
    EXPECT_EQ(view.xport, 10);
    EXPECT_EQ(view.yport, 20);
    EXPECT_EQ(view.wport, version >= 540 ? 400 : 300);
    EXPECT_EQ(view.hport, version >= 540 ? 350 : 200);
    EXPECT_EQ(view.hborder, 5);
    EXPECT_EQ(view.vborder, 6);
    EXPECT_EQ(view.hspeed, 7);
    EXPECT_EQ(view.vspeed, 8);
    EXPECT_EQ(view.index, 2);
    EXPECT_EQ(room.r_view[1].wview, 640);

    ASSERT_EQ(room.Number(), 1);
    EXPECT_EQ(room.r_instance[0].x, 11);
    EXPECT_EQ(room.r_instance[0].y, 12);
    EXPECT_EQ(room.r_instance[0].index, 4);
    EXPECT_EQ(room.r_instance[0].id, 100007);
    EXPECT_EQ(room.r_instance[0].code, QStringLiteral("x += 1;"));
    EXPECT_TRUE(room.r_instance[0].locked);
    ASSERT_EQ(room.TileNumber(), 1);
    const RTile& tile = room.r_tile[0];
    EXPECT_EQ(tile.x, 13);
    EXPECT_EQ(tile.y, 14);
    EXPECT_EQ(tile.index, 2);
    EXPECT_EQ(tile.xo, 0);
    EXPECT_EQ(tile.yo, 16);
    EXPECT_EQ(tile.w, 16);
    EXPECT_EQ(tile.h, 16);
    EXPECT_EQ(tile.depth, 500);
    EXPECT_EQ(tile.id, 10000009);
    EXPECT_EQ(tile.locked, version >= 520);

    const RVorzelSettings& set = room.r_vorzelsettings;
    EXPECT_TRUE(set.isset);
    EXPECT_EQ(set.w, 900);
    EXPECT_EQ(set.h, 700);
    EXPECT_FALSE(set.show_grid);
    EXPECT_TRUE(set.show_objects);
    EXPECT_FALSE(set.show_tiles);
    EXPECT_TRUE(set.show_backgrounds);
    EXPECT_FALSE(set.show_foregrounds);
    EXPECT_TRUE(set.show_views);
    EXPECT_TRUE(set.delete_underlying_obj);
    EXPECT_FALSE(set.delete_underlying_tiles);
    EXPECT_EQ(set.page, 2);
    EXPECT_EQ(set.xoffset, 30);
    EXPECT_EQ(set.yoffset, 40);
    EXPECT_EQ(room.r_extents, (RRoomRect{0, 0, 800, 600}));
  }
}

TEST(RoomTest, BackgroundFlagsReadBitByBit) {
  for (const auto& [flags, showColor, clearView] :
       {std::tuple{0, false, true}, {1, true, true}, {2, false, false}, {3, true, false}}) {
    CRoom room;
    room.r_showcolor = showColor;
    room.r_clearViewBackground = clearView;
    CStream str;
    room.SaveToStream(str, false);
    // The flags integer follows ten four-byte fields, which holds when the empty caption and each
    // boolean take four bytes.
    str.SetPosition(4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4);
    EXPECT_EQ(str.ReadInteger(), flags);
    str.SetPosition(0);
    CRoom read;
    ASSERT_TRUE(read.LoadFromStream(str));
    EXPECT_EQ(read.r_showcolor, showColor) << flags;
    EXPECT_EQ(read.r_clearViewBackground, clearView) << flags;
  }
}

// Counts out of range or larger than the remaining data make LoadFromStream return false; only a
// stream that ends early throws StreamError.
TEST(RoomTest, HostileRecordsFailWithoutAllocating) {
  CountPositions at;
  const CStream valid = OlderRoom(541, &at);
  struct Case {
    const char* name;
    std::size_t at;
    std::int32_t value;
  };
  for (const Case& c :
       {Case{"version 499", 0, 499}, Case{"version 542", 0, 542}, Case{"nine layers", at.layers, 9},
        Case{"negative layers", at.layers, -1}, Case{"nine views", at.views, 9},
        Case{"instances beyond the data", at.instances, std::numeric_limits<std::int32_t>::max()},
        Case{"negative instances", at.instances, -5},
        Case{"tiles beyond the data", at.tiles, 1 << 28}}) {
    SCOPED_TRACE(c.name);
    // Each case copies the valid room and overwrites one four-byte count or the version in place.
    CStream str = valid;
    str.SetPosition(c.at);
    str.WriteInteger(c.value);
    str.SetPosition(0);
    CRoom room;
    EXPECT_FALSE(room.LoadFromStream(str));
  }
  CStream truncated = valid;
  truncated.SetSize(valid.Size() - 3);
  CRoom room;
  EXPECT_THROW(room.LoadFromStream(truncated), StreamError);
}

TEST(RoomTest, IdentifiersAreUniqueAcrossRoomsAndAfterLoading) {
  TableLookup lookup;
  lookup.objects[0] = {};
  std::int32_t lastInstanceId = 100000;
  std::int32_t lastTileId = 10000000;
  CRoom a, b;
  // Add returns the instance's index in its room; the shared counter is incremented first, so
  // rooms a and b draw 100001, 100002 and 100003 in call order.
  EXPECT_EQ(a.Add(0, 0, 0, lastInstanceId, lookup), 0);
  EXPECT_EQ(b.Add(0, 0, 0, lastInstanceId, lookup), 0);
  EXPECT_EQ(a.Add(5, 5, 0, lastInstanceId, lookup), 1);
  EXPECT_EQ(Ids(a), (std::vector<int>{100001, 100003}));
  EXPECT_EQ(Ids(b), (std::vector<int>{100002}));
  EXPECT_EQ(lastInstanceId, 100003);
  EXPECT_TRUE(a.r_instance[1].code.isEmpty());
  EXPECT_FALSE(a.r_instance[1].locked);

  RTile tile = Tile(1, 2, 3, 4, 5, 42);
  tile.locked = true;
  // AddTile ignores the tile's own id 42 and takes the next value of the tile counter, keeping the
  // other fields including the lock.
  EXPECT_EQ(b.AddTile(tile, lastTileId), 0);
  EXPECT_EQ(a.AddTile(tile, lastTileId), 0);
  EXPECT_EQ(b.r_tile[0].id, 10000001);
  EXPECT_EQ(a.r_tile[0].id, 10000002);
  EXPECT_TRUE(a.r_tile[0].locked) << "a copy of the tile";

  // A project whose counters lag behind its rooms (an old or damaged file) must not give out
  // identifiers again; counters ahead of the rooms stay as stored.
  CResourceList rooms(kKindRooms, [] { return std::make_unique<CRoom>(); });
  rooms.Add();
  rooms.Add();
  rooms.Add();
  // Slots 0 and 2 stay addressable after the delete, so RoomsLoaded must cope with an empty slot
  // between rooms.
  rooms.Delete(1);
  rooms.GetAs<CRoom>(0)->Assign(a);
  rooms.GetAs<CRoom>(2)->Assign(b);
  std::int32_t storedInstance = 100000;
  std::int32_t storedTile = 20000000;
  RoomsLoaded(rooms, lookup, storedInstance, storedTile);
  // The instance counter rises to the highest identifier found, 100003, while the tile counter,
  // already above 10000002, stays.
  EXPECT_EQ(storedInstance, 100003);
  EXPECT_EQ(storedTile, 20000000);
  EXPECT_EQ(rooms.GetAs<CRoom>(0)->Add(0, 0, 0, storedInstance, lookup), 2);
  EXPECT_EQ(rooms.GetAs<CRoom>(0)->r_instance[2].id, 100004);

  std::int32_t full = std::numeric_limits<std::int32_t>::max();
  // At the largest counter value Add leaves the counter unchanged rather than wrapping it.
  a.Add(0, 0, 0, full, lookup);
  EXPECT_EQ(full, std::numeric_limits<std::int32_t>::max()) << "no overflow";
}

TEST(RoomTest, InstanceListOperations) {
  CRoom room;
  for (int i = 0; i < 5; ++i) {
    room.r_instance.push_back(Instance(i * 10, i, 0, i + 1));
  }
  // BringToFront moves an index to the end of the list and SendToBack moves it to the start:
  // [1,2,3,4,5] becomes [1,3,4,5,2] and then, moving index 3, [5,1,3,4,2].
  room.BringToFront(1);
  EXPECT_EQ(Ids(room), (std::vector<int>{1, 3, 4, 5, 2}));
  room.SendToBack(3);
  EXPECT_EQ(Ids(room), (std::vector<int>{5, 1, 3, 4, 2}));
  room.BringToFront(5);
  room.SendToBack(-1);
  room.Delete(7);
  EXPECT_EQ(Ids(room), (std::vector<int>{5, 1, 3, 4, 2})) << "indices outside are ignored";
  room.Delete(2);
  EXPECT_EQ(Ids(room), (std::vector<int>{5, 1, 4, 2}));
  EXPECT_EQ(room.Find(4), 2);
  EXPECT_EQ(room.Find(3), -1);

  // Instance 0 (id 5) was at (40, 4), so the shift gives (43, 0); the next shift saturates at the
  // largest int.
  room.Shift(3, -4);
  EXPECT_EQ(room.r_instance[0].x, 43);
  EXPECT_EQ(room.r_instance[0].y, 0);
  room.Shift(std::numeric_limits<int>::max(), 0);
  EXPECT_EQ(room.r_instance[0].x, std::numeric_limits<int>::max()) << "no overflow";
  room.Lock(true);
  EXPECT_TRUE(room.r_instance[3].locked);
  // Out-of-range reads return a default instance and out-of-range writes are dropped.
  EXPECT_EQ(room.GetInstance(4).id, 0);
  room.SetInstance(9, Instance(1, 1, 1, 99));
  EXPECT_EQ(room.Find(99), -1);
  room.DeleteAll();
  EXPECT_EQ(room.Number(), 0);

  RBackground layer;
  layer.index = 5;
  // Layer and view slots run from 0 to 7; writes outside that range are dropped and reads give
  // defaults, index -1.
  room.SetBackground(8, layer);
  room.SetBackground(7, layer);
  EXPECT_EQ(room.GetBackground(7).index, 5);
  EXPECT_EQ(room.GetBackground(-1).index, -1);
  RView view;
  view.index = 3;
  room.SetView(-1, view);
  room.SetView(0, view);
  EXPECT_EQ(room.GetView(0).index, 3);
  EXPECT_EQ(room.GetView(8).index, -1);
}

class RoomLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Object 0: a 32 x 16 sprite with origin (8, 4). Object 1: no sprite. Object 2: a sprite
    // that was deleted. Object 3 is missing.
    m_lookup.sprites[0] = {32, 16, 8, 4};
    // Each object entry is sprite index then depth: object 0 has depth 10, object 1 depth 0,
    // object 2 depth -10.
    m_lookup.objects[0] = {0, 10};
    m_lookup.objects[1] = {-1, 0};
    m_lookup.objects[2] = {5, -10};
  }
  TableLookup m_lookup;
};

TEST_F(RoomLookupTest, InstancesAtAPoint) {
  CRoom room;
  room.r_instance = {Instance(100, 100, 0, 1), Instance(110, 100, 1, 2), Instance(100, 100, 3, 3),
                     Instance(200, 200, 2, 4)};
  struct Case {
    int x, y, bottom, top;
  };
  for (const Case& c :
       {Case{92, 96, 0, 0}, Case{123, 99, 0, 0}, Case{124, 97, -1, -1}, Case{91, 100, -1, -1},
        Case{100, 112, -1, -1}, Case{110, 100, 0, 1}, Case{120, 110, 0, 1}, Case{125, 115, 1, 1},
        Case{126, 115, -1, -1}, Case{215, 215, 3, 3}, Case{216, 200, -1, -1}}) {
    // Bottom is the lowest matching index and top the highest; a sprite box runs from the position
    // minus the origin, excluding the right and bottom edges, so instance 0 covers x 92 to 123 and
    // y 96 to 111. Objects without a usable sprite cover 16 by 16 from their position, and
    // instance 2, of a missing object, is never hit.
    EXPECT_EQ(room.BottomInstanceAt(c.x, c.y, m_lookup), c.bottom) << c.x << "," << c.y;
    EXPECT_EQ(room.TopInstanceAt(c.x, c.y, m_lookup), c.top) << c.x << "," << c.y;
  }
  CRoom far;
  far.r_instance = {Instance(std::numeric_limits<int>::max(), 0, 1, 1)};
  // The 16-pixel box of an instance at the largest x must not overflow when its end is computed.
  EXPECT_EQ(far.TopInstanceAt(std::numeric_limits<int>::max(), 5, m_lookup), 0);
}

TEST_F(RoomLookupTest, SortingInstances) {
  CRoom room;
  room.r_instance = {Instance(30, 1, 1, 1), Instance(10, 3, 0, 2), Instance(30, 0, 2, 3),
                     Instance(20, 3, 3, 4), Instance(10, 2, 2, 5), Instance(5, 9, 0, 6)};
  CRoom byX = room;
  // Mode 1 sorts by x and mode 2 by y, and ties keep their order: ids 2 and 5 both have x 10 and
  // stay in that order.
  byX.SortInstances(1, m_lookup);
  EXPECT_EQ(Ids(byX), (std::vector<int>{6, 2, 5, 4, 1, 3}));
  CRoom byY = room;
  byY.SortInstances(2, m_lookup);
  EXPECT_EQ(Ids(byY), (std::vector<int>{3, 1, 5, 2, 4, 6}));
  // Depths 0, 10, -10 | missing | -10, 10: nothing moves across the missing object's instance.
  CRoom byDepth = room;
  // Depth order puts the deepest first, but an instance whose object is missing splits the list:
  // [2,1] before it and [6,5] after it are sorted separately.
  byDepth.SortInstances(0, m_lookup);
  EXPECT_EQ(Ids(byDepth), (std::vector<int>{2, 1, 3, 4, 6, 5}));
  room.r_instance[3].index = 1;
  // An unknown mode sorts by depth; with no missing object left the whole list sorts, 10, 0, -10.
  room.SortInstances(7, m_lookup);
  EXPECT_EQ(Ids(room), (std::vector<int>{2, 6, 1, 4, 3, 5})) << "equal depths keep their order";
}

TEST_F(RoomLookupTest, CleanUpDropsDanglingReferencesBeforeSaving) {
  CResourceList backgrounds = Backgrounds(3);
  backgrounds.Delete(1);
  CResourceList rooms(kKindRooms, [] { return std::make_unique<CRoom>(); });
  rooms.Add();
  CRoom& room = *rooms.GetAs<CRoom>(0);
  room.r_instance = {Instance(0, 0, 0, 1), Instance(0, 0, 3, 2), Instance(0, 0, 2, 3),
                     Instance(0, 0, -1, 4), Instance(0, 0, 1, 5)};
  room.r_tile = {Tile(0, 0, 1, 1, 0, 1, 0), Tile(0, 0, 1, 1, 0, 2, 1), Tile(0, 0, 1, 1, 0, 3, 2),
                 Tile(0, 0, 1, 1, 0, 4, 3), Tile(0, 0, 1, 1, 0, 5, -1)};
  // Instances of object 3 (missing) and -1 are dropped, while object 2 stays though its sprite is
  // gone; tiles of the deleted background 1, of background 3 beyond the list and of -1 are
  // dropped.
  RoomsBeforeSave(rooms, m_lookup, backgrounds);
  EXPECT_EQ(Ids(room), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(TileIds(room), (std::vector<int>{1, 3}));
}

TEST_F(RoomLookupTest, ExtentsHoldTheRoomAndEverythingInIt) {
  CRoom room;
  room.r_width = 100;
  room.r_height = 50;
  room.r_instance = {Instance(-20, 10, 1, 1), Instance(90, 40, 0, 2), Instance(-500, -500, 3, 3)};
  room.r_tile = {Tile(10, -30, 20, 20, 0, 1)};
  // The instance of missing object 3 at (-500, -500) does not count toward the extents.
  room.CalcExtents(m_lookup);
  // No sprite: 32 x 32 from the position; the sprite: (82, 36) to (114, 52).
  EXPECT_EQ(room.r_extents, (RRoomRect{-20, -30, 114, 52}));

  std::int32_t lastId = 0;
  // Add recalculates the extents: an instance without a sprite at x 300 reaches 300 + 32 = 332.
  room.Add(300, 0, 1, lastId, m_lookup);
  EXPECT_EQ(room.r_extents, (RRoomRect{-20, -30, 332, 52}));
  std::int32_t lastTile = 0;
  room.AddTile(Tile(0, 60, 4, 4, 0, 0), lastTile);
  EXPECT_EQ(room.r_extents, (RRoomRect{-20, -30, 332, 64}));

  // Adding recomputes: what was deleted since no longer widens them.
  CRoom shrinking = room;
  shrinking.Delete(shrinking.Number() - 1);
  // Deleting does not recalculate, but the later Add does, so the extents shrink back to x 114.
  shrinking.Add(0, 0, 0, lastId, m_lookup);
  EXPECT_EQ(shrinking.r_extents, (RRoomRect{-20, -30, 114, 64}));

  // Stored extremes must not overflow the sums.
  constexpr int kMax = std::numeric_limits<int>::max();
  // A tile from kMax - 1 with width kMax and an instance at the smallest int, minus the sprite
  // origin 8, both saturate instead of wrapping.
  room.r_tile.push_back(Tile(kMax - 1, 0, kMax, 1, 0, 0));
  room.r_instance.push_back(Instance(std::numeric_limits<int>::min(), 0, 0, 0));
  room.CalcExtents(m_lookup);
  EXPECT_EQ(room.r_extents, (RRoomRect{std::numeric_limits<int>::min(), -30, kMax, 64}));
}

TEST_F(RoomLookupTest, InstancesOutsideTheRoom) {
  struct Case {
    int x, y, obj;
    bool outside;
  };
  // Room 100 x 50; the sprite's box is (x - 8, y - 4) with size 32 x 16, no sprite a point.
  for (const Case& c : {Case{0, 0, 0, false}, Case{-23, 0, 0, false}, Case{-24, 0, 0, true},
                        Case{107, 0, 0, false}, Case{108, 0, 0, true}, Case{0, -11, 0, false},
                        Case{0, -12, 0, true}, Case{0, 54, 0, true}, Case{99, 49, 1, false},
                        Case{100, 0, 1, true}, Case{-1, 0, 1, true}, Case{0, 50, 1, true}}) {
    CRoom room;
    room.r_width = 100;
    room.r_height = 50;
    room.r_instance = {Instance(50, 25, 0, 1), Instance(c.x, c.y, c.obj, 2)};
    // A sprite box counts as inside when it overlaps the room at all: at x -23 the box ends at -23
    // - 8 + 32 = 1, overlapping column 0, while at -24 it ends at 0 and lies outside.
    EXPECT_EQ(room.CheckOutside(m_lookup), c.outside) << c.x << "," << c.y;
    room.RemoveOutside(m_lookup);
    EXPECT_EQ(room.Number(), c.outside ? 1 : 2) << c.x << "," << c.y;
  }
  CRoom room;
  room.r_instance = {Instance(-999, 0, 3, 1), Instance(10, 10, 0, 2)};
  // CheckOutside skips instances of missing objects, yet RemoveOutside deletes them.
  EXPECT_FALSE(room.CheckOutside(m_lookup)) << "an instance of a missing object has no box";
  room.RemoveOutside(m_lookup);
  EXPECT_EQ(Ids(room), (std::vector<int>{2})) << "but is removed";
}

TEST(RoomTest, TilesOutsideTheRoom) {
  struct Case {
    int x, y, w, h;
    bool outside;
  };
  for (const Case& c :
       {Case{0, 0, 16, 16, false}, Case{-15, 0, 16, 16, false}, Case{-16, 0, 16, 16, true},
        Case{99, 0, 16, 16, false}, Case{100, 0, 16, 16, true}, Case{0, -16, 16, 16, true},
        Case{0, 49, 16, 16, false}, Case{0, 50, 16, 16, true}}) {
    CRoom room;
    room.r_width = 100;
    room.r_height = 50;
    room.r_tile = {Tile(c.x, c.y, c.w, c.h, 0, 1)};
    // A tile is outside when its rectangle, with exclusive right and bottom edges, does not
    // overlap the room: from x -16 with width 16 it ends at 0.
    EXPECT_EQ(room.CheckTileOutside(), c.outside) << c.x << "," << c.y;
    room.RemoveTileOutside();
    EXPECT_EQ(room.TileNumber(), c.outside ? 0 : 1) << c.x << "," << c.y;
  }
}

TEST(RoomTest, TileOperationsWorkOnOneDepth) {
  CRoom room;
  room.r_tile = {Tile(0, 0, 32, 32, 100, 1), Tile(16, 16, 32, 32, 100, 2),
                 Tile(0, 0, 64, 64, 200, 3), Tile(40, 0, 8, 8, 100, 4)};
  // Only tiles of the given depth are searched, and the highest index containing the point wins:
  // both tiles 0 and 1 contain (20, 20).
  EXPECT_EQ(room.TopTileAt(20, 20, 100), 1);
  EXPECT_EQ(room.TopTileAt(5, 5, 100), 0);
  EXPECT_EQ(room.TopTileAt(5, 5, 200), 2);
  EXPECT_EQ(room.TopTileAt(48, 20, 100), -1) << "right edge is outside";
  EXPECT_EQ(room.TopTileAt(5, 5, 300), -1);
  EXPECT_EQ(room.FindTile(4), 3);
  EXPECT_EQ(room.FindTile(5), -1);

  CRoom shifted = room;
  // Shifting applies to depth 100 only and locking to depth 200 only.
  shifted.ShiftTiles(5, -5, 100);
  shifted.LockTiles(true, 200);
  EXPECT_EQ(shifted.r_tile[1].x, 21);
  EXPECT_EQ(shifted.r_tile[1].y, 11);
  EXPECT_EQ(shifted.r_tile[2].x, 0);
  EXPECT_TRUE(shifted.r_tile[2].locked);
  EXPECT_FALSE(shifted.r_tile[0].locked);

  CRoom deleted = room;
  // Every tile of depth 100 at the point goes, here indices 0 and 1; DeleteTile then takes index 1
  // (id 4) and ignores 5.
  deleted.DeleteTilesAt(20, 20, 100);
  EXPECT_EQ(TileIds(deleted), (std::vector<int>{3, 4}));
  deleted.DeleteTile(1);
  deleted.DeleteTile(5);
  EXPECT_EQ(TileIds(deleted), (std::vector<int>{3}));
  room.DeleteAllTiles(100);
  EXPECT_EQ(TileIds(room), (std::vector<int>{3}));
}

TEST(RoomTest, SortingTiles) {
  CRoom room;
  room.r_tile = {Tile(30, 5, 1, 1, 0, 1),  Tile(50, 1, 1, 1, 9, 2), Tile(10, 4, 1, 1, 0, 3),
                 Tile(20, 3, 1, 1, -1, 4), Tile(30, 2, 1, 1, 0, 5), Tile(5, 0, 1, 1, 9, 6)};
  CRoom byDepth = room;
  // Mode 0 sorts all tiles, deepest first with ties in order, and ignores the depth argument.
  byDepth.SortTiles(0, 12345);
  EXPECT_EQ(TileIds(byDepth), (std::vector<int>{2, 6, 1, 3, 5, 4}));
  // Only the tiles of depth 0 move, among the places they hold.
  CRoom byX = room;
  // The depth 0 tiles at positions 0, 2 and 4 (x 30, 10, 30) are reordered by x into those same
  // positions as ids 3, 1, 5.
  byX.SortTiles(1, 0);
  EXPECT_EQ(TileIds(byX), (std::vector<int>{3, 2, 1, 4, 5, 6}));
  CRoom byY = room;
  byY.SortTiles(2, 9);
  EXPECT_EQ(TileIds(byY), (std::vector<int>{1, 6, 3, 4, 5, 2}));
  // Mode 3 leaves the order unchanged.
  room.SortTiles(3, 0);
  EXPECT_EQ(TileIds(room), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RoomLookupTest, DrawOrderMergesInstancesAndTilesDeepestFirst) {
  CRoom room;
  // Depths: 0, 10, missing, -10, 10.
  room.r_instance = {Instance(0, 0, 1, 1), Instance(0, 0, 0, 2), Instance(0, 0, 3, 3),
                     Instance(0, 0, 2, 4), Instance(0, 0, 0, 5)};
  room.r_tile = {Tile(0, 0, 1, 1, 0, 11), Tile(0, 0, 1, 1, 10, 12), Tile(0, 0, 1, 1, -20, 13)};
  // Each item flags a tile (true) or an instance (false) with its index in the list after sorting;
  // a tile comes before an instance of equal depth, and instances of missing objects are left out.
  const std::vector<RDrawItem> order = room.DrawOrder(m_lookup);
  EXPECT_EQ(Ids(room), (std::vector<int>{2, 1, 3, 5, 4})) << "the sorts stay in the room";
  EXPECT_EQ(TileIds(room), (std::vector<int>{12, 11, 13}));
  // Tile 12 (10) is behind instance 2 (10); tile 11 (0) behind instance 1 (0); instance 3 is
  // not drawn; tile 13 (-20) comes last.
  EXPECT_EQ(order,
            (std::vector<RDrawItem>{
                {true, 0}, {false, 0}, {true, 1}, {false, 1}, {false, 3}, {false, 4}, {true, 2}}));
}

TEST(RoomTest, AdjustMapsImportedReferencesAndRenumbers) {
  CRoom room = FullRoom();
  // Maps are indexed by the imported index; an index beyond the map becomes -1 and -1 stays -1.
  const std::vector<int> backgroundMap{10, 11, 12, 13};
  const std::vector<int> objectMap{20, 21, 22};
  std::int32_t lastInstanceId = 500;
  std::int32_t lastTileId = 900;
  room.Adjust(backgroundMap, objectMap, lastInstanceId, lastTileId);
  EXPECT_EQ(room.r_background[0].index, 10);
  EXPECT_EQ(room.r_background[3].index, 13);
  EXPECT_EQ(room.r_background[4].index, -1) << "not in the mapping";
  EXPECT_EQ(room.r_view[0].index, -1);
  EXPECT_EQ(room.r_view[1].index, 20);
  EXPECT_EQ(room.r_view[3].index, 22);
  EXPECT_EQ(room.r_instance[0].index, 22);
  EXPECT_EQ(room.r_instance[1].index, 20);
  // Identifiers are renumbered from the counters passed in, which end at the last value given out.
  EXPECT_EQ(Ids(room), (std::vector<int>{501, 502}));
  EXPECT_EQ(room.r_tile[0].index, 11);
  EXPECT_EQ(TileIds(room), (std::vector<int>{901}));
  EXPECT_EQ(lastInstanceId, 502);
  EXPECT_EQ(lastTileId, 901);
}

// A 4 x 2 room: red room colour; background 0 (blue, 1 x 1) as an untiled layer at (1, 0);
// background 1 (a green and yellow pair) as a foreground at (3, 1) and as a tile source; an
// instance with a white 1 x 1 sprite at (2, 1) over a tile of depth 5 showing yellow at (2, 1),
// and a tile of depth -5 showing green at (0, 1) over the instance of depth 0 there.
TEST(RoomDrawing, LayersInstancesTilesAndForegroundsInTheirOrder) {
  constexpr imaging::TColor32 kBlue = 0xFF0000FFu;
  constexpr imaging::TColor32 kGreen = 0xFF00FF00u;
  constexpr imaging::TColor32 kYellow = 0xFFFFFF00u;
  constexpr imaging::TColor32 kWhite = 0xFFFFFFFFu;
  constexpr QRgb kRed = 0xFFFF0000u;
  CResourceList backgrounds(kKindBackgrounds, [] { return std::make_unique<CBackground>(); });
  backgrounds.Add();
  backgrounds.Add();
  backgrounds.GetAs<CBackground>(0)->i_bitmap = imaging::TBitmap32(1, 1, kBlue);
  imaging::TBitmap32 pair(2, 1, kGreen);
  pair.SetPixel(1, 0, kYellow);
  backgrounds.GetAs<CBackground>(1)->i_bitmap = pair;
  CResourceList sprites(kKindSprites, [] { return std::make_unique<CSprite>(); });
  sprites.Add();
  sprites.GetAs<CSprite>(0)->AddBitmap(imaging::TBitmap32(1, 1, kWhite));
  TableLookup lookup;
  lookup.objects[0] = {0, 0};
  lookup.sprites[0] = {1, 1, 0, 0};

  CRoom room;
  room.r_width = 4;
  room.r_height = 2;
  room.r_color = 0x0000FF;  // red, as stored colours keep it
  RBackground layer;
  layer.visible = true;
  layer.index = 0;
  layer.x = 1;
  layer.htiled = false;
  layer.vtiled = false;
  room.SetBackground(0, layer);
  RBackground front = layer;
  front.foreground = true;
  front.index = 1;
  front.x = 3;
  front.y = 1;
  room.SetBackground(1, front);
  std::int32_t lastInstance = 0;
  std::int32_t lastTile = 0;
  // The first instance goes to (2, 1) and the second to (0, 1), both with depth 0 from object 0.
  room.Add(2, 1, 0, lastInstance, lookup);
  room.Add(0, 1, 0, lastInstance, lookup);
  RTile behind;
  behind.x = 2;
  behind.y = 1;
  behind.index = 1;
  // Source offset 1 selects the yellow pixel of the pair; the tile over the instance uses offset
  // 0, green.
  behind.xo = 1;
  behind.w = 1;
  behind.h = 1;
  behind.depth = 5;
  room.AddTile(behind, lastTile);
  RTile over = behind;
  over.x = 0;
  over.xo = 0;
  over.depth = -5;
  room.AddTile(over, lastTile);

  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(0u);
  // Row 0 shows the red room colour with the blue layer at x 1; row 1 has the green tile drawn
  // over the instance at x 0, the white instance over the yellow tile at x 2, and the foreground's
  // green at x 3.
  room.Draw(image, 0, 0, 1.0, {lookup, sprites, backgrounds, true, {}});
  const std::vector<QRgb> expected = {kRed, kBlue, kRed, kRed, kGreen, kRed, kWhite, kGreen};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(image.pixel(i % 4, i / 4), expected[static_cast<std::size_t>(i)]) << i;
  }

  // Twice the size, one room pixel scrolled: the layer's blue pixel fills (0..1, 0..1).
  QImage zoomed(8, 4, QImage::Format_ARGB32);
  zoomed.fill(0u);
  // The scroll is in scaled pixels: 2 at scale 2.0 is one room pixel, so room x 1 lands on image
  // columns 0 and 1.
  room.Draw(zoomed, 2, 0, 2.0, {lookup, sprites, backgrounds, true, {}});
  EXPECT_EQ(zoomed.pixel(0, 0), kBlue);
  EXPECT_EQ(zoomed.pixel(1, 1), kBlue);
  EXPECT_EQ(zoomed.pixel(2, 0), kRed);
  EXPECT_EQ(zoomed.pixel(6, 3), 0u) << "past the room's right edge";

  // Without its own colour the room takes the editor's, or nothing.
  room.r_showcolor = false;
  image.fill(0u);
  // With the room colour hidden and the fourth option false nothing is filled, so the pixel keeps
  // its 0.
  room.Draw(image, 0, 0, 1.0, {lookup, sprites, backgrounds, false, {}});
  EXPECT_EQ(image.pixel(0, 0), 0u);
  room.Draw(image, 0, 0, 1.0, {lookup, sprites, backgrounds, true, platform::TColor(0, 0, 9)});
  EXPECT_EQ(image.pixel(0, 0), 0xFF000009u);
}

}  // namespace
}  // namespace model
