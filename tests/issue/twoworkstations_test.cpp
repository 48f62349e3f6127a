/*
 * Exercises the document editor and invoice generation when two workstations touch one document at
 * once, and saves that meet a killed connection, a lost answer or a held lock. TwoWorkstationsTest
 * seeds document 3241005 with one line STARA and an empty CISLOFAKT. It opens a second connection,
 * `other`, that acts as workstation "02", and invoiceOnOther builds an InvoiceRequest on it. The
 * EditorTest cases route their editor's connection through a LoopbackProxy via openThrough, so a
 * test can lose the answer to a chosen statement. The tests check the prompt text, whether the
 * editor stays open, and what is stored.
 */
#include "editorfixture.h"

#include "invoicing/invoicebuilder.h"
#include "invoicing/invoicegeneration.h"
#include "support/loopbackproxy.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QThread>

using namespace dorvik;
using test::EditorTest;

namespace {

// The connection reaches the test server through the relay.
void openThrough(db::Connection& connection, const test::LoopbackProxy& proxy) {
    // Only the port changes: the relay listens on its own port and passes traffic on to the test
    // server, which lets proxy.loseAnswerTo act on this connection alone.
    db::ConnectionSettings s = test::testServerSettings();
    s.port = proxy.port();
    connection.setSettings(s);
    connection.open();
}

// Another workstation of the shop: its own connection and workstation number.
class TwoWorkstationsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // fakt is emptied so the counts of distinct invoice numbers start from zero in every test.
        resetTables({"fakt"});
        // `other` connects straight to the test server, with no relay, so nothing done to a proxy
        // affects it.
        other.setSettings(test::testServerSettings());
        other.open();
        otherSettings.workstation = QStringLiteral("02");
        // The seeded document has an empty CISLOFAKT, so it can still be invoiced, and a single
        // line STARA that the checks compare against.
        exec("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM, ICO, CISLOFAKT) VALUES (3241005, '1', '2024-05-02 10:00:00',"
             " '12345678', '')");
        exec("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, MNOZ, PC, PCR, DPH) VALUES (3241005, '1', 'STARA', 1, 5, 5, 21)");
    }
    // The other workstation makes the document's invoice.
    qint64 invoiceOnOther() {
        invoicing::InvoiceRequest r;
        r.workstation = otherSettings.workstation;
        r.documentText = QStringLiteral("3241005");
        // The header is read through `other` at call time, so the request sees whatever the other
        // workstation's connection sees at that moment.
        r.document = invoicing::DocumentHeader::fromRow(other.query(invoicing::documentHeaderSql(r.documentText)), 0);
        r.plneni = r.document.datum;
        r.vystaveni = r.splatnost = QDate(2024, 5, 3);
        r.uhrada = QStringLiteral("Hotově");
        r.settingsPath = QStringLiteral("/nonexistent/velmo.ini");
        // Returns the new invoice number; a refusal arrives as an invoicing::InvoiceRefused
        // exception rather than a return value.
        return invoicing::generateInvoice(other, r);
    }
    QStringList storedLines() {
        QStringList items;
        // Ordering by JKPOV fixes the list order, so {"HREBIK", "STARA"} compares equal regardless
        // of insertion order.
        const db::ResultSet r = query("select JKPOV from dlrad where CISLODOKLA=3241005 order by JKPOV");
        for (int i = 0; i < r.rowCount(); ++i) items << r.text(i, 0);
        return items;
    }

    db::Connection other;
    common::StartupSettings otherSettings;
};

TEST_F(TwoWorkstationsTest, ACorrectionSavedAfterTheOtherInvoicedTheDocumentWritesNothing) {
    auto w = openEditor(u'O', 3241005);
    addLine(w.get(), "7", "1");
    // The invoice is made after the line was typed but before the save, so the editor is working
    // from a document that has changed underneath it.
    const qint64 invoice = invoiceOnOther();
    press(w.get(), "Button9");
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("mezitím změnila jiná stanice"))) << prompter.lastText().toStdString();
    // The editor stays open after the refusal, so the line typed in it is not lost.
    EXPECT_TRUE(w->isVisible());
    // CISLOFAKT still holds the other workstation's number and the lines are unchanged, so the
    // refused save wrote nothing at all.
    EXPECT_EQ(query("select CISLOFAKT from dl where CISLODOKLA=3241005").text(0, 0), QString::number(invoice));
    EXPECT_EQ(storedLines(), QStringList({"STARA"}));
    // The document keeps its one invoice: another one is refused.
    EXPECT_THROW(invoiceOnOther(), invoicing::InvoiceRefused);
    // Even after the refused second attempt, fakt holds a single invoice number.
    EXPECT_EQ(count("select count(distinct CFAKT) from fakt"), 1);
}

