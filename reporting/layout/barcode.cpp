/*
 * Turns a template's barcode object into bars for drawing, using the zint library.
 * BarcodeSettings::of reads the object's attributes, and encodeBarcode looks the type up in the
 * symbology table. It then checks and reshapes the data in prepare, has zint encode it into vector
 * rectangles, and scales those rectangles into the given area. barcodeTypes lists the same table
 * for the designer, split by whether the object's tag is the linear or the two-dimensional one.
 */
#include "reporting/layout/barcode.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace dorvik::reporting {
namespace {

// The two element tags. Each one picks the default BarType in BarcodeSettings::of and the subset
// of the table that barcodeTypes offers.
const QString LinearTag = QStringLiteral("TfrxBarCodeView");
const QString MatrixTag = QStringLiteral("TfrxBarcode2DView");

// How a symbology treats its check digit.
enum class Check {
    Always,   // the symbology always carries one; nothing to decide
    Optional, // added when the template asks for it
    Trailing, // the last of a fixed number of digits: computed, or a wrong one replaced
    None,     // fixed length, no check digit
};

enum class Charset { Any, Digits, Code128A, Gs1 };

// One row of the table: the BarType name a template uses, a caption for messages and the designer,
// and zint's symbology constant, plus how the data must look.
struct Symbology {
    const char* name;
    const char* caption;
    int zint;
    Check check = Check::Always;
    Charset charset = Charset::Any;
    int digits = 0;       // Trailing, None: the digits without a check digit
    char prefix = 0;      // UPC-E: the number system written before the digits
    bool matrix = false;  // a two-dimensional symbol: square modules
};

// The first of each kind is the format's default type.
const Symbology symbologies[] = {
    {"bcCode39", "Code 39", BARCODE_CODE39, Check::Optional},
    {"bcCode39Extended", "Code 39 rozšířený", BARCODE_EXCODE39, Check::Optional},
    {"bcCode_2_5_interleaved", "2 z 5 prokládaný", BARCODE_C25INTER, Check::Optional, Charset::Digits},
    {"bcCode_2_5_industrial", "2 z 5 průmyslový", BARCODE_C25IND, Check::Optional, Charset::Digits},
    {"bcCode_2_5_matrix", "2 z 5 maticový", BARCODE_C25STANDARD, Check::Optional, Charset::Digits},
    {"bcCode93", "Code 93", BARCODE_CODE93},
    {"bcCode93Extended", "Code 93 rozšířený", BARCODE_CODE93},
    {"bcCode128", "Code 128 (automaticky)", BARCODE_CODE128},
    {"bcCode128A", "Code 128 A", BARCODE_CODE128, Check::Always, Charset::Code128A},
    {"bcCode128B", "Code 128 B", BARCODE_CODE128B},
    {"bcCode128C", "Code 128 C", BARCODE_CODE128, Check::Always, Charset::Digits},
    {"bcCodeMSI", "MSI", BARCODE_MSI_PLESSEY, Check::Optional, Charset::Digits},
    {"bcCodePostNet", "PostNet", BARCODE_POSTNET, Check::Always, Charset::Digits},
    {"bcCodeCodabar", "Codabar", BARCODE_CODABAR, Check::Optional},
    {"bcCodeEAN8", "EAN-8", BARCODE_EANX, Check::Trailing, Charset::Digits, 7},
    {"bcCodeEAN13", "EAN-13", BARCODE_EANX, Check::Trailing, Charset::Digits, 12},
    {"bcCodeUPC_A", "UPC-A", BARCODE_UPCA, Check::Trailing, Charset::Digits, 11},
    {"bcCodeUPC_E0", "UPC-E0", BARCODE_UPCE, Check::Trailing, Charset::Digits, 6, '0'},
    {"bcCodeUPC_E1", "UPC-E1", BARCODE_UPCE, Check::Trailing, Charset::Digits, 6, '1'},
    {"bcCodeUPC_Supp2", "UPC doplněk 2", BARCODE_EANX, Check::None, Charset::Digits, 2},
    {"bcCodeUPC_Supp5", "UPC doplněk 5", BARCODE_EANX, Check::None, Charset::Digits, 5},
    {"bcCodeEAN128", "GS1-128", BARCODE_GS1_128, Check::Always, Charset::Gs1},
    {"bcCodeEAN128A", "GS1-128 A", BARCODE_GS1_128, Check::Always, Charset::Gs1},
    {"bcCodeEAN128B", "GS1-128 B", BARCODE_GS1_128, Check::Always, Charset::Gs1},
    {"bcCodeEAN128C", "GS1-128 C", BARCODE_GS1_128, Check::Always, Charset::Gs1},
    {"bcCodeQR", "QR kód", BARCODE_QRCODE, Check::Always, Charset::Any, 0, 0, true},
    {"bcCodeDataMatrix", "DataMatrix", BARCODE_DATAMATRIX, Check::Always, Charset::Any, 0, 0, true},
    {"bcCodePDF417", "PDF417", BARCODE_PDF417, Check::Always, Charset::Any, 0, 0, true},
};

// Exact, case-sensitive match on the BarType name; nullptr makes encodeBarcode report the type as
// not drawable.
const Symbology* symbology(const QString& type) {
    for (const Symbology& s : symbologies)
        if (type == QLatin1String(s.name)) return &s;
    return nullptr;
}

// True for empty text, since all_of over nothing holds; only ASCII 0-9 count.
bool allDigits(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The data as the library takes it, with the input mode; or an error.
struct Input {
    QString data;
    int mode = DATA_MODE;
    QString error;
};

// The charset is checked before the length, and GS1 returns early, so GS1 data never reaches the
// check-digit handling. For Trailing types the check digit is cut off and left to the library:
// UPC-E0 "1234565" becomes "0123456".
Input prepare(const Symbology& s, const QString& text) {
    const QString name = QString::fromUtf8(s.caption);
    const auto unfit = [&] { return Input{{}, DATA_MODE, QStringLiteral("%1 nenese údaj „%2“").arg(name, text)}; };
    switch (s.charset) {
    case Charset::Digits:
        if (!allDigits(text)) return unfit();
        break;
    case Charset::Code128A:
        // The library picks Code 128's sets itself; set A simply has no lower case.
        if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x60; })) return unfit();
        break;
    case Charset::Gs1:
        // Application identifiers in brackets or parentheses; bare data follows the start
        // character as it stands, its first two digits taken for the identifier.
        if (text.contains(QLatin1Char('('))) return {text, GS1_MODE | GS1PARENS_MODE, {}};
        if (text.contains(QLatin1Char('['))) return {text, GS1_MODE, {}};
        // Bare data such as "0112345" becomes "[01]12345". GS1NOCHECK_MODE keeps the library from
        // validating that guessed identifier; under three characters nothing would follow it.
        if (text.size() < 3 || !allDigits(text.left(2))) return unfit();
        return {QLatin1Char('[') + text.left(2) + QLatin1Char(']') + text.mid(2), GS1_MODE | GS1NOCHECK_MODE, {}};
    case Charset::Any: break;
    }
    switch (s.check) {
    case Check::Trailing:
        // A Trailing type takes its digits with or without the check digit: EAN-8 (7) accepts 7 or
        // 8 digits, and anything else is an error.
        if (text.size() != s.digits && text.size() != s.digits + 1)
            return {{}, DATA_MODE, QStringLiteral("%1 potřebuje %2 číslic (%3 s kontrolní číslicí), ne „%4“").arg(name).arg(s.digits).arg(s.digits + 1).arg(text)};
        return {(s.prefix ? QString(QLatin1Char(s.prefix)) : QString()) + text.left(s.digits), DATA_MODE, {}};
    case Check::None:
        // Supplements have no check digit, so the length must match exactly, for example 5 digits
        // for UPC doplněk 5.
        if (text.size() != s.digits) return {{}, DATA_MODE, QStringLiteral("%1 potřebuje %2 číslic, ne „%3“").arg(name).arg(s.digits).arg(text)};
        break;
    default: break;
    }
    // An empty string also gets wrapped, giving "AB".
    if (s.zint == BARCODE_CODABAR) {
        // Codabar begins and ends with one of A-D; data without them gets A and B.
        const auto startStop = [](QChar c) { return QStringLiteral("ABCDabcd").contains(c); };
        if (text.isEmpty() || !startStop(text.front()) || !startStop(text.back())) return {QLatin1Char('A') + text + QLatin1Char('B'), DATA_MODE, {}};
    }
    return {text, DATA_MODE, {}};
}

