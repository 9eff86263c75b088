#pragma once

#include "model/Room_Class.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace editors {

// The room editor's spatial index: the instances and tiles of a room in their drawing order,
// each entered in the 32 x 32-pixel cells its rectangle touches. Only occupied cells exist (a
// hash of cells), so memory follows what is placed, never the room's size; an element that
// spans very many cells sits in one list that every query tests instead. A query visits the
// cells of its rectangle or the occupied cells, whichever are fewer, so a view over a huge
// empty room costs nothing.
//
// It refers to instances and tiles by their index in the room's lists. It follows a move
// (Moved), an instance or tile appended to its list (Added: it is drawn last among its depth,
// where a new index would sort it) and a removal from the lists (Removed) in place; any other
// change to the lists, or to the depths of objects, needs a new index.
class CRoomIndex {
 public:
  static constexpr std::int64_t kCell = 32;
  // Elements touching more cells than this go to the list every query tests.
  static constexpr std::int64_t kMostCells = 256;

  struct RElement {
    model::RDrawItem item;
    // Room pixels, left and top included, right and bottom excluded.
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    std::int32_t depth = 0;
    bool removed = false;
  };

  // Builds the index of `room`, which it sorts into drawing order first (CRoom::DrawOrder).
  // An instance covers its sprite placed by the origin, or 16 x 16 from its position without a
  // sprite; a tile its own rectangle. Empty rectangles sit in no cell, so no query finds them.
  CRoomIndex(model::CRoom& room, const model::CRoomLookup& lookup);

  // The rectangle `item` covers in `room`; empty (right <= left) for nothing to draw.
  static RElement Bounds(const model::CRoom& room, const model::CRoomLookup& lookup,
                         const model::RDrawItem& item);

  // Every element ever entered, removed ones included (no query finds those).
  const std::vector<RElement>& Elements() const { return m_elements; }
  // After an instance or tile of the index moved (or changed its part or sprite): only its
  // cells change, and its place in the drawing order stays.
  void Moved(const model::CRoom& room, const model::CRoomLookup& lookup,
             const model::RDrawItem& item);
  // After `item` was appended to the room's instances or tiles. Where instances of missing
  // objects lie in the list (a room sorts nothing across them), a new index may draw it
  // elsewhere.
  void Added(const model::CRoom& room, const model::CRoomLookup& lookup,
             const model::RDrawItem& item);
  // After `item` was removed from the room's lists; the later ones moved up by one.
  void Removed(const model::RDrawItem& item);
  // The elements whose rectangles meet [left, right) x [top, bottom), in drawing order, each
  // once.
  std::vector<int> Query(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom) const;
  // The topmost instance (last drawn) whose rectangle holds the point, as an index into the
  // room's instances; -1 for none.
  int TopInstanceAt(std::int64_t x, std::int64_t y) const;
  // Occupied cells, for the tests of its memory.
  std::size_t CellCount() const { return m_cells.size(); }

 private:
  static std::uint64_t Key(std::int64_t cx, std::int64_t cy);
  // Enters element `at` in its cells, or in the wide list; Leave takes it out again.
  void Enter(int at);
  void Leave(int at);

  std::vector<RElement> m_elements;
  std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
  std::vector<int> m_wide;
  // The live elements in drawing order, and each element's place in it.
  std::vector<int> m_order;
  std::vector<std::uint32_t> m_rank;
  // The element of each instance and tile, -1 for those not drawn.
  std::vector<int> m_instanceElement;
  std::vector<int> m_tileElement;
  mutable std::vector<std::uint32_t> m_seen;
  mutable std::uint32_t m_generation = 0;
};

}  // namespace editors
