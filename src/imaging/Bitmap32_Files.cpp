/*
 * Loads pictures from files or memory into a TBitmap32 and writes them back as PNG.
 * SniffPictureFormat picks a format from the leading bytes, and DecodePicture hands the data to
 * one decoder per format, built on libpng, libjpeg, giflib, libtiff or model::DecodeBmp. Every
 * decoder refuses sizes outside kMaxPicturePixels through WithinCap before allocating, and hands
 * its pixels to the bitmap through Take only after a full decode, so a failed load leaves the
 * bitmap unchanged. Pixels are 32-bit values with alpha in the top byte and red, green and blue
 * below it, kept straight rather than premultiplied. EncodePng writes PNG chunks itself with zlib,
 * and ReadGif serves both the first-frame loader and the frame reader.
 */
#include "imaging/Bitmap32_Files.h"

#include "model/Support_Bmp.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace imaging {
namespace {

// The eight bytes that open a PNG file; EncodePng writes them first and DecodeIconImage compares
// against them to tell an embedded PNG from a BMP.
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// True only for a positive width and height that are each within kMaxPicturePixels and whose
// product is too; unsigned sizes from the libraries widen into int64 without turning negative.
bool WithinCap(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
         width * height <= kMaxPicturePixels;
}

// Little-endian read, as BMP and ICO headers store their fields; p[1] << 8 is done in int, so no
// bits are lost before the cast.
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to 32 bits before shifting, so p[3] << 24 never reaches the sign bit of an
// int.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Most significant byte first, the order PNG uses for chunk lengths, sizes and CRCs.
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// The single place where a decoder's result reaches the bitmap; pixels must hold width·height
// values, row by row from the top.
void Take(TBitmap32& bitmap, std::int32_t width, std::int32_t height,
          std::vector<TColor32>&& pixels) {
  bitmap.s_w = width;
  bitmap.s_h = height;
  bitmap.s_data = std::move(pixels);
}

// A picture format without alpha information stores zero there; such a picture is meant opaque.
void MakeOpaqueWithoutAlpha(std::vector<TColor32>& pixels) {
  // Only when every alpha byte is zero does the whole picture become opaque; a single nonzero
  // alpha means the alpha is meant, and every pixel is kept as it is.
  if (std::all_of(pixels.begin(), pixels.end(), [](TColor32 p) { return (p >> 24) == 0; })) {
    for (TColor32& p : pixels) {
      p |= 0xFF000000u;
    }
  }
}

// Accepts only a non-null Format_ARGB32 image within the cap; anything else gives an empty vector,
// which the callers treat as failure. Rows are copied one by one through constScanLine, so the
// copy does not depend on the image's bytes per line.
std::vector<TColor32> FromArgbImage(const QImage& image) {
  if (image.isNull() || image.format() != QImage::Format_ARGB32 ||
      !WithinCap(image.width(), image.height())) {
    return {};
  }
  const auto width = static_cast<std::size_t>(image.width());
  std::vector<TColor32> pixels(width * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(pixels.data() + width * static_cast<std::size_t>(y), image.constScanLine(y),
                width * sizeof(TColor32));
  }
  return pixels;
}

// ---- PNG ----------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp. The jump only crosses libpng's frames, our read callback and
// PngDecodeRows, none of which own anything with a destructor: everything that does lives in
// PngReader, in the caller's frame.

struct PngReader {
  // The caller's buffer and how far PngReadFromMemory has read into it.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  // The libpng handles, destroyed by DecodePng whichever way PngDecodeRows returns.
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Decoded pixels, moved into the bitmap only when the decode succeeds.
  std::vector<TColor32> pixels;
  // One pointer per row into pixels, the form png_read_image writes through.
  std::vector<png_bytep> rows;
};

// Drops the message and jumps back to the setjmp in PngDecodeRows, which then returns false.
void PngQuietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Warnings are ignored, so decoding prints nothing.
void PngQuietWarning(png_structp, png_const_charp) {}

// libpng's input callback; a request past the end of the buffer raises a libpng error, which ends
// in the jump and a false result.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  // pos never passes size, so size − pos cannot wrap.
  if (length > reader->size - reader->pos) {
    png_error(png, "truncated");
  }
  std::memcpy(out, reader->data + reader->pos, length);
  reader->pos += length;
}

