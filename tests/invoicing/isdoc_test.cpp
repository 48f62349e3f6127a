/*
 * Checks the ISDOC export of a generated invoice by parsing the XML back into a small tree and
 * comparing it field by field with the fakt rows and the centre's strediska record. parse builds
 * an XmlNode tree with QXmlStreamReader, and XmlNode::at walks slash-separated paths, failing the
 * test on a missing element. The Isdoc fixture adds centre 11's supplier data and an invoice at
 * three VAT rates whose total rounds, and reads it through invoiceDataStatement.
 */
#include "common/routines.h"
#include "invoicing/documentprint.h"
#include "invoicing/invoicegeneration.h"
#include "invoicing/isdoc.h"
#include "invoicingfixture.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <memory>

using namespace dorvik;
using test::InvoicingTest;

namespace {

// An element read back: its text, attributes and children, in document order.
struct XmlNode {
    // text stays only on elements without child elements; parse clears it on the others.
    QString name, text, namespaceUri;
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<XmlNode>> children;

    // Returns the first direct child with that name, or nullptr.
    const XmlNode* child(const QString& n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
    // The text at a path such as "Party/PartyName/Name"; a missing element fails the test.
    QString at(const QString& path) const {
        const XmlNode* node = this;
        for (const QString& part : path.split('/')) {
            node = node->child(part);
            if (!node) {
                ADD_FAILURE() << "no element " << path.toStdString() << " in " << name.toStdString();
                return {};
            }
        }
        return node->text;
    }
    // A missing element reads as empty text and therefore as 0.
    double number(const QString& path) const { return at(path).toDouble(); }
    std::vector<const XmlNode*> all(const QString& n) const {
        std::vector<const XmlNode*> out;
        for (const auto& c : children)
            if (c->name == n) out.push_back(c.get());
        return out;
    }
};

std::unique_ptr<XmlNode> parse(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    std::unique_ptr<XmlNode> root;
    // Stack of the elements still open; its back receives new children and text.
    std::vector<XmlNode*> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            auto node = std::make_unique<XmlNode>();
            node->name = xml.name().toString();
            node->namespaceUri = xml.namespaceUri().toString();
            node->attributes = xml.attributes();
            XmlNode* raw = node.get();
            // The first start element becomes the root, and later ones attach to the innermost
            // open element.
            if (open.empty()) root = std::move(node);
            else open.back()->children.push_back(std::move(node));
            open.push_back(raw);
        } else if (xml.isCharacters() && !open.empty()) {
            // Text outside the root has no open element and is dropped; split character runs are
            // concatenated.
            open.back()->text += xml.text();
        } else if (xml.isEndElement()) {
            // An element with children loses its text, so whitespace between child elements never
            // counts as a value.
            open.back()->text = open.back()->children.empty() ? open.back()->text : QString();
            open.pop_back();
        }
    }
    // A syntax error fails the test, but the partial tree is still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return root;
}

class Isdoc : public InvoicingTest {
protected:
    void SetUp() override {
        InvoicingTest::SetUp();
        resetTables({"strediska"});
        // Supplier data of centre 11: ADR3 holds street and number, ADR4 the postal code and city,
        // and UCET the account and bank code, each split apart in the export.
        exec("INSERT INTO strediska (STREDISKO, ICO, DIC, FIRMA, ADR2, ADR3, ADR4, BANKA, UCET, OBRE) VALUES"
             " ('11', '28365933', 'CZ28365933', 'Železářství Kubát s.r.o.', 'Prodejna Jihlava',"
             " 'Brněnská 3112/18', '586 01 Jihlava', 'Komerční banka, a.s.', '107-4812650218/0100', '')");
    }

    // An invoice of the year 2026 with lines at 21 %, 12 % and 0 % whose total is rounded.
    qint64 threeRateInvoice(const QString& payment = "Převodním příkazem") {
        // Document date 2026-12-03 is the tax point, the issue date is 2026-12-04 and the due date
        // 2026-12-18. VAT is 259.26 on 1234.57 and 54.81 on 456.79, so the total 2105.43 rounds to
        // 2105.
        addDocument(2001, "2026-12-03", "11", "Děkujeme za objednávku");
        addLine(2001, "Hřebíky 80 mm", 21, 1234.57, "balení", "po 1 kg");
        addLine(2001, "Řezivo smrkové", 12, 456.79);
        addLine(2001, "Záloha na paletu", 0, 100);
        invoicing::InvoiceRequest request = requestFor(2001, QDate(2026, 12, 4));
        request.uhrada = payment;
        return invoicing::generateInvoice(db(), request);
    }
    db::ResultSet printData(qint64 number) {
        // Ordering by f.id keeps the rows in fakt order, the same order invoice() uses.
        return query(invoicing::invoiceDataStatement(QString::number(number), "11") + "\n order by f.id");
    }
};

