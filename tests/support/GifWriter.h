#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

// GIF files written at test time with giflib's own encoder, four colours: black, red, green and
// blue at indices 0 to 3.
struct GifFrameFixture {
  int left;
  int top;
  int width;
  int height;
  bool interlaced;
  int disposal;
  int delay;
  int transparent;
  std::vector<GifByteType> indices;  // width x height, row by row
};

std::vector<std::uint8_t> WriteGif(int width, int height,
                                   const std::vector<GifFrameFixture>& frames);