bool PngDecodeRows(PngReader& r) {
  // This must come before any libpng call that can fail, because a png_error anywhere below lands
  // back here.
  if (setjmp(png_jmpbuf(r.png))) {
    return false;
  }
  png_set_read_fn(r.png, &r, PngReadFromMemory);
  png_read_info(r.png, r.info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  // Checked from the header, before any memory is set aside for pixels.
  if (!WithinCap(width, height)) {
    return false;
  }
  // Palettes, grey below 8 bits and tRNS become 8-bit RGBA; stored as B, G, R, A in memory.
  png_set_expand(r.png);
  // 16-bit samples are scaled down to 8 bits.
  if (depth == 16) {
    png_set_scale_16(r.png);
  }
  // Grey and grey-with-alpha pictures are given three colour channels.
  if ((colour & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_gray_to_rgb(r.png);
  }
  // Blue first and a 0xFF filler after the colour where there is no alpha, so a 32-bit pixel read
  // back in little-endian order has alpha on top.
  png_set_bgr(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  // Interlaced files are de-interlaced, because png_read_image makes every pass over all the rows.
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  // After the transforms, every row must be exactly four bytes per pixel; any other layout is
  // refused before rows are written.
  if (png_get_rowbytes(r.png, r.info) != static_cast<png_size_t>(width) * 4) {
    return false;
  }
  r.width = static_cast<std::int32_t>(width);
  r.height = static_cast<std::int32_t>(height);
  // The product is bounded by the cap, since WithinCap has passed.
  r.pixels.resize(static_cast<std::size_t>(width) * height);
  r.rows.resize(height);
  // The row pointers point into pixels, which must not be resized after this.
  for (png_uint_32 y = 0; y < height; ++y) {
    r.rows[y] = reinterpret_cast<png_bytep>(r.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  // The picture is complete once its rows are; what follows the image data is not needed.
  png_read_image(r.png, r.rows.data());
  return true;
}

// The handles are created in this frame, which does not call setjmp, so png_destroy_read_struct
// runs after a success and after a jump alike.
bool DecodePng(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  PngReader reader;
  reader.data = data;
  reader.size = size;
  reader.png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
  if (reader.png == nullptr) {
    return false;
  }
  reader.info = png_create_info_struct(reader.png);
  // PngDecodeRows runs only when the info struct exists.
  const bool ok = reader.info != nullptr && PngDecodeRows(reader);
  png_destroy_read_struct(&reader.png, &reader.info, nullptr);
  if (ok) {
    Take(bitmap, reader.width, reader.height, std::move(reader.pixels));
  }
  return ok;
}

// ---- JPEG ---------------------------------------------------------------------------------------
//
// libjpeg ends the process on an error unless error_exit leaves by longjmp; as with PNG the jump
// crosses no frame that owns anything.

struct JpegErrors {
  // manager must stay the first member: JpegErrorExit casts the err pointer, which points at
  // manager, back to JpegErrors to find jump.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

struct JpegReader {
  // Lives in the caller's frame, so nothing that must be destroyed sits in a frame the jump
  // leaves.
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<TColor32> pixels;
};

// Replaces libjpeg's error_exit, which would otherwise end the process, with a jump back to the
// setjmp in JpegDecodeRows.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Messages and warnings are dropped.
void JpegQuietMessage(j_common_ptr) {}

// Adobe's CMYK pictures (the only CMYK pictures in circulation) store every ink inverted.
void CmykToArgb(std::vector<TColor32>& pixels, bool inverted) {
  // Each pixel's four bytes are taken as C, M, Y, K in memory order. When the inks are not
  // inverted they are flipped first, so every byte holds 255 − ink. Each colour is then (255 −
  // ink)·(255 − K)/255 rounded: an inverted C of 255 with an inverted K of 128 gives (255·128 +
  // 127)/255 = 128.
  for (TColor32& p : pixels) {
    std::uint8_t ink[4];
    std::memcpy(ink, &p, 4);
    if (!inverted) {
      for (std::uint8_t& i : ink) {
        i = static_cast<std::uint8_t>(255 - i);
      }
    }
    const unsigned k = ink[3];
    const unsigned r = (ink[0] * k + 127) / 255;
    const unsigned g = (ink[1] * k + 127) / 255;
    const unsigned b = (ink[2] * k + 127) / 255;
    // Converted pixels are always opaque.
    p = 0xFF000000u | r << 16 | g << 8 | b;
  }
}

bool JpegDecodeRows(JpegReader& r, const std::uint8_t* data, std::size_t size) {
  // Every call from jpeg_create_decompress on may end in JpegErrorExit, which lands here and makes
  // the decode fail.
  if (setjmp(r.errors.jump)) {
    return false;
  }
  jpeg_create_decompress(&r.info);
  // The decompressor reads straight from the caller's buffer.
  jpeg_mem_src(&r.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&r.info, TRUE);
  // Refused before decompression starts and before any pixel memory is set aside.
  if (!WithinCap(r.info.image_width, r.info.image_height)) {
    return false;
  }
  // CMYK and YCCK files come out as four CMYK channels and are converted below. All others ask
  // libjpeg-turbo for BGRA output, whose four bytes form an opaque pixel read in little-endian
  // order.
  const bool cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
  r.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&r.info);
  // Checked again with the output values, since these are the ones the rows are read into.
  if (r.info.output_components != 4 || !WithinCap(r.info.output_width, r.info.output_height)) {
    return false;
  }
  r.width = static_cast<std::int32_t>(r.info.output_width);
  r.height = static_cast<std::int32_t>(r.info.output_height);
  r.pixels.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
  // A picture cut short comes out with its missing rows grey, as in every viewer.
  while (r.info.output_scanline < r.info.output_height) {
    // Each scan line is written straight to its place in pixels; jpeg_read_scanlines advances
    // output_scanline.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        r.pixels.data() + static_cast<std::size_t>(r.info.output_scanline) * r.width);
    jpeg_read_scanlines(&r.info, &row, 1);
  }
  if (cmyk) {
    // An Adobe marker means the inks are stored inverted.
    CmykToArgb(r.pixels, r.info.saw_Adobe_marker != 0);
  }
  return true;
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  JpegReader reader;
  // The error manager is installed before JpegDecodeRows creates the decompressor, so errors from
  // jpeg_create_decompress itself are caught too.
  reader.info.err = jpeg_std_error(&reader.errors.manager);
  reader.errors.manager.error_exit = JpegErrorExit;
  reader.errors.manager.output_message = JpegQuietMessage;
  const bool ok = JpegDecodeRows(reader, data, size);
  // Runs after a success and after a jump alike, in a frame the jump never leaves.
  jpeg_destroy_decompress(&reader.info);
  if (ok) {
    Take(bitmap, reader.width, reader.height, std::move(reader.pixels));
  }
  return ok;
}

// ---- GIF ----------------------------------------------------------------------------------------
//
// giflib reports failures by return codes and prints nothing.

struct GifSource {
  // The caller's buffer and the read position of GifReadFromMemory.
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

// giflib's input callback. It copies up to length bytes and returns how many it copied, which is
// fewer at the end of the data; a negative length copies nothing.
int GifReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(length, 0)), source->size - source->pos);
  std::memcpy(out, source->data + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  // Used as the unique_ptr deleter; DGifCloseFile frees the handle, and its error code is
  // discarded.
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Disposal codes other than the three named ones, including the unspecified one, become
// Unspecified.
GifDisposal ToDisposal(int mode) {
  switch (mode) {
    case DISPOSE_DO_NOT:
      return GifDisposal::Keep;
    case DISPOSE_BACKGROUND:
      return GifDisposal::RestoreBackground;
    case DISPOSE_PREVIOUS:
      return GifDisposal::RestorePrevious;
    default:
      return GifDisposal::Unspecified;
  }
}

// Reads the image record whose descriptor giflib has just read into gif->Image.
bool ReadGifFrame(GifFileType* gif, const GraphicsControlBlock& control, GifFrame& frame) {
  const GifImageDesc& desc = gif->Image;
  // The frame's own colour table if it has one, else the global table; a frame with neither is
  // refused.
  const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (colours == nullptr || !WithinCap(desc.Width, desc.Height)) {
    return false;
  }
  const auto width = static_cast<std::size_t>(desc.Width);
  const auto height = static_cast<std::size_t>(desc.Height);
  std::vector<GifPixelType> indices(width * height);
  if (desc.Interlace) {
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
    // every 2nd from 1. A height of 10 is read in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, each
    // line going to its own place.
    constexpr std::size_t kStart[] = {0, 4, 2, 1};
    constexpr std::size_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (std::size_t y = kStart[pass]; y < height; y += kStep[pass]) {
        // One bad or short line fails the whole frame.
        if (DGifGetLine(gif, indices.data() + y * width, desc.Width) != GIF_OK) {
          return false;
        }
      }
    }
  } else {
    for (std::size_t y = 0; y < height; ++y) {
      if (DGifGetLine(gif, indices.data() + y * width, desc.Width) != GIF_OK) {
        return false;
      }
    }
  }
  std::vector<TColor32> pixels(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const int index = indices[i];
    // An index past the colour table has no colour; it shows nothing.
    if (index == control.TransparentColor || index >= colours->ColorCount) {
      // The transparent index, and any index past the table, becomes 0: no colour, fully
      // transparent.
      pixels[i] = 0;
    } else {
      const GifColorType& c = colours->Colors[index];
      pixels[i] = 0xFF000000u | static_cast<TColor32>(c.Red) << 16 |
                  static_cast<TColor32>(c.Green) << 8 | c.Blue;
    }
  }
  // The frame's place on the logical screen, with the disposal and delay from the control block
  // read before it, or from the empty one.
  frame.left = desc.Left;
  frame.top = desc.Top;
  Take(frame.image, desc.Width, desc.Height, std::move(pixels));
  frame.disposal = ToDisposal(control.DisposalMode);
  frame.delayCentiseconds = control.DelayTime;
  return true;
}

// Reads frames until the trailer, or only the first when `firstOnly`.
bool ReadGif(const std::uint8_t* data, std::size_t size, bool firstOnly, GifAnimation& animation) {
  GifSource source{data, size, 0};
  int error = 0;
  // DGifOpen reads the screen descriptor through GifReadFromMemory; the unique_ptr closes the
  // handle on every return.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, GifReadFromMemory, &error));
  // A screen size of 0 is let through (DecodeGifFirstFrame grows it); a nonzero one must be within
  // the cap.
  if (!gif || (gif->SWidth != 0 && !WithinCap(gif->SWidth, gif->SHeight))) {
    return false;
  }
  GifAnimation result;
  result.screenWidth = gif->SWidth;
  result.screenHeight = gif->SHeight;
  // Stands for no graphics control extension: unspecified disposal, no user input, no delay, no
  // transparent colour. It is restored after each frame, so a control block applies only to the
  // next image.
  const GraphicsControlBlock noControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  GraphicsControlBlock control = noControl;
  // The sum over all frames is held to the cap, not each frame alone. With a cap of C and frames
  // of C/5 pixels, five frames total exactly C and are kept; the sixth ends reading.
  std::int64_t totalPixels = 0;
  bool complete = false;
  // A bad record ends the loop but keeps the frames already read; only a file with no frame at all
  // fails.
  while (!complete) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
      break;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) != GIF_OK) {
        break;
      }
      totalPixels += std::int64_t{gif->Image.Width} * gif->Image.Height;
      GifFrame frame;
      if (totalPixels > kMaxPicturePixels || !ReadGifFrame(gif.get(), control, frame)) {
        break;
      }
      result.frames.push_back(std::move(frame));
      control = noControl;
      // With firstOnly the loop stops after the first image.
      complete = firstOnly;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) {
        break;
      }
      // A graphics control extension sets control for the next image; block[0] is the sub-block's
      // length, and a block giflib cannot parse falls back to noControl.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
          DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK) {
        control = noControl;
      }
      bool extensionRead = true;
      // The remaining sub-blocks of any extension are read and skipped until giflib hands back a
      // null block.
      while (block != nullptr && extensionRead) {
        extensionRead = DGifGetExtensionNext(gif.get(), &block) == GIF_OK;
      }
      if (!extensionRead) {
        break;
      }
    } else {
      // The trailer, or any other record type, ends reading.
      complete = true;
    }
  }
  if (result.frames.empty()) {
    return false;
  }
  // The caller's animation is replaced only on success.
  animation = std::move(result);
  return true;
}

