/*
 * Issues an invoice for a delivery document. generateInvoice picks the number, new or existing.
 * writeInvoice builds the invoice rows in the workstation's scratch table and runs the invoice
 * script; its transaction first claims the series, then checks the number, the document's invoice
 * mark and the document's rows against what was read. A number found taken meanwhile makes
 * retryConflicts repeat the whole try with a fresh number. A commit whose answer was lost is
 * settled by comparing the stored invoice with the scratch rows.
 */
#include "invoicing/invoicegeneration.h"

#include "common/startupsettings.h"
#include "common/tracefile.h"
#include "db/conflict.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/editabletable.h"
#include "db/savecheck.h"
#include "db/scratchtable.h"
#include "db/scriptrunner.h"
#include "db/sqltext.h"
#include "invoicing/invoicenumber.h"

namespace dorvik::invoicing {

namespace {

qint64 takeNumber(db::Connection& connection, const InvoiceRequest& request) {
    const QString& centre = request.document.centre;
    // The base depends on the year of issue, the centre and the prefix in the startup settings;
    // the highest existing number at or above it decides the next one.
    const qint64 base = invoiceNumberBase(request.vystaveni.year(), centre,
                                          common::readPrefixFakt(request.settingsPath));
    const QString sql = highestInvoiceSql(centre, base);
    common::writeTrace(QStringLiteral("a.txt"), sql);
    const db::ResultSet highest = connection.query(sql);
    const qint64 number = nextInvoiceNumber(
        highest.rowCount() > 0 ? std::optional<qint64>(highest.integer(0, 0)) : std::nullopt, base);
    // An exhausted series is refused, naming the series of the last number handed out, number - 1.
    if (sequenceExhausted(number))
        throw InvoiceRefused(QStringLiteral("Řada faktur %1 střediska %2 je vyčerpána: má již 999 faktur.")
                                 .arg(seriesText(number - 1), centre));
    return number;
}

// Each row goes in complete: its line columns (a text row's are the column defaults) and
// the header and totals that every row of the invoice repeats.
void appendRows(db::Connection& connection, const QString& scratch, const QList<InvoiceRow>& rows,
                const InvoiceHeader& header, const DocumentHeader& document, const InvoiceSums& sums) {
    db::EditableTable table(connection, scratch);
    table.open();
    for (const InvoiceRow& row : rows) {
        table.insert();
        table.setValue(QStringLiteral("TEXT"), row.text);
        table.setValue(QStringLiteral("MJ"), row.mj);
        table.setValue(QStringLiteral("MNOZSTVI"), row.mnozstvi);
        table.setValue(QStringLiteral("CENA"), row.cena);
        table.setValue(QStringLiteral("CELKEM"), row.celkem);
        table.setValue(QStringLiteral("DAN"), row.dan);
        table.setValue(QStringLiteral("DPH"), row.dph);
        table.setValue(QStringLiteral("CFAKT"), header.number);
        table.setValue(QStringLiteral("PORADOVEC"), sequenceText(header.number));
        table.setValue(QStringLiteral("RADA"), seriesText(header.number));
        table.setValue(QStringLiteral("KS"), QStringLiteral("0308"));
        table.setValue(QStringLiteral("OBJEDNAVKA"), document.objednavka);
        table.setValue(QStringLiteral("ICO"), document.ico);
        table.setValue(QStringLiteral("KODZAK"), document.kodpar);
        table.setValue(QStringLiteral("DICO"), document.dic);
        table.setValue(QStringLiteral("ODB1"), document.nazevpodni);
        table.setValue(QStringLiteral("ODB2"), document.sidlo);
        table.setValue(QStringLiteral("ODB3"), document.ulicecislo);
        table.setValue(QStringLiteral("ODBPSC"), document.psc);
        table.setValue(QStringLiteral("ODB4"), document.posta);
        table.setValue(QStringLiteral("SPLATNOST"), header.splatnost);
        table.setValue(QStringLiteral("VYSTAVENI"), header.vystaveni);
        table.setValue(QStringLiteral("PLNENI"), header.plneni);
        table.setValue(QStringLiteral("STREDISKO"), document.centre);
        table.setValue(QStringLiteral("DODACILIST"), header.documentText);
        table.setValue(QStringLiteral("UHRADA"), header.uhrada);
        table.setValue(QStringLiteral("DISPOZICE"), document.zakazka);
        table.setValue(QStringLiteral("SUMA_Z0"), sums.z0);
        table.setValue(QStringLiteral("SUMA_ZN"), sums.zn);
        table.setValue(QStringLiteral("SUMA_ZV"), sums.zv);
        table.setValue(QStringLiteral("SUMA_ZS"), sums.zs);
        if (sums.dphn) table.setValue(QStringLiteral("SUMA_DPHN"), *sums.dphn);
        if (sums.dphv) table.setValue(QStringLiteral("SUMA_DPHV"), *sums.dphv);
        if (sums.dphs) table.setValue(QStringLiteral("SUMA_DPHS"), *sums.dphs);
        table.setValue(QStringLiteral("SUMA_FA"), sums.fa);
        table.setValue(QStringLiteral("ZAOK"), sums.zaok);
        table.setValue(QStringLiteral("HALERE"), sums.halere);
        table.post();
    }
}

// One try: builds the rows of invoice `number` in the scratch table and writes them with the
// document's mark in one transaction. That transaction first claims the centre's series, so
// no other invoice of the series commits meanwhile, and finds a new number still free.
void writeInvoice(db::Connection& connection, const InvoiceRequest& request, qint64 number, const db::SameServer& server) {
    const QString& centre = request.document.centre;
    // VAT rates follow the year of the taxable supply (plneni), not the year of issue that the
    // numbering uses.
    const VatRates rates = vatRatesForYear(request.plneni.year());
    const QString scratch = db::scratchTable(request.workstation, QStringLiteral("fakt"));
    for (const QString& sql : scratchTableSql(scratch)) connection.execute(sql);
    // The document as the invoice is made from it; the transaction finds it so or writes nothing.
    const QStringList document{documentHeaderSql(request.documentText), documentLinesSql(request.documentText)};
    // The stamp is taken before the lines are read again for the rows. If the document changes in
    // between, the transaction's check no longer matches the stamp and the invoice is refused, so
    // it is never built from lines the stamp does not cover.
    const QByteArray read = db::rowsStamp(connection, document);
    const db::ResultSet lines = connection.query(documentLinesSql(request.documentText));
    // A line with a rate unknown for the supply year stops the invoice before the rows are
    // appended.
    if (const QString unknown = unknownRateText(lines, request.plneni.year()); !unknown.isEmpty())
        throw InvoiceRefused(unknown + QStringLiteral(" Faktura nebyla vytvořena."));
    const QList<InvoiceRow> rows = invoiceRows(request.documentText, request.document, lines, request.ownIco);
    const InvoiceHeader header{number, request.documentText, request.splatnost, request.vystaveni, request.plneni,
                               request.uhrada};
    appendRows(connection, scratch, rows, header, request.document, invoiceSums(rows, rates));

    // Runs inside the script's transaction. The series is claimed before the number is checked, so
    // no other workstation can commit a number of the series between the check and the commit.
    const auto documentAsRead = [&] {
        // The scratch rows are on the server the connection was on when they were written.
        server.require();
        db::claimSeries(connection, numberingSeries(centre));
        if (request.existingNumber <= 0) {
            // Any invoice above number - 1 means the number was taken after takeNumber read it,
            // and NumberTaken makes retryConflicts start over. An existing number is being written
            // again, so it skips this check.
            const db::ResultSet highest = connection.query(highestInvoiceSql(centre, number - 1));
            if (highest.rowCount() > 0) throw db::NumberTaken(number);
        }
        // One document, one invoice: another workstation may have invoiced it since the window opened.
        const db::ResultSet mark = connection.query(invoiceMarkSql(request.documentText));
        const QString current = mark.rowCount() > 0 ? mark.text(0, 0).trimmed() : QString();
        // An empty mark passes, because the document has no invoice yet; so does the number being
        // written, because that invoice is being rewritten.
        if (!current.isEmpty() && current != QString::number(number))
            throw InvoiceRefused(QStringLiteral("Doklad %1 už má fakturu %2. Další faktura se k němu nevystavuje.")
                                     .arg(request.documentText, current));
        try {
            db::requireUnchanged(connection, document, read);
        } catch (const db::ChangedMeanwhile&) {
            throw InvoiceRefused(QStringLiteral("Doklad %1 mezitím změnila jiná stanice. Faktura nebyla vytvořena; "
                                                "zkontrolujte doklad a vytvořte ji znovu.")
                                     .arg(request.documentText));
        }
    };
    try {
        db::runScript(connection, invoiceScript(number, scratch, request.documentText), documentAsRead);
    } catch (const db::CommitUnknown&) {
        // Compares the stored invoice with the scratch rows, ignoring the id the server assigned
        // on insert. In the message, the first arg puts the number into %1 and the second turns %2
        // into a literal %1, which storedAsSent then fills with the error text. With number 7 the
        // message reads "faktury 7 … (%1)".
        const bool stored = db::storedAsSent(
            connection, storedInvoiceSql(number, request.documentText), sentInvoiceSql(number, scratch),
            {QStringLiteral("id")},
            QStringLiteral("Spojení se serverem se přerušilo při potvrzení faktury %1 a nelze zjistit, zda byla uložena "
                           "(%2). Než ji vytvoříte znovu, podívejte se do seznamu faktur.")
                .arg(number)
                .arg(QStringLiteral("%1")));
        // When the stamps match, the commit went through and the function returns normally.
        if (!stored)
            throw db::NotStored(QStringLiteral("Spojení se serverem se přerušilo při potvrzení faktury. Faktura nebyla "
                                               "vytvořena; vytvořte ji znovu."));
    }
}

} // namespace

qint64 generateInvoice(db::Connection& connection, const InvoiceRequest& request) {
    const QString& centre = request.document.centre;
    const bool fresh = request.existingNumber <= 0;
    // Writing an existing number again skips the cost-centre check.
    if (fresh)
        if (const auto refusal = costCentreRefusal(centre)) throw InvoiceRefused(*refusal);
    // Taken once, before any try, so a reopening on another server during any try refuses the
    // write, not only one during the last try.
    const db::SameServer server(connection);
    qint64 number = 0;
    db::retryConflicts(
        [&] {
            // Each try of a new invoice takes the number again, so a retry after NumberTaken gets
            // the next free one; the number of the last try is returned.
            number = fresh ? takeNumber(connection, request) : request.existingNumber;
            writeInvoice(connection, request, number, server);
        },
        db::isNumberTaken);
    return number;
}

} // namespace dorvik::invoicing
