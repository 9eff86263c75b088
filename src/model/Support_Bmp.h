#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace model {

// Decodes a complete BMP file: file header, info header (OS/2 1.x and 2.x, Windows 40-byte and
// its 52-, 56-, 108- and 124-byte successors), bit masks, palette and pixel rows. Bit counts 1,
// 2, 4 and 8 (palette), 16, 24 and 32, uncompressed, bit fields, RLE8 and RLE4; bottom-up and
// top-down rows.
//
// The result is always QImage::Format_ARGB32. The fourth byte of an uncompressed 32-bit pixel
// is its alpha exactly as stored, because the pictures we load keep their transparency there;
// every other format without an alpha mask gives alpha 255. A palette index past the palette is
// opaque black. Pixels an RLE stream skips are palette entry 0.
//
// Every size and offset is checked against `size` and the dimensions are capped before anything
// is allocated, so hostile data gives a null image and, when `error` is not null, a short English
// reason in it. `error` is left alone on success.
QImage DecodeBmp(const std::uint8_t* data, std::size_t size, QString* error = nullptr);

// A BMP file of `image` that every reader accepts: 14-byte file header, 40-byte info header, 24
// bits per pixel, uncompressed, bottom-up rows padded to a multiple of 4 bytes, resolution 0.
// Alpha is dropped without blending, so a transparent pixel keeps its colour. A null image, or
// one too large for the 32-bit sizes of the header, gives an empty vector.
std::vector<std::uint8_t> EncodeBmp24(const QImage& image);

}  // namespace model