// The first frame at its place on a transparent logical screen; a screen too small for the
// frame (or of size 0, which some writers leave) grows to hold it.
bool DecodeGifFirstFrame(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  GifAnimation animation;
  if (!ReadGif(data, size, true, animation)) {
    return false;
  }
  const GifFrame& frame = animation.frames.front();
  // A screen of 0 x 0 with a 10 x 10 frame at (2, 3) gives a 12 x 13 picture, with the frame at
  // its offset and everything else transparent.
  const std::int64_t width =
      std::max<std::int64_t>(animation.screenWidth, std::int64_t{frame.left} + frame.image.s_w);
  const std::int64_t height =
      std::max<std::int64_t>(animation.screenHeight, std::int64_t{frame.top} + frame.image.s_h);
  if (!WithinCap(width, height)) {
    return false;
  }
  // Zero is a fully transparent pixel.
  std::vector<TColor32> pixels(static_cast<std::size_t>(width * height), 0);
  for (std::int32_t y = 0; y < frame.image.s_h; ++y) {
    // Frame row y goes to canvas row top + y, starting at column left.
    std::copy_n(frame.image.s_data.begin() + std::ptrdiff_t{y} * frame.image.s_w, frame.image.s_w,
                pixels.begin() + (frame.top + y) * width + frame.left);
  }
  Take(bitmap, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
       std::move(pixels));
  return true;
}

