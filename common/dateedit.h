#pragma once

#include <QDate>
#include <QDateEdit>

namespace dorvik::common {

// The date a typed text names: "5.11.2026", "05.11.2026", "5.11.26", "05112026", "051126",
// "5.11.", "5.11" or "0511" (this year); a comma is taken for a dot (the keypad's key), spaces are
// ignored. Invalid when the text names no date or a day that does not exist (31.02.).
QDate typedDate(const QString& text, const QDate& today = QDate::currentDate());
// The text a date field shows for `date`: "05.11.2026".
QString dateFieldText(const QDate& date);

// A date field as every window shows it: "dd.MM.yyyy" with a calendar. What is typed is
// read as a whole when the field is left or Enter is pressed, in the forms typedDate()
// takes; the first key after the field is entered or clicked starts a new date. A text that
// names no date is refused there, naming it, and the field keeps the focus and the text.
// Tab and Shift+Tab leave the field instead of walking from day to month to year.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(const QString& objectName, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    // False when the typed text names no date: then it was refused with a message.
    bool acceptTyped();

    bool startsNew_ = false;
};

} // namespace dorvik::common
