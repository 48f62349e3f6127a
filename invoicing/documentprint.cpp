/*
 * Builds the statements for printing an issue document and an invoice, runs them, and hands the
 * rows to the window's report runner. The invoice preview also offers an ISDOC export, written
 * from the same rows. The invoice prints from a scratch table named after the workstation; the
 * table is made from the invoice statement and dropped before and after the preview. The
 * stand-alone export reads the statement directly, with no scratch table.
 */
#include "invoicing/documentprint.h"

#include "common/tracefile.h"
#include "db/connection.h"
#include "db/scratchtable.h"
#include "db/sqltext.h"
#include "invoicing/isdoc.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/windows/resultsetdata.h"

#include <QStringList>

namespace dorvik::invoicing {
namespace {

// The invoice's rows as the server gave them (ISDOC reads its columns by name).
reporting::DataExport isdocExport(const db::ResultSet& invoice) {
    // The lambda ignores the report source and writes from the rows it captured, so the export
    // works for as long as the preview keeps it.
    return {QStringLiteral("ExportIsdoc"), QStringLiteral("Export ISDOC…"), QStringLiteral("isdoc"), QStringLiteral("ISDOC (*.isdoc)"),
            [invoice](const reporting::ReportSource&, const QString& path) { writeIsdoc(invoice, path); }};
}

} // namespace

QString issueDocumentStatement(const QString& documentNumber) {
    return QStringList{
        QStringLiteral("select * from dl"),
        QStringLiteral(" LEFT JOIN dlrad"),
        QStringLiteral(" ON (dl.cislodokla=dlrad.cislodokla)"),
        QStringLiteral(" LEFT JOIN strediska"),
        QStringLiteral(" ON (dl.stredisko=strediska.stredisko)"),
        QStringLiteral(" where dl.CISLODOKLA = ") + db::sqlQuoted(documentNumber),
    }.join(QLatin1Char('\n'));
}

QString issueDocumentTemplate(const QString& customerIco, int layout) {
    // Fewer than 4 characters always picks vydv1, whatever the layout; this includes the empty IČO
    // of a document with no rows. Otherwise layout 2 picks vyd2 and any other value picks vyd1.
    if (customerIco.size() < 4) return QStringLiteral("fr3/vydv1.fr3");
    return layout == 2 ? QStringLiteral("fr3/vyd2.fr3") : QStringLiteral("fr3/vyd1.fr3");
}

QString invoiceDataStatement(const QString& invoiceNumber, const QString& centre) {
    // Joins each invoice row with the one cost-centre row; that row's address and identification
    // columns are renamed with an F_ prefix as the supplier's.
    return QStringList{
        QStringLiteral(" select f.*,a.ico as F_ICO,a.DIC as F_DIC,a.FIRMA as F_ADR1,a.ADR2 as F_ADR2,"),
        QStringLiteral(" a.ADR3 as F_ADR3,a.ADR4 as F_ADR4, a.BANKA, a.UCET, a.OBRE from fakt f, strediska a"),
        QStringLiteral(" where f.cfakt=") + db::sqlQuoted(invoiceNumber),
        QStringLiteral(" and a.stredisko=") + db::sqlQuoted(centre),
    }.join(QLatin1Char('\n'));
}

QString invoiceTableStatement(const QString& workstation, const QString& invoiceNumber, const QString& centre) {
    return QStringLiteral("CREATE table ") + db::scratchTable(workstation, QStringLiteral("fa")) + QLatin1Char('\n')
           + invoiceDataStatement(invoiceNumber, centre);
}

void printIssueDocument(db::Connection& db, reporting::ReportRunner& runner, const QString& documentNumber, int layout) {
    db::ResultSet rows = db.query(issueDocumentStatement(documentNumber));
    // The first ICO column of the join is the document's own.
    const QString ico = rows.rowCount() > 0 ? rows.text(0, QStringLiteral("ico")) : QString();
    const QString templatePath = issueDocumentTemplate(ico, layout);
    runner.loadTemplate(templatePath);
    // The title follows the template that was chosen, so a document picked for vydv1 is titled
    // Výdejka.
    runner.setTitle((templatePath.endsWith(QLatin1String("vydv1.fr3")) ? QStringLiteral("Výdejka ") : QStringLiteral("Dodací list ")) + documentNumber);
    runner.setDataset(reporting::reportData(rows));
    runner.show();
    // Clearing the dataset once show() returns drops the runner's hold on the rows.
    runner.setDataset({});
}

void printInvoice(db::Connection& db, reporting::ReportRunner& runner, const QString& workstation,
                  const QString& invoiceNumber, const QString& centre) {
    const QString table = db::scratchTable(workstation, QStringLiteral("fa"));
    // Dropping first lets CREATE succeed when a table of the same name is left over from an
    // earlier print on this workstation.
    const QString drop = QStringLiteral("DROP table if exists ") + table + QLatin1Char(';');
    db.execute(drop);
    const QString create = invoiceTableStatement(workstation, invoiceNumber, centre);
    common::writeTrace(QStringLiteral("a.txt"), create);
    db.execute(create);
    runner.loadTemplate(QStringLiteral("fr3/fa1.fr3"));
    runner.setTitle(QStringLiteral("Faktura ") + invoiceNumber);
    // The rows are read back from the scratch table in id order, the order both the report and the
    // export see.
    const db::ResultSet invoice = db.query(QStringLiteral("select * from ") + table + QStringLiteral("\n order by id;"));
    runner.addExport(isdocExport(invoice));
    runner.setDataset(reporting::reportData(invoice));
    runner.show();
    runner.setDataset({});
    db.execute(drop);
}

QString exportInvoiceIsdoc(db::Connection& db, QWidget* parent, const QString& invoiceNumber, const QString& centre) {
    const db::ResultSet data = db.query(invoiceDataStatement(invoiceNumber, centre) + QStringLiteral("\n order by f.id"));
    const reporting::DataExport format = isdocExport(data);
    const QString path = reporting::askExportPath(parent, QStringLiteral("Export ISDOC"), QStringLiteral("Faktura ") + invoiceNumber,
                                                  format.extension, format.filter);
    if (!path.isEmpty()) writeIsdoc(data, path);
    return path;
}

} // namespace dorvik::invoicing
