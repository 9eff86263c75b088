#pragma once

#include "imaging/Bitmap32_Class.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// No decoder allocates a picture, or the frames of an animation together, above this many
// pixels; the product is formed in 64 bits before anything is allocated.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;

enum class PictureFormat { Png, Jpeg, Gif, Bmp, Ico, Tiff };

// Recognises a picture by its first bytes, never by a file name; false for anything else.
bool SniffPictureFormat(const std::uint8_t* data, std::size_t size, PictureFormat& format);

// Decodes a whole picture file held in memory as `format` into 32-bit non-premultiplied ARGB.
// GIF gives its first frame placed on the transparent logical screen. BMP and ICO pictures
// whose alpha is zero everywhere carry no alpha information and come out opaque; PNG, TIFF and
// GIF pictures keep their alpha even when all of it is zero. On failure `bitmap` is unchanged.
bool DecodePicture(PictureFormat format, const std::uint8_t* data, std::size_t size,
                   TBitmap32& bitmap);

// Reads a PNG, JPEG, GIF, BMP, ICO or TIFF file, recognised by its content. False when the file
// is missing, unreadable or cannot be decoded; the bitmap is then unchanged.
bool LoadFromImageFile(TBitmap32& bitmap, const QString& fname);

// The PNG file of `bitmap`: signature, IHDR (8-bit RGBA, not interlaced), one IDAT holding one
// zlib stream at the default level of rows of filter 0, and IEND. Empty for an empty bitmap or
// one whose pixel array does not match its size.
std::vector<std::uint8_t> EncodePng(const TBitmap32& bitmap);

// Writes EncodePng's bytes whatever the extension; false for an empty bitmap or a failed write.
bool SaveToImageFile(const TBitmap32& bitmap, const QString& fname);

// What happens to a GIF frame's rectangle before the next frame is drawn.
enum class GifDisposal {
  Unspecified,        // 0: the viewer may do as it likes; treated as Keep
  Keep,               // 1: leave the frame in place
  RestoreBackground,  // 2: clear the rectangle to transparent
  RestorePrevious,    // 3: put back what was there before the frame
};

struct GifFrame {
  std::int32_t left = 0;  // placement on the logical screen
  std::int32_t top = 0;
  TBitmap32 image;  // the frame's own rectangle; its transparent index has alpha 0
  GifDisposal disposal = GifDisposal::Unspecified;
  std::int32_t delayCentiseconds = 0;
};

struct GifAnimation {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::vector<GifFrame> frames;
};

// Every frame of a GIF as stored, for the sprite loader to compose. A damaged or cut-short frame,
// or one that would take the frames together past kMaxPicturePixels, ends the list, which keeps
// the whole frames before it. False (and `animation` unchanged) when no whole frame remains.
bool DecodeGifFrames(const std::uint8_t* data, std::size_t size, GifAnimation& animation);
bool ReadGifFrames(const QString& fname, GifAnimation& animation);

}  // namespace imaging