// ---- TIFF ---------------------------------------------------------------------------------------

struct TiffSource {
  // The caller's buffer and the read position of the libtiff callbacks.
  const std::uint8_t* data;
  toff_t size;
  toff_t pos;
};

// libtiff's read callback. A position at or past the end, which TiffSeek can produce, reads
// nothing, so size − pos is only computed when pos is below size.
tmsize_t TiffRead(thandle_t handle, void* out, tmsize_t length) {
  auto* source = static_cast<TiffSource*>(handle);
  if (length <= 0 || source->pos >= source->size) {
    return 0;
  }
  const toff_t n = std::min<toff_t>(static_cast<toff_t>(length), source->size - source->pos);
  std::memcpy(out, source->data + source->pos, n);
  source->pos += n;
  return static_cast<tmsize_t>(n);
}

// The file is opened with "r", so writes store nothing.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
  return 0;
}

// SEEK_SET counts from 0, SEEK_CUR from pos and SEEK_END from size; a position past the end is
// kept and reads as end of data.
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) {
    base = source->pos;
  } else if (whence == SEEK_END) {
    base = source->size;
  }
  // Offsets arrive unsigned; a negative move wraps, and the sum wraps back to the right place.
  source->pos = base + offset;
  return source->pos;
}

// Nothing to close; the buffer belongs to the caller.
int TiffClose(thandle_t) {
  return 0;
}

