/*
 * GUI tests of the address and order edit windows run against a test database. Each test selects a
 * row, opens it for editing with Button3 or ButtonOpravit, types into named child edits and writes
 * with Button4. It then reads the table back with query. Questions go to the fixture's prompter,
 * which records each text and buttons and replies with answers queued in advance. So an answer
 * must be queued before the action that asks.
 */
#include "masterdatafixture.h"
#include "masterdata/tfadre.h"
#include "masterdata/tfzakazky.h"

#include <QApplication>
#include <QDateEdit>

using namespace dorvik;
using masterdata::TFadre;
using masterdata::TFzakazky;

namespace {

// What is typed into a master-data edit: kept until the user agrees to drop it, held to what
// the columns take.
class TypedWorkTest : public test::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // Both tables are reset first, so the fixed ids 5 and 3 inserted below are the only rows.
        resetTables({"adresar", "zakazky"});
        exec("INSERT INTO adresar (id, ICO, NAZEVPODNI, SIDLO) VALUES (5, '45274649', 'Novák stavebniny', 'Brno')");
        exec("INSERT INTO zakazky (id, ZAKAZKA, ICO, NAZEVPODNI, DATUMOD, DATUMDO) VALUES"
             " (3, 'Z-02', '45274649', 'Novák stavebniny', '2026-01-05 08:30:00', '2026-06-30 17:00:00')");
    }
    // Escape goes to the focused widget when there is one, so the key reaches the edit the user
    // would be typing in. Otherwise it goes to the window.
    static void escape(QWidget* w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape); }
};

TEST_F(TypedWorkTest, EscapeDuringAnEditWithChangesAsksAndNeKeepsTheEdit) {
    TFadre window(db(), test::Workstation);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    select(window, 5);
    press(&window, "Button3");
    // Nothing typed yet: Esc closes as it always did.
    escape(&window);
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(window.isVisible());

    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    select(window, 5);
    press(&window, "Button3");
    retype(&window, "DBEdit8", "Novák a synové");
    // Answers are queued before the question: index 1 is the second button, Ne.
    prompter.answer(1); // Ne
    escape(&window);
    // Exactly one question: Escape asked once, and the window was not closed behind it.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].text, QString::fromUtf8("Zahodit rozpracovaný záznam?"));
    EXPECT_EQ(prompter.asked[0].buttons, QStringList({"Zahodit", "Ne"}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(panelShown(&window));
    EXPECT_EQ(child(&window, "DBEdit8")->text(), QString::fromUtf8("Novák a synové"));
    // The close box asks the same; the work is still there to be written.
    prompter.answer(1);
    window.close();
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(window.isVisible());
    // After Ne the edit is still open, so Button4 writes the kept text.
    press(&window, "Button4");
    EXPECT_EQ(query("select NAZEVPODNI from adresar where id = 5").text(0, 0), QString::fromUtf8("Novák a synové"));
    // "Zahodit" drops it.
    press(&window, "Button3");
    retype(&window, "DBEdit8", "Jinak");
    escape(&window);
    EXPECT_EQ(prompter.asked.size(), 3);
    EXPECT_FALSE(window.isVisible());
    // The row still holds the earlier save, so the discarded "Jinak" never reached the database.
    EXPECT_EQ(query("select NAZEVPODNI from adresar where id = 5").text(0, 0), QString::fromUtf8("Novák a synové"));
}

TEST_F(TypedWorkTest, TextFieldsTakeNoMoreThanTheirColumnsAndRefuseForeignCharactersNamingTheField) {
    TFadre window(db(), test::Workstation);
    window.show();
    select(window, 5);
    press(&window, "Button3");
    // Sixty characters go into a name whose column takes 50. The cut already happens while typing,
    // before anything is written.
    const QString sixty = QString(60, u'N');
    retype(&window, "DBEdit8", sixty);
    retype(&window, "DBEdit1", "1234567890"); // PSČ: 6
    EXPECT_EQ(child(&window, "DBEdit8")->text(), sixty.left(50));
    press(&window, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(query("select NAZEVPODNI, PSC from adresar where id = 5").text(0, 0), sixty.left(50));
    // Of the ten digits typed into PSČ, only the first six are stored.
    EXPECT_EQ(query("select PSC from adresar where id = 5").text(0, 0), "123456");

    press(&window, "Button3");
    QLineEdit* name = child(&window, "DBEdit8");
    // A paste with characters the column cannot hold asks once, naming the field (Název) and each
    // offending character. It leaves the previous text in place.
    test::pasteOver(name, QString::fromUtf8("Kavárna ☕ 😀"));
    ASSERT_EQ(prompter.asked.size(), 1);
    const QString said = prompter.lastText();
    for (const char* part : {"Název", "☕", "😀"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(part))) << part << " in " << said.toStdString();
    EXPECT_EQ(name->text(), sixty.left(50));
}

TEST_F(TypedWorkTest, OrderDatesTakeTypingWithDotsAfterASingleClick) {
    TFzakazky window(db(), test::Workstation, addresses);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    select(window, 3);
    press(&window, "ButtonOpravit");
    for (const auto& [name, typed] : {std::pair{"DBDateEdit1", "05.11.2026"}, std::pair{"DBDateEdit2", "31.1.2027"}}) {
        auto* date = child<QDateEdit>(&window, name);
        QLineEdit* text = date->findChild<QLineEdit*>();
        // A single mouse click in the middle of the date's inner line edit, as a user would do.
        // The keys are then sent to whatever widget took focus from that click.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(child<QDateEdit>(&window, "DBDateEdit1")->text(), "05.11.2026");
    // A one-digit month typed as 31.1.2027 is shown padded as 31.01.2027.
    EXPECT_EQ(child<QDateEdit>(&window, "DBDateEdit2")->text(), "31.01.2027");
    press(&window, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    // DATE() drops the time part, so only the days are compared, not the 08:30 and 17:00 of the
    // seed.
    const db::ResultSet r = query("select DATE(DATUMOD), DATE(DATUMDO) from zakazky where id = 3");
    EXPECT_EQ(r.text(0, 0), "2026-11-05");
    EXPECT_EQ(r.text(0, 1), "2027-01-31");
}

} // namespace
