/*
 * Registers the template function QRPlatba, which passes its four arguments to
 * common::invoicePaymentCode. A numeric invoice number is rounded to a whole number before it
 * becomes text. A refused code still returns its value and adds the problem as a notice.
 */
#include "invoicing/paymentfunction.h"

#include "common/bankpayment.h"
#include "reporting/language/expression.h"

#include <cmath>

namespace dorvik::invoicing {

void registerPaymentFunction() {
    using reporting::Value;
    reporting::registerFunction(QStringLiteral("QRPlatba"), {4, 4, [](const QList<Value>& a, reporting::EvalContext& c) {
        const QString number = a[2].kind == Value::Kind::Number ? QString::number(reporting::wholeNumber(std::round(a[2].number))) : a[2].toText();
        const text::Outcome<QString> code = common::invoicePaymentCode(a[0].toText(), a[1].toNumber(), number, a[3].toText());
        if (!code.ok()) c.notice(QStringLiteral("QR Platba se netiskne: ") + code.problem);
        return Value::ofText(code.value);
    }});
}

} // namespace dorvik::invoicing
