/*
 * Tests the FastReport template reader. parseTemplate turns bytes into a Template whose root Node
 * tree holds the report's elements. It lifts the Datasets and Variables lists into their own
 * fields, whether they come as child elements or inside the root's hex-encoded PropData property
 * stream. readTemplate reads a file and, for an inherited template, loads its parent from the same
 * folder and applies the child's changes on top. Each kind of bad input is expected to end in a
 * TemplateError whose message names the fault, while wrap, propData and write build the inputs.
 */
#include "reporting/format/fr3reader.h"

#include "text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

// Wraps elements in a current-format report root; tests replace its Version attribute with a
// PropData attribute so that the lists exist only in the root's stream.
QByteArray wrap(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"4.13\">" + inner + "</TfrxReport>";
}

// The first child of the first band of the first page: root, page, band, object. Each at() throws
// std::out_of_range if that level is empty, so a wrong tree fails loudly instead of reading past
// the end.
const Node& firstObject(const Template& t) { return t.root.children.at(0).children.at(0).children.at(0); }

// A Delphi property stream as FastReport writes the report's Datasets and Variables.
QString propData(const QList<QPair<QByteArray, QList<QByteArray>>>& lists) {
    // Each list is a length-prefixed name, a byte 1 opening it, its items and a byte 0 closing it;
    // one more 0 after all lists ends the stream. For the name Datasets this gives the byte 8, the
    // eight letters, then 1.
    QByteArray b;
    for (const auto& [name, items] : lists) {
        b += char(name.size()) + name + char(1);
        for (const QByteArray& item : items) {
            // Items shorter than 256 bytes take marker 6 and a one-byte length. Longer ones take
            // marker 0x0C and a four-byte little-endian length, so a 300-byte item is written as
            // 0x0C, 0x2C, 0x01, 0, 0 followed by its bytes.
            if (item.size() < 256) {
                b += char(6) + QByteArray(1, char(item.size())) + item;
            } else {
                const quint32 n = quint32(item.size());
                b += char(0x0C);
                for (int i = 0; i < 4; ++i) b += char((n >> (8 * i)) & 0xFF);
                b += item;
            }
        }
        b += char(0);
    }
    b += char(0);
    // Returned as upper-case hex, the form the attribute carries in a file; other tests below also
    // feed lower-case hex from QByteArray::toHex.
    return QString::fromLatin1(b.toHex().toUpper());
}

TEST(Fr3Reader, ReadsTheFormatsVariants) {
    // Datasets and variables as child elements.
    Template children = parseTemplate(wrap(
        "<Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"/></Datasets>"
        "<Variables><item Name=\" Kategorie\"/><item Name=\"oddata\" Value=\"'1.1.2024'\"/></Variables>"
        "<TfrxReportPage Name=\"Page1\"/>"));
    // Child-element lists: the reader fills datasets and variables from them and leaves only the
    // page in the element tree.
    ASSERT_EQ(children.datasets.size(), 1);
    EXPECT_EQ(children.datasets[0].dataSetName, "frxDBDataset1");
    ASSERT_NE(children.variable("oddata"), nullptr);
    EXPECT_EQ(children.variable("oddata")->value, "'1.1.2024'");
    EXPECT_FALSE(children.dataInPropData);
    ASSERT_EQ(children.root.children.size(), 1) << "the lists are lifted out of the element tree";

    // The same inside the root's PropData blob, long and short strings.
    const QString blob = propData({{"Datasets", {" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\""}},
                                   {"Variables", {" Name=\"oddata\" Value=\"'" + QByteArray(300, 'x') + "'\"",
                                                  " Name=\"dodata\" Value=\"'31.1.2024'\""}}});
    // The report has no child lists at all, only the page, so everything the asserts below find
    // must come from the stream.
    Template packed = parseTemplate(wrap("<TfrxReportPage Name=\"Page1\"/>").replace("Version=\"4.13\"", ("PropData=\"" + blob + "\"").toLatin1()));
    EXPECT_TRUE(packed.dataInPropData);
    ASSERT_EQ(packed.datasets.size(), 1);
    EXPECT_EQ(packed.datasets[0].dataSet, "frxDBDataset1");
    ASSERT_EQ(packed.variables.size(), 2);
    // 300 x's plus the two single quotes around them, read through the four-byte-length branch.
    EXPECT_EQ(packed.variables[0].value.size(), 302);
    EXPECT_EQ(packed.variable("dodata")->value, "'31.1.2024'");
    // Once read, PropData is no longer an attribute of the root; the lists live in the Template
    // fields and any unread bytes in propDataRest.
    EXPECT_FALSE(packed.root.has("PropData"));
}