toff_t TiffSize(thandle_t handle) {
  return static_cast<TiffSource*>(handle)->size;
}

// Hands libtiff the whole buffer to read in place; the interface takes a non-const pointer.
int TiffMap(thandle_t handle, void** base, toff_t* size) {
  auto* source = static_cast<TiffSource*>(handle);
  *base = const_cast<std::uint8_t*>(source->data);
  *size = source->size;
  return 1;
}

// Nothing to unmap.
void TiffUnmap(thandle_t, void*, toff_t) {}

// Drops every error and warning message; returning 1 tells libtiff the message has been handled.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  // Declared after the options, the TIFF handle is closed before the options are freed.
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The RGBA interface hands out premultiplied colour for both kinds of alpha (it multiplies
// unassociated alpha itself); our pixels are straight.
TColor32 FromTiffRgba(std::uint32_t p) {
  const unsigned a = TIFFGetA(p);
  // Alpha 0 gives 0 whatever the colour, and keeps the division below away from zero.
  if (a == 0) {
    return 0;
  }
  unsigned c[3] = {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)};
  if (a < 255) {
    for (unsigned& v : c) {
      // Undoes the premultiplication with rounding, clamped at 255: alpha 128 with a stored 64
      // gives (64·255 + 64)/128 = 128.
      v = std::min(255u, (v * 255 + a / 2) / a);
    }
  }
  return a << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

bool DecodeTiff(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) {
    return false;
  }
  // Both handlers are set on the options, so messages are dropped from the open onward.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffQuiet, nullptr);
  // A strip or tile of a picture within the cap, at 16 bits per sample, stays below this.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxPicturePixels * 8);
  TiffSource source{data, size, 0};
  // The name is only a label; every byte comes through the callbacks on source.
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "r", &source, TiffRead,
                                                           TiffWrite, TiffSeek, TiffClose, TiffSize,
                                                           TiffMap, TiffUnmap, options.get()));
  if (!tiff) {
    return false;
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // TIFFRGBAImageOK writes its reason here and expects room for 1024 characters.
  char message[1024];
  // The size is checked before the raster is allocated; TIFFRGBAImageOK refuses layouts the RGBA
  // interface cannot render.
  if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || !WithinCap(width, height) ||
      TIFFRGBAImageOK(tiff.get(), message) != 1) {
    return false;
  }
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  // The whole image comes out with row 0 at the top, and the final 1 makes the read stop at the
  // first error.
  if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1) !=
      1) {
    return false;
  }
  std::vector<TColor32> pixels(raster.size());
  std::transform(raster.begin(), raster.end(), pixels.begin(), FromTiffRgba);
  Take(bitmap, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
       std::move(pixels));
  return true;
}

// ---- BMP and ICO --------------------------------------------------------------------------------