TEST_F(TwoWorkstationsTest, OfTwoCorrectionsTheLaterIsRefusedAndTheEarlierKept) {
    auto mine = openEditor(u'O', 3241005);
    // Both editors open the same document before either saves, so each starts from the same stored
    // state.
    auto theirs = openEditorOn(other, otherSettings, u'O', 3241005);
    addLine(theirs.get(), "7", "1");
    press(theirs.get(), "Button9");
    // The first save goes through and closes that editor.
    EXPECT_FALSE(theirs->isVisible());
    // Makes `mine` the active window again before typing into it, since the other editor was the
    // active one until now.
    QApplication::setActiveWindow(mine.get());
    addLine(mine.get(), "2345", "2");
    press(mine.get(), "Button9");
    EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("mezitím změnila jiná stanice")));
    EXPECT_TRUE(mine->isVisible());
    // Only theirs was stored: their HREBIK line beside the original STARA, while mine's line is
    // absent.
    EXPECT_EQ(storedLines(), QStringList({"HREBIK", "STARA"}));
}

TEST_F(TwoWorkstationsTest, TwoWorkstationsInvoicingOneDocumentAtOnceMakeOneInvoice) {
    // Each thread writes only its own Outcome; a refused run leaves number at 0 and fills refusal.
    struct Outcome {
        qint64 number = 0;
        QString refusal;
    } outcomes[2];
    // A third connection, because the two threads must not share one; `other` belongs to thread a
    // and `second` to thread b.
    db::Connection second;
    second.setSettings(test::testServerSettings());
    second.open();
    invoicing::InvoiceRequest r;
    r.documentText = QStringLiteral("3241005");
    r.document = invoicing::DocumentHeader::fromRow(query(invoicing::documentHeaderSql(r.documentText)), 0);
    r.plneni = r.document.datum;
    r.vystaveni = r.splatnost = QDate(2024, 5, 3);
    r.settingsPath = QStringLiteral("/nonexistent/velmo.ini");
    const auto run = [&](db::Connection& c, const QString& pc, Outcome& o) {
        // Each thread works on its own copy of the request, so the two differ only in the
        // workstation.
        invoicing::InvoiceRequest mine = r;
        mine.workstation = pc;
        try {
            o.number = invoicing::generateInvoice(c, mine);
        } catch (const invoicing::InvoiceRefused& e) {
            o.refusal = e.text();
        }
    };
    std::thread a([&] { run(other, "02", outcomes[0]); });
    std::thread b([&] { run(second, "03", outcomes[1]); });
    a.join();
    b.join();
    // Each bool counts as 0 or 1, so the sum is 1 exactly when one run got a number and the other
    // did not.
    EXPECT_EQ((outcomes[0].number > 0) + (outcomes[1].number > 0), 1);
    // The refusals are concatenated because which thread loses varies between runs; the winner's
    // refusal is empty and adds nothing.
    EXPECT_TRUE((outcomes[0].refusal + outcomes[1].refusal).contains(QString::fromUtf8("už má fakturu")));
    EXPECT_EQ(count("select count(distinct CFAKT) from fakt"), 1);
    // Its own invoice is still rewritten under the same number.
    const qint64 number = outcomes[0].number + outcomes[1].number;
    r.existingNumber = number;
    r.workstation = QStringLiteral("02");
    // With existingNumber set, the invoice is made again through `other` as "02" and keeps the
    // same number, whichever thread won the race.
    EXPECT_EQ(invoicing::generateInvoice(other, r), number);
}

