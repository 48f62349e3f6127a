/*
 * Checks details of typing in the document editor: that sum fields are wide enough for their
 * values, where focus goes after a refused quantity, the question asked when leaving with unsaved
 * lines, and the handling of pasted text the database cannot hold or that is longer than its
 * column. Each test opens an editor through the EditorTest fixture, acts on widgets by object
 * name, and checks the prompts recorded by the prompter and the stored rows.
 */
#include "editorfixture.h"

#include "text/displayformat.h"

#include <QFontMetrics>

using namespace dorvik;
using test::EditorTest;

namespace {

// Whether the field shows its whole text: the text's width within the field's contents
// less the line edit's margins.
bool showsWhole(const QLineEdit* field) {
    // The 4 pixels are the line edit's own margins; for example, text 80 pixels wide needs
    // contentsRect().width() of at least 84.
    return field->fontMetrics().horizontalAdvance(field->text()) + 4 <= field->contentsRect().width();
}

// The five sum fields on the editor, each checked with its real value and with the widest money
// value.
const char* const SumFields[] = {"EditSoucetS", "EditSoucetN", "EditSoucetV", "EditSoucetC", "EditCelkemDPH"};

TEST_F(EditorTest, SumsOfMillionsAreShownWhole) {
    // DESKA costs 288.43 with VAT 21, so a quantity of 9999 produces sums in the millions.
    exec("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, POVAHA, MJ, PC, DPH, NC, ZUSTATEK, AKTIVNI)"
         " VALUES ('1', 'DESKA', 'Deska OSB', '', 'ks', 288.43, 21, 200, 20000, 'A')");
    auto w = openEditor();
    addLine(w.get(), "DESKA", "9999");
    // The large quantity is accepted without any prompt.
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    // 288.43 × 9999 = 2 884 011.57, and 2 884 011.57 × 1.21 = 3 489 653.9997, which rounds to 3
    // 489 654,00; both are shown with space separators and a decimal comma.
    EXPECT_EQ(text(w.get(), "EditSoucetV"), QString::fromUtf8("2 884 011,57"));
    EXPECT_EQ(text(w.get(), "EditCelkemDPH"), QString::fromUtf8("3 489 654,00"));
    for (const char* name : SumFields) {
        SCOPED_TRACE(name);
        QLineEdit* field = child(w.get(), name);
        EXPECT_TRUE(showsWhole(field)) << field->text().toStdString();
        // The widest value the sums are expected to hold is set directly, and it must still fit
        // within its field.
        field->setText(text::formatNumber(999999999.99, text::MoneyFormat));
        EXPECT_TRUE(showsWhole(field)) << field->text().toStdString();
    }
    // The fourth sum says what it holds.
    QLineEdit* withoutVat = child(w.get(), "EditSoucetC");
    EXPECT_FALSE(withoutVat->toolTip().isEmpty());
    QStringList labels;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == withoutVat) labels << l->text();
    EXPECT_EQ(labels, QStringList({"Bez DPH"}));
}

TEST_F(EditorTest, ARefusedQuantityGetsTheFocusBackAndTheLinesZpetDoesNotJudgeIt) {
    auto w = openEditor();
    press(w.get(), "Button2");
    scan(w.get(), "SROUB");
    QLineEdit* quantity = child(w.get(), "DBEdit4");
    ASSERT_EQ(QApplication::focusWidget(), quantity);
    quantity->selectAll();
    QTest::keyClicks(quantity, "xyz");
    QTest::keyClick(quantity, Qt::Key_Return);
    // The refused quantity produces exactly one prompt.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("'xyz' není platné číslo"));
    // Lets pending events run so that focus has been handed back before it is checked.
    QTest::qWait(0);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    // The refused text is selected, so the next key replaces it rather than adding to it.
    EXPECT_EQ(quantity->selectedText(), "xyz");
    // The next keys are the quantity again, not the price.
    QTest::keyClicks(quantity, "4");
    EXPECT_EQ(quantity->text(), "4");
    // The price field keeps "2,5", so the keys went to the quantity and not to the price.
    EXPECT_EQ(text(w.get(), "DBEdit5"), "2,5");
    // Ctrl+Enter refuses the same way.
    quantity->selectAll();
    QTest::keyClicks(quantity, "abc");
    QTest::keyClick(quantity, Qt::Key_Return, Qt::ControlModifier);
    // Ctrl+Return refuses the same bad text with a second prompt.
    EXPECT_EQ(prompter.asked.size(), 2);
    QTest::qWait(0);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_EQ(quantity->selectedText(), "abc");
    // Leaving the line with its "Zpět" says nothing and drops it.
    QTest::mouseClick(child<QPushButton>(w.get(), "Button5"), Qt::LeftButton);
    // Leaving the line adds no prompt, so the invalid quantity is not judged on the way out.
    EXPECT_EQ(prompter.asked.size(), 2) << prompter.lastText().toStdString();
    EXPECT_FALSE(child<QWidget>(w.get(), "PanelRadek")->isVisible());
    EXPECT_EQ(count("select count(*) from tmp01dlrad"), 0);
}

