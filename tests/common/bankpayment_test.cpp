/*
 * Tests the Czech payment helpers. czechIban turns a domestic account (optional prefix, number,
 * four-digit bank code) into a CZ IBAN or returns a problem text. shortPaymentDescriptor and
 * invoicePaymentCode build a star-separated SPD 1.0 payment string. Each result carries value,
 * problem and ok(), and the tests expect an empty value whenever a problem is reported. IBANs are
 * also checked independently with ibanRemainder.
 */
#include "common/bankpayment.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace dorvik::common;

namespace {

// An IBAN is sound when its first four characters moved to the end, letters as numbers,
// leave 1 modulo 97 (ISO 13616).
int ibanRemainder(const QString& iban) {
    // For CZ6508000000192000145399 the moved text ends in CZ65, so C becomes 12 and Z 35 before
    // the remainder is taken.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar c : moved) {
        // Letters map from A as 10 upwards, which assumes upper case.
        const QString digits = c.isLetter() ? QString::number(c.unicode() - 'A' + 10) : QString(c);
        // The remainder is folded one digit at a time and kept below 97, so the long number never
        // overflows an int.
        for (QChar d : digits) rest = (rest * 10 + d.digitValue()) % 97;
    }
    return rest;
}

TEST(CzechIban, KnownAccountsWithAndWithoutPrefix) {
    const struct {
        const char* account;
        const char* iban;
    } cases[] = {
        {"19-2000145399/0800", "CZ6508000000192000145399"}, // the Czech National Bank's own example
        {"2000145399/0800", "CZ7908000000002000145399"},
        {"107-4812650218/0100", "CZ7001000001074812650218"},
        {"123457/0600", "CZ8306000000000000123457"},       // a short number is padded to ten digits
        {" 35 - 1234567899 / 2010 ", "CZ3320100000351234567899"}, // spaces as people type them
    };
    for (const auto& c : cases) {
        const auto r = czechIban(c.account);
        EXPECT_TRUE(r.ok()) << c.account << ": " << r.problem.toStdString();
        EXPECT_EQ(r.value, c.iban) << c.account;
        // Each produced IBAN is checked against the mod-97 rule as well as compared with the
        // expected text.
        EXPECT_EQ(ibanRemainder(r.value), 1) << c.account;
    }
}

// Wrong shape (missing or short bank code, prefix over six digits, number over ten, an IBAN given)
// is told apart from a failed modulo 11 check on prefix or number.
TEST(CzechIban, AccountsThatAreNoIbanAreRefusedWithTheReason) {
    const struct {
        const char* account;
        const char* reason;
    } cases[] = {
        {"", "nemá číslo účtu"},
        {"2000145399", "nemá tvar"},            // no bank code
        {"2000145399/800", "nemá tvar"},        // bank code of three digits
        {"1234567-2000145399/0800", "nemá tvar"}, // prefix of seven digits
        {"20001453991/0800", "nemá tvar"},      // number of eleven digits
        {"CZ6508000000192000145399", "nemá tvar"},
        {"19-2000145398/0800", "modulo 11"},    // one digit mistyped
        {"18-2000145399/0800", "modulo 11"},    // in the prefix
        {"00/0800", "modulo 11"},               // no number at all
    };
    for (const auto& c : cases) {
        const auto r = czechIban(c.account);
        EXPECT_FALSE(r.ok()) << c.account;
        EXPECT_TRUE(r.value.isEmpty()) << c.account;
        EXPECT_TRUE(r.problem.contains(QString::fromUtf8(c.reason))) << c.account << ": " << r.problem.toStdString();
    }
}

TEST(ShortPaymentDescriptor, DemoInvoiceFieldByField) {
    // Prefix 107 and number 4812650218 at bank 0100 give the IBAN; 1235 is written with two
    // decimals, and the message is Faktura followed by the invoice number.
    const auto code = invoicePaymentCode("107-4812650218/0100", 1235, "6261001", "0308");
    ASSERT_TRUE(code.ok()) << code.problem.toStdString();
    EXPECT_EQ(code.value.split('*'),
              QStringList({"SPD", "1.0", "ACC:CZ7001000001074812650218", "AM:1235.00", "CC:CZK", "X-VS:6261001",
                           "X-KS:0308", "MSG:Faktura 6261001"}));
}

TEST(ShortPaymentDescriptor, AmountsAndEscaping) {
    PaymentOrder order{"CZ6508000000192000145399", 0, "", "", ""};
    const struct {
        double amount;
        const char* text;
    } amounts[] = {{1234.5, "AM:1234.50"}, {0.1 + 0.2, "AM:0.30"}, {9999999.99, "AM:9999999.99"}};
    for (const auto& a : amounts) {
        order.amount = a.amount;
        EXPECT_EQ(shortPaymentDescriptor(order), QString("SPD*1.0*ACC:CZ6508000000192000145399*%1*CC:CZK").arg(a.text));
    }
    // A star inside a value would end the field early.
    order = {"CZ6508000000192000145399", 10, "", "", "Sleva *5 %*"};
    // Each star becomes %2A while the plain percent signs stay as they are.
    EXPECT_TRUE(shortPaymentDescriptor(order).endsWith("*MSG:Sleva %2A5 %%2A"));
    order.message = QString(70, 'x');
    // A 70-character message is cut to its first 60.
    EXPECT_TRUE(shortPaymentDescriptor(order).endsWith("*MSG:" + QString(60, 'x')));
}

TEST(ShortPaymentDescriptor, InvoiceThatCannotBePaidByCodeSaysWhy) {
    const QString account = "19-2000145399/0800";
    EXPECT_FALSE(invoicePaymentCode(account, 1235, "6261001", "").value.contains("X-KS")) << "no constant symbol";
    // A constant symbol of 0000 is left out just like an empty one.
    EXPECT_FALSE(invoicePaymentCode(account, 1235, "6261001", "0000").value.contains("X-KS")) << "a zero one is none";
    const struct {
        const char* account;
        double amount;
        const char* number;
        const char* ks;
        const char* reason;
    } refused[] = {
        {"19-2000145398/0800", 1235, "6261001", "0308", "modulo 11"},
        {"19-2000145399/0800", 0, "6261001", "0308", "není kladná"},
        {"19-2000145399/0800", -1235, "6261001", "0308", "není kladná"},
        {"19-2000145399/0800", 1e7, "6261001", "0308", "větší"},
        {"19-2000145399/0800", 1235, "96261311001", "0308", "variabilní symbol"},
        {"19-2000145399/0800", 1235, "6261001", "03A8", "konstantní symbol"},
    };
    // Refused are a bad account, zero or negative amounts, 1e7 (above the 9999999.99 accepted
    // earlier), an eleven-digit variable symbol and a constant symbol containing a letter.
    for (const auto& r : refused) {
        const auto code = invoicePaymentCode(r.account, r.amount, r.number, r.ks);
        EXPECT_TRUE(code.value.isEmpty()) << r.reason;
        EXPECT_TRUE(code.problem.contains(QString::fromUtf8(r.reason))) << code.problem.toStdString();
    }
}

} // namespace
