/*
 * Checks CRoomIndex against answers worked out another way: a brute-force scan of its own
 * Elements(), the room's own TopInstanceAt, and a freshly built index. A table lookup supplies six
 * objects with varied sprites, and random rooms scatter instances and tiles over a chosen spread.
 * Query returns positions in Elements(), and these are compared in order, so results must come in
 * drawing order. The tests call Moved, Added and Removed right after the matching room edit, then
 * compare queries with an index built from scratch over the same room, or over a re-sorted copy of
 * it.
 */
#include "editors/Room_Index.h"

#include "support/RoomLookup.h"

#include <gtest/gtest.h>

#include <random>

namespace editors {
namespace {

using model::CRoom;

// Objects 0..5: sprites of assorted sizes and origins, one without a sprite, one whose sprite
// is gone, one that is too large for cells (so it sits in the list every query tests).
testing_support::TableRoomLookup Lookup() {
  testing_support::TableRoomLookup lookup;
  lookup.sprites[0] = {32, 16, 8, 4};
  lookup.sprites[1] = {5, 70, 0, 0};
  lookup.sprites[2] = {0, 0, 0, 0};
  lookup.sprites[4] = {9000, 9000, 100, 100};
  for (int obj = 0; obj < 6; ++obj) {
    // The first field names a sprite: object 3 names 9, which has no table entry, and object 5
    // names -1. The second field cycles 0, 10, 20, 0, 10, 20.
    lookup.objects[obj] = {obj == 3 ? 9 : obj == 5 ? -1 : obj, obj % 3 * 10};
  }
  return lookup;
}

model::RInstance Instance(std::int32_t x, std::int32_t y, std::int32_t obj, std::int32_t id) {
  model::RInstance inst;
  inst.x = x;
  inst.y = y;
  inst.index = obj;
  inst.id = id;
  return inst;
}

CRoom RandomRoom(std::mt19937& random, std::int32_t spread) {
  CRoom room;
  const auto at = [&] {
    // Yields values in [-spread, spread); with spread 100, random() % 200 gives 0..199, and
    // subtracting 100 gives -100..99.
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(2 * spread)) - spread;
  };
  for (int i = 0; i < 60; ++i) {
    // Object 6 does not exist: its instances are left out.
    room.r_instance.push_back(Instance(at(), at(), static_cast<std::int32_t>(random() % 7), i + 1));
  }
  for (int i = 0; i < 40; ++i) {
    model::RTile tile;
    tile.x = at();
    tile.y = at();
    // Widths and heights run 0..79, so some tiles have no area; the brute force below never
    // expects those.
    tile.w = static_cast<std::int32_t>(random() % 80);
    tile.h = static_cast<std::int32_t>(random() % 80);
    // Depths come out as -5, 5 or 15.
    tile.depth = static_cast<std::int32_t>(random() % 3) * 10 - 5;
    room.r_tile.push_back(tile);
  }
  return room;
}

TEST(RoomIndex, QueriesFindWhatABruteForceFindsInDrawingOrder) {
  std::mt19937 random(3);
  const testing_support::TableRoomLookup lookup = Lookup();
  // The spreads run from a crowded room to one scattered over two million units each way.
  for (const std::int32_t spread : {100, 2000, 1000000}) {
    CRoom room = RandomRoom(random, spread);
    const CRoomIndex index(room, lookup);
    const auto& elements = index.Elements();
    for (int q = 0; q < 200; ++q) {
      const std::int64_t left = static_cast<std::int64_t>(random() % (2 * spread)) - spread;
      const std::int64_t top = static_cast<std::int64_t>(random() % (2 * spread)) - spread;
      // Every tenth query is 4 * spread on a side; from a start of at least -spread, it reaches
      // past every random position to the right and below.
      const std::int64_t w = q % 10 == 0 ? 4LL * spread : 1 + random() % 300;
      const std::int64_t h = q % 10 == 0 ? 4LL * spread : 1 + random() % 300;
      std::vector<int> expected;
      for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        const auto& e = elements[static_cast<std::size_t>(i)];
        const bool empty = e.right <= e.left || e.bottom <= e.top;
        // Edges are half-open: an element with right 10 is not found by a query whose left is 10.
        if (!empty && e.left < left + w && left < e.right && e.top < top + h && top < e.bottom) {
          expected.push_back(i);
        }
      }
      // expected is built in ascending element order, so Query must return ascending positions.
      ASSERT_EQ(index.Query(left, top, left + w, top + h), expected) << spread << " " << q;
    }
  }
}

