/*
 * Tests the template writer by round trips. A Template read by parseTemplate is written with
 * templateXml, parsed again and compared field by field, and both are rendered with prepareReport
 * to check that they print the same pages. The comparison helpers walk trees attribute by
 * attribute and treat a decimal comma and a point as the same number, since the writer writes
 * numbers with a point. One test feeds an old-format file full of unknown parts and checks that
 * they survive, and another pins formatNumber's output.
 */
#include "reporting/reportfixture.h"

#include "text/cp1250.h"
#include "reporting/format/fr3writer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

// Attribute values as the reader sees them; a decimal comma and a point are the same number.
QString sameValue(const Attribute& a) {
    // Only whole values of the form digits, comma, digits count as numbers, so 22,67718 equals
    // 22.67718 while text such as Cena 1,5 stays as it is.
    static const QRegularExpression commaNumber(QStringLiteral("^-?\\d+,\\d+$"));
    return commaNumber.match(a.value).hasMatch() ? QString(a.value).replace(',', '.') : a.value;
}

// Recurses through both trees in step, with where naming the path of tags for the failure message.
// An ASSERT failure stops only the current call, so sibling subtrees are still compared.
void expectSameTree(const Node& a, const Node& b, const QString& where) {
    ASSERT_EQ(a.tag, b.tag) << where.toStdString();
    ASSERT_EQ(a.attributes.size(), b.attributes.size()) << (where + "/" + a.tag).toStdString();
    for (qsizetype i = 0; i < a.attributes.size(); ++i) {
        EXPECT_EQ(a.attributes[i].name, b.attributes[i].name) << (where + "/" + a.tag).toStdString();
        EXPECT_EQ(sameValue(a.attributes[i]), sameValue(b.attributes[i])) << (where + "/" + a.tag + "@" + a.attributes[i].name).toStdString();
    }
    ASSERT_EQ(a.children.size(), b.children.size()) << (where + "/" + a.tag).toStdString();
    for (qsizetype i = 0; i < a.children.size(); ++i) expectSameTree(a.children[i], b.children[i], where + "/" + a.tag);
}

// Compares everything the writer must keep: the tree, both lists in order, where the lists were
// stored and the unread stream bytes.
void expectSameTemplate(const Template& a, const Template& b) {
    expectSameTree(a.root, b.root, {});
    ASSERT_EQ(a.datasets.size(), b.datasets.size());
    for (qsizetype i = 0; i < a.datasets.size(); ++i) {
        EXPECT_EQ(a.datasets[i].dataSet, b.datasets[i].dataSet);
        EXPECT_EQ(a.datasets[i].dataSetName, b.datasets[i].dataSetName);
    }
    ASSERT_EQ(a.variables.size(), b.variables.size());
    for (qsizetype i = 0; i < a.variables.size(); ++i) {
        EXPECT_EQ(a.variables[i].name, b.variables[i].name);
        EXPECT_EQ(a.variables[i].value, b.variables[i].value);
    }
    EXPECT_EQ(a.dataInPropData, b.dataInPropData);
    EXPECT_EQ(a.propDataRest, b.propDataRest);
}

// Same page count, same texts on each page, and the same rectangle for each item in order.
void expectSamePages(const PreparedReport& a, const PreparedReport& b) {
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (qsizetype p = 0; p < a.pages.size(); ++p) {
        EXPECT_EQ(test::pageTexts(a.pages[p]), test::pageTexts(b.pages[p]));
        ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size());
        for (qsizetype i = 0; i < a.pages[p].items.size(); ++i) EXPECT_EQ(a.pages[p].items[i].rect, b.pages[p].items[i].rect);
    }
}

// DORVIK_SOURCE_DIR is a string literal macro, joined with the folder name at compile time.
const QString ShippedTemplates = QStringLiteral(DORVIK_SOURCE_DIR "/fr3/");

