/*
 * Drives the card-list window TFzakarty through its buttons and fields against a real zakarty
 * table, then checks the stored rows, the prompts shown and the printed card. Each test starts
 * from two cards, one numbered and one without a number, with the window already shown. The
 * fixture's helpers select rows, press buttons by object name and retype fields. A card number is
 * expected to be the id padded to five digits after 209, so an id above 99999 is refused. The last
 * test prints a card and compares its barcode, module by module, with a symbol that zint encodes
 * from the same number.
 */
#include "masterdatafixture.h"
#include "masterdata/tfzakarty.h"
#include "reporting/layout/preparedreport.h"
#include "support/files.h"

#include <QComboBox>
#include <algorithm>
#include <zint.h>

using namespace dorvik;
using masterdata::TFzakarty;

namespace {

class CardsTest : public test::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        resetTables({"zakarty"});
        exec("INSERT INTO zakarty (id, CISLOKARTY, PLATI, ICO, NAZEVPODNI, DATUMZAL, SLEVA, SUMAKC) VALUES"
             " (12, '20900012', 'A', '45274649', 'Novák stavebniny', '2025-03-01 10:00:00', 5, 1520.5),"
             " (40, '', 'A', '', 'Karta z pokladny', '2025-04-01 09:00:00', 3, 0)");
        // The window is shown before each test body runs, so every test starts with its list
        // loaded from these two rows.
        window.show();
    }

    // Přidat, the holder's name, Zapsat: the new card's id.
    qint64 addCard(const QString& holder) {
        press(&window, "Button2");
        test::typeText(child(&window, "DBEdit8"), holder);
        press(&window, "Button4");
        // The new card is taken to be the row with the highest id, which holds because every id in
        // the fixture is lower.
        return query("select max(id) from zakarty").integer(0, 0);
    }

    // The base class's addresses member is constructed before this member, so the window receives
    // an address picker that already exists.
    TFzakarty window{db(), test::Workstation, addresses};
};