bool DecodeBmpFile(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  // 26 bytes reach past the 32-bit height at offset 22, the last field read here; the info header
  // starts after the 14-byte file header.
  if (size < 26) {
    return false;
  }
  const std::uint32_t infoSize = Le32(data + 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  // A 12-byte core header holds 16-bit width and height; larger headers hold signed 32-bit values.
  if (infoSize == 12) {
    width = Le16(data + 18);
    height = Le16(data + 20);
  } else {
    width = static_cast<std::int32_t>(Le32(data + 18));
    height = static_cast<std::int32_t>(Le32(data + 22));
  }
  // Top-down rows have a negative height.
  if (!WithinCap(width, height < 0 ? -height : height)) {
    return false;
  }
  // model::DecodeBmp does the decoding; its image must come out as ARGB32 within the cap.
  const QImage image = model::DecodeBmp(data, size);
  std::vector<TColor32> pixels = FromArgbImage(image);
  if (pixels.empty()) {
    return false;
  }
  // Pictures that carry no alpha store zero there and become opaque.
  MakeOpaqueWithoutAlpha(pixels);
  Take(bitmap, image.width(), image.height(), std::move(pixels));
  return true;
}

struct IconEntry {
  // The entry's width times height, each side 0 read as 256.
  std::uint32_t area;  // 0 in a directory byte means 256
  // Bits per pixel from the directory entry, used to break ties in area.
  std::uint16_t bitCount;
  // Where the entry's picture starts, counted from the start of the file.
  std::uint32_t offset;
  // Length of the picture's data in bytes.
  std::uint32_t size;
};

// An icon's picture is a BMP without file header whose height counts the colour rows and the
// one-bit AND mask below them, or a whole PNG file.
bool DecodeIconImage(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  // A PNG inside an icon is decoded as a whole PNG file.
  if (size >= kPngSignature.size() &&
      std::equal(kPngSignature.begin(), kPngSignature.end(), data)) {
    return DecodePng(data, size, bitmap);
  }
  // 40 bytes hold every info-header field read below.
  if (size < 40) {
    return false;
  }
  const std::uint32_t headerSize = Le32(data);
  const std::int64_t width = static_cast<std::int32_t>(Le32(data + 4));
  const std::int64_t doubleHeight = static_cast<std::int32_t>(Le32(data + 8));
  const std::uint16_t bitCount = Le16(data + 14);
  const std::uint32_t compression = Le32(data + 16);
  const std::uint32_t coloursUsed = Le32(data + 32);
  // The stored height covers the colour rows and the mask: a 32 x 32 icon stores 64.
  const std::int64_t height = doubleHeight / 2;
  if (headerSize < 40 || headerSize > size || !WithinCap(width, height) || bitCount == 0 ||
      bitCount > 32 || coloursUsed > 256) {
    return false;
  }
  // The palette has coloursUsed entries when that is set, else 2^bitCount for 8 bits or fewer, and
  // none above: 4 bits with 0 used gives 16 entries of 4 bytes.
  const std::int64_t paletteEntries =
      coloursUsed != 0 ? coloursUsed : (bitCount <= 8 ? std::int64_t{1} << bitCount : 0);
  // Compression 3 with a 40-byte header has three 4-byte colour masks after the header.
  const std::int64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  const std::int64_t pixelOffset = headerSize + masks + paletteEntries * 4;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits take (240 + 31)/32·4 = 32 bytes.
  const std::int64_t colourStride = (width * bitCount + 31) / 32 * 4;
  const std::int64_t maskOffset = pixelOffset + colourStride * height;
  // Mask rows hold one bit per pixel, padded the same way: 10 pixels take 4 bytes.
  const std::int64_t maskStride = (width + 31) / 32 * 4;

  // Builds a BMP file in memory: a 14-byte file header, then the icon's data unchanged apart from
  // its height.
  std::vector<std::uint8_t> file(14 + size);
  file[0] = 'B';
  file[1] = 'M';
  const auto put32 = [&file](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  };
  // The file header's total size.
  put32(2, static_cast<std::uint32_t>(file.size()));
  // Pixel data starts after the file header, the info header, any masks and the palette.
  put32(10, static_cast<std::uint32_t>(14 + pixelOffset));
  std::memcpy(file.data() + 14, data, size);
  // Offset 8 of the copied info header is its height, set to the halved one so the decoder reads
  // only the colour rows.
  put32(14 + 8, static_cast<std::uint32_t>(height));
  std::vector<TColor32> pixels = FromArgbImage(model::DecodeBmp(file.data(), file.size()));
  // The decoder must give exactly width·height pixels; any other count is refused.
  if (pixels.size() != static_cast<std::size_t>(width * height)) {
    return false;
  }
  // A 32-bit icon with any nonzero alpha carries its own transparency, and its mask is not read.
  const bool ownAlpha = bitCount == 32 && std::any_of(pixels.begin(), pixels.end(),
                                                      [](TColor32 p) { return (p >> 24) != 0; });
  if (!ownAlpha) {
    MakeOpaqueWithoutAlpha(pixels);
    // Only uncompressed rows leave the mask where we can find it.
    const bool maskPresent = (compression == 0 || compression == 3) &&
                             maskOffset + maskStride * height <= static_cast<std::int64_t>(size);
    for (std::int64_t y = 0; maskPresent && y < height; ++y) {
      // Mask rows are stored bottom-up: picture row y is stored row height − 1 − y.
      const std::uint8_t* row = data + maskOffset + (height - 1 - y) * maskStride;
      for (std::int64_t x = 0; x < width; ++x) {
        // Pixel x is bit 7 − x % 8 of byte x / 8, so x = 10 is bit 5 of byte 1; a set bit clears
        // the alpha and keeps the colour.
        if ((row[x / 8] >> (7 - x % 8)) & 1) {
          pixels[static_cast<std::size_t>(y * width + x)] &= 0x00FFFFFFu;
        }
      }
    }
  }
  Take(bitmap, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
       std::move(pixels));
  return true;
}

// Icons and cursors: the largest picture of the directory, the deepest colour among equals.
// Only that one is tried: falling back through thousands of overlapping entries would let a small
// file cost quadratic time.
bool DecodeIco(const std::uint8_t* data, std::size_t size, TBitmap32& bitmap) {
  // The 6-byte directory header holds the entry count at offset 4.
  if (size < 6) {
    return false;
  }
  const std::size_t count = Le16(data + 4);
  // Every 16-byte entry must lie within the data.
  if (count == 0 || 6 + 16 * count > size) {
    return false;
  }
  // A larger area wins, then more bits per pixel; because the test is strict, a tie keeps the
  // earlier entry.
  const auto better = [](const IconEntry& a, const IconEntry& b) {
    return a.area != b.area ? a.area > b.area : a.bitCount > b.bitCount;
  };
  std::optional<IconEntry> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + 6 + 16 * i;
    const std::uint32_t w = e[0] == 0 ? 256 : e[0];
    const std::uint32_t h = e[1] == 0 ? 256 : e[1];
    // Bits per pixel sit at offset 6, size at 8 and offset at 12 of an entry.
    const IconEntry entry{w * h, Le16(e + 6), Le32(e + 12), Le32(e + 8)};
    // Entries whose data runs past the end of the file are skipped; the sum is taken in 64 bits so
    // it cannot wrap.
    if (std::uint64_t{entry.offset} + entry.size <= size && (!best || better(entry, *best))) {
      best = entry;
    }
  }
  // Fails when no entry fits inside the file.
  return best && DecodeIconImage(data + best->offset, best->size, bitmap);
}

