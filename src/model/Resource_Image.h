#pragma once

#include "imaging/Bitmap32_Class.h"

#include <QImage>

namespace model {

class CStream;

// What sprites and backgrounds do alike with their pictures: the legacy stored images, the
// recolouring for the runner and the tree icon.

// One image of the layouts before 800: an Integer the reader ignores, then a compressed
// sub-stream holding a BMP file, converted to 32 bits with the alpha fix-up, then made
// transparent by its bottom-left colour and smoothed as the record's flags say. False (and
// `image` emptied) when the BMP does not decode; the stream is then still past the image. A
// StreamError passes through when the data end early.
bool ReadLegacyImage(CStream& str, bool transparent, bool smooth, imaging::TBitmap32& image);

// The copy of a picture the runner gets (imaging::BleedTransparentEdges): its filtering mixes in
// the colours of invisible pixels, so those take their visible neighbours' colours.
imaging::TBitmap32 RecoloredTransparent(const imaging::TBitmap32& image);

// The 16 x 16 tree icon of a picture: white, the picture scaled to fit (longer side 16,
// quality 2) and blended in the centre, and the bottom-left pixel white, because the tree takes
// that pixel's colour as transparent. A picture without pixels gives plain white.
QImage ResourceIcon(const imaging::TBitmap32& image);

}  // namespace model
