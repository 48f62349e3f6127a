/*
 * Tests the TFadre window over table adresar and the TFzakazky window over zakazky. Each fixture
 * seeds rows and shows its window, and the tests press buttons by object name. They then compare
 * rows read with row() or count() before and after, and check the prompts recorded by the
 * prompter. Concurrent use is exercised with a second connection and window, and server failover
 * with a LoopbackProxy that is destroyed during an edit.
 */
#include "masterdatafixture.h"
#include "masterdata/tfadre.h"
#include "masterdata/tfzakazky.h"
#include "text/cp1250.h"
#include "support/loopbackproxy.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>

using namespace dorvik;
using masterdata::TFadre;
using masterdata::TFzakazky;

namespace {

class AddressBookTest : public test::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        resetTables({"adresar"});
        // Row 5 has every column filled, including KONTAKT and POZNAMKA, so writes can be checked
        // for keeping columns the edit does not show.
        exec("INSERT INTO adresar (id, ICO, NAZEVPODNI, SIDLO, TELEFON, KOD_PLATCE, EMAILOBJ, SLEVA, KONTAKT, POZNAMKA) VALUES"
             " (5, '45274649', 'Novák stavebniny', 'Brno', '541 000 111', 'CZ45274649', 'obj@novak.cz', 2.5, 'p. Novák', 'platí včas'),"
             " (9, '26185610', 'Dvořák a syn', 'Praha', '', '', '', 0, '', '')");
        window.show();
    }

    TFadre window{db(), test::Workstation};
};

TEST_F(AddressBookTest, AddAndWriteWithNothingTypedStoresAnEmptyPartnerUnderANewId) {
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(listed(window.list(), "NAZEVPODNI"), QStringList({QString::fromUtf8("Dvořák a syn"), QString::fromUtf8("Novák stavebniny")}));
    press(&window, "Button2");
    EXPECT_TRUE(panelShown(&window));
    EXPECT_EQ(window.focusWidget(), child(&window, "EditICO"));
    press(&window, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(panelShown(&window));
    // The empty write still adds a row: 2 seeded rows plus 1 makes 3.
    EXPECT_EQ(count("select count(*) from adresar"), 3);
    const qint64 id = query("select max(id) from adresar").integer(0, 0);
    // The new id comes after the highest seeded id, 9.
    EXPECT_GT(id, 9);
    EXPECT_EQ(row("adresar", id), QStringList({QString::number(id), "", "", "", "", "", "", "", "", "", "0", "", ""}));
    // The new partner is the current row of the refreshed list.
    EXPECT_EQ(currentText(window.list(), "id"), QString::number(id));
}

TEST_F(AddressBookTest, EditAndWriteWithoutChangesKeepsTheIdAndEveryColumn) {
    const QStringList before = row("adresar", 5);
    select(window, 5);
    press(&window, "Button3");
    EXPECT_EQ(child(&window, "DBEdit8")->text(), QString::fromUtf8("Novák stavebniny"));
    EXPECT_EQ(child(&window, "suiDBEdit3")->text(), "2,5");
    press(&window, "Button4");
    // A write without changes leaves every column of the row as it was.
    EXPECT_EQ(row("adresar", 5), before);
    EXPECT_EQ(count("select count(*) from adresar"), 2);
}

TEST_F(AddressBookTest, TypedTextsAreStoredByteForByteAndHiddenColumnsStay) {
    select(window, 5);
    press(&window, "Button3");
    // Quotes, a backslash and Czech letters test that the text reaches the column unaltered.
    const QString name = QString::fromUtf8("O'Brien \\ \"Žluťoučký kůň\" ĚŠČŘŽÝÁÍÉ");
    retype(&window, "DBEdit8", name);
    retype(&window, "DBEdit7", QString::fromUtf8("Úvoz 7\\"));
    retype(&window, "suiDBEdit3", "12,75");
    press(&window, "Button4");
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    const db::ResultSet r = query("select NAZEVPODNI, HEX(NAZEVPODNI) h, ULICECISLO, SLEVA, KONTAKT, POZNAMKA from adresar where id = 5");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, "NAZEVPODNI"), name);
    // The stored bytes, read back with HEX, equal the CP1250 encoding of the typed name.
    EXPECT_EQ(QByteArray::fromHex(r.text(0, "h").toLatin1()), text::toCp1250(name));
    EXPECT_EQ(r.text(0, "ULICECISLO"), QString::fromUtf8("Úvoz 7\\"));
    EXPECT_DOUBLE_EQ(r.number(0, "SLEVA"), 12.75);
    // KONTAKT and POZNAMKA keep their seeded values after an edit of other fields.
    EXPECT_EQ(r.text(0, "KONTAKT"), QString::fromUtf8("p. Novák"));
    EXPECT_EQ(r.text(0, "POZNAMKA"), QString::fromUtf8("platí včas"));
}