// ok is false when the file cannot be opened or readAll meets an error.
std::vector<std::uint8_t> ReadFile(const QString& fname, bool& ok) {
  QFile file(fname);
  ok = file.open(QIODevice::ReadOnly);
  if (!ok) {
    return {};
  }
  const QByteArray bytes = file.readAll();
  ok = file.error() == QFileDevice::NoError;
  return {bytes.begin(), bytes.end()};
}

}  // namespace

// format is set only when a signature matches; otherwise the result is false and format is left as
// it was. The last two tests are ICO or CUR (reserved 0, type 1 or 2) and little- or big-endian
// TIFF with its 42.
bool SniffPictureFormat(const std::uint8_t* data, std::size_t size, PictureFormat& format) {
  const auto startsWith = [data, size](std::initializer_list<std::uint8_t> magic) {
    return size >= magic.size() && std::equal(magic.begin(), magic.end(), data);
  };
  if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
    format = PictureFormat::Png;
  } else if (startsWith({0xFF, 0xD8, 0xFF})) {
    format = PictureFormat::Jpeg;
  } else if (startsWith({'G', 'I', 'F', '8', '7', 'a'}) ||
             startsWith({'G', 'I', 'F', '8', '9', 'a'})) {
    format = PictureFormat::Gif;
  } else if (startsWith({'B', 'M'})) {
    format = PictureFormat::Bmp;
  } else if (startsWith({0, 0, 1, 0}) || startsWith({0, 0, 2, 0})) {
    format = PictureFormat::Ico;
  } else if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42})) {
    format = PictureFormat::Tiff;
  } else {
    return false;
  }
  return true;
}

// A GIF gives only its first frame, placed on its logical screen.
bool DecodePicture(PictureFormat format, const std::uint8_t* data, std::size_t size,
                   TBitmap32& bitmap) {
  switch (format) {
    case PictureFormat::Png:
      return DecodePng(data, size, bitmap);
    case PictureFormat::Jpeg:
      return DecodeJpeg(data, size, bitmap);
    case PictureFormat::Gif:
      return DecodeGifFirstFrame(data, size, bitmap);
    case PictureFormat::Bmp:
      return DecodeBmpFile(data, size, bitmap);
    case PictureFormat::Ico:
      return DecodeIco(data, size, bitmap);
    case PictureFormat::Tiff:
      return DecodeTiff(data, size, bitmap);
  }
  // Reached only by a value outside the listed formats.
  return false;
}

// The format comes from the file's content, not its name; the bitmap changes only when every step
// succeeds.
bool LoadFromImageFile(TBitmap32& bitmap, const QString& fname) {
  bool read = false;
  const std::vector<std::uint8_t> bytes = ReadFile(fname, read);
  PictureFormat format{};
  return read && SniffPictureFormat(bytes.data(), bytes.size(), format) &&
         DecodePicture(format, bytes.data(), bytes.size(), bitmap);
}

