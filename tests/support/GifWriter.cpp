/*
 * Builds a GIF file in memory with giflib's encoder: the write callback appends each block of
 * bytes to the vector passed as UserData. The file uses one four-colour global map and is written
 * as GIF89, and every frame is preceded by a graphics control extension that carries its disposal
 * mode, delay and transparent index.
 */
#include "support/GifWriter.h"

#include <algorithm>
#include <utility>

std::vector<std::uint8_t> WriteGif(int width, int height,
                                   const std::vector<GifFrameFixture>& frames) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(g->UserData);
        bytes->insert(bytes->end(), data, data + n);
        return n;
      },
      &error);
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (const GifFrameFixture& f : frames) {
    // Field order is disposal, user input, delay, transparent index; user input is always off.
    const GraphicsControlBlock control{f.disposal, false, f.delay, f.transparent};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    // The encoder takes rows in the order they are stored, which interlacing changes.
    std::vector<int> order;
    // For an interlaced height of 10 the passes give rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; each row
    // appears exactly once.
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
      for (int y = start; y < f.height; y += step) {
        order.push_back(y);
      }
    }
    if (!f.interlaced) {
      std::sort(order.begin(), order.end());
    }
    for (const int y : order) {
      // Copies row y out of the row-major indices, so indices must hold at least width x height
      // entries.
      std::vector<GifByteType> row(f.indices.begin() + y * f.width,
                                   f.indices.begin() + (y + 1) * f.width);
      EGifPutLine(gif, row.data(), f.width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}