TEST_F(EditorTest, ZpetOfADocumentWithLinesAsksAndNeKeepsIt) {
    auto w = openEditor();
    // Nothing typed: no question.
    press(w.get(), "Button10");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(w->isVisible());

    auto again = openEditor();
    addLine(again.get(), "7", "2");
    // Answer index 1 selects the second button, "Ne", which keeps the document open.
    prompter.answer(1); // Ne
    press(again.get(), "Button10");
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].text, QString::fromUtf8("Zahodit rozpracovaný doklad?"));
    EXPECT_EQ(prompter.asked[0].buttons, QStringList({"Zahodit", "Ne"}));
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(count("select count(*) from tmp01dlrad"), 1);
    // The close box asks as well; the document can still be saved.
    prompter.answer(1);
    // Closing the window asks the same question, and the same answer keeps it open.
    again->close();
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(again->isVisible());
    press(again.get(), "Button9");
    // Saving does not ask, so the prompt count stays at 2.
    EXPECT_EQ(prompter.asked.size(), 2) << prompter.lastText().toStdString(); // a saved document is not asked about
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(count("select count(*) from dlrad"), 1);
}

TEST_F(EditorTest, PastedTextTheDatabaseCannotHoldIsRefusedInTheFieldNamingIt) {
    auto w = openEditor();
    QLineEdit* order = child(w.get(), "DBEdit9");
    type(order, "OBJ-1");
    test::pasteOver(order, QString::fromUtf8("OBJ 😀"));
    // The pasted emoji produces exactly one prompt, and that prompt names both the field and the
    // character.
    ASSERT_EQ(prompter.asked.size(), 1);
    for (const char* part : {"Objednávka", "😀"})
        EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8(part))) << part << " in " << prompter.lastText().toStdString();
    // The field keeps its earlier text and the focus, so the user stays at the field that was
    // refused.
    EXPECT_EQ(order->text(), "OBJ-1");
    EXPECT_EQ(QApplication::focusWidget(), order);
    addLine(w.get(), "7", "1");
    press(w.get(), "Button9");
    EXPECT_EQ(prompter.asked.size(), 1) << prompter.lastText().toStdString();
    EXPECT_EQ(query("select OBJEDNAVKA from dl").text(0, 0), "OBJ-1");
}

TEST_F(EditorTest, HeaderFieldsTakeNoMoreThanTheirColumns) {
    auto w = openEditor();
    // 120 characters are longer than every width listed below, so each field must cut the paste.
    const QString long120 = QString(120, u'x');
    const std::pair<const char*, int> widths[] = {{"EditICO", 15}, {"DBEdit10", 40}, {"DBEdit7", 40}, {"suiDBEdit1", 20},
                                                  {"DBEdit9", 15},  {"DBEdit11", 15}, {"suiDBEdit2", 100}};
    for (const auto& [name, width] : widths) {
        SCOPED_TRACE(name);
        QLineEdit* field = child(w.get(), name);
        test::pasteOver(field, long120);
        // Each field keeps only its column's width, for example the first 15 x's in EditICO.
        EXPECT_EQ(field->text(), long120.left(width));
    }
    // DBEdit2 is checked by its maxLength alone, with no paste.
    EXPECT_EQ(child(w.get(), "DBEdit2")->maxLength(), 40);
}

} // namespace
