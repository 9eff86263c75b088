#pragma once

#include "editors/Room_Index.h"
#include "model/Room_Class.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <climits>
#include <vector>

namespace editors {

// What one picture of the room view shows.
struct RRoomRender {
  float zoom = 1.0F;
  QPoint offset;  // view pixels: the room point (x, y) lands at (x, y) * zoom - offset
  QSize size;
  // Over the transparency backdrop, or over white.
  bool backdrop = true;
  bool backgrounds = true;
  bool foregrounds = true;
  bool objects = true;
  bool invisible = true;
  bool noSprite = true;
  // Tiles of every layer, or only those of `onlyLayer`.
  bool tiles = true;
  int onlyLayer = INT_MIN;
  bool grid = false;
  bool views = false;
  // Instances with creation code outlined in red.
  bool highlightCode = false;
};

// Draws the room view through the spatial index, so the work follows what is visible: the
// transparency backdrop, the room colour, the background layers, instances and tiles in drawing
// order (the index's, which is CRoom::Draw's), the foreground layers, the grid and the views.
// Keeps the backdrop for the view's size between pictures.
class CRoomRenderer {
 public:
  void Render(QImage& target, model::CRoom& room, const CRoomIndex& index, const RRoomRender& what,
              const model::RRoomDrawContext& context);
  // The whole room scaled into `size` keeping its aspect: backgrounds, every instance and tile,
  // foregrounds.
  static QImage Minimap(model::CRoom& room, const CRoomIndex& index, QSize size,
                        const model::RRoomDrawContext& context);
  // The scale and placement Minimap uses for a room in `size`.
  static double MinimapScale(const model::CRoom& room, QSize size);

 private:
  QImage m_backdrop;
};

// Inverts the colours (not the alpha) of the pixels of row `y` from x0 to x1, or of column `x`
// from y0 to y1, both ends included and clipped to the picture: the editors' XOR lines, which
// show on any picture and vanish when drawn twice.
void XorRow(QImage& image, int y, int x0, int x1);
void XorColumn(QImage& image, int x, int y0, int y1);
// Inverts the colours (not the alpha) of a rectangle's outline `width` pixels wide inside `r`.
void XorOutline(QImage& image, const QRect& r, int width);

// The 16 x 16 picture of instances of objects without sprite.
const QImage& NoSpriteImage();

// The grid over a view whose room point (0, 0) lies at -offset: lines (or diamonds on an
// isometric grid) every hsnap x vsnap room pixels within the room, white, XOR; none where a
// zoomed cell is below 8 pixels. Visits only the cells in view.
void DrawRoomGrid(QImage& target, QPoint offset, float zoom, QSize room, int hsnap, int vsnap,
                  bool isometric);

}  // namespace editors
