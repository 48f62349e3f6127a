// Workstations on the three nodes of a Galera cluster (scripts/testdb with DORVIK_GALERA=1,
// DORVIK_GALERA_PORTS naming the nodes' ports). Skipped without a cluster.
#include "db/conflict.h"
#include "db/connection.h"
#include "db/savecheck.h"
#include "db/scriptrunner.h"
#include "db/sqltext.h"
#include "invoicing/invoicebuilder.h"
#include "invoicing/invoicegeneration.h"
#include "issue/documentsave.h"
#include "issue/issuesql.h"
#include "receipts/receiptsql.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace dorvik;

namespace {

QList<int> nodePorts() {
    QList<int> ports;
    // Items are split on commas with empty ones dropped; an item that is not a number becomes port
    // 0 through toInt.
    for (const QString& p : qEnvironmentVariable("DORVIK_GALERA_PORTS").split(u',', Qt::SkipEmptyParts)) ports << p.toInt();
    return ports;
}

// Index 0, 1, 2 is the cluster's node 1, 2, 3; at() needs three ports, which SetUp checks before
// any test body runs. Only host and port are set, everything else keeps its default.
db::ConnectionSettings node(int index) {
    db::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = nodePorts().at(index);
    return s;
}

// scripts/testdb node-stop N / node-start N on the test's cluster.
void testdb(const char* command, int node) {
    // The script path is fixed at compile time through DORVIK_SOURCE_DIR; QProcess::execute
    // returns the exit status, or a negative value when bash cannot start or crashes.
    const int status = QProcess::execute(QStringLiteral("bash"), {QStringLiteral(DORVIK_SOURCE_DIR "/scripts/testdb"),
                                                                 QLatin1String(command), QString::number(node)});
    // A fatal assertion in a helper only returns from the helper, so the calling test goes on
    // after a failed node command.
    ASSERT_EQ(status, 0) << command << " " << node;
}

// The editor's scratch tables of workstation `pc` holding a new document of cost centre 1
// dated 2024 with `lines` lines.
void prepare(db::Connection& c, const QString& pc, int lines) {
    // The scratch tables must exist before the inserts below fill them.
    for (const QString& sql : issue::newHeaderStatements(pc) + issue::newLinesStatements(pc)) c.execute(sql);
    c.execute(QStringLiteral("insert into tmp%1dl (STREDISKO, DATUM) values ('1', '2024-06-01 08:00:00')").arg(pc));
    // seq_1_to_N yields the rows 1..N, so a call with lines = 2 adds lines J1 and J2, each one
    // piece at 10 with 21 % tax.
    c.execute(QStringLiteral("insert into tmp%1dlrad (STREDISKO, JKPOV, NAZEV, MNOZ, PC, PCR, DPH)"
                             " select '1', concat('J', seq), 'Zboží', 1, 10, 10, 21 from seq_1_to_%2")
                  .arg(pc)
                  .arg(lines));
}

invoicing::InvoiceRequest invoiceRequest(db::Connection& c, const QString& pc, qint64 document, qint64 existing = 0) {
    invoicing::InvoiceRequest r;
    r.workstation = pc;
    r.documentText = QString::number(document);
    // The header is read on the same connection, so the document must already be stored and
    // visible there.
    r.document = invoicing::DocumentHeader::fromRow(c.query(invoicing::documentHeaderSql(r.documentText)), 0);
    r.plneni = r.document.datum;
    r.vystaveni = r.splatnost = QDate(2026, 6, 2);
    r.uhrada = QStringLiteral("Hotově");
    // 0 asks for a new invoice number; a non-zero value is the invoice to write again, which the
    // correction test expects to keep its number.
    r.existingNumber = existing;
    r.settingsPath = QStringLiteral("/nonexistent/velmo.ini");
    return r;
}

// Runs `work(w)` for workstations 0 and 1 on nodes 1 and 2 at once, `rounds` times, the two
// starting each round together; returns what each failed with (empty: nothing).
std::vector<QString> together(int rounds, const std::function<void(db::Connection&, int w, int round)>& work) {
    // One slot per workstation; an empty string means that thread finished every round.
    std::vector<QString> errors(2);
    // The barrier counts both threads, so neither starts a round before the other has reached it.
    std::barrier start(2);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            db::Connection own;
            own.setSettings(node(w));
            int round = 0;
            try {
                own.open();
                for (; round < rounds; ++round) {
                    start.arrive_and_wait();
                    work(own, w, round);
                }
            } catch (const std::exception& e) {
                // round is still the round that threw; a failure in open() reports round 0.
                errors[size_t(w)] = QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(e.what()));
                // Dropping out lowers the barrier's count, so the other thread's next
                // arrive_and_wait does not block forever.
                start.arrive_and_drop();
            }
        });
    for (std::thread& t : threads) t.join();
    return errors;
}