TEST_F(Isdoc, EveryFigureOfTheInvoiceReadsBack) {
    const qint64 number = threeRateInvoice();
    const db::ResultSet rows = invoice(number);
    const QByteArray bytes = invoicing::isdocDocument(printData(number));
    const std::unique_ptr<XmlNode> doc = parse(bytes);
    ASSERT_TRUE(doc);

    EXPECT_EQ(doc->name, "Invoice");
    EXPECT_EQ(doc->namespaceUri, "http://isdoc.cz/namespace/2013");
    EXPECT_TRUE(doc->attributes.value("version").startsWith(QLatin1String("6.0.")));
    EXPECT_EQ(doc->at("DocumentType"), "1");
    EXPECT_EQ(doc->at("ID"), QString::number(number));
    // The UUID must be upper-case hexadecimal in groups of 8-4-4-4-12.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(doc->at("UUID")).hasMatch());
    EXPECT_EQ(doc->at("IssueDate"), "2026-12-04");
    // TaxPointDate is the document date, not the issue date.
    EXPECT_EQ(doc->at("TaxPointDate"), "2026-12-03");
    EXPECT_EQ(doc->at("VATApplicable"), "true");
    EXPECT_EQ(doc->at("LocalCurrencyCode"), "CZK");
    EXPECT_EQ(doc->number("CurrRate"), 1);
    EXPECT_EQ(doc->number("RefCurrRate"), 1);
    EXPECT_TRUE(doc->at("Note").contains("Děkujeme za objednávku"));
    EXPECT_TRUE(doc->at("Note").contains("balení po 1 kg")) << "description rows are kept as text";

    // Street and building number come from one address field, and postal zone and city from
    // another.
    const XmlNode* supplier = doc->child("AccountingSupplierParty")->child("Party");
    EXPECT_EQ(supplier->at("PartyIdentification/ID"), "28365933");
    EXPECT_EQ(supplier->at("PartyName/Name"), "Železářství Kubát s.r.o.");
    EXPECT_EQ(supplier->at("PostalAddress/StreetName"), "Brněnská");
    EXPECT_EQ(supplier->at("PostalAddress/BuildingNumber"), "3112/18");
    EXPECT_EQ(supplier->at("PostalAddress/CityName"), "Jihlava");
    EXPECT_EQ(supplier->at("PostalAddress/PostalZone"), "586 01");
    EXPECT_EQ(supplier->at("PartyTaxScheme/CompanyID"), "CZ28365933");
    const XmlNode* customer = doc->child("AccountingCustomerParty")->child("Party");
    EXPECT_EQ(customer->at("PartyIdentification/ID"), "44556677");
    EXPECT_EQ(customer->at("PartyName/Name"), "Stavby Novák");
    EXPECT_EQ(customer->at("PostalAddress/StreetName"), "Dlouhá");
    EXPECT_EQ(customer->at("PostalAddress/BuildingNumber"), "5");
    // The customer's city comes from POSTA and the postal zone from PSC.
    EXPECT_EQ(customer->at("PostalAddress/CityName"), "Brno 2");
    EXPECT_EQ(customer->at("PostalAddress/PostalZone"), "60200");
    EXPECT_EQ(customer->at("PartyTaxScheme/CompanyID"), "CZ44556677");

    // Each item row of fakt is one line, in order, with its figures.
    const std::vector<const XmlNode*> lines = doc->child("InvoiceLines")->all("InvoiceLine");
    std::vector<int> items;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rows.text(r, "MJ").isEmpty()) items.push_back(r);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(items.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const XmlNode& line = *lines[i];
        const int r = items[i];
        SCOPED_TRACE(rows.text(r, "TEXT").toStdString());
        EXPECT_EQ(line.at("Item/Description"), rows.text(r, "TEXT"));
        EXPECT_DOUBLE_EQ(line.number("InvoicedQuantity"), rows.number(r, "MNOZSTVI"));
        EXPECT_EQ(line.child("InvoicedQuantity")->attributes.value("unitCode"), rows.text(r, "MJ"));
        // UnitPrice is the stored CENA rounded to two decimals.
        EXPECT_DOUBLE_EQ(line.number("UnitPrice"), common::roundTo(2, rows.number(r, "CENA")));
        EXPECT_DOUBLE_EQ(line.number("ClassifiedTaxCategory/Percent"), rows.number(r, "DAN"));
        EXPECT_DOUBLE_EQ(line.number("LineExtensionAmount"), rows.number(r, "CELKEM"));
        EXPECT_DOUBLE_EQ(line.number("LineExtensionTaxAmount"), rows.number(r, "DPH"));
        EXPECT_NEAR(line.number("LineExtensionAmountTaxInclusive"), rows.number(r, "CELKEM") + rows.number(r, "DPH"), 0.001);
    }

    // The recapitulation per rate is the invoice's bucket sums, and sums to its total.
    const XmlNode* tax = doc->child("TaxTotal");
    const std::vector<const XmlNode*> subtotals = tax->all("TaxSubTotal");
    ASSERT_EQ(subtotals.size(), 3u);
    const struct {
        double rate;
        const char* base;
        const char* vat;
    } expected[] = {{21, "SUMA_ZV", "SUMA_DPHV"}, {12, "SUMA_ZN", "SUMA_DPHN"}, {0, "SUMA_Z0", nullptr}};
    double baseSum = 0, vatSum = 0, withVatSum = 0;
    for (size_t i = 0; i < subtotals.size(); ++i) {
        const XmlNode& s = *subtotals[i];
        EXPECT_DOUBLE_EQ(s.number("TaxCategory/Percent"), expected[i].rate);
        // Bucket sums are read from row 0, since every fakt row repeats them.
        EXPECT_DOUBLE_EQ(s.number("TaxableAmount"), rows.number(0, expected[i].base));
        EXPECT_DOUBLE_EQ(s.number("TaxAmount"), expected[i].vat ? rows.number(0, expected[i].vat) : 0);
        EXPECT_NEAR(s.number("TaxInclusiveAmount"), s.number("TaxableAmount") + s.number("TaxAmount"), 0.001);
        baseSum += s.number("TaxableAmount");
        vatSum += s.number("TaxAmount");
        withVatSum += s.number("TaxInclusiveAmount");
    }
    EXPECT_NEAR(tax->number("TaxAmount"), vatSum, 0.001);
    const XmlNode* total = doc->child("LegalMonetaryTotal");
    EXPECT_NEAR(total->number("TaxExclusiveAmount"), baseSum, 0.001);
    EXPECT_NEAR(total->number("TaxInclusiveAmount"), withVatSum, 0.001);
    EXPECT_NEAR(total->number("TaxInclusiveAmount"), rows.number(0, "SUMA_FA"), 0.001);
    // PayableRoundingAmount is HALERE, -0.43 for this invoice, and PayableAmount is ZAOK.
    EXPECT_NEAR(total->number("PayableRoundingAmount"), rows.number(0, "HALERE"), 0.001);
    EXPECT_NE(rows.number(0, "HALERE"), 0) << "the fixture should round";
    EXPECT_DOUBLE_EQ(total->number("PayableAmount"), rows.number(0, "ZAOK"));
    EXPECT_NEAR(total->number("TaxInclusiveAmount") + total->number("PayableRoundingAmount"), total->number("PayableAmount"), 0.001);

    const XmlNode* payment = doc->child("PaymentMeans")->child("Payment");
    EXPECT_DOUBLE_EQ(payment->number("PaidAmount"), rows.number(0, "ZAOK"));
    // A transfer order gives payment means code 42 and bank details split from UCET.
    EXPECT_EQ(payment->at("PaymentMeansCode"), "42");
    EXPECT_EQ(payment->at("Details/PaymentDueDate"), "2026-12-18");
    EXPECT_EQ(payment->at("Details/ID"), "107-4812650218");
    EXPECT_EQ(payment->at("Details/BankCode"), "0100");
    EXPECT_EQ(payment->at("Details/IBAN"), "CZ7001000001074812650218");
    EXPECT_EQ(payment->at("Details/VariableSymbol"), QString::number(number));
    EXPECT_EQ(payment->at("Details/ConstantSymbol"), "0308");

    // UTF-8 as declared, the Czech letters as such; the same invoice names the same document.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains(QString("Železářství Kubát").toUtf8()));
    // A second export of the same invoice must carry the same UUID.
    EXPECT_EQ(parse(invoicing::isdocDocument(printData(number)))->at("UUID"), doc->at("UUID"));
}

TEST_F(Isdoc, CashInvoiceHasNoBankDetailsAndTheFileIsReplaced) {
    const qint64 number = threeRateInvoice("Hotově");
    // The old file is 100000 bytes, far longer than the export, so a write that did not truncate
    // would leave trailing bytes and break the parse.
    const QString path = dir.filePath("Faktura.isdoc");
    { QFile old(path); ASSERT_TRUE(old.open(QIODevice::WriteOnly)); old.write(QByteArray(100000, 'x')); }
    invoicing::writeIsdoc(printData(number), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::unique_ptr<XmlNode> doc = parse(file.readAll());
    const XmlNode* payment = doc->child("PaymentMeans")->child("Payment");
    // Cash payment gives code 10 and no Details element.
    EXPECT_EQ(payment->at("PaymentMeansCode"), "10");
    EXPECT_EQ(payment->child("Details"), nullptr);

    // Writing into a directory that does not exist throws std::runtime_error.
    EXPECT_THROW(invoicing::writeIsdoc(printData(number), dir.filePath("missing/Faktura.isdoc")), std::runtime_error);
}

} // namespace