TEST(RoomIndex, TheTopInstanceIsTheRoomsOwn) {
  std::mt19937 random(9);
  const testing_support::TableRoomLookup lookup = Lookup();
  CRoom room = RandomRoom(random, 150);
  const CRoomIndex index(room, lookup);
  for (int q = 0; q < 2000; ++q) {
    const int x = static_cast<int>(random() % 400) - 200;
    const int y = static_cast<int>(random() % 400) - 200;
    // The 400 x 400 probe square covers the room's [-150, 150) spread with a margin on every side,
    // so misses are tested as well as hits.
    ASSERT_EQ(index.TopInstanceAt(x, y), room.TopInstanceAt(x, y, lookup)) << x << "," << y;
  }
}

TEST(RoomIndex, AHugeRoomCostsOnlyWhatIsPlaced) {
  const testing_support::TableRoomLookup lookup = Lookup();
  CRoom room;
  room.r_width = 999999;
  room.r_height = 999999;
  room.r_instance.push_back(Instance(0, 0, 0, 1));
  room.r_instance.push_back(Instance(999990, 999990, 0, 2));
  room.r_instance.push_back(Instance(500000, 500000, 4, 3));  // a sprite of 9000 x 9000
  const CRoomIndex index(room, lookup);
  // Two ordinary instances at opposite corners and one huge one: the cell count stays bounded by
  // what is placed, not by the room's million-square area.
  EXPECT_LE(index.CellCount(), 8u);
  EXPECT_EQ(index.Query(0, 0, 999999, 999999).size(), 3u);
  // This point is far from all three instances.
  EXPECT_EQ(index.Query(600000, 600000, 600001, 600001).size(), 0u);
  // (504000, 504000) lies only under the 9000-wide sprite placed at (500000, 500000).
  const int top = index.TopInstanceAt(504000, 504000);
  ASSERT_GE(top, 0);
  EXPECT_EQ(room.r_instance[static_cast<std::size_t>(top)].id, 3) << "the wide one, found anywhere";
}

TEST(RoomIndex, MovedElementsAreFoundWhereAFreshIndexFindsThem) {
  std::mt19937 random(11);
  const testing_support::TableRoomLookup lookup = Lookup();
  CRoom room = RandomRoom(random, 3000);
  CRoomIndex moved(room, lookup);
  for (int step = 0; step < 300; ++step) {
    const bool tile = random() % 2 == 0;
    const int count = tile ? room.TileNumber() : room.Number();
    // count is never zero here, because moves do not remove anything from the 60 instances and 40
    // tiles.
    const int which = static_cast<int>(random() % static_cast<std::uint32_t>(count));
    const std::int32_t x = static_cast<std::int32_t>(random() % 6000) - 3000;
    const std::int32_t y = static_cast<std::int32_t>(random() % 6000) - 3000;
    if (tile) {
      room.r_tile[static_cast<std::size_t>(which)].x = x;
      room.r_tile[static_cast<std::size_t>(which)].y = y;
    } else {
      room.r_instance[static_cast<std::size_t>(which)].x = x;
      room.r_instance[static_cast<std::size_t>(which)].y = y;
    }
    // The room already holds the new position when Moved is called; the item names the list (tile
    // or not) and the position in it.
    moved.Moved(room, lookup, {tile, which});
  }
  // Moves keep the lists' order, so a fresh index sorts nothing and names the same elements.
  const CRoomIndex fresh(room, lookup);
  for (int q = 0; q < 300; ++q) {
    const std::int64_t left = static_cast<std::int64_t>(random() % 6000) - 3000;
    const std::int64_t top = static_cast<std::int64_t>(random() % 6000) - 3000;
    const std::int64_t size = 1 + random() % 500;
    // Positions can be compared directly, because moves leave both indexes with the same element
    // order.
    ASSERT_EQ(moved.Query(left, top, left + size, top + size),
              fresh.Query(left, top, left + size, top + size))
        << q;
  }
}