TEST_F(AddressBookTest, ADiscountThatIsNoNumberIsRefusedAndTheEditStaysOpen) {
    const QStringList before = row("adresar", 5);
    select(window, 5);
    press(&window, "Button3");
    // Each value is refused with a prompt naming it, the panel stays open and the row is
    // unchanged.
    for (const char* bad : {"abc", "nan", "inf"}) {
        retype(&window, "suiDBEdit3", bad);
        press(&window, "Button4");
        EXPECT_TRUE(prompter.lastText().contains(QLatin1String(bad))) << bad;
        EXPECT_TRUE(panelShown(&window));
        EXPECT_EQ(row("adresar", 5), before);
    }
    // Once a valid number is entered, the same open edit can be written.
    retype(&window, "suiDBEdit3", "3");
    press(&window, "Button4");
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(query("select SLEVA from adresar where id = 5").number(0, 0), 3);
}

// An IČO of eight characters is checked; the short internal ones and foreign ones are kept.
TEST_F(AddressBookTest, AnEightCharacterIcoWithoutItsCheckDigitIsRefusedAtItsField) {
    const QStringList before = row("adresar", 5);
    writeEdited(window, 5, "Button3", "EditICO", "ABC12345");
    EXPECT_TRUE(prompter.lastText().startsWith(QString::fromUtf8("IČO ABC12345 není platné"))) << prompter.lastText().toStdString();
    EXPECT_TRUE(panelShown(&window));
    // Focus returns to EditICO, the field that was refused.
    EXPECT_EQ(window.focusWidget(), child(&window, "EditICO"));
    EXPECT_EQ(row("adresar", 5), before);
    // A short code, a longer one and a valid eight-digit IČO are all stored as typed.
    for (const char* kept : {"A01", "CZ699001234", "25614975"}) {
        SCOPED_TRACE(kept);
        writeEdited(window, 5, "Button3", "EditICO", kept);
        EXPECT_FALSE(panelShown(&window));
        EXPECT_EQ(query("select ICO from adresar where id = 5").text(0, 0), kept);
    }
}

TEST_F(AddressBookTest, BackWritesNothing) {
    const QStringList before = row("adresar", 5);
    select(window, 5);
    press(&window, "Button3");
    retype(&window, "DBEdit8", "Jiné jméno");
    press(&window, "Button5");
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(row("adresar", 5), before);
    // A later write without an open edit does nothing either.
    window.Button4Click();
    EXPECT_EQ(row("adresar", 5), before);
}

TEST_F(AddressBookTest, AnEditWhoseConnectionWasOpenedAgainOnAnotherServerWritesNothing) {
    // The workstation reaches the database through its first server and has a further one.
    auto first = std::make_unique<test::LoopbackProxy>(test::testServerSettings().port);
    db::Connection workstation;
    workstation.setSettings(test::withFurtherServer(first->port(), db().settings()));
    workstation.open();
    TFadre w{workstation, test::Workstation};
    w.show();
    const QStringList before = row("adresar", 5);
    select(w, 5);
    press(&w, "Button3");
    retype(&w, "DBEdit8", QString::fromUtf8("Jiný název"));

    // The first server goes: "Zapsat" finds the connection on the other one, without the copy.
    first.reset();
    press(&w, "Button4");
    // The write is refused with a prompt containing "obnoveno na jiném serveru", the panel stays
    // open, and no row is added or changed.
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("obnoveno na jiném serveru"))) << prompter.lastText().toStdString();
    EXPECT_TRUE(panelShown(&w));
    EXPECT_EQ(row("adresar", 5), before);
    EXPECT_EQ(count("select count(*) from adresar"), 2);
}

