#pragma once

#include "reporting/format/template.h"
#include "text/outcome.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace dorvik::reporting {

// Whether an element of a template is a barcode object (linear or two-dimensional).
bool isBarcodeTag(const QString& tag);

// What a barcode object asks for, as its attributes say.
struct BarcodeSettings {
    QString type;             // BarType as the template names it
    bool calcCheckSum = true; // compute the check digit, replacing a given one
    bool showText = true;
    int errorLevel = 0;       // QR error correction 1 (L) .. 4 (H); 0: the library's default

    static BarcodeSettings of(const Node& object);
};

// A symbol laid into an area: bars (or modules) relative to the area's top left and the
// text printed under them.
struct BarcodeSymbol {
    QList<QRectF> bars;
    QString caption;
};

// Linear codes fill the area; two-dimensional ones keep their modules' proportions,
// centred across the area and at its top. No bars and a problem when the type is unknown or
// the data does not fit the symbology; the caller shows the data as text then, never another
// symbology.
text::Outcome<BarcodeSymbol> encodeBarcode(const BarcodeSettings& settings, const QString& data, QSizeF area);

// The types one kind of barcode object offers, for choosing in the designer.
struct BarcodeType {
    QString name;    // BarType
    QString caption;
};
QList<BarcodeType> barcodeTypes(const QString& objectTag);

} // namespace dorvik::reporting
