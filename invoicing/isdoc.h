#pragma once

#include "db/resultset.h"

#include <QByteArray>
#include <QString>

namespace dorvik::invoicing {

// The invoice's print data (the fakt rows in print order with the supplier's F_ICO, F_DIC,
// F_ADR1..F_ADR4, BANKA and UCET) as an ISDOC 6.0.2 document, UTF-8: the parties, the
// dates, the payment, every item row as a line, the VAT recapitulation of the stored bucket
// sums, the rounding and the total to pay, the figures as the invoice prints them. Text
// rows become the document's note. The document's UUID follows from the supplier's IČO and
// the invoice number, so exporting the same invoice again names the same document.
QByteArray isdocDocument(const db::ResultSet& invoice);
// Writes it to the file, replacing it; raises std::runtime_error when it cannot.
void writeIsdoc(const db::ResultSet& invoice, const QString& path);

} // namespace dorvik::invoicing
