/*
 * Turns the picture bytes a template or dataset holds into a QImage, turns image files into the
 * hex PropData a picture object keeps, and places and masks the image for drawing. decodePicture
 * tries the bytes as an image file first. Failing that, it unwraps a property stream's Data and
 * decodes that again, or reads a picture stream through pictureStream. A metafile or an unreadable
 * graphic yields no image but a message. picturePropData writes the picture-stream form that
 * pictureStream reads back, and pictureArea lays out the image with the flags PictureFit::of
 * reads.
 */
#include "reporting/layout/picture.h"

#include "reporting/format/fr3reader.h"
#include "reporting/format/propstream.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace dorvik::reporting {
namespace {

// A null image when Qt recognises no format in the bytes; callers take null as a cue to try the
// next form.
QImage imageFile(const QByteArray& bytes) {
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// The size check keeps mid(40, 4) within the data.
bool isMetafile(const QByteArray& bytes) {
    // An enhanced metafile has its signature in the header record; a placeable Windows
    // metafile begins with its key.
    return (bytes.size() > 44 && bytes.mid(40, 4) == " EMF") || bytes.startsWith("\xD7\xCD\xC6\x9A");
}

// A picture stream: the class name as a short string, then the graphic's data, which some
// classes (TBitmap, TJPEGImage, TMetafile) begin with their size.
text::Outcome<QImage> pictureStream(const QByteArray& bytes) {
    // The caller has checked that this length byte is positive and below the size, so the name
    // lies within the bytes; a TBitmap stream starts with 7, then those 7 letters.
    const int nameLength = uchar(bytes[0]);
    const QByteArray data = bytes.mid(1 + nameLength);
    const QString className = QString::fromLatin1(bytes.mid(1, nameLength));
    // The data is tried whole, then past a 4-byte size, since the class name does not decide which
    // form it has; the first that decodes wins.
    for (const QByteArray& candidate : {data, data.mid(4)}) {
        if (isMetafile(candidate)) return {{}, QStringLiteral("obrázek je metasoubor (%1), ten se netiskne").arg(className)};
        QImage image = imageFile(candidate);
        if (!image.isNull()) return {std::move(image), {}};
    }
    return {{}, QStringLiteral("obrázek %1 nelze přečíst").arg(className)};
}

} // namespace

text::Outcome<QImage> decodePicture(const QByteArray& bytes) {
    // Nothing stored means no picture and no message.
    if (bytes.isEmpty()) return {};
    if (QImage image = imageFile(bytes); !image.isNull()) return {std::move(image), {}};
    // A property stream names its property first; a picture stream names a class.
    if (bytes.startsWith("\x04" "Data\x0A")) {
        try {
            const QByteArray data = binaryProperty(bytes, QStringLiteral("Data"));
            // An empty Data falls through to the other forms; anything else is decoded again, so
            // nested forms unwrap.
            if (!data.isEmpty()) return decodePicture(data);
        } catch (const TemplateError& e) {
            return {{}, QString::fromUtf8(e.what())};
        }
    }
    if (isMetafile(bytes)) return {{}, QStringLiteral("obrázek je metasoubor, ten se netiskne")};
    // A picture stream is taken to start with a plausible length byte followed by a class name
    // beginning with T.
    if (uchar(bytes[0]) > 0 && uchar(bytes[0]) < bytes.size() && bytes[1] == 'T') return pictureStream(bytes);
    return {{}, QStringLiteral("obrázek v neznámém formátu")};
}

text::Outcome<QImage> pictureOf(const Node& object) {
    return decodePicture(QByteArray::fromHex(object.text(QStringLiteral("Picture.PropData")).toLatin1()));
}

QString picturePropData(const QByteArray& file) {
    QBuffer buffer;
    buffer.setData(file);
    const QByteArray format = QImageReader(&buffer).format();
    QByteArray className, graphic = file;
    if (format == "png") {
        className = "TPngImage";
    } else if (format == "jpeg") {
        className = "TJPEGImage";
    } else if (format == "bmp") {
        className = "TBitmap";
        // TBitmap's data starts with the BMP file's own size, little-endian: a 1000-byte file gets
        // the four bytes E8 03 00 00.
        QByteArray size(4, 0);
        qToLittleEndian(quint32(file.size()), size.data());
        graphic.prepend(size);
    } else {
        return {};
    }
    // Length byte, class name and graphic, in upper-case hex as pictureOf reads it back: a PNG
    // starts with 09 for the nine letters of TPngImage.
    return QString::fromLatin1((char(className.size()) + className + graphic).toHex().toUpper());
}

PictureFit PictureFit::of(const Node& object) {
    PictureFit fit;
    fit.stretched = object.boolean(QStringLiteral("Stretched"), true);
    fit.keepAspect = object.boolean(QStringLiteral("KeepAspectRatio"), true);
    fit.center = object.boolean(QStringLiteral("Center"), false);
    return fit;
}

// Example: a 200×100 image in a 100×100 frame, stretched with aspect kept, becomes 100×50 and,
// centred, starts at (0, 25); unstretched and centred it starts at (−50, 0) and the frame clips
// it.
QRectF pictureArea(QSizeF image, QSizeF frame, const PictureFit& fit) {
    QSizeF size = image;
    if (fit.stretched) size = fit.keepAspect ? image.scaled(frame, Qt::KeepAspectRatio) : frame;
    const QPointF at = fit.center ? QPointF((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2) : QPointF();
    return QRectF(at, size);
}

QImage withoutColor(const QImage& image, const QColor& color) {
    if (image.isNull() || !color.isValid()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a pixel of the colour matches at any transparency;
    // the conversion above gives every pixel an alpha channel for the 0 to clear.
    const QRgb clear = color.rgb() & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & RGB_MASK) == clear) line[x] = 0;
    }
    return out;
}

} // namespace dorvik::reporting
