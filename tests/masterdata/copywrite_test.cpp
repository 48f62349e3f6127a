// "Zapsat" without its window: the scratch copy of one card in place of the stored row.
#include "db/connection.h"
#include "db/dberror.h"
#include "db/savecheck.h"
#include "masterdata/copyedit.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

using namespace dorvik;

namespace {

// The scratch table is named from the workstation and the table's suffix, tmp96zka, which SetUp
// drops before each test.
const QString Workstation = QStringLiteral("96");

// The table, its scratch suffix and engine, the copied columns, and the values for a new scratch
// row, matched by position: id 0, empty ICO and name, discount 0, NOW() and validity "A".
const masterdata::CopyEditTable Cards{QStringLiteral("zakarty"), QStringLiteral("zka"), QStringLiteral(" ENGINE=MyISAM"),
                                      {QStringLiteral("id"), QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI"), QStringLiteral("SLEVA"),
                                       QStringLiteral("DATUMZAL"), QStringLiteral("PLATI")},
                                      QStringLiteral("0,\"\",\"\",0,NOW(),\"A\"")};

class CopyWriteTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        resetTables({"zakarty"});
        exec("DROP TABLE IF EXISTS tmp96zka");
        exec("INSERT INTO zakarty (id, CISLOKARTY, NAZEVPODNI, SLEVA) VALUES (12, '20900012', 'Novák stavebniny', 5)");
    }
    // "Opravit" on the card: its copy, and the stored row as copied.
    QByteArray copyCard(qint64 id) {
        for (const QString& s : masterdata::editStatements(Cards, Workstation, id)) exec(s);
        // The stamp is taken right after copying, so it stands for the stored row as it was then;
        // writeCopy compares it with the stored row before writing.
        return db::rowsStamp(db(), {"select * from tmp96zka"});
    }
    masterdata::CopyWrite numbered(qint64 id, QByteArray copied = {}) {
        return {id, std::move(copied), nullptr,
                [this](const db::ResultSet& row, qint64 written) { return masterdata::numberCard(db(), row, written); }};
    }
    QStringList cards() {
        const db::ResultSet r = query("select id, CISLOKARTY, NAZEVPODNI, SLEVA from zakarty order by id");
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3));
        return out;
    }
};

TEST_F(CopyWriteTest, ANewCardGetsItsIdAndANumberFromIt) {
    for (const QString& s : masterdata::addStatements(Cards, Workstation)) exec(s);
    exec("UPDATE tmp96zka SET NAZEVPODNI = 'Karta nová'");
    const text::Outcome<qint64> written = masterdata::writeCopy(db(), Cards, Workstation, numbered(0));
    ASSERT_TRUE(written.ok()) << written.problem.toStdString();
    // The stored card has id 12, so the new card takes 13 and the number 20900013.
    EXPECT_EQ(written.value, 13);
    EXPECT_EQ(cards(), QStringList({"12 20900012 Novák stavebniny 5", "13 20900013 Karta nová 0"}));
}

TEST_F(CopyWriteTest, AnEditReplacesTheRowUnderItsIdAndKeepsItsNumber) {
    const QByteArray copied = copyCard(12);
    exec("UPDATE tmp96zka SET SLEVA = 7");
    const text::Outcome<qint64> written = masterdata::writeCopy(db(), Cards, Workstation, numbered(12, copied));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value, 12);
    EXPECT_EQ(cards(), QStringList({"12 20900012 Novák stavebniny 7"}));
}

TEST_F(CopyWriteTest, NothingIsWrittenOverAChangedRowAMissingCopyOrARefusal) {
    {
        SCOPED_TRACE("another workstation changed the row since it was copied");
        const QByteArray copied = copyCard(12);
        exec("UPDATE tmp96zka SET SLEVA = 7");
        exec("UPDATE zakarty SET SLEVA = 9 WHERE id = 12");
        // The stored row no longer matches the stamp, so writeCopy throws, and the copy's discount
        // of 7 is not written over the 9.
        EXPECT_THROW(masterdata::writeCopy(db(), Cards, Workstation, numbered(12, copied)), db::DbError);
        EXPECT_EQ(cards(), QStringList({"12 20900012 Novák stavebniny 9"}));
    }
    {
        SCOPED_TRACE("the scratch row is gone");
        copyCard(12);
        exec("DELETE FROM tmp96zka");
        // No stamp and no scratch row: writing fails with an exception and the stored row stays as
        // it was.
        EXPECT_THROW(masterdata::writeCopy(db(), Cards, Workstation, numbered(12)), db::DbError);
        EXPECT_EQ(cards(), QStringList({"12 20900012 Novák stavebniny 9"})) << "the delete went back with the insert";
    }
    {
        SCOPED_TRACE("an id beyond what a card number holds");
        // The blocks share the table, so the discount of 9 from the first block is still expected
        // below.
        exec("ALTER TABLE zakarty AUTO_INCREMENT = 100000");
        for (const QString& s : masterdata::addStatements(Cards, Workstation)) exec(s);
        const text::Outcome<qint64> written = masterdata::writeCopy(db(), Cards, Workstation, numbered(0));
        // This refusal comes back as the outcome's problem, not as an exception, and no row is
        // written.
        EXPECT_EQ(written.problem, "Kartu nelze zapsat: číslo karty pojme id nejvýše 99999, tato karta má id 100000.");
        EXPECT_EQ(cards(), QStringList({"12 20900012 Novák stavebniny 9"}));
    }
}

} // namespace
