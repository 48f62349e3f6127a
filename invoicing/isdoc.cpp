/*
 * Turns an invoice's print rows into an ISDOC XML document. The header, parties, payment and
 * bucket sums are read from the first row, and every row becomes either an item line or part of
 * the note. Writer owns the output buffer and the QXmlStreamWriter bound to it, and it borrows the
 * result set for one call of document(). body() writes the sections in a fixed order, and
 * writeIsdoc saves the bytes through QSaveFile.
 */
#include "invoicing/isdoc.h"

#include "common/bankpayment.h"
#include "common/routines.h"
#include "invoicing/invoicebuilder.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace dorvik::invoicing {
namespace {

const QString Namespace = QStringLiteral("http://isdoc.cz/namespace/2013");

// Rounds to two places; adding 0.0 turns a negative zero into positive zero, so it prints as
// "0.00" and not "-0.00".
QString money(double v) { return QString::number(common::roundTo(2, v) + 0.0, 'f', 2); }

// Four places, then trailing zeros and a bare point are dropped: 2.5 gives "2.5000" and then
// "2.5", and 3 gives "3".
QString quantity(double v) {
    QString text = QString::number(common::roundTo(4, v) + 0.0, 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// Parts of the PostalAddress element; party() writes each part even when it is empty.
struct Address {
    QString street, building, city, zip;
};

// "Karlovo náměstí 47" -> street and building number; a line without a number is all street.
void setStreet(Address& a, const QString& line) {
    // The building token must start with a digit and may go on with letters, digits and slashes,
    // so "Nádražní 12/3a" splits into "Nádražní" and "12/3a"; only the last spaced-off token can
    // be the number.
    static const QRegularExpression numbered(QStringLiteral("^(.*\\S)\\s+(\\d+[\\p{L}\\d/]*)$"));
    const QRegularExpressionMatch m = numbered.match(line.trimmed());
    a.street = m.hasMatch() ? m.captured(1) : line.trimmed();
    a.building = m.hasMatch() ? m.captured(2) : QString();
}

// The supplier's free address lines: the last one that starts with a postal code is the
// town, the one before it the street ("Prodejna Třebíč", "Karlovo náměstí 47", "674 01 Třebíč").
Address supplierAddress(const QStringList& lines) {
    // A postal code is five digits with an optional space after the third, then whitespace and the
    // town, so "674 01 Třebíč" and "67401 Třebíč" both match.
    static const QRegularExpression postal(QStringLiteral("^(\\d{3}\\s?\\d{2})\\s+(.+)$"));
    QStringList filled;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) filled << l.trimmed();
    Address a;
    qsizetype town = -1;
    // Scans from the end and stops at the first match, so a postal-looking line higher up is
    // ignored.
    for (qsizetype i = filled.size() - 1; i >= 0 && town < 0; --i) {
        const QRegularExpressionMatch m = postal.match(filled[i]);
        if (!m.hasMatch()) continue;
        town = i;
        a.zip = m.captured(1);
        a.city = m.captured(2);
    }
    // When no line has a postal code, the last filled line is the town with no zip. When the town
    // is the first filled line, street and building stay empty.
    if (town < 0 && !filled.isEmpty()) {
        town = filled.size() - 1;
        a.city = filled.last();
    }
    if (town > 0) setStreet(a, filled[town - 1]);
    return a;
}

class Writer {
public:
    // rows_ is only a reference, so the result set must outlive the Writer. out_ is declared
    // before xml_, so it already exists when the stream writer is bound to it.
    explicit Writer(const db::ResultSet& rows) : rows_(rows), xml_(&out_) {}

    QByteArray document() {
        xml_.setAutoFormatting(true);
        xml_.writeStartDocument();
        xml_.writeDefaultNamespace(Namespace);
        xml_.writeStartElement(Namespace, QStringLiteral("Invoice"));
        xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("6.0.2"));
        // An empty result set still yields the root Invoice element with its version and nothing
        // inside.
        if (rows_.rowCount() > 0) body();
        xml_.writeEndElement();
        xml_.writeEndDocument();
        return out_;
    }

private:
    QString text(const char* column) const { return rows_.text(0, QLatin1String(column)).trimmed(); }
    double number(const char* column) const { return rows_.number(0, QLatin1String(column)); }
    QString date(const char* column) const { return rows_.dateTime(0, QLatin1String(column)).date().toString(Qt::ISODate); }

    void element(const QString& name, const QString& value) { xml_.writeTextElement(Namespace, name, value); }
    void open(const QString& name) { xml_.writeStartElement(Namespace, name); }
    void close() { xml_.writeEndElement(); }

    // Text rows carry no quantity, price nor unit, as the invoice template tells them apart.
    bool isItem(int r) const {
        // A row is an item when it has a unit or any non-zero quantity, price or total; a row with
        // none of these is a text row, and its TEXT goes into the Note.
        return !rows_.text(r, QStringLiteral("MJ")).isEmpty() || rows_.number(r, QStringLiteral("MNOZSTVI")) != 0
               || rows_.number(r, QStringLiteral("CENA")) != 0 || rows_.number(r, QStringLiteral("CELKEM")) != 0;
    }

    void body() {
        const QString number = text("CFAKT");
        const QString supplierIco = text("F_ICO");
        element(QStringLiteral("DocumentType"), QStringLiteral("1"));
        element(QStringLiteral("ID"), number);
        // createUuidV5 hashes the fixed namespace with the name "IČO/number", so the result
        // depends on nothing else, such as the time or the machine.
        const QUuid uuid = QUuid::createUuidV5(QUuid(QStringLiteral("{5b0c1d52-7a52-4f0e-9a43-3f8e2f6d1c07}")), supplierIco + QLatin1Char('/') + number);
        element(QStringLiteral("UUID"), uuid.toString(QUuid::WithoutBraces).toUpper());
        element(QStringLiteral("IssuingSystem"), QStringLiteral("Dorvik"));
        element(QStringLiteral("IssueDate"), date("VYSTAVENI"));
        element(QStringLiteral("TaxPointDate"), date("PLNENI"));
        // The supplier counts as a VAT payer exactly when F_DIC is filled; party() uses the same
        // test to decide whether to write a PartyTaxScheme.
        element(QStringLiteral("VATApplicable"), text("F_DIC").isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
        element(QStringLiteral("ElectronicPossibilityAgreementReference"), QString());
        QStringList notes;
        // Non-blank text rows are joined in print order with line breaks into one Note; when there
        // are none, no Note element is written.
        for (int r = 0; r < rows_.rowCount(); ++r)
            if (!isItem(r) && !rows_.text(r, QStringLiteral("TEXT")).trimmed().isEmpty()) notes << rows_.text(r, QStringLiteral("TEXT")).trimmed();
        if (!notes.isEmpty()) element(QStringLiteral("Note"), notes.join(QLatin1Char('\n')));
        element(QStringLiteral("LocalCurrencyCode"), QStringLiteral("CZK"));
        element(QStringLiteral("CurrRate"), QStringLiteral("1"));
        element(QStringLiteral("RefCurrRate"), QStringLiteral("1"));

        open(QStringLiteral("AccountingSupplierParty"));
        party(supplierIco, text("F_ADR1"), supplierAddress({text("F_ADR2"), text("F_ADR3"), text("F_ADR4")}), text("F_DIC"));
        close();
        open(QStringLiteral("AccountingCustomerParty"));
        Address customer;
        setStreet(customer, text("ODB3"));
        // The customer's town is ODB4, or ODB2 when ODB4 is empty; the street and building come
        // from ODB3, split by setStreet.
        customer.city = text("ODB4").isEmpty() ? text("ODB2") : text("ODB4");
        customer.zip = text("ODBPSC");
        party(text("ICO"), text("ODB1"), customer, text("DICO"));
        close();

        lines();
        taxTotal();
        monetaryTotal();
        payment(number);
    }

    // Writes one Party block; the country is always written as the Czech Republic, and the tax
    // scheme only when a DIČ is given.
    void party(const QString& ico, const QString& name, const Address& a, const QString& dic) {
        open(QStringLiteral("Party"));
        open(QStringLiteral("PartyIdentification"));
        element(QStringLiteral("ID"), ico);
        close();
        open(QStringLiteral("PartyName"));
        element(QStringLiteral("Name"), name);
        close();
        open(QStringLiteral("PostalAddress"));
        element(QStringLiteral("StreetName"), a.street);
        element(QStringLiteral("BuildingNumber"), a.building);
        element(QStringLiteral("CityName"), a.city);
        element(QStringLiteral("PostalZone"), a.zip);
        open(QStringLiteral("Country"));
        element(QStringLiteral("IdentificationCode"), QStringLiteral("CZ"));
        element(QStringLiteral("Name"), QStringLiteral("Česká republika"));
        close();
        close();
        if (!dic.isEmpty()) {
            open(QStringLiteral("PartyTaxScheme"));
            element(QStringLiteral("CompanyID"), dic);
            element(QStringLiteral("TaxScheme"), QStringLiteral("VAT"));
            close();
        }
        close();
    }

    void lines() {
        open(QStringLiteral("InvoiceLines"));
        // Line IDs count item rows only, starting at 1, so skipped text rows leave no gaps.
        int id = 0;
        for (int r = 0; r < rows_.rowCount(); ++r) {
            if (!isItem(r)) continue;
            const double base = rows_.number(r, QStringLiteral("CELKEM"));
            const double vat = rows_.number(r, QStringLiteral("DPH"));
            const double price = rows_.number(r, QStringLiteral("CENA"));
            const int rate = int(rows_.integer(r, QStringLiteral("DAN")));
            open(QStringLiteral("InvoiceLine"));
            element(QStringLiteral("ID"), QString::number(++id));
            xml_.writeStartElement(Namespace, QStringLiteral("InvoicedQuantity"));
            xml_.writeAttribute(QStringLiteral("unitCode"), rows_.text(r, QStringLiteral("MJ")).trimmed());
            xml_.writeCharacters(quantity(rows_.number(r, QStringLiteral("MNOZSTVI"))));
            xml_.writeEndElement();
            element(QStringLiteral("LineExtensionAmount"), money(base));
            element(QStringLiteral("LineExtensionAmountTaxInclusive"), money(base + vat));
            element(QStringLiteral("LineExtensionTaxAmount"), money(vat));
            element(QStringLiteral("UnitPrice"), money(price));
            // The tax-inclusive unit price is derived, not stored: price 100 at rate 21 gives 100
            // * 121 / 100 = 121.00.
            element(QStringLiteral("UnitPriceTaxInclusive"), money(price * (100 + rate) / 100));
            open(QStringLiteral("ClassifiedTaxCategory"));
            element(QStringLiteral("Percent"), QString::number(rate));
            element(QStringLiteral("VATCalculationMethod"), QStringLiteral("0")); // from the price without VAT
            close();
            open(QStringLiteral("Item"));
            element(QStringLiteral("Description"), rows_.text(r, QStringLiteral("TEXT")).trimmed());
            close();
            close();
        }
        close();
    }

    // The bucket sums as stored and printed, each under the rate of its year of taxable supply.
    void taxTotal() {
        // The year comes from PLNENI of row 0; each bucket's Percent is whatever vatRatesForYear
        // returns for that year.
        const VatRates rates = vatRatesForYear(rows_.dateTime(0, QStringLiteral("PLNENI")).date().year());
        const struct {
            int rate;
            const char* base;
            const char* vat;
        } buckets[] = {{rates.standard, "SUMA_ZV", "SUMA_DPHV"}, {rates.reduced, "SUMA_ZN", "SUMA_DPHN"},
                       {rates.secondReduced, "SUMA_ZS", "SUMA_DPHS"}, {rates.zero, "SUMA_Z0", nullptr}};
        open(QStringLiteral("TaxTotal"));
        double vatTotal = 0;
        bool any = false;
        for (const auto& b : buckets) {
            const double base = number(b.base);
            const double vat = b.vat ? number(b.vat) : 0;
            // The zero bucket stands for an invoice without any sum: the format wants one.
            if (base == 0 && vat == 0 && (any || b.vat)) continue;
            any = true;
            vatTotal += vat;
            open(QStringLiteral("TaxSubTotal"));
            element(QStringLiteral("TaxableAmount"), money(base));
            element(QStringLiteral("TaxAmount"), money(vat));
            element(QStringLiteral("TaxInclusiveAmount"), money(base + vat));
            element(QStringLiteral("AlreadyClaimedTaxableAmount"), money(0));
            element(QStringLiteral("AlreadyClaimedTaxAmount"), money(0));
            element(QStringLiteral("AlreadyClaimedTaxInclusiveAmount"), money(0));
            element(QStringLiteral("DifferenceTaxableAmount"), money(base));
            element(QStringLiteral("DifferenceTaxAmount"), money(vat));
            element(QStringLiteral("DifferenceTaxInclusiveAmount"), money(base + vat));
            open(QStringLiteral("TaxCategory"));
            element(QStringLiteral("Percent"), QString::number(b.rate));
            close();
            close();
        }
        element(QStringLiteral("TaxAmount"), money(vatTotal));
        close();
    }

    void monetaryTotal() {
        // The tax-exclusive total adds the four bucket bases, while the inclusive total is the
        // stored SUMA_FA, not the bases plus the VAT.
        const double withoutVat = number("SUMA_Z0") + number("SUMA_ZN") + number("SUMA_ZV") + number("SUMA_ZS");
        const double withVat = number("SUMA_FA");
        open(QStringLiteral("LegalMonetaryTotal"));
        element(QStringLiteral("TaxExclusiveAmount"), money(withoutVat));
        element(QStringLiteral("TaxInclusiveAmount"), money(withVat));
        element(QStringLiteral("AlreadyClaimedTaxExclusiveAmount"), money(0));
        element(QStringLiteral("AlreadyClaimedTaxInclusiveAmount"), money(0));
        element(QStringLiteral("DifferenceTaxExclusiveAmount"), money(withoutVat));
        element(QStringLiteral("DifferenceTaxInclusiveAmount"), money(withVat));
        // HALERE goes out as the rounding and ZAOK as the amount to pay, both as stored and not
        // recomputed from SUMA_FA.
        element(QStringLiteral("PayableRoundingAmount"), money(number("HALERE")));
        element(QStringLiteral("PaidDepositsAmount"), money(0));
        element(QStringLiteral("PayableAmount"), money(number("ZAOK")));
        close();
    }

    void payment(const QString& invoiceNumber) {
        const QString kind = text("UHRADA");
        // UHRADA is compared without regard to case. A transfer and any kind not listed both get
        // code 42, so an unknown kind still carries bank details.
        const bool transfer = kind.compare(common::TransferPayment, Qt::CaseInsensitive) == 0;
        const QString code = transfer ? QStringLiteral("42")
                           : kind.compare(QStringLiteral("Hotově"), Qt::CaseInsensitive) == 0 ? QStringLiteral("10")
                           : kind.compare(QStringLiteral("Kartou"), Qt::CaseInsensitive) == 0 ? QStringLiteral("48")
                           : kind.compare(QStringLiteral("Dobírkou"), Qt::CaseInsensitive) == 0 ? QStringLiteral("50")
                                                                                                : QStringLiteral("42");
        open(QStringLiteral("PaymentMeans"));
        open(QStringLiteral("Payment"));
        element(QStringLiteral("PaidAmount"), money(number("ZAOK")));
        element(QStringLiteral("PaymentMeansCode"), code);
        // Only code 42 gets Details with the due date, account and symbols; Hotově, Kartou and
        // Dobírkou carry just the amount and the code.
        if (code == QLatin1String("42")) {
            const QString account = text("UCET");
            // The account is split at its last slash: "1234 5678/0100" gives ID "12345678" and
            // bank code "0100". Without a slash the whole text is the ID and the bank code is
            // empty.
            const qsizetype slash = account.lastIndexOf(QLatin1Char('/'));
            open(QStringLiteral("Details"));
            element(QStringLiteral("PaymentDueDate"), date("SPLATNOST"));
            element(QStringLiteral("ID"), slash < 0 ? account : account.left(slash).remove(QLatin1Char(' ')));
            element(QStringLiteral("BankCode"), slash < 0 ? QString() : account.mid(slash + 1).trimmed());
            element(QStringLiteral("Name"), text("BANKA"));
            element(QStringLiteral("IBAN"), common::czechIban(account).value);
            element(QStringLiteral("BIC"), QString());
            element(QStringLiteral("VariableSymbol"), invoiceNumber);
            if (!text("KS").isEmpty()) element(QStringLiteral("ConstantSymbol"), text("KS"));
            close();
        }
        close();
        close();
    }

    const db::ResultSet& rows_;
    QByteArray out_;
    QXmlStreamWriter xml_;
};

} // namespace

QByteArray isdocDocument(const db::ResultSet& invoice) { return Writer(invoice).document(); }

void writeIsdoc(const db::ResultSet& invoice, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any earlier file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(isdocDocument(invoice)) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, file.errorString()).toStdString());
}

} // namespace dorvik::invoicing
