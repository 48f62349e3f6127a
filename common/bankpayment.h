#pragma once

#include "text/outcome.h"

#include <QString>

namespace dorvik::common {

// The payment kind of an invoice paid into the supplier's account.
inline const QString TransferPayment = QStringLiteral("Převodním příkazem");

// A Czech account "prefix-number/bank" (the prefix optional, spaces ignored) as an IBAN
// "CZkk bbbb pppppp nnnnnnnnnn" without spaces. The prefix and the number must pass the
// banks' weighted modulo-11 check: a mistyped account would send the money astray.
text::Outcome<QString> czechIban(const QString& account);

// One payment as the Czech banks' phone apps read it from a QR code.
struct PaymentOrder {
    QString iban;
    double amount = 0;       // CZK, printed with a point and two decimals
    QString variableSymbol;  // digits; empty: none
    QString constantSymbol;  // digits; empty: none
    QString message;         // cut to the 60 characters the format allows
};

// The Short Payment Descriptor text: SPD*1.0*ACC:…*AM:…*CC:CZK*X-VS:…*X-KS:…*MSG:…, a "*"
// inside a value written as %2A.
QString shortPaymentDescriptor(const PaymentOrder& order);

// The QR Platba text of an invoice: the supplier's account, the amount to pay, the invoice
// number as the variable symbol and in the message "Faktura <number>", the constant symbol
// unless it is empty or zero. An account that is no IBAN, an amount that is not positive or
// a symbol that is not up to ten digits gives no text but the reason.
text::Outcome<QString> invoicePaymentCode(const QString& account, double amount, const QString& invoiceNumber,
                               const QString& constantSymbol);

} // namespace dorvik::common