TEST_F(CardsTest, ANewCardIsNumberedFromItsIdValidAndCreatedNow) {
    EXPECT_EQ(listed(window.list(), "NAZEVPODNI"), QStringList({"Karta z pokladny", QString::fromUtf8("Novák stavebniny")}));
    press(&window, "Button2");
    EXPECT_EQ(window.focusWidget(), child(&window, "DBEdit10"));
    EXPECT_TRUE(child(&window, "suiDBEdit1")->isReadOnly());
    test::typeText(child(&window, "DBEdit8"), QString::fromUtf8("Jana Dvořáková"));
    press(&window, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    const db::ResultSet r = query("select id, CISLOKARTY, PLATI, SLEVA, TIMESTAMPDIFF(SECOND, DATUMZAL, NOW()) age from zakarty"
                                  " where NAZEVPODNI = 'Jana Dvořáková'");
    ASSERT_EQ(r.rowCount(), 1);
    // The highest fixture id is 40, so the next auto-increment id is 41, and the number 20900041
    // is built from it.
    EXPECT_EQ(r.integer(0, "id"), 41);
    EXPECT_EQ(r.text(0, "CISLOKARTY"), "20900041");
    EXPECT_EQ(r.text(0, "PLATI"), "A");
    EXPECT_EQ(r.number(0, "SLEVA"), 0);
    // DATUMZAL is set when the card is written: it must be at most five seconds old.
    EXPECT_LE(r.integer(0, "age"), 5);
}

// A shop's card table as the suite promises it, without the amount total: the cards open,
// are listed and written all the same.
TEST_F(CardsTest, ACardTableWithoutAnAmountTotalOpensAndWrites) {
    exec("ALTER TABLE zakarty DROP COLUMN SUMAKC");
    // Runs when the test ends, adding the column back so that later tests see the full table
    // again.
    const test::Restore withAmounts([this] { exec("ALTER TABLE zakarty ADD COLUMN SUMAKC DOUBLE NOT NULL DEFAULT 0 AFTER SLEVA"); });
    // A second window is opened after the column is dropped; the fixture's window loaded its list
    // while the column still existed.
    TFzakarty cards{db(), test::Workstation, addresses};
    cards.show();
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(listed(cards.list(), "NAZEVPODNI"), QStringList({"Karta z pokladny", QString::fromUtf8("Novák stavebniny")}));
    // columnOf returns -1 when the list has no such column.
    EXPECT_EQ(cards.list().columnOf("SUMAKC"), -1);
    select(cards, 12);
    press(&cards, "ButtonOpravit");
    retype(&cards, "DBEdit10", "7");
    press(&cards, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(query("select SLEVA from zakarty where id = 12").number(0, 0), 7);
    // Where the table has it, the list shows it.
    EXPECT_GE(window.list().columnOf("SUMAKC"), 0);
}

TEST_F(CardsTest, ADiscountAbove100PercentIsRefusedAtItsField) {
    const QStringList before = row("zakarty", 12);
    writeEdited(window, 12, "ButtonOpravit", "DBEdit10", "150");
    // The refusal names the typed value and the allowed range, and focus goes back to the discount
    // field; the row must stay exactly as it was.
    EXPECT_EQ(prompter.lastText(), QString::fromUtf8("Sleva 150 % není možná: sleva je od 0 do 100 %."));
    EXPECT_EQ(window.focusWidget(), child(&window, "DBEdit10"));
    EXPECT_EQ(row("zakarty", 12), before);
    // 100 is the upper bound and is accepted.
    retype(&window, "DBEdit10", "100");
    press(&window, "Button4");
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(query("select SLEVA from zakarty where id = 12").number(0, 0), 100);
}

TEST_F(CardsTest, AnOldCardWithoutANumberGetsItsOwnNotTheLastInsertedOne) {
    // The connection's last generated id belongs to another card.
    exec("INSERT INTO zakarty (CISLOKARTY, NAZEVPODNI) VALUES ('POKLADNA7', 'Jiná karta')");
    // LAST_INSERT_ID now refers to the 'Jiná karta' row, so a window that numbered card 40 from it
    // would give card 40 the wrong number and could touch that row.
    const qint64 other = query("select LAST_INSERT_ID()").integer(0, 0);
    select(window, 40);
    press(&window, "ButtonOpravit");
    press(&window, "Button4");
    EXPECT_EQ(query("select CISLOKARTY from zakarty where id = 40").text(0, 0), "20900040");
    EXPECT_EQ(query(QStringLiteral("select CISLOKARTY from zakarty where id = %1").arg(other)).text(0, 0), "POKLADNA7");
}

TEST_F(CardsTest, ANumberedCardKeepsItsNumberWhenChangedOrMadeInvalid) {
    QStringList expected = row("zakarty", 12);
    // Opens and leaves the first card so that the second opening, of card 12, starts from a window
    // that has already been used.
    doubleClickCurrent(&window); // the list starts on "Karta z pokladny"
    press(&window, "Button5");
    select(window, 12);
    doubleClickCurrent(&window);
    ASSERT_TRUE(panelShown(&window));
    EXPECT_EQ(child(&window, "suiDBEdit1")->text(), "20900012");
    // The discount is typed with a decimal comma and is stored as 7.5.
    retype(&window, "DBEdit10", "7,5");
    auto* valid = child<QComboBox>(&window, "suiDBComboBox1");
    valid->setCurrentIndex(1);
    // Setting the index alone emits no textActivated, so the signal is emitted by hand, as a
    // user's pick would do.
    emit valid->textActivated(valid->currentText());
    press(&window, "Button4");
    // Only the validity (column 2) and the discount (column 6) may change; the card number and
    // every other column must come back as they were.
    expected[2] = "N";
    expected[6] = "7.5";
    EXPECT_EQ(row("zakarty", 12), expected);
}

TEST_F(CardsTest, CardsBeyondFiveDigitsOfIdAreRefusedAndNothingIsWritten) {
    // The next id becomes 100000, one more than the five digits a card number holds.
    exec("ALTER TABLE zakarty AUTO_INCREMENT = 100000");
    press(&window, "Button2");
    test::typeText(child(&window, "DBEdit8"), "Nikdo");
    press(&window, "Button4");
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].caption, QString::fromUtf8("Seznam zákaznických karet"));
    EXPECT_EQ(prompter.asked[0].icon, common::MessageIcon::Stop);
    EXPECT_TRUE(prompter.lastText().contains("99999"));
    EXPECT_TRUE(panelShown(&window));
    EXPECT_EQ(count("select count(*) from zakarty"), 2);
    EXPECT_FALSE(db().inTransaction());

    // An old card of such an id without a number keeps its row as it was.
    exec("INSERT INTO zakarty (id, CISLOKARTY, NAZEVPODNI) VALUES (100001, '', 'Stará bez čísla')");
    const QStringList before = row("zakarty", 100001);
    // Reloads the list so that the row inserted directly becomes selectable.
    window.FormShow();
    select(window, 100001);
    press(&window, "ButtonOpravit");
    press(&window, "Button4");
    // Writing the old card is refused with a second prompt, so its blank number is not filled in.
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(row("zakarty", 100001), before);
}