// Writes one IHDR, one IDAT holding the whole zlib stream, and IEND.
std::vector<std::uint8_t> EncodePng(const TBitmap32& bitmap) {
  // An empty picture, or one whose data does not match its size, gives an empty vector, which
  // SaveToImageFile treats as failure.
  if (bitmap.s_w <= 0 || bitmap.s_h <= 0 ||
      bitmap.s_data.size() != std::size_t(bitmap.s_w) * std::size_t(bitmap.s_h)) {
    return {};
  }
  const auto width = static_cast<std::size_t>(bitmap.s_w);
  std::vector<std::uint8_t> out(kPngSignature.begin(), kPngSignature.end());
  // A chunk's length is known only after its data, so its head is filled in afterwards.
  const auto open = [&out](const char* type) {
    // Reserves four bytes for the length, writes the type and returns where the chunk starts.
    const std::size_t start = out.size();
    out.resize(start + 4);
    out.insert(out.end(), type, type + 4);
    return start;
  };
  // The length counts the bytes after the 8-byte head and the CRC covers type and data: IHDR has
  // 13 data bytes, so its CRC runs over 17.
  const auto close = [&out](std::size_t start) {
    const std::size_t length = out.size() - start - 8;
    for (int i = 0; i < 4; ++i) {
      out[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
    const uLong crc =
        crc32(crc32(0, nullptr, 0), out.data() + start + 4, static_cast<uInt>(length + 4));
    PutBe32(out, static_cast<std::uint32_t>(crc));
  };

  std::size_t start = open("IHDR");
  PutBe32(out, static_cast<std::uint32_t>(bitmap.s_w));
  PutBe32(out, static_cast<std::uint32_t>(bitmap.s_h));
  // Bit depth 8, colour type 6 (RGBA), default compression and filter method, no interlace.
  out.insert(out.end(), {8, 6, 0, 0, 0});
  close(start);

  // Fed row by row, deflate gives the same stream as compressing the whole raw image at once.
  z_stream z{};
  // 15 window bits give the zlib wrapper that PNG requires.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  start = open("IDAT");
  // Each raw row is a filter byte, left at 0 (none), followed by R, G, B and A per pixel.
  std::vector<std::uint8_t> row(1 + 4 * width);
  std::array<std::uint8_t, 1 << 16> buffer;
  int status = Z_OK;
  for (std::int32_t y = 0; y < bitmap.s_h && status == Z_OK; ++y) {
    const TColor32* pixel = bitmap.s_data.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const TColor32 p = pixel[x];
      std::uint8_t* rgba = row.data() + 1 + 4 * x;
      // Reorders a pixel into PNG's byte order.
      rgba[0] = static_cast<std::uint8_t>(p >> 16);
      rgba[1] = static_cast<std::uint8_t>(p >> 8);
      rgba[2] = static_cast<std::uint8_t>(p);
      rgba[3] = static_cast<std::uint8_t>(p >> 24);
    }
    // The last row is sent with Z_FINISH, so the stream ends with it.
    const bool last = y == bitmap.s_h - 1;
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    // The buffer is emptied into out for as long as deflate fills it completely; the compressed
    // bytes follow the IDAT head directly.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buffer.data(), z.next_out);
    } while (z.avail_out == 0 && (status == Z_OK || status == Z_BUF_ERROR));
    // Nothing left to do for this row is not an error.
    if (status == Z_BUF_ERROR) {
      status = Z_OK;
    }
  }
  deflateEnd(&z);
  // The stream must have ended, and the IDAT data must fit in PNG's 31-bit chunk length.
  if (status != Z_STREAM_END ||
      out.size() - start - 8 > std::size_t{std::numeric_limits<std::int32_t>::max()}) {
    return {};
  }
  close(start);
  close(open("IEND"));
  return out;
}

// Always writes PNG, whatever the name. QSaveFile replaces the target only on commit, after every
// step has succeeded, so a failed save leaves the old file in place.
bool SaveToImageFile(const TBitmap32& bitmap, const QString& fname) {
  const std::vector<std::uint8_t> png = EncodePng(bitmap);
  if (png.empty()) {
    return false;
  }
  QSaveFile file(fname);
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size())) ==
             static_cast<qint64>(png.size()) &&
         file.commit();
}

// Every frame, up to the pixel cap over all of them.
bool DecodeGifFrames(const std::uint8_t* data, std::size_t size, GifAnimation& animation) {
  return ReadGif(data, size, false, animation);
}

bool ReadGifFrames(const QString& fname, GifAnimation& animation) {
  bool read = false;
  const std::vector<std::uint8_t> bytes = ReadFile(fname, read);
  return read && DecodeGifFrames(bytes.data(), bytes.size(), animation);
}

}  // namespace imaging
