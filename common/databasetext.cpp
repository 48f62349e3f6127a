/*
 * Keeps line edits to the characters the cp1250 database can store, gives messages a field's name,
 * and caps line edits at their text columns' declared widths. The validator refuses a foreign
 * character at once and reports it from a zero-delay timer, once the edit is over.
 */
#include "common/databasetext.h"

#include "common/prompter.h"
#include "text/cp1250.h"
#include "db/resultset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace dorvik::common {
namespace {

class DatabaseTextValidator : public QValidator {
public:
    DatabaseTextValidator(QLineEdit* field, const MessageBox& box) : QValidator(field), field_(field), box_(box) {}

    State validate(QString& input, int&) const override {
        const QString foreign = text::charactersOutsideCp1250(input);
        if (foreign.isEmpty()) return Acceptable;
        // Told once the edit is over: a box must not open while the field is changing.
        QTimer::singleShot(0, field_, [field = field_, &box = box_, foreign] {
            if (!field) return;
            const QString name = fieldName(field);
            const QString text = text::outsideCp1250Message(foreign) + u'.';
            box.show(name.isEmpty() ? text : QStringLiteral("Pole „%1“: %2").arg(name, text), MessageIcon::Stop);
            field->setFocus();
        });
        // Invalid makes the line edit drop the change, so the field keeps its previous text.
        return Invalid;
    }

private:
    // Goes null if the field is destroyed before the deferred message runs.
    QPointer<QLineEdit> field_;
    const MessageBox& box_;
};

} // namespace

void keepToDatabaseCharacters(QLineEdit* field, const MessageBox& box) {
    field->setValidator(new DatabaseTextValidator(field, box));
}

QString fieldName(const QWidget* field) {
    if (!field->accessibleName().isEmpty()) return field->accessibleName();
    // Otherwise the first label in the field's window whose buddy is the field; '&' mnemonic
    // markers are stripped.
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field) return label->text().remove(u'&');
    return {};
}

void limitToColumnWidths(const db::ResultSet& result, const QList<std::pair<QLineEdit*, QString>>& fields) {
    for (const auto& [field, column] : fields) {
        const int col = result.columnIndex(column);
        if (col < 0) continue;
        const db::ColumnInfo& info = result.column(col);
        // Only text columns with a positive declared length set a limit; other fields stay as they
        // are.
        if (info.kind == db::ColumnKind::Text && info.length > 0) field->setMaxLength(int(info.length));
    }
}

} // namespace dorvik::common
