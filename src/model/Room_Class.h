#pragma once

#include "model/Support_Record.h"
#include "platform/Support_Color.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace model {

class CResourceList;

struct RBackground {
  bool visible = false;
  bool foreground = false;
  std::int32_t index = -1;  // background resource, -1 none
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool htiled = true;
  bool vtiled = true;
  std::int32_t hspeed = 0;
  std::int32_t vspeed = 0;
  bool stretch = false;
};

struct RView {
  bool visible = false;
  // The area of the room shown.
  std::int32_t xview = 0;
  std::int32_t yview = 0;
  std::int32_t wview = 640;
  std::int32_t hview = 480;
  // Where it is shown on the screen.
  std::int32_t xport = 0;
  std::int32_t yport = 0;
  std::int32_t wport = 640;
  std::int32_t hport = 480;
  // Kept around the followed instance.
  std::int32_t hborder = 32;
  std::int32_t vborder = 32;
  // Largest step of the view, -1 unlimited.
  std::int32_t hspeed = -1;
  std::int32_t vspeed = -1;
  std::int32_t index = -1;  // object followed, -1 none
};

struct RInstance {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t index = -1;  // object resource
  std::int32_t id = 0;      // unique across all rooms of the project
  QString code;             // creation code of this instance
  bool locked = false;
};

struct RTile {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t index = -1;  // background resource
  // The part of the background's image.
  std::int32_t xo = 0;
  std::int32_t yo = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  std::int32_t depth = 0;
  std::int32_t id = 0;  // unique across all rooms of the project
  bool locked = false;
};

// The room editor's window state kept with the room; the rest is valid only when `isset`.
struct RVorzelSettings {
  bool isset = false;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool show_grid = true;
  bool show_objects = true;
  bool show_tiles = true;
  bool show_backgrounds = true;
  bool show_foregrounds = true;
  bool show_views = false;
  bool delete_underlying_obj = false;
  bool delete_underlying_tiles = true;
  std::int32_t page = 0;
  std::int32_t xoffset = 0;
  std::int32_t yoffset = 0;
  bool maximised = false;  // never stored
};

// A rectangle from (left, top) up to but not including (right, bottom).
struct RRoomRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const RRoomRect&, const RRoomRect&) = default;
};

// A sprite's size and origin, as rooms place it.
struct RSpriteBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xorig = 0;
  std::int32_t yorig = 0;
};

// What a room needs to know of the objects and sprites its instances refer to: they are other
// records, answered for by the project (from its lists) or by a test's table.
class CRoomLookup {
 public:
  virtual ~CRoomLookup() = default;
  virtual bool ObjectExists(int obj) const = 0;
  // The sprite of an existing object, -1 for none.
  virtual int ObjectSprite(int obj) const = 0;
  virtual int ObjectDepth(int obj) const = 0;
  // Whether instances of the object show when the game runs; the room editor hides the others
  // unless asked to show them.
  virtual bool ObjectVisible(int obj) const = 0;
  // False when there is no such sprite; its instances then count as having none.
  virtual bool SpriteBox(int spr, RSpriteBox& box) const = 0;
};

// What drawing a room needs besides the room: the objects (through the lookup), the pictures of
// sprites and backgrounds, and the editor's colour for rooms that do not show their own.
struct RRoomDrawContext {
  const CRoomLookup& lookup;
  const CResourceList& sprites;
  const CResourceList& backgrounds;
  bool fillWithEditorColor = true;
  platform::TColor editorColor;
};

// One step of the editor's drawing: an instance or a tile, by index.
struct RDrawItem {
  bool tile = false;
  int index = 0;
  friend bool operator==(const RDrawItem&, const RDrawItem&) = default;
};

// A room: a level of the game with its settings, eight background layers, eight views, the
// placed instances and tiles, and the room editor's settings for it.
//
// Instances and tiles carry identifiers unique across the project. They come from two
// project-wide counters (the last identifier given) that the operations making identifiers take
// by reference; the project stores them after the rooms.
class CRoom final : public CRecord {
 public:
  static constexpr int kLayers = 8;

  QString r_caption;
  std::int32_t r_speed = 30;
  std::int32_t r_width = 640;
  std::int32_t r_height = 480;
  std::int32_t r_vsnap = 32;
  std::int32_t r_hsnap = 32;
  bool r_isometric = false;
  bool r_persistent = false;
  std::int32_t r_color = 12632256;  // red, green and blue 192, as the platform stores colours
  bool r_showcolor = true;
  std::array<RBackground, kLayers> r_background{};
  bool r_enableviews = false;
  bool r_clearViewBackground = true;
  std::array<RView, kLayers> r_view{};
  QString r_code;
  // In creation order.
  std::vector<RInstance> r_instance;
  std::vector<RTile> r_tile;
  RVorzelSettings r_vorzelsettings;
  RRoomRect r_extents{0, 0, 640, 480};

  int Number() const { return static_cast<int>(r_instance.size()); }
  int TileNumber() const { return static_cast<int>(r_tile.size()); }

  void Clear() override;
  void Assign(const CRoom& obj);

  // Layers and views 0..7; other indices read the defaults and write nothing.
  RBackground GetBackground(int index) const;
  void SetBackground(int index, const RBackground& val);
  RView GetView(int index) const;
  void SetView(int index, const RView& val);
  // Within the counts; other indices read a default element and write nothing.
  RInstance GetInstance(int index) const;
  void SetInstance(int index, const RInstance& val);
  RTile GetTile(int index) const;
  void SetTile(int index, const RTile& val);