// Maps ecL..ecH to 1..4; an unknown or empty value gives indexOf -1, hence 0, which leaves the
// library's default.
int qrErrorLevel(const QString& level) {
    static const QStringList levels = {QStringLiteral("ecL"), QStringLiteral("ecM"), QStringLiteral("ecQ"), QStringLiteral("ecH")};
    return int(levels.indexOf(level)) + 1;
}

} // namespace

bool isBarcodeTag(const QString& tag) { return tag == LinearTag || tag == MatrixTag; }

// Missing attributes fall back to the defaults given here. Every attribute whose name ends in
// ErrorLevels is read, so the last such one wins.
BarcodeSettings BarcodeSettings::of(const Node& object) {
    BarcodeSettings settings;
    settings.type = object.text(QStringLiteral("BarType"), object.tag == MatrixTag ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode39"));
    settings.calcCheckSum = object.boolean(QStringLiteral("CalcCheckSum"), true);
    settings.showText = object.boolean(QStringLiteral("ShowText"), true);
    for (const Attribute& a : object.attributes)
        if (a.name.endsWith(QLatin1String("ErrorLevels"))) settings.errorLevel = qrErrorLevel(a.value);
    return settings;
}

text::Outcome<BarcodeSymbol> encodeBarcode(const BarcodeSettings& settings, const QString& text, QSizeF area) {
    text::Outcome<BarcodeSymbol> out;
    const Symbology* s = symbology(settings.type);
    if (!s) {
        out.problem = QStringLiteral("Typ čárového kódu %1 nelze vykreslit").arg(settings.type);
        return out;
    }
    const Input input = prepare(*s, text);
    if (!input.error.isEmpty()) {
        out.problem = input.error;
        return out;
    }
    // The custom deleter frees the zint symbol on every return path below.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> z(ZBarcode_Create(), ZBarcode_Delete);
    z->symbology = s->zint;
    z->input_mode = input.mode;
    // zint draws no text of its own; the caption is returned separately for the caller to print.
    z->show_hrt = 0;
    // Only Optional symbologies take a requested check digit; for Trailing ones the library always
    // computes it.
    if (s->check == Check::Optional && settings.calcCheckSum) z->option_2 = 1;
    if (s->zint == BARCODE_QRCODE && settings.errorLevel) z->option_1 = settings.errorLevel;
    // Restricts DataMatrix to square symbols.
    if (s->zint == BARCODE_DATAMATRIX) z->option_3 = DM_SQUARE;
    const QByteArray bytes = input.data.toUtf8();
    // Results below ZINT_ERROR (warnings) are accepted. The vector buffer must exist and have a
    // positive size, because it is divided by just below.
    if (ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())) >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || !z->vector || z->vector->width <= 0 || z->vector->height <= 0) {
        out.problem = QStringLiteral("Údaj „%1“ nelze zakódovat jako %2").arg(text, QString::fromUtf8(s->caption));
        return out;
    }
    const QString readable = QString::fromUtf8(reinterpret_cast<const char*>(z->text));
    // With calcCheckSum off, a given check digit that was cut off in prepare is compared with the
    // last character of zint's readable text, which ends in the computed digit. With calcCheckSum
    // on, a wrong given digit is simply replaced.
    if (s->check == Check::Trailing && !settings.calcCheckSum && text.size() == s->digits + 1 && readable.back() != text.back()) {
        out.problem = QStringLiteral("Kontrolní číslice údaje „%1“ nesouhlasí (%2 má %3)").arg(text, QString::fromUtf8(s->caption), readable.back());
        return out;
    }
    // Linear codes stretch to fill the area. For example, a 25×25 matrix symbol in a 200×50 area
    // gets sx = sy = min(8, 2) = 2, so it is 50 wide and centred with dx = (200 − 50) / 2 = 75. It
    // is never offset vertically, so it sits at the top.
    double sx = area.width() / z->vector->width, sy = area.height() / z->vector->height, dx = 0;
    if (s->matrix) {
        sx = sy = std::min(sx, sy);
        dx = (area.width() - z->vector->width * sx) / 2;
    }
    // zint keeps the rectangles as a linked list; each one is scaled and shifted into area
    // coordinates.
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next)
        out.value.bars << QRectF(dx + r->x * sx, r->y * sy, r->width * sx, r->height * sy);
    // zint's readable text is preferred because it includes any computed check digit; when it is
    // empty, the data as given is shown.
    out.value.caption = settings.showText ? (readable.isEmpty() ? text : readable) : QString();
    return out;
}

// Two-dimensional entries go with the matrix tag, and linear entries go with every other tag.
// Table order is kept, so the first entry is the default.
QList<BarcodeType> barcodeTypes(const QString& objectTag) {
    QList<BarcodeType> out;
    for (const Symbology& s : symbologies)
        if (s.matrix == (objectTag == MatrixTag)) out.append({QLatin1String(s.name), QString::fromUtf8(s.caption)});
    return out;
}

} // namespace dorvik::reporting