TEST_F(AddressBookTest, DeleteAsksAndOnlyZrusitDeletes) {
    select(window, 5);
    // Answer index 1 is "Ne", so the first press deletes nothing.
    prompter.answer(1);
    press(&window, "suiButton1");
    ASSERT_EQ(prompter.asked.size(), 1);
    const common::MessageRequest& asked = prompter.asked.first();
    EXPECT_EQ(asked.caption, QString::fromUtf8("Příjem vnitro"));
    EXPECT_EQ(asked.text, QString::fromUtf8("Opravdu zrušit adresu?"));
    EXPECT_EQ(asked.buttons, QStringList({QString::fromUtf8("Zrušit"), "Ne"}));
    // The question carries its caption, text, the buttons Zrušit and Ne in that order, and a
    // question icon.
    EXPECT_EQ(asked.icon, common::MessageIcon::Question);
    EXPECT_EQ(count("select count(*) from adresar where id = 5"), 1);
    press(&window, "suiButton1");
    // The second press removes the row, and the list then shows only id 9.
    EXPECT_EQ(count("select count(*) from adresar where id = 5"), 0);
    EXPECT_EQ(listed(window.list(), "id"), QStringList({"9"}));
}

TEST_F(AddressBookTest, AFailingInsertLeavesThePartnerInPlaceAndTheEditOpen) {
    const QStringList before = row("adresar", 5);
    select(window, 5);
    press(&window, "Button3");
    retype(&window, "DBEdit10", "Olomouc");
    {
        // Inserts into adresar are refused only inside this block, so the same write made after it
        // succeeds.
        RefusedInserts refused(*this, "adresar");
        press(&window, "Button4");
        EXPECT_EQ(prompter.lastText(), "insert refused");
        EXPECT_EQ(row("adresar", 5), before);
        EXPECT_TRUE(panelShown(&window));
        // No transaction is left open after the failed write.
        EXPECT_FALSE(db().inTransaction());
    }
    press(&window, "Button4");
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(query("select SIDLO from adresar where id = 5").text(0, 0), "Olomouc");
}

TEST_F(AddressBookTest, APartnerDeletedElsewhereIsNotOpenedAndLeavesTheList) {
    select(window, 5);
    // The row is deleted directly in the database, behind the window's back.
    exec("DELETE FROM adresar WHERE id = 5");
    press(&window, "Button3");
    // No prompt is shown; the edit simply does not open and the stale row leaves the list.
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(listed(window.list(), "id"), QStringList({"9"}));
}

// Two workstations open one partner: the one that writes second works from a copy that is no
// longer the stored row, and writing it would undo the other's change or bring back a deleted partner.
TEST_F(AddressBookTest, AnEditOfAPartnerAnotherWorkstationChangedOrDeletedMeanwhileWritesNothing) {
    db::Connection otherConnection;
    otherConnection.setSettings(db().settings());
    otherConnection.open();
    // A second window as workstation "95" on its own connection, so the two see each other's
    // changes only through the database.
    TFadre other{otherConnection, QStringLiteral("95")};
    other.show();
    const QString refusal = QString::fromUtf8("jiná stanice");

    select(window, 5);
    press(&window, "Button3");
    retype(&window, "DBEdit8", QString::fromUtf8("Novák a spol."));
    select(other, 5);
    press(&other, "Button3");
    retype(&other, "DBEdit10", "Olomouc");
    press(&other, "Button4");
    // The other workstation's write goes through first.
    EXPECT_FALSE(panelShown(&other));

    press(&window, "Button4");
    EXPECT_TRUE(prompter.lastText().contains(refusal)) << prompter.lastText().toStdString();
    EXPECT_TRUE(panelShown(&window));
    // SIDLO shows the other workstation's value; the refused name was not written over it.
    EXPECT_EQ(query("select NAZEVPODNI, SIDLO from adresar where id = 5").text(0, 1), "Olomouc");
    EXPECT_EQ(query("select NAZEVPODNI from adresar where id = 5").text(0, 0), QString::fromUtf8("Novák stavebniny"));
    // Opened again, the edit starts from the stored row and is written.
    press(&window, "Button5");
    press(&window, "Button3");
    retype(&window, "DBEdit8", QString::fromUtf8("Novák a spol."));
    press(&window, "Button4");
    EXPECT_FALSE(panelShown(&window));
    EXPECT_EQ(query("select NAZEVPODNI, SIDLO from adresar where id = 5").text(0, 0), QString::fromUtf8("Novák a spol."));
    EXPECT_EQ(query("select SIDLO from adresar where id = 5").text(0, 0), "Olomouc");

    // Deleted by the other workstation while open here: not brought back.
    const qsizetype asked = prompter.asked.size();
    select(window, 9);
    press(&window, "Button3");
    retype(&window, "DBEdit10", "Kolín");
    select(other, 9);
    // Index 0 answers "Zrušit", so the other window deletes id 9.
    prompter.answer(0);
    press(&other, "suiButton1");
    EXPECT_EQ(count("select count(*) from adresar where id = 9"), 0);
    press(&window, "Button4");
    // More than one prompt is added: the delete question plus the refusal of the write.
    EXPECT_GT(prompter.asked.size(), asked + 1);
    EXPECT_TRUE(prompter.lastText().contains(refusal)) << prompter.lastText().toStdString();
    EXPECT_EQ(count("select count(*) from adresar where id = 9"), 0);
    EXPECT_EQ(count("select count(*) from adresar"), 1);
}

