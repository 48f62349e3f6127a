#include "common/dateedit.h"

#include "common/prompter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace dorvik::common {

QDate typedDate(const QString& text, const QDate& today) {
    QString t = text;
    t.remove(u' ');
    t.replace(u',', u'.');
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d\\d|\\d{4})?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})(?:\\.(\\d\\d|\\d{4})?)?$"));
    QRegularExpressionMatch m = digitsOnly.match(t);
    if (!m.hasMatch()) m = dotted.match(t);
    if (!m.hasMatch()) return {};
    const QString year = m.captured(3);
    int y = today.year();
    if (year.size() == 2) y = 2000 + year.toInt();
    if (year.size() == 4) y = year.toInt();
    return QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
}

namespace {
const QString fieldFormat = QStringLiteral("dd.MM.yyyy");
} // namespace

QString dateFieldText(const QDate& date) { return date.toString(fieldFormat); }

DateEdit::DateEdit(const QString& objectName, QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    setObjectName(objectName);
    setDisplayFormat(fieldFormat);
    setCalendarPopup(true);
    // The text is read as a whole when it is finished, not part by part while it is typed:
    // the parts' own handling moved the cursor between day, month and year under the typing.
    setKeyboardTracking(false);
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    lineEdit()->installEventFilter(this);
}

bool DateEdit::event(QEvent* event) {
    // QDateTimeEdit turns Tab into a move to its next section; the user means the next field.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(forward);
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        startsNew_ = true;
    return QDateEdit::eventFilter(watched, event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
                      event->key() == Qt::Key_PageDown;
    if (enter || step) {
        // A step starts from the date typed, not from the one before it.
        startsNew_ = false;
        if (!acceptTyped()) {
            event->accept();
            return;
        }
        if (step) interpretText();
        QDateEdit::keyPressEvent(event);
        // After a step the text is the date stepped to: what is typed next is a new date.
        startsNew_ = step;
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed) {
        startsNew_ = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (startsNew_) lineEdit()->selectAll();
    startsNew_ = false;
    // Straight to the text: the date edit's own handling of a typed key jumps between parts.
    QAbstractSpinBox::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    // The date edit writes its value over the text when it gets the focus; a refused text the
    // focus comes back to, or one left for a message box, stays as typed.
    const QString typed = lineEdit()->text();
    QDateEdit::focusInEvent(event);
    if (lineEdit()->text() != typed) lineEdit()->setText(typed);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    startsNew_ = true;
    if (event->reason() != Qt::MouseFocusReason) lineEdit()->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    // A message box or the calendar taking the focus is not leaving the field.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (leaving && !isReadOnly() && !acceptTyped()) return;
    QDateEdit::focusOutEvent(event);
}

bool DateEdit::acceptTyped() {
    const QString text = lineEdit()->text();
    if (text == textFromDateTime(dateTime()) || typedDate(text).isValid()) return true;
    if (text.trimmed().isEmpty()) {
        // Nothing typed: the date stays what it was.
        lineEdit()->setText(textFromDateTime(dateTime()));
        return true;
    }
    Prompter::current().ask({window()->windowTitle(), QStringLiteral("'%1' není platné datum.").arg(text), {QStringLiteral("OK")},
                             MessageIcon::Stop});
    setFocus(Qt::OtherFocusReason);
    // Selected once the focus change is over: leaving the field clears a selection.
    QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
    return false;
}

QValidator::State DateEdit::validate(QString& input, int&) const {
    static const QRegularExpression allowed(QStringLiteral("^[0-9., ]{0,12}$"));
    if (!allowed.match(input).hasMatch()) return QValidator::Invalid;
    return typedDate(input).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

// A text that names no date is refused when the field is left, never turned into another date.
void DateEdit::fixup(QString&) const {}

QDateTime DateEdit::dateTimeFromText(const QString& text) const { return QDateTime(typedDate(text), dateTime().time()); }

} // namespace dorvik::common
