/*
 * Computes the rectangle each instance and tile covers, files it in hashed 32-pixel cells or the
 * wide list, and keeps the index in step with edits to the room. The constructor walks the room's
 * drawing order once. Added, Removed and Moved then adjust m_order, m_rank and the two
 * list-to-element maps in place of a rebuild. Query gathers candidates from the cells and the wide
 * list, keeps only true overlaps, visits each once through a generation stamp, and sorts them by
 * rank. Elements are flagged removed rather than erased, so element numbers stay valid in m_rank,
 * m_seen and the cell lists.
 */
#include "editors/Room_Index.h"

#include <algorithm>

namespace editors {

namespace {

// Side of the square an instance covers when its object has no sprite or no sprite box.
constexpr std::int64_t kNoSpriteSize = 16;

// Floors toward minus infinity, where plain division would truncate toward zero: -1 gives
// -((1+31)/32) = -1, -32 gives -1 and -33 gives -2, while 31 gives 0.
std::int64_t CellOf(std::int64_t v) {
  return v >= 0 ? v / CRoomIndex::kCell : -((-v + CRoomIndex::kCell - 1) / CRoomIndex::kCell);
}

}  // namespace

// Puts cx in the high 32 bits and cy in the low 32. A negative cell number wraps to a large
// unsigned value, and Query turns it back through int32.
std::uint64_t CRoomIndex::Key(std::int64_t cx, std::int64_t cy) {
  // Room coordinates are 32-bit, so a cell number fits 32 bits with room to spare.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
         static_cast<std::uint32_t>(cy);
}

// Example: an instance at (100, 50) whose sprite is 32 x 32 with origin (16, 16) covers [84, 116)
// x [34, 66).
CRoomIndex::RElement CRoomIndex::Bounds(const model::CRoom& room, const model::CRoomLookup& lookup,
                                        const model::RDrawItem& item) {
  RElement element{item};
  if (item.tile) {
    const model::RTile& tile = room.r_tile[static_cast<std::size_t>(item.index)];
    element.depth = tile.depth;
    element.left = tile.x;
    element.top = tile.y;
    element.right = std::int64_t{tile.x} + tile.w;
    element.bottom = std::int64_t{tile.y} + tile.h;
    return element;
  }
  const model::RInstance& inst = room.r_instance[static_cast<std::size_t>(item.index)];
  element.depth = lookup.ObjectDepth(inst.index);
  model::RSpriteBox box;
  const int sprite = lookup.ObjectSprite(inst.index);
  // A negative sprite or a failed SpriteBox falls back to the 16 x 16 square at the position.
  if (sprite >= 0 && lookup.SpriteBox(sprite, box)) {
    element.left = std::int64_t{inst.x} - box.xorig;
    element.top = std::int64_t{inst.y} - box.yorig;
    element.right = element.left + box.width;
    element.bottom = element.top + box.height;
  } else {
    element.left = inst.x;
    element.top = inst.y;
    element.right = element.left + kNoSpriteSize;
    element.bottom = element.top + kNoSpriteSize;
  }
  return element;
}

// The maps start at -1, so any instance or tile the drawing order leaves out stays marked as not
// drawn.
CRoomIndex::CRoomIndex(model::CRoom& room, const model::CRoomLookup& lookup)
    : m_instanceElement(room.r_instance.size(), -1), m_tileElement(room.r_tile.size(), -1) {
  const std::vector<model::RDrawItem> order = room.DrawOrder(lookup);
  m_elements.reserve(order.size());
  for (const model::RDrawItem& item : order) {
    const int at = static_cast<int>(m_elements.size());
    m_elements.push_back(Bounds(room, lookup, item));
    (item.tile ? m_tileElement : m_instanceElement)[static_cast<std::size_t>(item.index)] = at;
    m_order.push_back(at);
    m_rank.push_back(static_cast<std::uint32_t>(at));
    Enter(at);
  }
  // One stamp per element, all below the first generation Query uses.
  m_seen.assign(m_elements.size(), 0);
}

void CRoomIndex::Added(const model::CRoom& room, const model::CRoomLookup& lookup,
                       const model::RDrawItem& item) {
  std::vector<int>& of = item.tile ? m_tileElement : m_instanceElement;
  // The slot is pushed before the existence check so that the map stays aligned with the room's
  // list, even for an instance that gets no element.
  of.push_back(-1);
  if (!item.tile &&
      !lookup.ObjectExists(room.r_instance[static_cast<std::size_t>(item.index)].index)) {
    return;
  }
  const int at = static_cast<int>(m_elements.size());
  m_elements.push_back(Bounds(room, lookup, item));
  of.back() = at;
  m_seen.push_back(0);
  // Drawing order is by depth, highest first, and at one depth tiles before instances: the new
  // element goes after every element that comes before it or level with it.
  const RElement& added = m_elements.back();
  // partition_point needs m_order partitioned by this test. That holds because the order runs by
  // depth descending with tiles first within a depth. Example: an instance at depth 0 into depths
  // [10 tile, 0 tile, 0 inst, -5 inst] lands at place 3.
  const auto before = [&](int other) {
    const RElement& e = m_elements[static_cast<std::size_t>(other)];
    return e.depth > added.depth || (e.depth == added.depth && (e.item.tile || !added.item.tile));
  };
  const auto place = std::partition_point(m_order.begin(), m_order.end(), before);
  const auto from = static_cast<std::size_t>(place - m_order.begin());
  m_order.insert(place, at);
  // This adds the new element's rank slot. Every element from the insertion point on moved back by
  // one, so their ranks are written again.
  m_rank.push_back(0);
  for (std::size_t i = from; i < m_order.size(); ++i) {
    m_rank[static_cast<std::size_t>(m_order[i])] = static_cast<std::uint32_t>(i);
  }
  Enter(at);
}

void CRoomIndex::Removed(const model::RDrawItem& item) {
  std::vector<int>& of = item.tile ? m_tileElement : m_instanceElement;
  if (item.index < 0 || static_cast<std::size_t>(item.index) >= of.size()) {
    return;
  }
  const int at = of[static_cast<std::size_t>(item.index)];
  of.erase(of.begin() + item.index);
  // Removed elements keep stale indexes and are skipped. Live ones past the gap step down so that
  // TopInstanceAt and Moved use current list indexes.
  for (RElement& e : m_elements) {
    if (!e.removed && e.item.tile == item.tile && e.item.index > item.index) {
      --e.item.index;
    }
  }
  // An item that was never drawn needs only the renumbering above.
  if (at < 0) {
    return;
  }
  // Leave reads the rectangle to find the cells, so it runs before the element is flagged.
  Leave(at);
  m_elements[static_cast<std::size_t>(at)].removed = true;
  const std::size_t from = m_rank[static_cast<std::size_t>(at)];
  m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(from));
  for (std::size_t i = from; i < m_order.size(); ++i) {
    m_rank[static_cast<std::size_t>(m_order[i])] = static_cast<std::uint32_t>(i);
  }
}

