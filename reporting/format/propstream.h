#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dorvik::reporting {

// One value of a property stream: its strings (a list's strings in order) and the bytes of a
// binary value; numbers, sets, identifiers and collections are read past.
struct PropValue {
    QStringList texts;
    QByteArray binary;
};

// A Delphi TWriter property stream: name (short string), typed value, ..., empty name.
// Reads every value kind the stream format has. Raises TemplateError on a stream that
// ends early, nests too deep or holds a kind no writer makes.
class PropStream {
public:
    explicit PropStream(QByteArray bytes) : b_(std::move(bytes)) {}
    bool atEnd() const { return pos_ >= b_.size(); }
    qsizetype position() const { return pos_; }
    QByteArray since(qsizetype start) const { return b_.mid(start, pos_ - start); }

    QString shortString();
    PropValue value();

private:
    void properties(int depth);
    PropValue value(int depth);
    int peek() const;
    int byte();
    qint32 int32();
    QByteArray take(qint64 n);

    QByteArray b_;
    qsizetype pos_ = 0;
};

// The binary value of one property of a stream (e.g. a picture's "Data"); empty when the
// stream has no such property.
QByteArray binaryProperty(const QByteArray& stream, const QString& name);

} // namespace dorvik::reporting