TEST_F(AddressBookTest, DoubleClickDoesNothingAndClosingDropsTheScratchTable) {
    select(window, 5);
    doubleClickCurrent(&window);
    EXPECT_FALSE(panelShown(&window));
    press(&window, "Button3");
    // Opening the edit creates the scratch table tmp97adr, and Button1 closes the window and drops
    // it.
    EXPECT_TRUE(tableExists("tmp97adr"));
    press(&window, "Button1");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(tableExists("tmp97adr"));
}

class OrdersTest : public test::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        resetTables({"zakazky", "adresar"});
        // Three orders whose numbers are not in id order, so the list's sorting by ZAKAZKA can be
        // seen.
        exec("INSERT INTO zakazky (id, ZAKAZKA, ICO, NAZEVPODNI, POPIS, DATUMOD, DATUMDO) VALUES"
             " (3, 'Z-02', '45274649', 'Novák stavebniny', 'Střecha', '2026-01-05 08:30:00', '2026-06-30 17:00:00'),"
             " (4, 'Z-01', '45274649', 'Novák stavebniny', 'Sklep', '2026-02-01 00:00:00', '2026-03-01 00:00:00'),"
             " (7, 'A-10', '26185610', 'Dvořák a syn', 'Fasáda', '2026-03-01 00:00:00', '2026-12-31 00:00:00')");
        exec("INSERT INTO adresar (ICO, NAZEVPODNI) VALUES ('12345679', 'Stavby Kříž')");
        window.show();
    }

    TFzakazky window{db(), test::Workstation, addresses};
};

TEST_F(OrdersTest, ANewOrderNeedsItsNumberAndIsValidForTheWholeDay) {
    EXPECT_EQ(listed(window.list(), "ZAKAZKA"), QStringList({"A-10", "Z-01", "Z-02"}));
    press(&window, "Button2");
    EXPECT_EQ(window.focusWidget(), child(&window, "DBEdit10"));
    press(&window, "Button4");
    // An empty order number is refused with focus on DBEdit10, and no row is added.
    EXPECT_TRUE(prompter.lastText().startsWith(QString::fromUtf8("Zakázka č. není vyplněna"))) << prompter.lastText().toStdString();
    EXPECT_TRUE(panelShown(&window));
    EXPECT_EQ(window.focusWidget(), child(&window, "DBEdit10"));
    EXPECT_EQ(count("select count(*) from zakazky"), 3);
    test::typeText(child(&window, "DBEdit10"), "Z-01"); // duplicates are not checked
    press(&window, "Button4");
    // `id > 7` picks the new row; the comparisons are evaluated in SQL so they hold whatever
    // today's date is.
    const db::ResultSet r = query("select ZAKAZKA, DATUMOD = CURDATE() today, TIME(DATUMOD) fromtime, DATE(DATUMDO) = CURDATE() sameday,"
                                  " TIME(DATUMDO) totime from zakazky where id > 7");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, "ZAKAZKA"), "Z-01");
    EXPECT_EQ(r.integer(0, "today"), 1);
    EXPECT_EQ(r.text(0, "fromtime"), "00:00:00");
    EXPECT_EQ(r.integer(0, "sameday"), 1);
    // The new order runs from 00:00:00 to 23:59:59 today.
    EXPECT_EQ(r.text(0, "totime"), "23:59:59");
    EXPECT_EQ(count("select count(*) from zakazky where ZAKAZKA = 'Z-01'"), 2);
}

