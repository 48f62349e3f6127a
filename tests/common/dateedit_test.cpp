#include "common/dateedit.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using dorvik::common::DateEdit;

namespace {

QLineEdit* text(QWidget* date) { return date->findChild<QLineEdit*>(); }

// A date field between two others, as in a window; the field holds 13.12.2026.
class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        date->setDate(QDate(2026, 12, 13));
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The field entered with Tab from the one before it: its text is selected.
    void enterWithTab() {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }
    // A click into the field's text at the given character.
    void clickAt(int character) {
        QLineEdit* edit = text(date);
        const QString text = edit->text();
        const int x = edit->fontMetrics().horizontalAdvance(text.left(character)) + 4;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    }
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    QWidget window;
    QLineEdit* before = new QLineEdit;
    DateEdit* date = new DateEdit(QStringLiteral("DateEdit1"));
    QLineEdit* after = new QLineEdit;
    dorvik::test::ScriptedPrompter prompter;
};

TEST_F(DateEditTest, TakesTheFormsPeopleTypeFromAnyStart) {
    const int year = QDate::currentDate().year();
    struct Case {
        const char* typed;
        QDate expected;
    };
    const Case forms[] = {
        {"5.11.2026", QDate(2026, 11, 5)}, {"05.11.2026", QDate(2026, 11, 5)}, {"5.11.26", QDate(2026, 11, 5)},
        {"05112026", QDate(2026, 11, 5)},  {"5.11.", QDate(year, 11, 5)},       {"15.1.2027", QDate(2027, 1, 15)},
        {"0511", QDate(year, 11, 5)},      {"051126", QDate(2026, 11, 5)},
        {"29.02.2028", QDate(2028, 2, 29)},
    };
    // Entered with Tab (all selected), a click into the day, the month and the year, the cursor at the end.
    const std::function<void()> starts[] = {
        [&] { enterWithTab(); },
        [&] { clickAt(1); },
        [&] { clickAt(4); },
        [&] { clickAt(8); },
        [&] {
            date->setFocus();
            text(date)->end(false);
        },
    };
    for (const Case& c : forms) {
        for (size_t s = 0; s < std::size(starts); ++s) {
            SCOPED_TRACE(QStringLiteral("%1, start %2").arg(QLatin1String(c.typed)).arg(s).toStdString());
            date->setDate(QDate(2026, 12, 13));
            starts[s]();
            type(QLatin1String(c.typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(date->date(), c.expected);
            EXPECT_EQ(date->text(), c.expected.toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_EQ(QApplication::focusWidget(), after);
            EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
        }
    }
    // Enter takes the date as well.
    enterWithTab();
    type(QStringLiteral("1.3.2026"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(date->date(), QDate(2026, 3, 1));
    // A step with the arrow keys starts from the date typed; typing after it starts a new date.
    enterWithTab();
    type(QStringLiteral("5.11.2026"));
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->date(), QDate(2026, 11, 6));
    type(QStringLiteral("1.2.2026"));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2026, 2, 1));
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
}

TEST_F(DateEditTest, ADateThatDoesNotExistIsRefusedWhereItIsTyped) {
    for (const char* typed : {"31.02.2026", "32.1.2026", "5.13.2026", "123"}) {
        SCOPED_TRACE(typed);
        prompter.asked.clear();
        date->setDate(QDate(2026, 12, 13));
        enterWithTab();
        type(QLatin1String(typed));
        QTest::keyClick(date, Qt::Key_Tab);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_TRUE(prompter.lastText().contains(QLatin1String(typed))) << prompter.lastText().toStdString();
        EXPECT_EQ(date->date(), QDate(2026, 12, 13));
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_EQ(date->text(), QLatin1String(typed));
        QTest::qWait(0);
        EXPECT_EQ(text(date)->selectedText(), QLatin1String(typed));
        // Enter refuses it too; the next typing replaces it.
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(prompter.asked.size(), 2);
        QTest::qWait(0);
        type(QStringLiteral("1.3.2026"));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->date(), QDate(2026, 3, 1));
    }
}

} // namespace