class Fr3Writer : public ::testing::Test {
protected:
    // Two rows with every field the template names.
    static MemoryData dataFor(const QByteArray& xml) {
        // Matches field references to frxDBDataset1 whether the quotes around the field are
        // literal or written as &quot; in the raw XML, and captures the field name.
        static const QRegularExpression field(QStringLiteral("frxDBDataset1\\.(?:&quot;|\")(\\w+)(?:&quot;|\")"));
        QSet<QString> names;
        for (auto it = field.globalMatch(QString::fromUtf8(xml)); it.hasNext();) names.insert(it.next().captured(1));
        // A template with no field references still gets two rows, from test::numbers.
        if (names.isEmpty()) return test::numbers(2);
        const QStringList columns(names.begin(), names.end());
        // QSet order is unspecified, so the columns come in any order; every value is the string
        // 1, so the order does not matter.
        const QVariantList row(columns.size(), QStringLiteral("1"));
        return test::rows(columns, {row, row});
    }
};

TEST_F(Fr3Writer, ShippedTemplatesComeBackTheSame) {
    const QStringList files = QDir(ShippedTemplates).entryList({"*.fr3"});
    // At least four templates must be found, so a wrong folder fails instead of passing over no
    // files.
    ASSERT_GE(files.size(), 4);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile f(ShippedTemplates + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        const Template read = parseTemplate(original);
        // The written bytes are the normalized form: reading them back must give an equal
        // Template, and writing that again must give identical bytes.
        const QByteArray written = templateXml(read);
        const Template again = parseTemplate(written);
        expectSameTemplate(read, again);
        EXPECT_EQ(templateXml(again), written) << "a second save changes nothing";
        const MemoryData data = dataFor(original);
        // The history window's headings, as the runner sets them.
        const auto withHeadings = [](Template t) {
            t.setVariable("tex1", quotedLiteral("Zboží"));
            t.setVariable("tex2", quotedLiteral("Období"));
            return t;
        };
        const PreparedReport pages = prepareReport(withHeadings(read), data);
        EXPECT_FALSE(pages.pages.isEmpty());
        // The read and the re-read templates, rendered on the same data, must place every item
        // identically.
        expectSamePages(pages, prepareReport(withHeadings(again), data));
    }
}

