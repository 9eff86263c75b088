#include "imaging/Bitmap32_Class.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Support_Stream.h"

#include <cstddef>
#include <cstdint>

// The first byte picks the decoder (the six formats, the GIF frame reader, the stored form inside
// project files), the rest is the file. A crash, a sanitizer report, a hang,
// an allocation above the pixel cap or a success with a bitmap whose pixels do not match its
// size is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  constexpr imaging::PictureFormat kFormats[] = {
      imaging::PictureFormat::Png, imaging::PictureFormat::Jpeg, imaging::PictureFormat::Gif,
      imaging::PictureFormat::Bmp, imaging::PictureFormat::Ico,  imaging::PictureFormat::Tiff};
  const unsigned choice = data[0] % 8;
  if (choice == 7) {
    model::CStream stream(file, fileSize);
    imaging::TBitmap32 stored;
    try {
      if (stored.LoadFromStream(stream) &&
          stored.s_data.size() !=
              static_cast<std::size_t>(stored.s_w) * static_cast<std::size_t>(stored.s_h)) {
        __builtin_trap();
      }
    } catch (const model::StreamError&) {
    }
    return 0;
  }
  if (choice == 6) {
    imaging::GifAnimation animation;
    if (imaging::DecodeGifFrames(file, fileSize, animation)) {
      for (const imaging::GifFrame& frame : animation.frames) {
        if (frame.image.s_data.size() !=
            static_cast<std::size_t>(frame.image.s_w) * static_cast<std::size_t>(frame.image.s_h)) {
          __builtin_trap();
        }
      }
    }
    return 0;
  }
  imaging::TBitmap32 bitmap;
  if (imaging::DecodePicture(kFormats[choice], file, fileSize, bitmap) &&
      (bitmap.s_w <= 0 || bitmap.s_h <= 0 ||
       bitmap.s_data.size() !=
           static_cast<std::size_t>(bitmap.s_w) * static_cast<std::size_t>(bitmap.s_h))) {
    __builtin_trap();
  }
  return 0;
}
