#pragma once

// A small game for the writer, runner and test-run tests: one room showing its colour, a
// background used for two tiles, another tiled across the room as a strip near its bottom, and
// an object whose sprite stands at two instances. Every colour differs, so a picture of the first
// frame tells which step drew what.

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Sprite_Class.h"

#include <QPoint>
#include <QRgb>

namespace build_testing {

struct RGameLayout {
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  // The room's colour as stored (blue in the high byte) and as it shows.
  static constexpr std::int32_t kRoomColor = 0x00604020;
  static constexpr QRgb kRoomRgb = 0xFF204060;
  static constexpr QRgb kSpriteRgb = 0xFFE02010;
  static constexpr QRgb kTileRgb = 0xFF10C040;
  static constexpr QRgb kStripRgb = 0xFFF0D020;
  static constexpr int kStripTop = 100;
  static constexpr QPoint kInstances[2] = {{40, 30}, {100, 30}};
  static constexpr QPoint kTiles[2] = {{8, 80}, {120, 80}};
  static constexpr int kSpriteSide = 12;
  static constexpr int kTileSide = 16;
};

// A base of fixtures whose projects must hold objects: it registers their classes first.
struct RRecordClasses {
  RRecordClasses() { behaviour::RegisterRecordClasses(); }
};

// `project` must be made after behaviour::RegisterRecordClasses(), to hold objects.
inline void MakeSmallGame(model::CProject& project) {
  using L = RGameLayout;
  const int sprite = project.sprites.Add();
  project.sprites.SetName(sprite, QStringLiteral("spr_ball"));
  project.sprites.GetAs<model::CSprite>(sprite)->AddBitmap(
      imaging::TBitmap32(L::kSpriteSide, L::kSpriteSide, L::kSpriteRgb));
  const int background = project.backgrounds.Add();
  project.backgrounds.SetName(background, QStringLiteral("bck_grass"));
  project.backgrounds.GetAs<model::CBackground>(background)->i_bitmap =
      imaging::TBitmap32(L::kTileSide, L::kTileSide, L::kTileRgb);
  const int strip = project.backgrounds.Add();
  project.backgrounds.SetName(strip, QStringLiteral("bck_strip"));
  project.backgrounds.GetAs<model::CBackground>(strip)->i_bitmap =
      imaging::TBitmap32(L::kTileSide, L::kTileSide, L::kStripRgb);
  const int object = project.objects.Add();
  project.objects.SetName(object, QStringLiteral("obj_ball"));
  project.objects.GetAs<behaviour::CObject>(object)->o_spriteindex = sprite;

  // The room order comes from the tree, so the room is made through it.
  const model::CTreeNode* leaf = project.tree.AddAtNode(project.tree.TopLevel(model::kKindRooms),
                                                        model::CResource::kLeaf, model::kKindRooms);
  const int roomIndex = leaf->res.index;
  model::CRoom& room = *project.rooms.GetAs<model::CRoom>(roomIndex);
  room.r_caption = QStringLiteral("The first room");
  room.r_width = L::kWidth;
  room.r_height = L::kHeight;
  room.r_color = L::kRoomColor;
  room.r_showcolor = true;
  model::RBackground& layer = room.r_background[0];
  layer.visible = true;
  layer.index = strip;
  layer.y = L::kStripTop;
  layer.htiled = true;
  layer.vtiled = false;
  const model::CProjectRoomLookup lookup(project);
  for (const QPoint& at : L::kInstances) {
    room.Add(at.x(), at.y(), object, project.lastInstanceId, lookup);
  }
  for (const QPoint& at : L::kTiles) {
    model::RTile tile;
    tile.x = at.x();
    tile.y = at.y();
    tile.index = background;
    tile.w = L::kTileSide;
    tile.h = L::kTileSide;
    room.AddTile(tile, project.lastTileId);
  }
}

}  // namespace build_testing