// Sorts its own copy; empty and one-element lists count as consecutive, and a duplicate fails
// because n is not n + 1.
bool consecutive(std::vector<qint64> numbers) {
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] != numbers[i - 1] + 1) return false;
    return true;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (nodePorts().size() < 3) GTEST_SKIP() << "no cluster: DORVIK_GALERA_PORTS is not set";
        c.setSettings(node(2));
        c.open();
        // Every test starts with these tables emptied through node 3's connection.
        for (const char* table : {"dl", "dlrad", "fakt", "cislovani", "uctenky", "uctenkynakl", "prirad", "prijem"})
            c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    // The first column of the first row, as a whole number.
    qint64 count(const QString& sql) { return c.query(sql).integer(0, 0); }
    // A document of cost centre 11 with an empty CISLOFAKT, i.e. not yet invoiced, with lines
    // J1..Jn.
    void addDocument(qint64 number, int lines) {
        c.execute(QStringLiteral("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM, ICO, NAZEVPODNI, CISLOFAKT)"
                                 " VALUES (%1, '11', '2026-06-01 08:00:00', '12345678', 'Odběratel', '')")
                      .arg(number));
        c.execute(QStringLiteral("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, PC, PCR, DPH)"
                                 " SELECT %1, '11', concat('J', seq), 'Zboží', 'ks', 1, 10, 10, 21 FROM seq_1_to_%2")
                      .arg(number)
                      .arg(lines));
    }

    db::Connection c; // on node 3: sees what the other two wrote
};

TEST_F(ClusterTest, NewDeliveryNotesOfOneSeriesSavedOnTwoNodesAtOnceAreAllStoredWithConsecutiveNumbers) {
    constexpr int rounds = 20;
    std::vector<qint64> numbers[2];
    const auto errors = together(rounds, [&](db::Connection& own, int w, int) {
        // Workstations 61 and 62 have separate scratch tables, so the two threads never share
        // them.
        const QString pc = QString::number(61 + w);
        prepare(own, pc, 2);
        numbers[w].push_back(issue::saveDocument(own, {pc, "1", u'N', 0, false, {}, {}}).number);
    });
    // Two empty strings: neither thread failed in any round.
    EXPECT_EQ(errors, std::vector<QString>(2));
    std::vector<qint64> all = numbers[0];
    all.insert(all.end(), numbers[1].begin(), numbers[1].end());
    ASSERT_EQ(all.size(), size_t(2 * rounds));
    EXPECT_TRUE(consecutive(all));
    // With the tables emptied, 40 consecutive numbers starting at 3241001 must run
    // 3241001..3241040 with no gap or repeat between the two nodes.
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 3241001);
    EXPECT_EQ(count("select count(*) from dl where STREDISKO = '1'"), 2 * rounds);
    EXPECT_EQ(count("select count(distinct CISLODOKLA) from dlrad where STREDISKO = '1'"), 2 * rounds);
    // Each save stored 2 lines, so 40 documents give 80 rows.
    EXPECT_EQ(count("select count(*) from dlrad where STREDISKO = '1'"), 4 * rounds);
}

TEST_F(ClusterTest, InvoicesOfOneSeriesMadeOnTwoNodesAtOnceGetConsecutiveNumbersAndWholeRows) {
    constexpr int rounds = 12;
    // Documents 3261001..3261024 get 1 + i % 3 lines: i = 1 gives 2, i = 2 gives 3, i = 3 gives 1.
    for (int i = 1; i <= 2 * rounds; ++i) addDocument(3261000 + i, 1 + i % 3);
    std::vector<qint64> numbers[2];
    const auto errors = together(rounds, [&](db::Connection& own, int w, int round) {
        // In round r workstation 0 takes 3261001 + 2r and workstation 1 takes 3261002 + 2r, so
        // round 11 invoices 3261023 and 3261024, and each document is invoiced exactly once.
        const qint64 document = 3261001 + 2 * round + w;
        numbers[w].push_back(invoicing::generateInvoice(own, invoiceRequest(own, QString::number(61 + w), document)));
    });
    EXPECT_EQ(errors, std::vector<QString>(2));
    std::vector<qint64> all = numbers[0];
    all.insert(all.end(), numbers[1].begin(), numbers[1].end());
    ASSERT_EQ(all.size(), size_t(2 * rounds));
    EXPECT_TRUE(consecutive(all));
    EXPECT_EQ(count("select count(distinct CFAKT) from fakt"), 2 * rounds);
    // Every document carries its own invoice, whose rows are its lines and nothing else's.
    EXPECT_EQ(count("select count(*) from dl where trim(CISLOFAKT) = ''"), 0);
    // Counts documents whose invoice rows point to more than one delivery note, or to one that is
    // not the document itself.
    EXPECT_EQ(count("select count(*) from dl d where (select count(distinct f.DODACILIST) from fakt f"
                    " where f.CFAKT = d.CISLOFAKT) <> 1 or (select min(f.DODACILIST) from fakt f"
                    " where f.CFAKT = d.CISLOFAKT) <> d.CISLODOKLA"),
              0);
    // Rows with zero quantity, such as the texts, are left out; what remains must match the
    // document's line count one for one.
    EXPECT_EQ(count("select count(*) from dl d where (select count(*) from fakt f where f.CFAKT = d.CISLOFAKT"
                    " and f.MNOZSTVI <> 0) <> (select count(*) from dlrad r where r.CISLODOKLA = d.CISLODOKLA)"),
              0);
}