// The bar widths in modules, from the left: bars and spaces alternating.
QList<int> moduleWidths(QList<QRectF> bars, double module) {
    // Bars may come in any order; sorting by left edge makes the widths follow the symbol from
    // left to right.
    std::sort(bars.begin(), bars.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    QList<int> widths;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        // The gap between this bar and the previous one is a space. Example: bars at 0–2 and 3–4
        // with a module of 1 give the widths 2, 1, 1.
        if (i > 0) widths << qRound((bars[i].left() - bars[i - 1].right()) / module);
        widths << qRound(bars[i].width() / module);
    }
    return widths;
}

TEST_F(CardsTest, TiskPrintsTheSelectedCardWithItsNumberAsCode128C) {
    const qint64 id = addCard(QString::fromUtf8("Žofie Nováčková"));
    QList<reporting::PreparedPage> pages;
    window.report().setPreview([&](const reporting::PreparedReport& report, QWidget*) {
        pages = report.pages;
        reporting::writePdf(report, "card.pdf");
    });
    select(window, id);
    press(&window, "suiButton1");
    ASSERT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    ASSERT_EQ(pages.size(), 1);
    const reporting::PreparedPage& page = pages.first();
    // Page size is in 96-dpi pixels, converted to millimetres: an 80 × 50 mm card.
    EXPECT_NEAR(page.size.width() / 96 * 25.4, 80, 0.5);
    EXPECT_NEAR(page.size.height() / 96 * 25.4, 50, 0.5);
    const QString text = test::pdfText("card.pdf");
    EXPECT_TRUE(text.contains(QString::fromUtf8("Žofie Nováčková"))) << text.toStdString();
    EXPECT_TRUE(text.contains("20900041")) << text.toStdString();
    // The other fixture card's name must not appear, so only the selected card is printed.
    EXPECT_FALSE(text.contains(QString::fromUtf8("Novák"))) << "only the selected card";

    const auto barcode = std::find_if(page.items.cbegin(), page.items.cend(),
                                      [](const reporting::PreparedItem& i) { return i.kind == reporting::PreparedItem::Kind::Barcode; });
    ASSERT_NE(barcode, page.items.cend());
    ASSERT_FALSE(barcode->extras().bars.isEmpty());

    // A fresh symbol of the number: the printed bars are the same, module for module.
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128;
    const QByteArray number("20900041");
    // Zint returns codes below ZINT_ERROR for success or warnings.
    ASSERT_LT(ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(number.constData()), int(number.size())), ZINT_ERROR);
    // Builds the vector form, whose rectangles are the bars.
    ASSERT_LT(ZBarcode_Buffer_Vector(s, 0), ZINT_ERROR);
    QList<QRectF> fresh;
    // Sentinels for the leftmost and rightmost bar edges, narrowed by the loop below.
    double freshLeft = 1e9, freshRight = 0;
    for (zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        fresh << QRectF(r->x, r->y, r->width, r->height);
        freshLeft = std::min<double>(freshLeft, r->x);
        freshRight = std::max<double>(freshRight, r->x + r->width);
    }
    ZBarcode_Delete(s);
    double left = 1e9, right = 0;
    for (const QRectF& b : barcode->extras().bars) left = std::min(left, b.left()), right = std::max(right, b.right());
    // Start C, 4 pairs of digits, the check character and the stop: 79 modules.
    const QList<int> printed = moduleWidths(barcode->extras().bars, (right - left) / 79);
    EXPECT_EQ(printed, moduleWidths(fresh, (freshRight - freshLeft) / 79));
    // Start C is the bar, space and bar pattern 2 1 1 2 3 2.
    EXPECT_EQ(printed.mid(0, 6), QList<int>({2, 1, 1, 2, 3, 2})) << "starts with Start C";
    // Ten modules of quiet zone on either side, inside the card.
    const double module = (right - left) / 79;
    EXPECT_GE(barcode->rect.left() + left, 10 * module);
    EXPECT_LE(barcode->rect.left() + right + 10 * module, page.size.width());
}

} // namespace
