#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace dorvik::test {

// Key presses of the text, also of characters a US keyboard does not have.
inline void typeText(QWidget* field, const QString& text) {
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(field, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Pastes the text over the field's whole text, as Ctrl+V after selecting it; what the paste
// brings about after the edit (a message) has happened on return.
inline void pasteOver(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QApplication::clipboard()->setText(text);
    field->paste();
    QTest::qWait(0);
}

} // namespace dorvik::test