TEST_F(ClusterTest, ACorrectionOfAnInvoicedDocumentOnOneNodeWhileAnotherNodeInvoicesTheSeries) {
    constexpr int rounds = 8;
    addDocument(3261001, 2);
    // The first invoice is made on node 3 before the threads start, as workstation 63.
    const qint64 first = invoicing::generateInvoice(c, invoiceRequest(c, "63", 3261001));
    for (int i = 0; i < rounds; ++i) addDocument(3261101 + i, 1);
    std::vector<qint64> made;
    // Only thread 1 pushes to made, so the vector is never written by both threads.
    const auto errors = together(rounds, [&](db::Connection& own, int w, int round) {
        if (w == 1) {
            made.push_back(invoicing::generateInvoice(own, invoiceRequest(own, "62", 3261101 + round)));
            return;
        }
        // The editor's correction: copy, add a line, save, then the invoice written again.
        const QString pc = QStringLiteral("61");
        // Copies document 3261001 into workstation 61's scratch tables as a correction.
        for (const QString& sql : issue::correctionHeaderStatements(pc, 3261001) + issue::correctionLinesStatements(pc, 3261001))
            own.execute(sql);
        const QByteArray copied = issue::copiedDocumentStamp(own, pc);
        // One new line K<round> per round, so after 8 rounds the document has 2 + 8 lines.
        own.execute(QStringLiteral("insert into tmp61dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, PC, PCR, DPH)"
                                   " values (3261001, '11', 'K%1', 'Oprava', 'ks', 1, 10, 10, 21)")
                        .arg(round));
        issue::saveDocument(own, {pc, "11", u'O', 3261001, false, {}, copied});
        // Writing the invoice again with existing = first must return the same number while thread
        // 1 draws new ones from the series.
        EXPECT_EQ(invoicing::generateInvoice(own, invoiceRequest(own, pc, 3261001, first)), first);
    });
    EXPECT_EQ(errors, std::vector<QString>(2));
    // 8 new invoices plus the first must be 9 consecutive numbers.
    made.push_back(first);
    EXPECT_EQ(made.size(), size_t(rounds + 1));
    EXPECT_TRUE(consecutive(made));
    EXPECT_EQ(count("select count(distinct CFAKT) from fakt"), rounds + 1);
    // The corrected document's invoice has its lines as they are now: the two and every correction's.
    EXPECT_EQ(count("select count(*) from dlrad where CISLODOKLA = 3261001"), 2 + rounds);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fakt where CFAKT = %1 and MNOZSTVI <> 0").arg(first)), 2 + rounds);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dl where CISLODOKLA = 3261001 and CISLOFAKT = '%1'").arg(first)), 1);
}

