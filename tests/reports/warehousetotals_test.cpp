/*
 * Checks that the statements from reports::warehouseSteps fill the warehouse report tables with
 * the same rows as a line-by-line computation of the same totals. The fixture resets the source
 * tables, drops the tmp01 work tables and seeds random receipts, till costing lines and issues
 * from a fixed seed. For each request, compareWithLineByLine swaps the tmp01sest2 insert for the
 * lineByLineTotals statements and runs that copy first to capture the expected rows, then runs the
 * real steps. Columns that the grouped reference takes from an arbitrary line (MJ, NAZEV, NC) are
 * checked against firstLines instead and removed before whole rows are compared.
 */
#include "db/sqltext.h"
#include "reports/warehousesql.h"
#include "support/dbfixture.h"

#include <QDate>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <tuple>

using namespace dorvik;
using reports::WarehouseKind;
using reports::WarehouseRequest;

namespace {

// Report period; the generated movements cluster on its two ends and the days just outside them.
const QDate from(2026, 11, 1);
const QDate to(2026, 11, 30);

// The movement totals as they were computed line by line: every movement line copied into the
// movement table (its DECIMAL columns rounding each value), the cost remainders added, then
// grouped. The set-based statement must give the same rows.
QStringList lineByLineTotals(const WarehouseRequest& r) {
    // Work table names are fixed to workstation "01", the same workstation that every request in
    // compareWithLineByLine uses.
    const QString sest1 = "tmp01sest1", sest2 = "tmp01sest2";
    // next is the day after the period, so timestamped sources use "< next" and still catch lines
    // at 23:59:59 on the last day.
    const QString f = db::sqlQuoted(r.from.toString("yyyy-MM-dd")), t = db::sqlQuoted(r.to.toString("yyyy-MM-dd")),
                  next = db::sqlQuoted(r.to.addDays(1).toString("yyyy-MM-dd"));
    // An empty centre means all cost centres, so no condition is added; prefix picks the header
    // alias where the query joins two tables.
    const auto centre = [&](const QString& prefix) { return r.centre.isEmpty() ? QString() : " and " + prefix + "STREDISKO=" + db::sqlQuoted(r.centre); };
    const auto code = [&](const QString& column) {
        // The code fragment may match anywhere in the item code; for example, "A" with LIKE '%A%'
        // keeps A1, A2 and A3.
        return r.codeFragment.isEmpty() ? QString() : " and " + column + " LIKE " + db::sqlQuoted("%" + r.codeFragment + "%");
    };
    // Receipt headers carry a date only, so their in-period test below is "<= t", while issues and
    // till lines use "< next".
    const QString receipt = "select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,r.NC,r.CENAR from prijem p, prirad r where (p.CISLODOKLA=r.CISLODOKLA)";
    // Sales (till lines) and issues before the period go into the opening columns with every sign
    // flipped, and those inside the period go into VYD as positive values.
    const QString issue = " from dl p, dlrad r where (p.CISLODOKLA=r.CISLODOKLA)";
    return {
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC) " + receipt + centre("p.") + " and p.datum<" + f + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,PRI,NC,PRINC) " + receipt + centre("p.") + " and p.datum>=" + f +
            " and p.datum<=" + t + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO) select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,-MNOZ,NC,-CENAR,-VOCASEK"
            " from uctenkynakl where datum<" + f + centre("") + code("JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO) select CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,MNOZ,NC,CENAR,VOCASEK"
            " from uctenkynakl where datum>=" + f + " and datum<" + next + centre("") + code("JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,POC,NC,POCNC,POCVO) select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,-r.MNOZ,r.NC,-r.CENAR,-r.VOCASEK" +
            issue + centre("p.") + " and p.datum<" + f + code("r.JKPOV"),
        "INSERT INTO " + sest1 + "(CISLODOKLA,STREDISKO,DATUM,JKPOV,NAZEV,MJ,VYD,NC,VYDNC,VYDVO) select p.CISLODOKLA,p.STREDISKO,p.DATUM,r.JKPOV,r.NAZEV,r.MJ,r.MNOZ,r.NC,r.CENAR,r.VOCASEK" +
            issue + centre("p.") + " and p.datum>=" + f + " and p.datum<" + next + code("r.JKPOV"),
        "UPDATE " + sest1 + " SET POCNC=POCNC+POCVO,VYDNC=VYDNC+VYDVO",
        "INSERT INTO " + sest2 + "(STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,POC,PRI,VYD,POCNC,PRINC,VYDNC) select STREDISKO,POLOZKA,JKPOV,NAZEV,MJ,NC,sum(POC) as POC,"
            "sum(PRI) as PRI,sum(VYD) as VYD,sum(POCNC) as POCNC,sum(PRINC) as PRINC,sum(VYDNC) as VYDNC from " + sest1 + " group by STREDISKO,JKPOV order by stredisko,jkpov",
    };
}

// One source line as firstLines reads it: rank is the source's position (1 to 6, the
// lineByLineTotals order), id is 0 for till lines without an id, and cost is the line's NC.
struct Line {
    int rank;
    qint64 document, id;
    QString centre, code, name, unit;
    double cost;
    QString day; // yyyy-MM-dd of the movement
};

// Every test starts from the same seeded movements, so the expected and actual rows come from
// identical data.
class WarehouseTotalsTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        resetTables({"seznam", "prijem", "prirad", "dl", "dlrad", "uctenkynakl"});
        // Dropping all four work tables keeps the first reference run from meeting tables left
        // over from an earlier test.
        for (const char* suffix : {"sest1", "sest2", "sest3", "sest4"}) exec(QStringLiteral("DROP TABLE IF EXISTS tmp01%1").arg(suffix));
        movements();
    }

    // Random movements around November of two cost centres: items with and without a card, a
    // service, an item whose lines are all zero, lines at the first and last second of both
    // dates, values with more decimals than the totals keep.
    void movements() {
        // A fixed seed makes the random movements, and any failure, the same on every run.
        std::mt19937 random(20261213);
        // Gives 0 to n-1; pick(30) added to the first day reaches every day of the period.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        // Draws from [-high/10, high] and rounds to the given decimals, so amount(25, 6) gives a
        // quantity between -2.5 and 25 with six decimals; some values are negative.
        const auto amount = [&](double high, int decimals) {
            const double scale = std::pow(10.0, decimals);
            return std::round(std::uniform_real_distribution<double>(-high / 10, high)(random) * scale) / scale;
        };
        const QStringList codes{"A1", "A2", "A3", "B1", "B2", "X9", "S1", "Z0"};
        const QStringList units{"ks", "m", "kg"};
        for (const QString& centre : {QString("11"), QString("12")})
            for (const QString& code : codes) {
                if (code == "X9") continue; // no card in the goods list
                exec(QStringLiteral("INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, MJ, SKUPINA, POVAHA, AKTIVNI) VALUES ('%1', '%2', 'Karta %2', 'ks', '%3', '%4', 'A')")
                         .arg(centre, code, code.startsWith('A') ? "ZEL" : "SKL", code == "S1" ? "P" : ""));
            }
        // Midnight and the last second test both ends of the date comparisons; 10:17 is an
        // ordinary time.
        const QStringList times{"00:00:00", "23:59:59", "10:17:00"};
        const auto when = [&] {
            // The first day, last day, day before, day after, a random day inside the period, or
            // 20 to 59 days before it (opening stock only).
            const QDate days[] = {from, to, from.addDays(-1), to.addDays(1), from.addDays(pick(30)), from.addDays(-20 - pick(40))};
            return days[pick(6)].toString("yyyy-MM-dd") + " " + times[pick(3)];
        };
        // Documents are numbered from 5001: 40 receipts, then 40 till receipts, then 40 issues, so
        // the lowest document in firstLines also follows this order.
        int document = 5000;
        for (int kind = 0; kind < 3; ++kind)
            for (int n = 0; n < 40; ++n) {
                const QString centre = pick(2) ? "11" : "12", at = when();
                ++document;
                // Receipt headers keep only the date part of the timestamp, while issue headers
                // keep it whole.
                if (kind == 0) exec(QStringLiteral("INSERT INTO prijem (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(document).arg(centre, at.left(10)));
                if (kind == 2) exec(QStringLiteral("INSERT INTO dl (CISLODOKLA, STREDISKO, DATUM) VALUES (%1, '%2', '%3')").arg(document).arg(centre, at));
                for (int l = 1 + pick(3); l > 0; --l) {
                    const QString code = codes[pick(codes.size())];
                    // Z0 gets zero quantity, cost, value and remainder on every line, so its
                    // totals are all zero.
                    const bool zero = code == "Z0";
                    const double qty = zero ? 0 : amount(25, 6), cost = zero ? 0 : amount(300, 5);
                    // value keeps the full product of a six- and five-decimal number; the
                    // remainder is three decimals plus 0.005, e.g. 0.123 + 0.005 = 0.128.
                    const double value = qty * cost, remainder = zero ? 0 : amount(0.5, 3) + 0.005;
                    const QString name = QStringLiteral("Řádek %1 %2").arg(document).arg(l), unit = units[pick(3)];
                    const QString values = QStringLiteral("%1, '%2', '%3', '%4', '%5', %6, %7, %8")
                                               .arg(document).arg(centre, code, name, unit).arg(qty, 0, 'g', 17).arg(cost, 0, 'g', 17).arg(value, 0, 'g', 17);
                    // Receipt lines take no remainder; till lines carry their own timestamp, while
                    // issue lines are dated by their header.
                    if (kind == 0) exec("INSERT INTO prirad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR) VALUES (" + values + ")");
                    if (kind == 1) exec("INSERT INTO uctenkynakl (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK, DATUM) VALUES (" + values +
                                        QStringLiteral(", %1, '%2')").arg(remainder, 0, 'g', 17).arg(at));
                    if (kind == 2) exec("INSERT INTO dlrad (CISLODOKLA, STREDISKO, JKPOV, NAZEV, MJ, MNOZ, NC, CENAR, VOCASEK) VALUES (" + values +
                                        QStringLiteral(", %1)").arg(remainder, 0, 'g', 17));
                }
            }
    }

    // Every row of the report's table, as text, keyed by cost centre and item.
    std::map<std::pair<QString, QString>, std::map<QString, QString>> rows(const QString& table) {
        // Each row's map is keyed by its cost centre and item; two rows with the same pair would
        // merge into one entry and change the size checks.
        const db::ResultSet rs = query("select * from " + table);
        std::map<std::pair<QString, QString>, std::map<QString, QString>> out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            auto& row = out[{rs.text(r, "STREDISKO"), rs.text(r, "JKPOV")}];
            // Column names are upper-cased and NULL becomes "<NULL>", so a NULL and an empty text
            // do not compare equal.
            for (int c = 0; c < rs.columnCount(); ++c) row[rs.column(c).name.toUpper()] = rs.isNull(r, c) ? "<NULL>" : rs.text(r, c);
        }
        return out;
    }
    void compareWithLineByLine(bool salesLinesHaveId);
    // Steps with no SQL are skipped.
    void run(const QList<reporting::ReportStep>& steps) {
        for (const auto& step : steps)
            if (!step.sql.isEmpty()) exec(step.sql);
    }

    // The line that stands for each item: sources in order, then the lowest document, then the lowest line id.
    std::map<std::pair<QString, QString>, Line> firstLines(const WarehouseRequest& r) {
        // Receipts are compared with BETWEEN on dates only, while timestamped sources need the
        // half-open range up to next.
        const QString f = r.from.toString("yyyy-MM-dd"), next = r.to.addDays(1).toString("yyyy-MM-dd");
        const QString in = QStringLiteral("'%1' and '%2'").arg(f, r.to.toString("yyyy-MM-dd"));
        // Without an id column every till line reads as id 0, so lines of one till receipt tie on
        // the sort key.
        const QString salesId = r.salesLinesHaveId ? "id" : "0";
        const struct {
            int rank;
            QString select;
        } sources[] = {
            {1, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from prijem p, prirad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM < '" + f + "'"},
            {2, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from prijem p, prirad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM between " + in},
            {3, "select CISLODOKLA, " + salesId + ", STREDISKO, JKPOV, NAZEV, MJ, NC from uctenkynakl where DATUM < '" + f + "'"},
            {4, "select CISLODOKLA, " + salesId + ", STREDISKO, JKPOV, NAZEV, MJ, NC from uctenkynakl where DATUM >= '" + f + "' and DATUM < '" + next + "'"},
            {5, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from dl p, dlrad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM < '" + f + "'"},
            {6, "select p.CISLODOKLA, r.id, p.STREDISKO, r.JKPOV, r.NAZEV, r.MJ, r.NC from dl p, dlrad r where p.CISLODOKLA=r.CISLODOKLA and p.DATUM >= '" + f +
                    "' and p.DATUM < '" + next + "'"},
        };
        std::map<std::pair<QString, QString>, Line> first;
        for (const auto& source : sources) {
            const db::ResultSet rs = query(source.select);
            for (int i = 0; i < rs.rowCount(); ++i) {
                // Columns are read by position in the order the six selects list them: document,
                // id, centre, code, name, unit, cost.
                const Line line{source.rank, rs.integer(i, 0), rs.integer(i, 1), rs.text(i, 2), rs.text(i, 3), rs.text(i, 4), rs.text(i, 5), rs.number(i, 6), {}};
                // Filtering here mirrors the centre and LIKE conditions of the reference
                // statements.
                if (!r.centre.isEmpty() && line.centre != r.centre) continue;
                if (!r.codeFragment.isEmpty() && !line.code.contains(r.codeFragment)) continue;
                const auto key = std::make_pair(line.centre, line.code);
                const auto found = first.find(key);
                // Lower rank wins first, then document, then id; a receipt before the period (rank
                // 1) beats an in-period sale (rank 4) whatever their document numbers.
                if (found == first.end() || std::tie(line.rank, line.document, line.id) < std::tie(found->second.rank, found->second.document, found->second.id))
                    first[key] = line;
            }
        }
        return first;
    }
};

// The totals of every kind, for all cost centres and one, with and without a code fragment.
void WarehouseTotalsTest::compareWithLineByLine(bool salesLinesHaveId) {
    // Twelve requests: three kinds, all centres or centre 11, with no code fragment or with "A".
    for (const WarehouseKind kind : {WarehouseKind::Turnover, WarehouseKind::Valuation, WarehouseKind::CardList})
        for (const QString& centre : {QString(), QString("11")})
            for (const QString& code : {QString(), QString("A")}) {
                SCOPED_TRACE(QStringLiteral("kind %1, centre '%2', code '%3'").arg(int(kind)).arg(centre, code).toStdString());
                WarehouseRequest r;
                r.workstation = "01";
                r.kind = kind;
                r.from = from;
                r.to = to;
                r.centre = centre;
                r.codeFragment = code;
                r.salesLinesHaveId = salesLinesHaveId;
                QList<reporting::ReportStep> reference = reports::warehouseSteps(r);
                // The tmp01sest2 insert is replaced in place by the eight line-by-line statements,
                // so the steps around it run in their usual order.
                for (qsizetype i = 0; i < reference.size(); ++i)
                    if (reference[i].sql.startsWith("INSERT INTO tmp01sest2")) {
                        reference.removeAt(i);
                        for (const QString& sql : lineByLineTotals(r)) reference.insert(i++, {sql, -1});
                        break;
                    }
                // Card lists are read from tmp01sest4 and the other kinds from tmp01sest2.
                const QString table = kind == WarehouseKind::CardList ? "tmp01sest4" : "tmp01sest2";
                // The reference runs first; the real steps run afterwards on the same source data.
                run(reference);
                auto expected = rows(table);
                run(reports::warehouseSteps(r));
                // The set-based steps must leave the per-line table empty.
                EXPECT_EQ(query("select count(*) from tmp01sest1").integer(0, 0), 0);
                auto actual = rows(table);
                // At least three rows guard against both runs agreeing on an empty or nearly empty
                // result.
                ASSERT_GE(actual.size(), 3u);
                ASSERT_EQ(actual.size(), expected.size());
                const auto first = firstLines(r);
                for (auto& [key, row] : actual) {
                    SCOPED_TRACE((key.first + "/" + key.second).toStdString());
                    // A key missing from the expected rows gets an empty map here, so the
                    // comparison below fails for it.
                    auto& old = expected[key];
                    if (kind != WarehouseKind::CardList) {
                        // Taken from one of the item's lines: by one rule now, by chance before.
                        const Line& line = first.at(key);
                        // Without ids a sales line is known by its receipt and time, then its values.
                        const bool byId = salesLinesHaveId || line.rank < 3 || line.rank > 4;
                        // Only a line picked without ties is compared; for a tied till line the
                        // rule's choice can't be reproduced here.
                        if (byId) {
                            EXPECT_EQ(row["MJ"], line.unit);
                            // The name is compared only for X9, the one code with no card in
                            // seznam.
                            if (key.second == "X9") {
                                EXPECT_EQ(row["NAZEV"], line.name);
                            }
                            if (kind == WarehouseKind::Turnover) {
                                // The cost is rounded to two decimals, e.g. 123.45678 becomes
                                // 12346 / 100 = 123.46, shown as "123.46".
                                EXPECT_EQ(row["NC"], QString::number(std::round(line.cost * 100) / 100, 'f', 2));
                            }
                        }
                        // These columns are removed from both sides because the grouped reference
                        // took them from whatever line it met.
                        for (const char* byRule : {"MJ", "NAZEV", "NC"}) row.erase(byRule), old.erase(byRule);
                    }
                    EXPECT_EQ(row, old);
                }
            }
}

// Till lines have an id, so every first line can be told apart.
TEST_F(WarehouseTotalsTest, OneStatementGivesTheRowsOfTheLineByLineComputation) {
    compareWithLineByLine(true);
}

// The till's costing lines as the suite promises them, without an id.
TEST_F(WarehouseTotalsTest, OneStatementGivesTheSameRowsWhereTheTillsLinesHaveNoId) {
    // The column is dropped for this test, and Restore is given the statement that adds it back as
    // an auto-increment primary key in first position.
    exec("ALTER TABLE uctenkynakl DROP COLUMN id");
    const test::Restore withId([this] { exec("ALTER TABLE uctenkynakl ADD COLUMN id INT NOT NULL AUTO_INCREMENT FIRST, ADD PRIMARY KEY (id)"); });
    compareWithLineByLine(false);
}

} // namespace