// What a query finds, by identifier, so that indexes over differently ordered lists compare.
std::vector<std::pair<bool, int>> Found(const CRoom& room, const CRoomIndex& index,
                                        std::int64_t left, std::int64_t top, std::int64_t size) {
  std::vector<std::pair<bool, int>> found;
  for (const int at : index.Query(left, top, left + size, top + size)) {
    // Each position is mapped to its list and identifier, because kept and sorted hold the same
    // things at different positions.
    const model::RDrawItem& item = index.Elements()[static_cast<std::size_t>(at)].item;
    found.emplace_back(item.tile, item.tile
                                      ? room.r_tile[static_cast<std::size_t>(item.index)].id
                                      : room.r_instance[static_cast<std::size_t>(item.index)].id);
  }
  return found;
}

TEST(RoomIndex, AddsAndRemovalsInPlaceDrawWhereANewIndexWould) {
  std::mt19937 random(21);
  const testing_support::TableRoomLookup lookup = Lookup();
  CRoom room = RandomRoom(random, 400);
  // Instances of missing objects keep their places when a room sorts by depth, and nothing
  // moves across them; an editor meets them only until it is next activated.
  std::erase_if(room.r_instance, [](const model::RInstance& inst) { return inst.index == 6; });
  CRoomIndex kept(room, lookup);
  // These are separate starting counters for the identifiers given to new instances and new tiles.
  std::int32_t lastInstance = 1000;
  std::int32_t lastTile = 2000;
  for (int step = 0; step < 400; ++step) {
    // When kind 2 finds no instances, the last branch deletes a tile instead; kind 3 with no tiles
    // does nothing.
    const int kind = static_cast<int>(random() % 4);
    const std::int32_t x = static_cast<std::int32_t>(random() % 800) - 400;
    const std::int32_t y = static_cast<std::int32_t>(random() % 800) - 400;
    if (kind == 0) {
      // random() % 6 only adds objects the lookup knows. Add returns the position where the
      // instance landed, and that position is what Added is told.
      const int at = room.Add(x, y, static_cast<int>(random() % 6), lastInstance, lookup);
      kept.Added(room, lookup, {false, at});
    } else if (kind == 1) {
      model::RTile tile;
      tile.x = x;
      tile.y = y;
      tile.w = 1 + static_cast<std::int32_t>(random() % 60);
      tile.h = 1 + static_cast<std::int32_t>(random() % 60);
      tile.depth = static_cast<std::int32_t>(random() % 3) * 10 - 5;
      const int at = room.AddTile(tile, lastTile);
      kept.Added(room, lookup, {true, at});
    } else if (kind == 2 && room.Number() > 0) {
      const int at = static_cast<int>(random() % static_cast<std::uint32_t>(room.Number()));
      room.Delete(at);
      // Removed gets the position the element had before the room deleted it.
      kept.Removed({false, at});
    } else if (room.TileNumber() > 0) {
      const int at = static_cast<int>(random() % static_cast<std::uint32_t>(room.TileNumber()));
      room.DeleteTile(at);
      kept.Removed({true, at});
    }
  }
  CRoom sorted;
  // Assign gives a re-sorted copy; the fresh index built over it must find the same identifiers
  // that the incrementally kept index finds.
  sorted.Assign(room);
  const CRoomIndex fresh(sorted, lookup);
  for (int q = 0; q < 300; ++q) {
    const std::int64_t left = static_cast<std::int64_t>(random() % 1000) - 500;
    const std::int64_t top = static_cast<std::int64_t>(random() % 1000) - 500;
    // Every twentieth query is 2000 on a side, covering the whole region used for positions.
    const std::int64_t size = q % 20 == 0 ? 2000 : 1 + random() % 200;
    ASSERT_EQ(Found(room, kept, left, top, size), Found(sorted, fresh, left, top, size)) << q;
  }
}

}  // namespace
}  // namespace editors
