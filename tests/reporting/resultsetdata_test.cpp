/*
 * Runs one query on the test database whose single row covers integers, decimals, doubles, dates,
 * timestamps, times, text, a BLOB, a null and a zero date. It then checks what ResultSetData
 * exposes: the column names as the server sent them, a kind per column, lookup by name, typed
 * getters and nulls.
 */
#include "reporting/windows/resultsetdata.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

class ResultSetRows : public test::DbTest {};

TEST_F(ResultSetRows, KindsValuesNullsAndBytesAsTheServerSentThem) {
    const ResultSetData rows(query(
        "select 7 as POCET, cast(12.25 as decimal(5,2)) as Sleva, 0.5e0 as PODIL, date'2026-12-01' as DATUM,"
        " timestamp'2026-12-01 10:30:00' as ZMENA, time'08:15:00' as CAS, 'žluťoučký kůň' as NAZEV, x'00FF10' as FOTO,"
        " cast(null as date) as NIC, cast('0000-00-00' as date) as NULOVE"));
    using Kind = DataSource::Kind;
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.columnNames(), QStringList({"POCET", "Sleva", "PODIL", "DATUM", "ZMENA", "CAS", "NAZEV", "FOTO", "NIC", "NULOVE"}));
    // Decimal and double are numbers too; time, text and BLOB columns are Text. The null and the
    // zero date are still Date, because the kind comes from the column's type, not from its value.
    const QList<Kind> kinds = {Kind::Number, Kind::Number, Kind::Number, Kind::Date, Kind::DateTime, Kind::Text, Kind::Text, Kind::Text, Kind::Date, Kind::Date};
    for (int c = 0; c < rows.columnCount(); ++c) EXPECT_EQ(rows.kind(c), kinds[c]) << rows.columnName(c).toStdString();

    // A lookup in lower case finds the mixed-case column Sleva; an unknown name gives -1.
    EXPECT_EQ(rows.columnIndex("sleva"), 1) << "names without regard to case";
    EXPECT_EQ(rows.columnIndex("NENI"), -1);
    EXPECT_EQ(rows.number(0, 1), 12.25);
    EXPECT_EQ(rows.dateTime(0, 4), QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
    EXPECT_EQ(rows.text(0, 5), "08:15:00");
    EXPECT_EQ(rows.text(0, 6), "žluťoučký kůň");
    // The explicit length 3 keeps the leading zero byte, which a C string would end at.
    EXPECT_EQ(rows.bytes(0, 7), QByteArray("\x00\xFF\x10", 3)) << "a BLOB byte for byte, zeros included";
    EXPECT_TRUE(rows.isNull(0, 8));
    EXPECT_FALSE(rows.dateTime(0, 9).isValid()) << "a zero date is no date";
}

} // namespace
} // namespace dorvik::reporting
