#pragma once

#include <QList>
#include <QString>
#include <utility>

class QLineEdit;
class QWidget;

namespace dorvik::db {
class ResultSet;
}

namespace dorvik::common {

class MessageBox;

// Keeps a field whose text goes into the database to the characters the database's
// character set (cp1250) holds: a typed or pasted text with others (Chinese, Cyrillic,
// emoji) is refused, the field keeps what it had, and the window's box names the field and
// the characters. The box must outlive the field.
void keepToDatabaseCharacters(QLineEdit* field, const MessageBox& box);

// The name a message gives a field: its accessible name, else its label's text.
QString fieldName(const QWidget* field);

// Each field takes at most as many characters as its column holds, as the result's
// metadata declares the column (a result of the table, or of a copy of it).
void limitToColumnWidths(const db::ResultSet& result, const QList<std::pair<QLineEdit*, QString>>& fields);

} // namespace dorvik::common