void CRoomIndex::Enter(int at) {
  const RElement& element = m_elements[static_cast<std::size_t>(at)];
  if (element.right <= element.left || element.bottom <= element.top) {
    return;
  }
  const std::int64_t cx0 = CellOf(element.left);
  const std::int64_t cy0 = CellOf(element.top);
  const std::int64_t cx1 = CellOf(element.right - 1);
  const std::int64_t cy1 = CellOf(element.bottom - 1);
  // Example: a 1024 x 1024 sprite at (0, 0) spans 32 x 32 = 1024 cells, more than 256, so it goes
  // to the wide list.
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMostCells) {
    m_wide.push_back(at);
    return;
  }
  for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
      m_cells[Key(cx, cy)].push_back(at);
    }
  }
}

// This must see the same rectangle Enter used, because it removes `at` from exactly those cells.
// That is why Moved calls it before replacing the bounds.
void CRoomIndex::Leave(int at) {
  const RElement& element = m_elements[static_cast<std::size_t>(at)];
  if (element.right <= element.left || element.bottom <= element.top) {
    return;
  }
  const auto drop = [at](std::vector<int>& list) {
    list.erase(std::find(list.begin(), list.end(), at));
  };
  const std::int64_t cx0 = CellOf(element.left);
  const std::int64_t cy0 = CellOf(element.top);
  const std::int64_t cx1 = CellOf(element.right - 1);
  const std::int64_t cy1 = CellOf(element.bottom - 1);
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMostCells) {
    drop(m_wide);
    return;
  }
  for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
    for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
      const auto cell = m_cells.find(Key(cx, cy));
      drop(cell->second);
      // Only occupied cells exist.
      if (cell->second.empty()) {
        m_cells.erase(cell);
      }
    }
  }
}

