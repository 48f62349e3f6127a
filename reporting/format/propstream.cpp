/*
 * Reads the Delphi property streams held in a template's PropData. value() reads one typed value,
 * recursing into lists and collections with a depth count. It keeps only strings and binary bytes,
 * and steps past every other kind by its fixed or stated length. All reading goes through peek,
 * byte, int32 and take, which throw TemplateError instead of reading past the end. binaryProperty
 * walks a stream's name and value pairs to find one property.
 */
#include "reporting/format/propstream.h"

#include "text/cp1250.h"
#include "reporting/format/fr3reader.h"

namespace dorvik::reporting {
namespace {

// Value kinds of the stream format.
enum Kind {
    // The enumerators are the kind bytes as they appear in the stream, so their order fixes their
    // values and must not change.
    Null = 0, List, Int8, Int16, Int32, Extended, String, Ident, False, True, Binary, Set, LString, Nil,
    Collection, Single, Currency, Date, WString, Int64, Utf8String, Double
};

// Lists and collections inside each other; a template never comes near this.
constexpr int MaxDepth = 32;

[[noreturn]] void fail(const QString& message) { throw TemplateError(message.toStdString()); }

} // namespace

QString PropStream::shortString() {
    const int n = byte();
    return text::fromCp1250(take(n));
}

PropValue PropStream::value() { return value(0); }

PropValue PropStream::value(int depth) {
    if (depth > MaxDepth) fail(QStringLiteral("PropData: příliš hluboko vnořené hodnoty"));
    const int kind = byte();
    switch (kind) {
    case Null: case False: case True: case Nil: return {};
    case List: {
        PropValue items;
        while (peek() != 0) items.texts << value(depth + 1).texts;
        ++pos_;
        return items;
    }
    case Int8: take(1); return {};
    case Int16: take(2); return {};
    case Int32: case Single: take(4); return {};
    case Currency: case Date: case Int64: case Double: take(8); return {};
    case Extended: take(10); return {};
    case String: return {{text::fromCp1250(take(byte()))}, {}};
    case Ident: take(byte()); return {};
    case LString: return {{text::fromCp1250(take(int32()))}, {}};
    case WString: {
        // The length counts UTF-16 units of two bytes each. Widening to qint64 keeps the doubled
        // count from overflowing, and a negative length fails in take.
        const QByteArray w = take(qint64(int32()) * 2);
        return {{QString::fromUtf16(reinterpret_cast<const char16_t*>(w.constData()), w.size() / 2)}, {}};
    }
    case Utf8String: return {{QString::fromUtf8(take(int32()))}, {}};
    case Binary: return {{}, take(int32())};
    case Set:
        // A set is a run of short-string names ended by an empty one.
        while (!shortString().isEmpty()) {}
        return {};
    case Collection:
        // Items: an optional order number, then a list of properties.
        while (peek() != 0) {
            if (peek() == Int8 || peek() == Int16 || peek() == Int32) value(depth + 1);
            if (byte() != List) fail(QStringLiteral("PropData: poškozená kolekce"));
            // Each item's properties run until their own 0 byte, which properties() consumes
            // before the next item is looked at.
            properties(depth + 1);
        }
        ++pos_;
        return {};
    default: fail(QStringLiteral("PropData: neznámý druh hodnoty %1").arg(kind));
    }
}

void PropStream::properties(int depth) {
    while (peek() != 0) {
        shortString();
        value(depth);
    }
    ++pos_;
}

int PropStream::peek() const {
    if (atEnd()) fail(QStringLiteral("PropData končí předčasně"));
    return uchar(b_[pos_]);
}

int PropStream::byte() {
    const int b = peek();
    ++pos_;
    return b;
}

qint32 PropStream::int32() {
    const QByteArray d = take(4);
    // Little-endian: the bytes 2C 01 00 00 give 300.
    return qint32(quint32(uchar(d[0])) | quint32(uchar(d[1])) << 8 | quint32(uchar(d[2])) << 16 | quint32(uchar(d[3])) << 24);
}

QByteArray PropStream::take(qint64 n) {
    // Comparing n with the bytes left, rather than pos_ + n with the size, cannot overflow even
    // for a huge stated length.
    if (n < 0 || n > b_.size() - pos_) fail(QStringLiteral("PropData končí předčasně"));
    const QByteArray d = b_.mid(pos_, n);
    pos_ += n;
    return d;
}

QByteArray binaryProperty(const QByteArray& stream, const QString& name) {
    PropStream s(stream);
    while (!s.atEnd()) {
        const QString property = s.shortString();
        if (property.isEmpty()) break;
        PropValue v = s.value();
        // The first property of that name wins. Every property before it is read in full only to
        // reach the next name.
        if (property == name) return std::move(v.binary);
    }
    return {};
}

} // namespace dorvik::reporting