TEST_F(EditorTest, AConnectionKilledJustBeforeUlozitStillSaves) {
    auto w = openEditor();
    addLine(w.get(), "7", "1");
    // A connection is killed on its own server.
    db::Connection other;
    other.setSettings(db().settings());
    other.open();
    // KILL ends, on the server, the thread behind the editor's own connection (db().threadId());
    // the editor itself gets no notice of this.
    other.execute(QStringLiteral("KILL %1").arg(db().threadId()));
    // The pause gives the kill time to take effect before the save starts.
    QThread::msleep(100);
    press(w.get(), "Button9");
    // A closed editor means the save went through, even though its connection had been killed just
    // before.
    EXPECT_FALSE(w->isVisible()) << prompter.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from dlrad where CISLODOKLA=%1 and JKPOV='HREBIK'").arg(w->documentNumber())), 1);
}

TEST_F(EditorTest, ASaveWhoseCommitAnswerIsLostIsToldAsItEnded) {
    struct Case {
        bool reachesServer;
        const char* told;
        bool saved;
    };
    // Both cases lose the answer to COMMIT; reachesServer selects which of the two outcomes is set
    // up, and the table gives the prompt text, and whether a row ends in dl, for each.
    const Case cases[] = {{true, "doklad 3241001 ale byl uložen", true}, {false, "Doklad nebyl uložen", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.told);
        // The tables are reset for each case, so count(*) from dl counts only that case's save.
        resetTables({"dl", "dlrad"});
        // Each case gets a fresh relay and connection, so a lost answer in one case cannot carry
        // over into the next.
        test::LoopbackProxy proxy(test::testServerSettings().port);
        db::Connection relayed;
        openThrough(relayed, proxy);
        auto w = openEditorOn(relayed, settings, u'N', 0);
        addLine(w.get(), "7", "1");
        // The date is set explicitly before the save.
        w->findChild<QDateEdit*>("DBDateEdit1")->setDate(QDate(2024, 6, 1));
        proxy.loseAnswerTo("COMMIT", k.reachesServer);
        press(w.get(), "Button9");
        EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8(k.told))) << prompter.lastText().toStdString();
        EXPECT_EQ(count("select count(*) from dl"), k.saved ? 1 : 0);
        // The editor closes only when the document was saved; otherwise it stays open with its
        // content.
        EXPECT_EQ(w->isVisible(), !k.saved);
        // A saved case has a closed editor, so there is nothing left to retry.
        if (k.saved) continue;
        // Nothing was written and nothing typed is lost: the same save goes through now.
        EXPECT_TRUE(child<QPushButton>(w.get(), "Button9")->isEnabled());
        press(w.get(), "Button9");
        EXPECT_FALSE(w->isVisible());
        // The retry stores the document under 3241001, the same number the saved case reports in
        // its prompt.
        EXPECT_EQ(w->documentNumber(), 3241001);
        EXPECT_EQ(count("select count(*) from dlrad where CISLODOKLA=3241001 and JKPOV='HREBIK'"), 1);
    }
}

