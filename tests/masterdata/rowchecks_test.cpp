/*
 * Table-driven checks of the row rules: an IČO of exactly eight characters must pass its check
 * digit, while any other length, empty included, holds as typed. A discount must lie from 0 to 100
 * %, and an order number must not be blank. icoHolds and checkIco are run on the same inputs so
 * the yes/no test and the refusal stay in step.
 */
#include "masterdata/rowchecks.h"

#include <gtest/gtest.h>

using namespace dorvik::masterdata;

namespace {

TEST(RowChecks, AnIcoOfEightCharactersNeedsItsCheckDigitOthersAreKeptAsTyped) {
    const struct {
        const char* ico;
        bool holds;
    } cases[] = {
        {"25614975", true},  {"45274649", true}, {"00000001", true}, {"00000060", true}, // remainders 0 and 1 give 1 and 0
        {"12345679", true},  {"12345678", false}, {"ABC12345", false}, {"2561497 ", false}, {"2561497x", false},
        {"", true},          {"11", true},        {"A01", true},       {"CZ699001234", true}, {"1234567", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ico);
        // The bare test and the refusal must agree: a refusal exists exactly when the IČO does not
        // hold, and then it names column ICO and its message opens with the IČO as typed.
        EXPECT_EQ(icoHolds(QString::fromLatin1(c.ico)), c.holds);
        const RowRefusal r = checkIco(QString::fromLatin1(c.ico));
        EXPECT_EQ(r.refused(), !c.holds);
        if (r.refused()) {
            EXPECT_EQ(r.column, "ICO");
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("IČO %1 ").arg(QLatin1String(c.ico)))) << r.message.toStdString();
        }
    }
}

TEST(RowChecks, ADiscountIsAPercentageAndAnOrderNeedsItsNumber) {
    for (double ok : {0.0, 12.5, 100.0}) EXPECT_FALSE(checkDiscount(ok).refused()) << ok;
    // Just above 100 is already refused, while both bounds 0 and 100 pass above.
    for (double wrong : {-1.0, 100.01, 150.0}) EXPECT_EQ(checkDiscount(wrong).column, "SLEVA") << wrong;
    EXPECT_EQ(checkDiscount(150).message, QString::fromUtf8("Sleva 150 % není možná: sleva je od 0 do 100 %."));
    EXPECT_FALSE(checkOrderNumber("Z-01").refused());
    // Whitespace only counts as no number, so three spaces are refused like the empty string.
    for (const char* empty : {"", "   "}) EXPECT_EQ(checkOrderNumber(QLatin1String(empty)).column, "ZAKAZKA");
}

} // namespace