void CRoomIndex::Moved(const model::CRoom& room, const model::CRoomLookup& lookup,
                       const model::RDrawItem& item) {
  const std::vector<int>& of = item.tile ? m_tileElement : m_instanceElement;
  if (item.index < 0 || static_cast<std::size_t>(item.index) >= of.size() ||
      of[static_cast<std::size_t>(item.index)] < 0) {
    return;
  }
  const int at = of[static_cast<std::size_t>(item.index)];
  Leave(at);
  // Only the rectangle changes; the element number, and with it the rank, stays.
  m_elements[static_cast<std::size_t>(at)] = Bounds(room, lookup, item);
  Enter(at);
}

std::vector<int> CRoomIndex::Query(std::int64_t left, std::int64_t top, std::int64_t right,
                                   std::int64_t bottom) const {
  std::vector<int> found;
  if (right <= left || bottom <= top || m_elements.empty()) {
    return found;
  }
  // When the counter wraps to zero, the stamps are cleared so that no old stamp matches a new
  // generation.
  if (++m_generation == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    m_generation = 1;
  }
  const auto take = [&](int at) {
    if (m_seen[static_cast<std::size_t>(at)] == m_generation) {
      return;
    }
    m_seen[static_cast<std::size_t>(at)] = m_generation;
    const RElement& e = m_elements[static_cast<std::size_t>(at)];
    // Cells only approximate the rectangles, so the exact half-open overlap is tested here.
    if (e.left < right && left < e.right && e.top < bottom && top < e.bottom) {
      found.push_back(at);
    }
  };
  const std::int64_t cx0 = CellOf(left);
  const std::int64_t cy0 = CellOf(top);
  const std::int64_t cx1 = CellOf(right - 1);
  const std::int64_t cy1 = CellOf(bottom - 1);
  // Computed in double so that a huge rectangle's cell count cannot overflow. The loop then walks
  // whichever set is smaller: the asked cells or the occupied ones.
  const double asked = static_cast<double>(cx1 - cx0 + 1) * static_cast<double>(cy1 - cy0 + 1);
  if (asked <= static_cast<double>(m_cells.size())) {
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
      for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
        if (const auto cell = m_cells.find(Key(cx, cy)); cell != m_cells.end()) {
          std::for_each(cell->second.begin(), cell->second.end(), take);
        }
      }
    }
  } else {
    // A view larger than what is placed: the occupied cells are fewer.
    for (const auto& [key, elements] : m_cells) {
      // This reverses Key; the int32 casts restore negative cell numbers.
      const auto cx = static_cast<std::int32_t>(key >> 32);
      const auto cy = static_cast<std::int32_t>(key & 0xFFFFFFFFu);
      if (cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1) {
        std::for_each(elements.begin(), elements.end(), take);
      }
    }
  }
  // Wide elements are in no cell, so every query tests them.
  std::for_each(m_wide.begin(), m_wide.end(), take);
  // Cells are visited in hash order, and sorting by rank gives back the drawing order.
  std::sort(found.begin(), found.end(), [this](int a, int b) {
    return m_rank[static_cast<std::size_t>(a)] < m_rank[static_cast<std::size_t>(b)];
  });
  return found;
}

// Walks the hits from the last drawn down, skipping tiles, so the first instance found is the
// topmost.
int CRoomIndex::TopInstanceAt(std::int64_t x, std::int64_t y) const {
  const std::vector<int> here = Query(x, y, x + 1, y + 1);
  for (auto it = here.rbegin(); it != here.rend(); ++it) {
    const RElement& e = m_elements[static_cast<std::size_t>(*it)];
    if (!e.item.tile) {
      return e.item.index;
    }
  }
  return -1;
}

}  // namespace editors
