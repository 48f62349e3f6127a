/*
 * Turns a Czech account number into an IBAN and builds the QR Platba text of an invoice payment.
 * invoicePaymentCode checks the account through czechIban, then the amount and the symbols, and
 * only then hands a PaymentOrder to shortPaymentDescriptor, which formats the values without
 * checking them. The helpers compute the banks' modulo-11 check and the IBAN's modulo-97 check,
 * and escape the field separator.
 */
#include "common/bankpayment.h"

#include "common/routines.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace dorvik::common {
namespace {

// The weights run from the last digit leftwards: 1, 2, 4, 8, 5, 10, 9, 7, 3, 6.
bool passesModulo11(const QString& digits) {
    static const int weights[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    // Digit i from the right is weighted by weights[i], so zeros padded on the left add nothing;
    // "0000000019" sums 9*1 + 1*2 = 11 and passes.
    for (qsizetype i = 0; i < digits.size(); ++i) sum += digits[digits.size() - 1 - i].digitValue() * weights[i];
    return sum % 11 == 0;
}

// ISO 7064 MOD 97-10 of a text of digits, taken in pieces small enough for an int.
int modulo97(const QString& digits) {
    int rest = 0;
    // The remainder stays below 97, so rest * 10 + 9 never exceeds 969; for "1234" it runs 1, 12,
    // 26, 70.
    for (QChar c : digits) rest = (rest * 10 + c.digitValue()) % 97;
    return rest;
}

bool isSymbol(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    return digits.match(text).hasMatch();
}

// Escapes on a copy, because '*' is the separator that shortPaymentDescriptor joins the fields
// with.
QString spdValue(const QString& value) { return QString(value).replace(QLatin1Char('*'), QLatin1String("%2A")); }

} // namespace

text::Outcome<QString> czechIban(const QString& account) {
    QString compact = account;
    compact.remove(QLatin1Char(' '));
    if (compact.isEmpty()) return {{}, QStringLiteral("dodavatel nemá číslo účtu")};
    static const QRegularExpression form(QStringLiteral("^(?:([0-9]{1,6})-)?([0-9]{2,10})/([0-9]{4})$"));
    const QRegularExpressionMatch m = form.match(compact);
    if (!m.hasMatch())
        return {{}, QStringLiteral("číslo účtu „%1“ nemá tvar předčíslí-číslo/kód banky").arg(account.trimmed())};
    // A missing prefix captures empty and becomes "000000"; the padding gives the 6 and 10 digits
    // that the BBAN is built from.
    const QString prefix = m.captured(1).rightJustified(6, QLatin1Char('0'));
    const QString number = m.captured(2).rightJustified(10, QLatin1Char('0'));
    // An all-zero number passes modulo 11 trivially, so it is refused on its own; a zero prefix is
    // allowed.
    if (!passesModulo11(prefix) || !passesModulo11(number) || number.toLongLong() == 0)
        return {{}, QStringLiteral("číslo účtu „%1“ neprošlo kontrolou bank (modulo 11)").arg(account.trimmed())};
    const QString bban = m.captured(3) + prefix + number;
    // The country code moved behind the account, letters as numbers: C = 12, Z = 35.
    const int check = 98 - modulo97(bban + QStringLiteral("123500"));
    // The check ranges from 2 to 98 and is padded to two digits, so a remainder of 95 gives
    // "CZ03".
    return {QStringLiteral("CZ%1%2").arg(check, 2, 10, QLatin1Char('0')).arg(bban), {}};
}

QString shortPaymentDescriptor(const PaymentOrder& order) {
    QStringList fields{QStringLiteral("SPD"), QStringLiteral("1.0"), QStringLiteral("ACC:") + spdValue(order.iban),
                       QStringLiteral("AM:") + QString::number(roundTo(2, order.amount), 'f', 2), QStringLiteral("CC:CZK")};
    if (!order.variableSymbol.isEmpty()) fields << QStringLiteral("X-VS:") + spdValue(order.variableSymbol);
    if (!order.constantSymbol.isEmpty()) fields << QStringLiteral("X-KS:") + spdValue(order.constantSymbol);
    if (!order.message.isEmpty()) fields << QStringLiteral("MSG:") + spdValue(order.message.left(60));
    return fields.join(QLatin1Char('*'));
}

text::Outcome<QString> invoicePaymentCode(const QString& account, double amount, const QString& invoiceNumber,
                               const QString& constantSymbol) {
    const text::Outcome<QString> iban = czechIban(account);
    if (!iban.ok()) return iban;
    const double rounded = roundTo(2, amount);
    // Written as a negation so that a NaN amount is refused too.
    if (!(rounded > 0)) return {{}, QStringLiteral("částka k úhradě není kladná")};
    // The format allows at most ten characters: 9999999.99.
    if (rounded >= 1e7) return {{}, QStringLiteral("částka k úhradě je větší, než QR Platba unese")};
    const QString vs = invoiceNumber.trimmed();
    if (!isSymbol(vs)) return {{}, QStringLiteral("číslo faktury „%1“ není variabilní symbol (nejvýš 10 číslic)").arg(vs)};
    QString ks = constantSymbol.trimmed();
    if (!ks.isEmpty() && !isSymbol(ks)) return {{}, QStringLiteral("konstantní symbol „%1“ nemá nejvýš 10 číslic").arg(ks)};
    // A constant symbol of only zeros, such as "0000", is dropped like an empty one, so no X-KS
    // field is written.
    if (ks.toLongLong() == 0) ks.clear();
    return {shortPaymentDescriptor({iban.value, rounded, vs, ks, QStringLiteral("Faktura ") + vs}), {}};
}

} // namespace dorvik::common