// A Delphi property stream with the report's lists and one property the engine does not know.
QByteArray propDataWithStyle() {
    // Builds the stream as the reader tests do, but converts items to CP1250 and writes only the
    // short-string form; the lambda appends into b by reference.
    QByteArray b;
    const auto list = [&](const QByteArray& name, const QStringList& items) {
        b += char(name.size()) + name + char(1);
        for (const QString& text : items) {
            const QByteArray item = text::toCp1250(text);
            b += char(6) + QByteArray(1, char(item.size())) + item;
        }
        b += char(0);
    };
    list("Datasets", {QStringLiteral(" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"")});
    // Inside the value, doubled quotes stand for one quote; the reader is expected to turn them
    // back into one.
    list("Variables", {QStringLiteral(" Name=\" Hlavicka\""), QStringLiteral(" Name=\"tex1\" Value=\"'Pekař \"\"U mlýna\"\"'\"")});
    // A property the engine does not read: the name Style, kind byte 4 and four data bytes. The 0
    // after it ends the stream.
    b += char(5) + QByteArray("Style") + char(4) + QByteArray("\x01\x02\x03\x04", 4);
    b += char(0);
    // Upper-case hex, ready to go into the PropData attribute.
    return b.toHex().toUpper();
}

TEST_F(Fr3Writer, UnknownPartsAndOldFormatSurvive) {
    // An old-format file: no encoding declaration, CP1250 names and hints, UTF-8 Text, decimal
    // commas, entities, a script, an unknown root attribute, an unknown page and an element with
    // its own PropData.
    const QByteArray file = "<?xml version=\"1.0\"?>\n<TfrxReport Version=\"4.7\" PropData=\"" + propDataWithStyle()
                            + "\" ScriptText=\"begin&#13;&#10;  x := 1;&#13;&#10;end.\" Zzz=\"nevim\">"
                              "<TfrxDataPage Name=\"Data\" Height=\"1000\"/>"
                              "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"12,5\" Budouci=\"a&lt;b&amp;c\">"
                              "<TfrxMasterData Name=\"MasterData1\" Top=\"20\" Height=\"22,67718\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\" OnBeforePrint=\"MasterData1OnBeforePrint\">"
                              "<TfrxMemoView Name=\"" + text::toCp1250(QStringLiteral("Cena_č")) + "\" Width=\"200\" Height=\"20\" Hint=\""
                            + text::toCp1250(QStringLiteral("Kůň")) + "\" Text=\"" + QStringLiteral("Cena 1,5 \"[frxDBDataset1.\"N\"]\"").replace("\"", "&quot;").toUtf8()
                            + "\"><TfrxHighlight Font.Color=\"255\" Condition=\"Value &gt; 1\"/></TfrxMemoView>"
                              "<TfrxChartView Name=\"Chart1\" Width=\"10\" Height=\"10\" PropData=\"0A0B\"/>"
                              "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    const Template read = parseTemplate(file);
    ASSERT_TRUE(read.oldFormat);
    const QByteArray written = templateXml(read);
    const QString text = QString::fromUtf8(written);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"4.7\" PropData=\""))
        << "the new header, and PropData where it stood";
    // Each fragment must appear verbatim: unknown parts unchanged, numbers with a point, CP1250
    // text rewritten as UTF-8, and quotes in Text escaped again as &quot;. The comma in Cena 1,5
    // is text, not a number, so it stays.
    for (const char* kept : {"ScriptText=\"begin&#13;&#10;  x := 1;&#13;&#10;end.\"", "Zzz=\"nevim\"", "<TfrxDataPage Name=\"Data\" Height=\"1000\"/>",
                             "Budouci=\"a&lt;b&amp;c\"", "OnBeforePrint=\"MasterData1OnBeforePrint\"", "LeftMargin=\"12.5\"",
                             "Height=\"22.67718\"", "<TfrxHighlight Font.Color=\"255\" Condition=\"Value &gt; 1\"/>",
                             "Name=\"Cena_č\"", "Hint=\"Kůň\"", "Text=\"Cena 1,5 &quot;[frxDBDataset1.&quot;N&quot;]&quot;\"",
                             "<TfrxChartView Name=\"Chart1\" Width=\"10\" Height=\"10\" PropData=\"0A0B\"/>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << "\n" << written.toStdString();
    EXPECT_FALSE(text.contains("<Datasets")) << "the lists stay in PropData";

    const Template again = parseTemplate(written);
    // The written file has the new header, so when it is read back it is no longer old format.
    EXPECT_FALSE(again.oldFormat);
    expectSameTemplate(read, again);
    // The unread rest is exactly the Style property's bytes; none of the list bytes are counted in
    // it.
    EXPECT_EQ(again.propDataRest.toHex(), QByteArray("055374796c650401020304"));
    EXPECT_EQ(again.variable("tex1")->value, QStringLiteral("'Pekař \"U mlýna\"'"));
    const MemoryData data = test::rows({"N"}, {{7}});
    expectSamePages(prepareReport(read, data), prepareReport(again, data));
    // The field reference inside the quoted text is filled with 7, while the literal quotes print
    // as they are.
    EXPECT_EQ(test::pageTexts(prepareReport(again, data).pages.at(0)), QStringList({"Cena 1,5 \"7\""}));
}

// formatNumber writes a point and only as many decimals as the value needs. Whole values get none,
// and 0.1 + 0.2, stored as slightly more than 0.3, still prints 0.3.
TEST(Fr3WriterNumbers, PointAndFewestDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"}, {4, "4"}, {-13, "-13"}, {22.67718, "22.67718"}, {718.11, "718.11"}, {0.1 + 0.2, "0.3"}, {-2.5, "-2.5"}};
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

} // namespace
} // namespace dorvik::reporting