// Every value kind a Delphi writer puts in a stream, around the lists the engine reads.
TEST(Fr3Reader, PropDataReadsPastEveryValueKind) {
    // Little-endian encoder for the low bytes of v, so le(300, 2) gives 0x2C, 0x01 and le(-5, 1)
    // gives the single byte 0xFB.
    const auto le = [](qint64 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    // Length-prefixed short text, the form in which property names and identifier values both
    // appear in the stream.
    const auto name = [](const QByteArray& n) { return char(n.size()) + n; };
    // Properties of every other value kind, each followed by a payload of the length its kind
    // needs, including a set ended by an empty name and a collection holding nested lists. The
    // reader must step over each of them to reach the Variables list that follows.
    const QByteArray others =
        name("Int8") + char(2) + le(-5, 1) + name("Int16") + char(3) + le(300, 2) + name("Int32") + char(4) + le(70000, 4)
        + name("Ext") + char(5) + QByteArray(10, '\x01') + name("Ident") + char(7) + name("clRed") + name("No") + char(8)
        + name("Yes") + char(9) + name("Blob") + char(0x0A) + le(3, 4) + "abc" + name("Style") + char(0x0B) + name("fsBold") + name("fsItalic") + char(0)
        + name("Nothing") + char(0x0D) + name("Single") + char(0x0F) + le(0, 4) + name("Money") + char(0x10) + le(0, 8)
        + name("When") + char(0x11) + le(0, 8) + name("Wide") + char(0x12) + le(2, 4) + QByteArray("a\0b\0", 4)
        + name("Big") + char(0x13) + le(1LL << 40, 8) + name("Utf") + char(0x14) + le(2, 4) + "\xC5\xA1" + name("Dbl") + char(0x15) + le(0, 8)
        // A collection: one item with an order number, one without, items holding a nested list.
        + name("Items") + char(0x0E) + char(2) + char(0) + char(1) + name("Caption") + char(6) + name("x") + char(0)
        + char(1) + name("Values") + char(1) + char(2) + char(1) + char(6) + name("y") + char(0) + char(0) + char(0);
    // Starts from a stream holding just the Datasets list, as bytes rather than hex.
    QByteArray blob = QByteArray::fromHex(propData({{"Datasets", {" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\""}}}).toLatin1());
    blob.chop(1); // the closing empty name
    // The Variables list comes after the unknown properties, then its closing 0 and the stream's
    // closing 0. The item is written with name() because a short string is also a length byte
    // followed by the text.
    blob += others + name("Variables") + char(1) + char(6) + name(" Name=\"a\" Value=\"1\"") + char(0) + char(0);
    // Lower-case hex here, so the reader must accept either case of hex digits.
    const Template t = parseTemplate(wrap("<TfrxReportPage Name=\"Page1\"/>").replace("Version=\"4.13\"", "PropData=\"" + blob.toHex() + "\""));
    ASSERT_EQ(t.datasets.size(), 1);
    ASSERT_NE(t.variable("a"), nullptr);
    EXPECT_EQ(t.variable("a")->value, "1");
    // propDataRest must hold exactly the bytes between the two lists and none of the list bytes.
    EXPECT_EQ(t.propDataRest, others) << "what the engine does not read goes back as it came";

    // Hostile streams end in a clear message.
    const struct {
        QByteArray stream;
        const char* message;
    } broken[] = {
        {name("Blob") + char(0x0A) + le(1 << 30, 4) + "abc" + char(0), "PropData končí předčasně"},
        {name("Deep") + QByteArray(100000, char(1)), "PropData: příliš hluboko vnořené hodnoty"},
        {name("Odd") + char(0x30) + char(0), "PropData: neznámý druh hodnoty 48"},
    };
    // Each stream fails differently: a blob claiming 1 << 30 bytes with only three present, 100000
    // nested opening bytes, and a kind byte 0x30, which the message reports as 48. Reaching
    // ADD_FAILURE means no exception was thrown.
    for (const auto& b : broken) {
        try {
            parseTemplate(wrap("<TfrxReportPage/>").replace("Version=\"4.13\"", "PropData=\"" + b.stream.toHex() + "\""));
            ADD_FAILURE() << "no error for " << b.message;
        } catch (const TemplateError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

// With no encoding declaration and no Version the reader treats the file as old format. Here Text
// is stored in UTF-8 and the other attributes in CP1250, and each must decode to the same Unicode
// text.
TEST(Fr3Reader, OldFormatKeepsTextInUtf8AndTheRestInCp1250) {
    const QByteArray file = "<?xml version=\"1.0\"?>\n<TfrxReport><TfrxReportPage><TfrxMasterData>"
                            "<TfrxMemoView Name=\"" + text::toCp1250(QStringLiteral("Cena_č")) + "\" Text=\""
                            + QStringLiteral("Příliš žluťoučký").toUtf8() + "\" Hint=\"" + text::toCp1250(QStringLiteral("Kůň")) + "\"/>"
                            "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    const Template t = parseTemplate(file);
    // oldFormat is what later makes the writer emit the new header.
    EXPECT_TRUE(t.oldFormat);
    const Node& memo = firstObject(t);
    EXPECT_EQ(memo.text("Text"), QStringLiteral("Příliš žluťoučký"));
    EXPECT_EQ(memo.text("Name"), QStringLiteral("Cena_č"));
    EXPECT_EQ(memo.text("Hint"), QStringLiteral("Kůň"));
}

TEST(Fr3Reader, AttributesKeepOrderDefaultsAndUnknownParts) {
    // Decimal commas in numbers, attribute order, unknown attributes and an unknown element with
    // its own child must all come through the reader.
    const Template t = parseTemplate(wrap(
        "<TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" Height=\"22,67718\">"
        "<TfrxMemoView Name=\"Memo1\" Left=\"3,5\" Zzz=\"kept\" Text=\"a&#13;&#10;b\"/>"
        "<TfrxFutureView Name=\"X\"><Inner A=\"1\"/></TfrxFutureView>"
        "</TfrxMasterData></TfrxReportPage>"));
    const Node& band = t.root.children[0].children[0];
    EXPECT_DOUBLE_EQ(band.number("Height"), 22.67718);
    const Node& memo = band.children[0];
    EXPECT_DOUBLE_EQ(memo.number("Left"), 3.5);
    // WordWrap is absent from the memo, so the fallback passed in is what comes back.
    EXPECT_TRUE(memo.boolean("WordWrap", true)) << "omitted attributes fall back to the format's default";
    QStringList names;
    for (const Attribute& a : memo.attributes) names << a.name;
    // Attributes keep the file's order, with the unknown Zzz in its place among them.
    EXPECT_EQ(names, QStringList({"Name", "Left", "Zzz", "Text"}));
    EXPECT_EQ(memo.text("Zzz"), "kept");
    // The &#13;&#10; character references become a real CR LF pair in the value.
    EXPECT_EQ(memo.text("Text"), "a\r\nb");
    ASSERT_EQ(band.children.size(), 2);
    EXPECT_EQ(band.children[1].tag, "TfrxFutureView");
    // The unknown element keeps its own children, so nothing under it is lost.
    EXPECT_EQ(band.children[1].children[0].text("A"), "1");
}

TEST(Fr3Reader, BrokenFileNamesLineAndColumn) {
    try {
        // The page element is never closed, so the error falls on the mismatched closing tag on
        // the fourth line: declaration, report, page, closing tag.
        parseTemplate("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n</TfrxReport>");
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("řádek 4"))) << e.what();
    }
}

// Hostile or cut-off files: a message naming the fault, never a crash.
TEST(Fr3Reader, TruncatedOrHostileFilesGiveAMessage) {
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    // A well-formed report spanning two lines; the cases below cut or extend it.
    const QByteArray whole = head + "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"D\" Height=\"20\">"
                                    "<TfrxMemoView Name=\"M\" Text=\"Součet\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
    // 100000 nested elements, so the reader must refuse on depth instead of descending through
    // them all.
    QByteArray deep = head + "<TfrxReport>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"cut off", whole.left(whole.size() - 30), "Šablona nelze načíst"},
        {"cut inside an attribute", whole.left(whole.indexOf("Souč") + 3), "Šablona nelze načíst"},
        {"endless nesting", deep, "vnořené hlouběji"},
        {"empty", QByteArray(), "Šablona nelze načíst"},
        {"not a template", head + "<html/>", "TfrxReport"},
        {"inherited without its folder", head + "<inherited ParentReport=\"zaklad.fr3\"/>", "zaklad.fr3"},
        {"a second report after the first", whole + "\n<TfrxReport/>", "za kořenovým prvkem TfrxReport následuje další obsah (řádek 3)"},
        {"text after the report", whole + "\n\nzbytek", "následuje další obsah (řádek 4)"},
    };
    // Every case must throw; only a substring of the message is checked, so wording around it may
    // vary.
    for (const auto& c : cases) {
        try {
            parseTemplate(c.bytes);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TemplateError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.says))) << c.what << ": " << e.what();
        }
    }
}