TEST_F(ClusterTest, TheWriteOffRunFromTwoNodesAtOnceBooksEachLineOnce) {
    constexpr int lines = 120;
    // One receipt line with 1000 pieces remaining, from which the write-offs are taken.
    c.execute("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, ZUSTATEK, NC, CENAR)"
              " VALUES (1, '11', 'A1', 'Zboží', 'ks', 1000, 1000, 3, 3000)");
    // 120 receipts of one piece each, all with nc = 0.
    c.execute(QStringLiteral("INSERT INTO uctenky (cisuctenky, stredisko, datum, jkpov, nazev, mnoz, nc, povaha)"
                             " SELECT seq, '11', '2026-11-04 10:00:00', 'A1', 'Zboží', 1, 0, '' FROM seq_1_to_%1")
                  .arg(lines));
    // Both walk the selection as the write-off window does, each call through the conflict retry.
    const auto errors = together(1, [&](db::Connection& own, int, int) {
        const db::ResultSet rs = own.query(receipts::writeOffSelection("11"));
        for (int r = 0; r < rs.rowCount(); ++r)
            db::executeWhole(own, receipts::writeOffCall(rs.text(r, 0), rs.text(r, 1), rs.number(r, 2), rs.integer(r, 3)));
    });
    EXPECT_EQ(errors, std::vector<QString>(2));
    // Each receipt booked exactly once: 120 rows for 120 distinct receipts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM uctenkynakl"), lines);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT IDUCTENKY) FROM uctenkynakl"), lines);
    // 1000 - 120 = 880 pieces must remain, so no line was taken twice.
    EXPECT_EQ(count("SELECT ZUSTATEK FROM prirad"), 1000 - lines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM uctenky WHERE nc = 0"), 0);
}

TEST_F(ClusterTest, ANodeStoppedUnderAWorkstationIsLeftForTheNextAndNothingIsLost) {
    // The workstation's velmo.ini names node 3 first and the other two as further servers.
    db::Connection w;
    // Index 2 is node 3, where the workstation starts; the fallbacks are tried in the order given.
    db::ConnectionSettings settings = node(2);
    settings.fallbacks = {{node(0).host, node(0).port}, {node(1).host, node(1).port}};
    w.setSettings(settings);
    w.open();
    prepare(w, "64", 3);
    const qint64 saved = issue::saveDocument(w, {"64", "1", u'N', 0, false, {}, {}}).number;
    // A correction under way in the editor when the node goes.
    for (const QString& sql : issue::correctionHeaderStatements("64", saved) + issue::correctionLinesStatements("64", saved))
        w.execute(sql);
    const QByteArray copied = issue::copiedDocumentStamp(w, "64");
    // The guard is taken while w is still on node 3, where the editor's scratch tables are.
    const db::SameServer editor(w);
    // The fixture's connection is on node 3 too; it is closed before that node stops.
    c.close();

    // Node 3 here is index 2, the node w is on.
    testdb("node-stop", 3);
    // The next command opens the connection on the first further server that answers.
    EXPECT_EQ(w.query("select count(*) from dlrad where CISLODOKLA = " + QString::number(saved)).integer(0, 0), 3);
    // The first fallback answered, so w is now on node(0).
    EXPECT_EQ(w.server().port, node(0).port);
    EXPECT_EQ(w.serverChanges(), 1u);
    // The editor's scratch tables stayed on node 3: its save refuses, and the stored document stays.
    EXPECT_THROW(editor.require(), db::ServerChanged);
    EXPECT_THROW(issue::saveDocument(w, {"64", "1", u'O', saved, false, {}, copied, &editor}), db::ServerChanged);
    // Even without the editor's guard, a correction whose scratch header is not there deletes nothing.
    EXPECT_THROW(issue::saveDocument(w, {"64", "1", u'O', saved, false, {}, {}}), db::DbError);
    EXPECT_EQ(w.query("select count(*) from dlrad where CISLODOKLA = " + QString::number(saved)).integer(0, 0), 3);
    // New work on the node the workstation is on now goes on.
    prepare(w, "64", 2);
    const qint64 next = issue::saveDocument(w, {"64", "1", u'N', 0, false, {}, {}}).number;
    // The series goes on from the stored document on the node w moved to.
    EXPECT_EQ(next, saved + 1);

    testdb("node-start", 3);
    // The fixture's connection reopens on node 3 once it is back.
    c.open();
    // Two documents, with 3 + 2 lines, must be there.
    EXPECT_EQ(count("select count(*) from dl where STREDISKO = '1'"), 2);
    EXPECT_EQ(count("select count(*) from dlrad where STREDISKO = '1'"), 5);
}

TEST_F(ClusterTest, AWorkstationNumberHeldOnAnotherNodeIsRefused) {
    // Another machine's copy holds number 65 on node 2.
    db::Connection holder;
    holder.setSettings(node(1));
    holder.open();
    const QStringList names = db::workstationLockNames(QStringLiteral("65"));
    // A timeout of 0 tries the lock once; DO discards the result.
    holder.execute("DO GET_LOCK(" + db::sqlQuoted(names[0]) + ", 0)");

    db::ConnectionSettings settings = node(0);
    settings.fallbacks = {{node(1).host, node(1).port}, {node(2).host, node(2).port}};
    {
        db::Connection copy;
        copy.setSettings(settings);
        copy.open();
        // copy is on node 1 while the lock is held on node 2; the test expects the lock to be seen
        // there.
        EXPECT_THROW(copy.claimWorkstation(QStringLiteral("65")), db::WorkstationInUse);
    }

    // Ending the holder's session frees its lock, so a fresh connection can claim 65.
    holder.close();
    db::Connection again;
    again.setSettings(settings);
    again.open();
    EXPECT_NO_THROW(again.claimWorkstation(QStringLiteral("65")));
}

} // namespace