  // Appends an unlocked instance without code, identifier ++lastInstanceId, and widens the
  // extents to hold it. Returns its index.
  int Add(int x, int y, int _obj, std::int32_t& lastInstanceId, const CRoomLookup& lookup);
  void Delete(int ind);
  void DeleteAll();
  // To the end (drawn last) / the start of the list; the others keep their order.
  void BringToFront(int ind);
  void SendToBack(int ind);
  void Shift(int xoff, int yoff);
  void Lock(bool dolock);
  // Stable: 1 by x, 2 by y, anything else by the object's depth, deepest first. Instances of
  // missing objects have no depth: they keep their places and nothing is moved across them.
  void SortInstances(int order, const CRoomLookup& lookup);
  int Find(int id) const;
  // The first / last instance whose box holds the point; -1 when none. The box is the sprite
  // at the position less its origin, or 16 x 16 from the position without a sprite; instances
  // of missing objects are passed over.
  int BottomInstanceAt(int x, int y, const CRoomLookup& lookup) const;
  int TopInstanceAt(int x, int y, const CRoomLookup& lookup) const;

  // Appends a copy of the tile with identifier ++lastTileId. Returns its index.
  int AddTile(const RTile& val, std::int32_t& lastTileId);
  void DeleteTile(int ind);
  // The position-based tile operations consider only tiles of `depth` holding the point.
  int TopTileAt(int x, int y, int depth) const;
  void DeleteTilesAt(int x, int y, int depth);
  void DeleteAllTiles(int depth);
  void ShiftTiles(int xoff, int yoff, int depth);
  void LockTiles(bool dolock, int depth);
  // Stable. Order 0: all tiles by depth, deepest first. Orders 1 and 2: the tiles of `depth`
  // by x / by y, among the places they hold; other tiles stay where they are.
  void SortTiles(int order, int depth);
  int FindTile(int id) const;

  // Drops instances of objects and tiles of backgrounds that no longer exist, keeping the order
  // of the rest. Stored rooms must not refer to deleted resources: run before every write.
  void CleanUp(const CRoomLookup& lookup, const CResourceList& backgrounds);
  // The room area joined with every instance box (32 x 32 for objects without sprite) and every
  // tile.
  void CalcExtents(const CRoomLookup& lookup);
  // Whether some instance / tile lies wholly outside the room, and their removal. Removing
  // instances also drops those of missing objects.
  bool CheckOutside(const CRoomLookup& lookup) const;
  void RemoveOutside(const CRoomLookup& lookup);
  bool CheckTileOutside() const;
  void RemoveTileOutside();
  // After import from another project: resource indices go through the maps (an index a map
  // does not cover becomes -1) and every instance and tile gets a new identifier.
  void Adjust(const std::vector<int>& backgroundMap, const std::vector<int>& objectMap,
              std::int32_t& lastInstanceId, std::int32_t& lastTileId);

  // The editor's drawing order: sorts instances by depth and tiles by depth (both orders stay)
  // and merges them, deepest first; at equal depth a tile comes before (behind) an instance.
  // Instances of missing objects are left out.
  std::vector<RDrawItem> DrawOrder(const CRoomLookup& lookup);

  // The room editor's picture of the room on a Format_ARGB32 image: a room point (x, y) lands
  // at (x * zoom - xoff, y * zoom - yoff). Other formats are left alone.
  // The background layers, or the foreground ones: visible layers whose background exists and
  // has a picture, in layer order, tiled as they say, stretched to the room or at their size.
  void DrawBackgrounds(QImage& bm, bool foreground, int xoff, int yoff, double zoom,
                       const RRoomDrawContext& context) const;
  // The room colour (or the editor's own colour when the context asks for it) over the room's
  // area.
  void DrawColor(QImage& bm, int xoff, int yoff, double zoom,
                 const RRoomDrawContext& context) const;
  // One instance (the first image of its object's sprite) or tile of DrawOrder.
  void DrawItem(QImage& bm, const RDrawItem& item, int xoff, int yoff, double zoom,
                const RRoomDrawContext& context) const;
  // The room colour (or the editor's own colour), the background layers, then instances and
  // tiles in drawing order (which stays in the room), then the foreground layers.
  void Draw(QImage& bm, int xoff, int yoff, double zoom, const RRoomDrawContext& context);

  // Versions 500..541. Layer and view counts above eight, negative counts and counts larger
  // than the remaining data are refused. The extents then hold the room and its tiles; the
  // instances join them through CalcExtents once the objects are known.
  bool LoadFromStream(CStream& str) override;
  // Version 541. The executable form leaves out the grid, the isometric flag, the locks and
  // the editor settings. CleanUp is the caller's to run first (see RoomsBeforeSave).
  bool SaveToStream(CStream& str, bool exemode) override;
  // The executable form, which leaves the editor's settings at their defaults.
  bool LoadFromExeStream(CStream& str) override;
  std::unique_ptr<CRecord> Clone() const override;

 private:
  bool ReadBody(CStream& str, std::int32_t version, bool exemode);
};

// After the rooms section was read: raises the two counters to at least the largest identifier
// in any room, so new identifiers are never ones already given, and computes every room's
// extents.
void RoomsLoaded(const CResourceList& rooms, const CRoomLookup& lookup,
                 std::int32_t& lastInstanceId, std::int32_t& lastTileId);
// Before the rooms section is written (project file and game data alike): CleanUp of every room.
void RoomsBeforeSave(const CResourceList& rooms, const CRoomLookup& lookup,
                     const CResourceList& backgrounds);

}  // namespace model