// ASSERT_TRUE in a void helper returns from this helper only, so the calling test carries on after
// a failed open. The file is flushed and closed when f goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Fr3Reader, InheritedTemplateTakesItsParentFromBesideItAndAppliesItsChanges) {
    // The files live in a temporary folder that is removed when the test ends.
    QTemporaryDir dir;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    // Parent template: a header band with two memos and a data band, plus three variables, one of
    // them with no Value.
    write(dir.filePath("zaklad.fr3"),
          head + "<TfrxReport Version=\"6.9\"><Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\"/></Datasets>"
                 "<Variables><item Name=\" Firma\"/><item Name=\"Nazev\" Value=\"'Velmo'\"/><item Name=\"Sklad\" Value=\"'Brno'\"/></Variables>"
                 "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">"
                 "<TfrxPageHeader Name=\"PageHeader1\" Height=\"40\"><TfrxMemoView Name=\"Firma\" Width=\"300\" Text=\"Velmo s.r.o.\"/>"
                 "<TfrxMemoView Name=\"Nazev\" Width=\"300\" Top=\"20\" Text=\"Sestava\" Font.Height=\"-13\"/></TfrxPageHeader>"
                 "<TfrxMasterData Name=\"MasterData1\" Top=\"60\" Height=\"20\"/></TfrxReportPage></TfrxReport>");
    // The child lives in another folder than the program: a relative or foreign path counts by its name.
    write(dir.filePath("dodaci.fr3"),
          head + "<inherited ParentReport=\"C:\\Sablony\\zaklad.fr3\" Version=\"6.9\">"
                 "<Variables><item Name=\"Sklad\" Value=\"'Praha'\"/><item Name=\"Doklad\" Value=\"'DL'\"/></Variables>"
                 "<inherited Name=\"Page1\"><inherited Name=\"PageHeader1\">"
                 "<inherited Name=\"Nazev\" Text=\"Dodací list\" Font.Height=\"-16\"/>"
                 "<TfrxMemoView Name=\"Cislo\" Left=\"300\" Width=\"100\" Text=\"[CISLO]\"/></inherited>"
                 "<inherited Name=\"MasterData1\" Height=\"25\"/></inherited></inherited>");
    // ParentReport names a Windows path that does not exist here, so the parent is found by its
    // file name in the child's folder. Inherited elements match parent elements by Name and
    // overwrite only the attributes they carry. Ordinary elements inside them are appended after
    // the parent's children.
    const Template t = readTemplate(dir.filePath("dodaci.fr3"));
    ASSERT_EQ(t.root.tag, "TfrxReport");
    ASSERT_EQ(t.datasets.size(), 1);
    const Node& page = t.root.children.at(0);
    const Node& header = page.children.at(0);
    ASSERT_EQ(header.children.size(), 3);
    EXPECT_EQ(header.children[0].text("Text"), "Velmo s.r.o.") << "untouched by the child";
    EXPECT_EQ(header.children[1].text("Text"), "Dodací list");
    EXPECT_EQ(header.children[1].text("Font.Height"), "-16");
    EXPECT_EQ(header.children[1].text("Top"), "20") << "what the child left as it was";
    EXPECT_EQ(header.children[2].text("Name"), "Cislo") << "added by the child";
    EXPECT_EQ(page.children.at(1).text("Height"), "25");
    // The merged root is a plain report: the link to the parent is gone.
    EXPECT_FALSE(t.root.has("ParentReport"));
    // The child's variables join the parent's; one of the same name takes the child's value.
    QStringList variables;
    for (const Variable& v : t.variables) variables << v.name + "=" + v.value;
    // Sklad keeps its place in the parent's order but takes the child's value, Doklad is new and
    // goes last, and the entry with no Value stays empty.
    EXPECT_EQ(variables, QStringList({" Firma=", "Nazev='Velmo'", "Sklad='Praha'", "Doklad='DL'"}));

    // The same where the lists stand in PropData, as older designers keep them.
    write(dir.filePath("stary.fr3"), head + "<TfrxReport Version=\"4.13\" PropData=\""
                                         + propData({{"Datasets", {" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\""}},
                                                     {"Variables", {" Name=\"Nazev\" Value=\"'Velmo'\"", " Name=\"Sklad\" Value=\"'Brno'\""}}}).toLatin1()
                                         + "\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>");
    // The child carries its lists only in PropData and has no elements, so the page comes from the
    // parent alone.
    write(dir.filePath("potomek.fr3"), head + "<inherited ParentReport=\"stary.fr3\" PropData=\""
                                           + propData({{"Datasets", {" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\""}},
                                                       {"Variables", {" Name=\"Sklad\" Value=\"'Praha'\"", " Name=\"Doklad\" Value=\"'DL'\""}}}).toLatin1()
                                           + "\"/>");
    const Template old = readTemplate(dir.filePath("potomek.fr3"));
    variables.clear();
    for (const Variable& v : old.variables) variables << v.name + "=" + v.value;
    // The lists merge by the same rule as child-element lists: same names are replaced in place
    // and new ones appended.
    EXPECT_EQ(variables, QStringList({"Nazev='Velmo'", "Sklad='Praha'", "Doklad='DL'"}));
    // Parent and child each declare the same dataset, yet the result has one.
    EXPECT_EQ(old.datasets.size(), 1);

    // A template naming itself as its parent must fail with its name in the message instead of
    // loading itself again.
    write(dir.filePath("smycka.fr3"), head + "<inherited ParentReport=\"smycka.fr3\"/>");
    try {
        readTemplate(dir.filePath("smycka.fr3"));
        ADD_FAILURE() << "a template inheriting itself loaded";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("smycka.fr3")) << e.what();
    }
    // With the parent gone, the child from the first part must fail and name the missing file.
    QFile::remove(dir.filePath("zaklad.fr3"));
    try {
        readTemplate(dir.filePath("dodaci.fr3"));
        ADD_FAILURE() << "a template without its parent loaded";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("zaklad.fr3")) << e.what();
    }
}

} // namespace
} // namespace dorvik::reporting