TEST_F(OrdersTest, ListColumnsShowTheirWholeContent) {
    exec("UPDATE zakazky SET DATUMDO = '2027-01-31 23:59:59', POPIS = 'Rekonstrukce střechy, klempířské prvky a okapy' WHERE id = 7");
    // A screen whose font is larger than the one the widths were chosen for.
    QFont larger = window.font();
    // A font 1.4 times larger, for example 10 pt becomes 14 pt; FormShow runs again so the column
    // widths are recomputed for it.
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    window.setFont(larger);
    window.FormShow();
    auto* grid = child<QTableView>(&window, "DBGrid1");
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex cell = grid->model()->index(r, c);
            // Every cell's size hint must fit within its column, so no content is cut off.
            EXPECT_LE(grid->sizeHintForIndex(cell).width(), grid->columnWidth(c)) << cell.data().toString().toStdString();
        }
}

TEST_F(OrdersTest, DoubleClickEditsAndAWriteWithoutChangesKeepsTheRow) {
    const QStringList before = row("zakazky", 3);
    select(window, 3);
    doubleClickCurrent(&window);
    ASSERT_TRUE(panelShown(&window));
    EXPECT_EQ(child(&window, "DBEdit10")->text(), "Z-02");
    EXPECT_EQ(child<QDateEdit>(&window, "DBDateEdit1")->date(), QDate(2026, 1, 5));
    press(&window, "Button4");
    // Opening by double-click and writing without changes leaves the row exactly as it was.
    EXPECT_EQ(row("zakazky", 3), before);
}

TEST_F(OrdersTest, AChangedDateKeepsItsTimeOfDay) {
    select(window, 3);
    press(&window, "ButtonOpravit");
    child<QDateEdit>(&window, "DBDateEdit2")->setDate(QDate(2026, 9, 30));
    press(&window, "Button4");
    // The date changes to 2026-09-30 while the time of day, 17:00:00, is kept.
    EXPECT_EQ(query("select DATUMDO from zakazky where id = 3").text(0, 0), "2026-09-30 17:00:00");
}

TEST_F(OrdersTest, NabidkaTakesTheCustomerAndLeavingThePickerChangesNothing) {
    press(&window, "Button2");
    test::typeText(child(&window, "DBEdit10"), "N-1");
    // whenModal handles the next modal dialog; Button2Click leaves the picker, and EditICO stays
    // empty.
    whenModal([&](QWidget*) { addresses.Button2Click(); });
    press(&window, "Button6");
    EXPECT_EQ(child(&window, "EditICO")->text(), "");
    // Button1Click takes the current partner, the one row seeded into adresar, so its ICO and name
    // are filled in.
    whenModal([&](QWidget*) { addresses.Button1Click(); });
    press(&window, "Button6");
    EXPECT_EQ(child(&window, "EditICO")->text(), "12345679");
    EXPECT_EQ(child(&window, "DBEdit8")->text(), QString::fromUtf8("Stavby Kříž"));
    press(&window, "Button4");
    EXPECT_EQ(query("select concat(ICO, '|', NAZEVPODNI, '|', ZAKAZKA) from zakazky where id > 7").text(0, 0),
              QString::fromUtf8("12345679|Stavby Kříž|N-1"));
}

TEST_F(OrdersTest, AFailingInsertLeavesTheOrderInPlaceAndClosingKeepsTheScratchTable) {
    const QStringList before = row("zakazky", 4);
    select(window, 4);
    press(&window, "ButtonOpravit");
    retype(&window, "DBEdit7", "Sklep a garáž");
    {
        // Inserts into zakazky are refused only while `refused` is in scope.
        RefusedInserts refused(*this, "zakazky");
        press(&window, "Button4");
    }
    EXPECT_EQ(prompter.lastText(), "insert refused");
    EXPECT_EQ(row("zakazky", 4), before);
    press(&window, "Button5");
    press(&window, "Button1");
    // Unlike the address book, closing this window leaves its scratch table tmp97zak in place.
    EXPECT_TRUE(tableExists("tmp97zak"));
}

TEST_F(OrdersTest, ATitleClickSortsTheListAndOpensTheSearch) {
    bool searched = false;
    whenModal([&](QWidget* search) { searched = search->windowTitle() == "Hledat"; });
    QHeaderView* header = child<QTableView>(&window, "DBGrid1")->horizontalHeader();
    const int column = window.list().columnOf("POPIS");
    // The click lands 5 pixels into the POPIS section at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    EXPECT_TRUE(searched);
    // After the click the list is sorted by POPIS, and the modal search dialog titled "Hledat" has
    // been opened.
    EXPECT_EQ(listed(window.list(), "POPIS"), QStringList({QString::fromUtf8("Fasáda"), "Sklep", QString::fromUtf8("Střecha")}));
}

} // namespace