TEST_F(EditorTest, ASaveRolledBackKeepsTheDocumentInTheEditorForTheNextUlozit) {
    enum class Failure { LockHeldElsewhere, LinkLostOnAStatement };
    // Both failure kinds must end the same way: prompt, nothing stored, editor kept, then a retry
    // that succeeds.
    for (const Failure failure : {Failure::LockHeldElsewhere, Failure::LinkLostOnAStatement}) {
        SCOPED_TRACE(failure == Failure::LockHeldElsewhere ? "lock held elsewhere" : "link lost on a statement");
        resetTables({"dl", "dlrad"});
        // One server for both workstations: on a cluster a lock held on another node does not hold this one.
        const db::ConnectionSettings server = test::testServerSettings();
        test::LoopbackProxy proxy(server.port);
        db::Connection relayed;
        openThrough(relayed, proxy);
        auto w = openEditorOn(relayed, settings, u'N', 0);
        QLineEdit* ico = child(w.get(), "EditICO");
        ico->setFocus();
        // The ICO is typed and left with Tab; the partner name it brings in is checked after the
        // failure.
        QTest::keyClicks(ico, "12345678");
        QTest::keyClick(ico, Qt::Key_Tab);
        addLine(w.get(), "7", "2");
        addLine(w.get(), "2345", "3");
        w->findChild<QDateEdit*>("DBDateEdit1")->setDate(QDate(2024, 6, 1));

        // Another workstation's save of the series holds its row past this save's patience,
        // or the link drops while the lines go out.
        db::Connection other;
        other.setSettings(server);
        other.open();
        if (failure == Failure::LockHeldElsewhere) {
            // Only the relayed session waits just one second for a lock, so its save gives up soon
            // while `other` holds the row.
            relayed.execute("SET SESSION innodb_lock_wait_timeout = 1");
            other.execute("START TRANSACTION");
            // The open transaction keeps its lock on the 'dl.1.3' row of cislovani until the
            // ROLLBACK further down.
            other.execute("INSERT INTO cislovani (RADA, ZAPISU) VALUES ('dl.1.3', 1) ON DUPLICATE KEY UPDATE ZAPISU = ZAPISU + 1");
        } else {
            // In the second case the answer to the lines' insert is lost instead, so the link
            // fails partway through the save.
            proxy.loseAnswerTo("insert into dlrad");
        }
        press(w.get(), "Button9");
        // Both failures give the same prompt: it starts with "Doklad nebyl uložen" and contains
        // "znovu".
        EXPECT_TRUE(prompter.lastText().startsWith(QString::fromUtf8("Doklad nebyl uložen")))
            << prompter.lastText().toStdString();
        EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8("znovu"))) << prompter.lastText().toStdString();
        // Neither dl nor dlrad holds anything, so no partial document remains after the failed
        // save.
        EXPECT_EQ(count("select count(*) from dl"), 0);
        EXPECT_EQ(count("select count(*) from dlrad"), 0);
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(child<QPushButton>(w.get(), "Button9")->isEnabled());
        // The grid still holds both typed lines, and the partner name taken from the ICO is still
        // shown, so the retry saves the same document.
        EXPECT_EQ(child<QAbstractItemView>(w.get(), "DBGrid1")->model()->rowCount(), 2);
        EXPECT_EQ(text(w.get(), "DBEdit8"), QString::fromUtf8("Stavebniny s.r.o."));
        // Releases the series lock so the retry can take it; in the link case no lock is held.
        if (failure == Failure::LockHeldElsewhere) other.execute("ROLLBACK");

        press(w.get(), "Button9");
        EXPECT_FALSE(w->isVisible()) << prompter.lastText().toStdString();
        // The retry gets 3241001, the same number it would have had if the first save had gone
        // through.
        EXPECT_EQ(w->documentNumber(), 3241001);
        EXPECT_EQ(count("select count(*) from dl where CISLODOKLA=3241001 and ICO='12345678'"), 1);
        EXPECT_EQ(count("select count(*) from dlrad where CISLODOKLA=3241001"), 2);
    }
}

TEST_F(EditorTest, CharactersTheDatabaseCannotHoldAreRefusedWhereTyped) {
    auto w = openEditor();
    // suiDBEdit2 is the field stored in dl.TEXT1, as the final check shows.
    QLineEdit* text = child(w.get(), "suiDBEdit2");
    text->setFocus();
    // The Czech word is accepted, which sets the baseline text the refusals must leave untouched.
    type(text, QString::fromUtf8("Děkujeme"));
    for (const char* foreign : {"😀", "日", "Д"}) {
        SCOPED_TRACE(foreign);
        // One key, as a keyboard or input method gives it (an emoji is two UTF-16 units).
        QTest::sendKeyEvent(QTest::Press, text, Qt::Key_unknown, QString::fromUtf8(foreign), Qt::NoModifier);
        // Lets the key event and its refusal be handled before the text is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(text->text(), QString::fromUtf8("Děkujeme"));
        // The prompt names the refused character, and the field's text stays as it was.
        EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8(foreign))) << prompter.lastText().toStdString();
    }
    addLine(w.get(), "7", "1");
    press(w.get(), "Button9");
    // Only the accepted text reaches TEXT1.
    EXPECT_EQ(query("select TEXT1 from dl").text(0, 0), QString::fromUtf8("Děkujeme"));
}

TEST_F(EditorTest, NanAndInfAreNoQuantities) {
    auto w = openEditor();
    for (const char* notANumber : {"nan", "inf"}) {
        SCOPED_TRACE(notANumber);
        // "nan" and "inf" are rejected as quantities with the exact message asserted below.
        addLine(w.get(), "7", notANumber);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("'%1' není platné číslo").arg(notANumber));
        // Button5 drops the refused line before the next value is tried.
        press(w.get(), "Button5");
    }
    // The scratch lines table tmp01dlrad ends empty, so neither value was kept as a line.
    EXPECT_EQ(count("select count(*) from tmp01dlrad"), 0);
}

} // namespace
