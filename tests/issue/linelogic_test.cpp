/*
 * Tests the pure helpers behind slip lines: parsing a typed or scanned entry, sums by VAT rate and
 * their display text, discount and stock messages, the whole-piece rule, the document number base
 * and the closed-period check. lineFromItem is tested against the database fixture, turning a
 * goods row into the column values of a line. Each case states its input and expected output
 * directly.
 */
#include "issue/linelogic.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

using namespace dorvik::issue;

// "~~" in the text is rewritten to "°°". Letters of the Czech digit row become digits, so "ěščř"
// gives 2345. The code after the prefix is capped at 20 characters: here 24 digits yield 20.
TEST(LineLogic, EntryCodes) {
    EXPECT_EQ(parseEntry(QStringLiteral("5°°8594001234567")).code, "8594001234567");
    const EntryCode tilde = parseEntry(QStringLiteral("5~~8594001234567"));
    EXPECT_EQ(tilde.text, QStringLiteral("5°°8594001234567"));
    EXPECT_EQ(tilde.code, "8594001234567");
    EXPECT_EQ(parseEntry(QStringLiteral("ěščř")).code, "2345");
    EXPECT_EQ(parseEntry(QStringLiteral("°°123456789012345678901234")).code.size(), 20);
}

// Only a positive number before "°°" or "~~" becomes the quantity, with a decimal comma as in 2,5.
// A missing, zero, negative, non-numeric or nan prefix gives 0.
TEST(LineLogic, ScannedPrefixIsTheQuantity) {
    const struct {
        const char* typed;
        double quantity;
    } cases[] = {
        {"5°°8594001234567", 5}, {"5~~8594001234567", 5}, {"2,5°°8594001234567", 2.5}, {"°°8594001234567", 0},
        {"8594001234567", 0},    {"0°°8594001234567", 0}, {"-3°°8594001234567", 0},    {"x°°8594001234567", 0},
        {"nan°°8594001234567", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseEntry(QString::fromUtf8(c.typed)).quantity, c.quantity) << c.typed;
}

// Each amount lands in one of three sums by rate. Here s holds one 100, v holds 100 plus the 0,50
// at rate 17, and n holds two hundreds. total() adds them to 400,50. totalText uses a decimal
// comma, two places and a space between thousands.
TEST(LineLogic, TotalsByRate) {
    Totals t;
    for (int dph : {10, 15, 21, 0}) t.add(dph, 100);
    t.add(17, 0.5);
    EXPECT_EQ(totalText(t.s), "100,00");
    EXPECT_EQ(totalText(t.v), "100,50");
    EXPECT_EQ(totalText(t.n), "200,00");
    EXPECT_EQ(totalText(t.total()), "400,50");
    EXPECT_EQ(totalText(1234.5), "1 234,50");
    EXPECT_EQ(totalText(0), "0,00");
}

TEST(LineLogic, MessagesAndRules) {
    EXPECT_EQ(discountText(8), "Sleva 8 %");
    EXPECT_EQ(discountText(2.5), "Sleva 2,5 %");
    EXPECT_EQ(stockMessage(3, "ks"), QStringLiteral("Nelze. Na skladě pouze 3 ks"));
    EXPECT_TRUE(breaksPieceRule("K", 2.5));
    EXPECT_FALSE(breaksPieceRule("K", 2));
    EXPECT_FALSE(breaksPieceRule("", 2.5));
}

// The base is the series digit (3, or 4 for internal slips), the two-digit year, the cost centre
// and three zeros. For example, 2024 with "777" gives 3 24 777 000. A cost centre that is not
// digits throws.
TEST(LineLogic, NumberBase) {
    EXPECT_EQ(numberBase(2024, false, "1"), 3241000);
    EXPECT_EQ(numberBase(2024, true, "1"), 4241000);
    EXPECT_EQ(numberBase(2024, false, "777"), 324777000);
    EXPECT_EQ(numberBase(2024, true, "777"), 424777000);
    EXPECT_THROW(numberBase(2024, false, "A1"), std::invalid_argument);
    EXPECT_THROW(numberBase(2024, true, "7777"), std::invalid_argument); // 4247777000 does not fit
    // An equal period counts as closed, a later period does not, and an empty first argument
    // closes nothing.
    EXPECT_TRUE(inClosedPeriod("202403", "202403"));
    EXPECT_FALSE(inClosedPeriod("202403", "202404"));
    EXPECT_FALSE(inClosedPeriod("", "202401"));
}

class ItemLine : public dorvik::test::DbTest {};

// Internal slips always get DPH 0. For POVAHA Z the price PC is replaced by the purchase price NC,
// 99.25. For P, PC keeps 150.5. Without descriptions, POPIS and POPIS2 are left out of the line,
// and the other columns keep their order.
TEST_F(ItemLine, InternalSlipsSellAtPurchasePriceWithoutVatAndDescriptionsFollowTheShop) {
    // Builds a goods row from a literal select, so no seznam row is needed.
    const auto item = [this](const char* povaha) {
        return query(QStringLiteral("select 'A100' as JKPOV, 'Cement' as NAZEV, 'ks' as MJ, 'šedý' as POPIS, '25 kg' as POPIS2,"
                                    " '8594001234567' as EAN, 150.5 as PC, 21 as DPH, '%1' as POVAHA, 7 as FOFRCISLO, 99.25 as NC,"
                                    " 12 as ZUSTATEK").arg(QLatin1String(povaha)));
    };
    // Flattens the column/value pairs into "COLUMN=value" words, so order and content are compared
    // in one string.
    const auto line = [](const QList<std::pair<QString, QVariant>>& values) {
        QStringList out;
        for (const auto& [column, value] : values) out << column + '=' + value.toString();
        return out.join(' ');
    };
    const struct {
        const char* povaha;
        bool internal, descriptions;
        const char* expected;
    } cases[] = {
        {"Z", false, true, "JKPOV=A100 NAZEV=Cement MJ=ks POPIS=šedý POPIS2=25 kg EAN=8594001234567 PC=150.5 DPH=21 POVAHA=Z FOFRCISLO=7 NC=99.25 ZUSTATEK=12"},
        {"Z", false, false, "JKPOV=A100 NAZEV=Cement MJ=ks EAN=8594001234567 PC=150.5 DPH=21 POVAHA=Z FOFRCISLO=7 NC=99.25 ZUSTATEK=12"},
        {"Z", true, true, "JKPOV=A100 NAZEV=Cement MJ=ks POPIS=šedý POPIS2=25 kg EAN=8594001234567 PC=99.25 DPH=0 POVAHA=Z FOFRCISLO=7 NC=99.25 ZUSTATEK=12"},
        {"P", true, false, "JKPOV=A100 NAZEV=Cement MJ=ks EAN=8594001234567 PC=150.5 DPH=0 POVAHA=P FOFRCISLO=7 NC=99.25 ZUSTATEK=12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.povaha << " internal " << c.internal << " descriptions " << c.descriptions);
        EXPECT_EQ(line(lineFromItem(item(c.povaha), c.internal, c.descriptions)), QString::fromUtf8(c.expected));
    }
}
