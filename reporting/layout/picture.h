#pragma once

#include "reporting/format/template.h"
#include "text/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

namespace dorvik::reporting {

// A graphic in any form a template or a dataset stores it: an image file (a BLOB field), a
// Delphi picture stream (the graphic's class name, then its data, some with their size
// before it) or a property stream whose Data holds such a picture stream.
text::Outcome<QImage> decodePicture(const QByteArray& bytes);

// A picture object's own graphic, kept in Picture.PropData.
text::Outcome<QImage> pictureOf(const Node& object);
// The PropData of an image file's bytes: BMP, JPEG or PNG; empty for anything else.
QString picturePropData(const QByteArray& file);

// The image with every pixel of `color` made clear (a picture's TransparentColor).
QImage withoutColor(const QImage& image, const QColor& color);

// How a picture object lays its image into its frame.
struct PictureFit {
    bool stretched = true;  // scaled to the frame; otherwise at its own size, clipped
    bool keepAspect = true; // when stretched, as large as fits without distortion
    bool center = false;    // centred in the frame; otherwise at its top left

    static PictureFit of(const Node& object);
};
// Where an image of a size goes in a frame of a size, relative to the frame's top left.
QRectF pictureArea(QSizeF image, QSizeF frame, const PictureFit& fit);

} // namespace dorvik::reporting
