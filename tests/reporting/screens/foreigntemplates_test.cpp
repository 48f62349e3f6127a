/*
 * Tests how templates in the TfrxReport XML format are parsed, prepared into pages and reported on
 * when the program cannot reproduce them. Most tests go through the fixture's `prepare`, which
 * wraps band XML in a full template with `templateXml`, parses it and prepares it against a data
 * source. They then compare printed texts, item rectangles, images, text runs and the list of
 * notices. The notices name each object or setting left out, and their exact wording and order are
 * part of what is asserted. Free tests cover the HTML and RTF text parsers, styled-text layout and
 * picture fitting directly.
 */
#include "reporting/reportfixture.h"

#include "reporting/layout/picture.h"
#include "reporting/layout/richtext.h"
#include "reporting/layout/textface.h"
#include "reporting/screens/previewwindow.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::numbers;
using test::pageTexts;
using test::templateXml;

class ForeignTemplates : public ::testing::Test {
protected:
    // Every call builds a fresh template from the band XML, so cases within one test do not share
    // parsed state.
    PreparedReport prepare(const QString& bands, const DataSource& data) { return prepareReport(parseTemplate(templateXml(bands)), data); }
};

TEST_F(ForeignTemplates, WhatReadsADatasetTheProgramLacksPrintsNothingAndIsNamed) {
    // `numbers(2)` supplies two rows with N equal to 1 and 2, as the expected "r1" and "r2" show;
    // frxDBDataset2 is never supplied.
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"Radky\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"Cislo\" Width=\"100\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/>"
        "<TfrxMemoView Name=\"Cizi\" Left=\"100\" Width=\"100\" Height=\"20\" Text=\"sklad [frxDBDataset2.&quot;SKLAD&quot;]\"/>"
        "<TfrxMemoView Name=\"Pole\" Left=\"200\" Width=\"100\" Height=\"20\" DataSet=\"frxDBDataset2\" DataField=\"SKLAD\"/>"
        "<TfrxMemoView Name=\"Popis\" Left=\"300\" Width=\"100\" Height=\"20\" DataSet=\"frxDBDataset2\" Text=\"pevný\"/>"
        "</TfrxMasterData>"
        "<TfrxMasterData Name=\"Sklady\" Top=\"200\" Height=\"20\" DataSetName=\"frxDBDataset2\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"sklad\"/></TfrxMasterData>",
        numbers(2));
    ASSERT_EQ(r.pages.size(), 1);
    // Skipped memos leave items with empty text, so empty strings are removed and only what
    // actually printed is compared.
    QStringList printed = pageTexts(r.pages[0]);
    printed.removeAll(QString());
    // Popis names the missing dataset but has fixed text and no field, so it still prints on each
    // row; Cizi and Pole read from frxDBDataset2 and do not print.
    EXPECT_EQ(printed, QStringList({"r1", "pevný", "r2", "pevný"}));
    // Each object or band that reads the missing dataset gets exactly one notice, even though the
    // band repeats per row. The order is fixed here: field-bound memo, band, then the memo whose
    // text expression refers to the dataset.
    EXPECT_EQ(r.notices, QStringList({"Pole se netiskne: datová sada frxDBDataset2 není k dispozici",
                                      "Sklady se netiskne: datová sada frxDBDataset2 není k dispozici",
                                      "Cizi se netiskne: datová sada frxDBDataset2 není k dispozici"}));
    const PreviewWindow preview(r);
    // The preview's status label named "Stav" shows the notices joined with "; ", so its text
    // starts with the first notice followed by the name of the second.
    EXPECT_TRUE(preview.findChild<QLabel*>("Stav")->text().startsWith("Pole se netiskne: datová sada frxDBDataset2 není k dispozici; Sklady"));
}

// A 40 x 20 picture, red on the left half and blue on the right (or in the colours given), as an image file.
QByteArray imageFile(const char* format, QRgb left = qRgb(255, 0, 0), QRgb right = qRgb(0, 0, 255)) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(left);
    // Columns 20 to 39 are overwritten, so the split falls exactly at x = 20, and pixels (5, 10)
    // and (35, 10) in later checks sit well inside each half.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) image.setPixel(x, y, right);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // The format string picks Qt's image writer; the bytes of the encoded file are what the tests
    // embed, not the QImage itself.
    image.save(&buffer, format);
    return file;
}

// A length-prefixed string: one byte holding the size, then the bytes. For example "Data" becomes
// the byte 4 followed by "Data". The cast to char only holds for sizes below 256.
QByteArray shortString(const QByteArray& s) { return char(s.size()) + s; }
// Copies the four bytes of `v` in the host's byte order, with no conversion.
QByteArray int32(qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

TEST_F(ForeignTemplates, PicturesInEveryStoredForm) {
    const QByteArray png = imageFile("PNG"), jpeg = imageFile("JPEG"), bmp = imageFile("BMP");
    // Wraps a picture the way a property stream stores it: the short string "Data", a fixed byte,
    // a 32-bit length of the payload, the payload and a trailing zero byte.
    const auto propertyStream = [](const QByteArray& picture) { return shortString("Data") + char(0x0A) + int32(qint32(picture.size())) + picture + char(0); };
    // Each form prefixes the image with its class name as a short string. PNG follows directly,
    // while JPEG and bitmap data carry a 32-bit length first.
    const struct {
        const char* form;
        QByteArray data;
    } forms[] = {
        {"old PNG", shortString("TPNGObject") + png},
        {"old JPEG", shortString("TJPEGImage") + int32(qint32(jpeg.size())) + jpeg},
        {"old bitmap", shortString("TBitmap") + int32(qint32(bmp.size())) + bmp},
        {"stream PNG", propertyStream(shortString("TPNGObject") + png)},
        {"stream JPEG", propertyStream(shortString("TJPEGImage") + int32(qint32(jpeg.size())) + jpeg)},
        {"stream bitmap", propertyStream(shortString("TBitmap") + int32(qint32(bmp.size())) + bmp)},
    };
    for (const auto& f : forms) {
        // The bytes go into Picture.PropData as hexadecimal text, and `arg` substitutes them for
        // %1.
        const PreparedReport r = prepare(QStringLiteral("<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"100\" RowCount=\"1\">"
                                                        "<TfrxPictureView Name=\"Logo\" Width=\"80\" Height=\"80\" Picture.PropData=\"%1\"/></TfrxMasterData>")
                                             .arg(QString::fromLatin1(f.data.toHex())),
                                         numbers(1));
        const PreparedItem& item = r.pages.at(0).items.at(0);
        EXPECT_EQ(item.extras().image.size(), QSize(40, 20)) << f.form;
        // A threshold of 200 rather than exact colours leaves room for JPEG's lossy encoding.
        EXPECT_GT(qRed(item.extras().image.pixel(5, 10)), 200) << f.form;
        EXPECT_GT(qBlue(item.extras().image.pixel(35, 10)), 200) << f.form;
        // Every supported form must load without any notice; on failure the form name and the
        // notices are printed.
        EXPECT_TRUE(r.notices.isEmpty()) << f.form << r.notices.join(", ").toStdString();
    }

    // A metafile and a cut-off stream are named, and the report still prints.
    QByteArray emf(88, 0);
    emf[0] = 1;
    // A buffer made to look like a metafile, given to the reader under the TMetafile class name
    // with a 32-bit length of 88.
    emf.replace(40, 4, " EMF");
    // The declared length of 5000 is far more than the bytes that follow, so the reader runs out
    // of data before the payload ends.
    const QByteArray cut = (shortString("Data") + char(0x0A) + int32(5000) + shortString("TPNGObject") + png).toHex();
    const PreparedReport r = prepare(QStringLiteral("<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"100\" RowCount=\"1\">"
                                                    "<TfrxPictureView Name=\"Meta\" Width=\"80\" Height=\"80\" Picture.PropData=\"%1\"/>"
                                                    "<TfrxPictureView Name=\"Cut\" Left=\"100\" Width=\"80\" Height=\"80\" Picture.PropData=\"%2\"/>"
                                                    "<TfrxMemoView Left=\"200\" Width=\"80\" Height=\"20\" Text=\"dál\"/></TfrxMasterData>")
                                         .arg(QString::fromLatin1((shortString("TMetafile") + int32(88) + emf).toHex()), QString::fromLatin1(cut)),
                                     numbers(1));
    // Both pictures are named in notices, in template order, one for the metafile kind and one for
    // the cut-off data. The memo after them still prints, so neither failure stops preparation.
    EXPECT_EQ(r.notices, QStringList({"Meta: obrázek je metasoubor (TMetafile), ten se netiskne", "Cut: PropData končí předčasně"}));
    EXPECT_EQ(pageTexts(r.pages.at(0)).last(), "dál");
}

TEST_F(ForeignTemplates, PictureFromABlobFieldPerRow) {
    // The picture comes from the FOTO field of each row rather than from PropData.
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"50\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxPictureView Name=\"Foto\" Width=\"80\" Height=\"40\" DataSet=\"frxDBDataset1\" DataField=\"FOTO\"/></TfrxMasterData>",
        test::rows({"FOTO"}, {{imageFile("PNG")}, {QVariant()}, {shortString("TJPEGImage") + int32(0) + imageFile("JPEG")}}));
    const QList<PreparedItem>& items = r.pages.at(0).items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].extras().image.size(), QSize(40, 20));
    EXPECT_TRUE(items[1].extras().image.isNull()) << "an empty field, no picture";
    EXPECT_EQ(items[2].extras().image.size(), QSize(40, 20)) << "a field holding a Delphi picture stream";
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join(", ").toStdString();
}

// Pixels per millimetre at 96 dots per inch. The page margins of 10 mm seen in the tests are 10 *
// mm, about 37.8 px.
constexpr double mm = 96.0 / 25.4;

// Razitko sits directly in the page, not in any band.
TEST_F(ForeignTemplates, ObjectsOnThePageOutsideTheBandsPrintOnEveryPageUnderneath) {
    const PreparedReport r = prepareReport(
        parseTemplate(templateXml("<TfrxMemoView Name=\"Razitko\" Left=\"500\" Top=\"10\" Width=\"150\" Height=\"20\" Text=\"Kopie, strana [Page#]\"/>"
                                  "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"100\" DataSetName=\"frxDBDataset1\">"
                                  "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>")),
        numbers(25));
    // 25 rows of 100 px give 10 per page, so 3 pages.
    ASSERT_EQ(r.pages.size(), 3);
    for (int page = 0; page < 3; ++page) {
        // The page-level memo is the first item on every page, so it is laid out before that
        // page's bands.
        const PreparedItem& first = r.pages[page].items.at(0);
        // [Page#] is evaluated per page, giving "Kopie, strana 1", then 2, then 3.
        EXPECT_EQ(first.plainText(), QStringLiteral("Kopie, strana %1").arg(page + 1));
        // Its position is the page margin plus its own Left and Top; for example the left edge is
        // 10 * mm + 500, about 537.8 px.
        EXPECT_NEAR(first.rect.left(), 10 * mm + 500, 0.01);
        EXPECT_NEAR(first.rect.top(), 10 * mm + 10, 0.01);
    }
}

TEST_F(ForeignTemplates, PageColumnsFillDownThenAcross) {
    // Ten 100-px rows fit a column of an A4 page with 10 mm margins.
    const PreparedReport r = prepareReport(
        parseTemplate(templateXml("<TfrxPageHeader Name=\"Hlava\" Height=\"0\"/>"
                                  "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"100\" DataSetName=\"frxDBDataset1\">"
                                  "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>",
                                  "Columns=\"2\" ColumnWidth=\"95\" ColumnPositions.Text=\"0&#13;&#10;95\"")),
        numbers(25));
    // Page columns hold 10 rows each and two columns fit a page, so 25 rows need 20 on page one
    // and 5 on page two.
    ASSERT_EQ(r.pages.size(), 2);
    const auto at = [&](int page, const char* text) {
        const PreparedItem* item = test::findText(r.pages[page], text);
        // A missing text maps to (-1, -1), so the comparisons fail instead of dereferencing null.
        return item ? item->rect.topLeft() : QPointF(-1, -1);
    };
    EXPECT_EQ(at(0, "1"), QPointF(10 * mm, 10 * mm));
    // Row 10 is the last in the first column, 9 rows of 100 px below row 1, at 10 * mm + 900.
    EXPECT_EQ(at(0, "10"), QPointF(10 * mm, 10 * mm + 900));
    // ColumnPositions gives 0 and 95 mm from the margin, so the second column starts at 10 + 95 =
    // 105 mm.
    EXPECT_EQ(at(0, "11"), QPointF(105 * mm, 10 * mm)) << "the second column begins at its position, at the top";
    EXPECT_EQ(at(0, "20"), QPointF(105 * mm, 10 * mm + 900));
    EXPECT_EQ(at(1, "21"), QPointF(10 * mm, 10 * mm)) << "after the last column a new page";
}

TEST_F(ForeignTemplates, DataBandColumnsPrintRecordsSideBySide) {
    const PreparedReport r = prepareReport(
        parseTemplate(templateXml("<TfrxMasterData Name=\"Stitky\" Top=\"40\" Height=\"50\" Columns=\"3\" ColumnWidth=\"200\" ColumnGap=\"10\" "
                                  "DataSetName=\"frxDBDataset1\">"
                                  "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>"
                                  "<TfrxFooter Name=\"Pata\" Top=\"120\" Height=\"20\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"konec\"/></TfrxFooter>")),
        numbers(7));
    // 7 records in 3 columns need 3 rows of 50 px plus a 20 px footer, which fits one page.
    ASSERT_EQ(r.pages.size(), 1);
    const double left = 10 * mm, top = 10 * mm;
    const struct {
        const char* text;
        QPointF at;
    } expected[] = {
        {"1", {left, top}},       {"2", {left + 210, top}},      {"3", {left + 420, top}},
        {"4", {left, top + 50}},  {"7", {left, top + 100}},      {"konec", {left, top + 150}},
    };
    for (const auto& e : expected) {
        const PreparedItem* item = test::findText(r.pages[0], e.text);
        ASSERT_TRUE(item) << e.text;
        EXPECT_EQ(item->rect.topLeft(), e.at) << e.text;
    }
}

TEST_F(ForeignTemplates, HtmlTagsInAMemoChangeTheLookAndNeverPrint) {
    // The text is XML-escaped for the attribute, so after XML parsing the memo holds real tags.
    // "&amp;lt;" becomes the HTML entity for "<", which prints as a single "<".
    const QString text = "Cena &lt;b&gt;celkem&lt;/b&gt; &lt;font color=&quot;#ff0000&quot; size=&quot;14&quot; face=&quot;Times New Roman&quot;&gt;1 250 Kč&lt;/font&gt;"
                         "&lt;br&gt;m&lt;sup&gt;2&lt;/sup&gt; H&lt;SUB&gt;2&lt;/SUB&gt;O &lt;i&gt;&lt;u&gt;&lt;s&gt;pryč&lt;/s&gt;&lt;/u&gt;&lt;/i&gt; a &amp;lt; b";
    const PreparedReport r = prepare(QStringLiteral("<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"60\" RowCount=\"1\">"
                                                    "<TfrxMemoView Name=\"Html\" Width=\"400\" Height=\"60\" AllowHTMLTags=\"True\" Text=\"%1\"/>"
                                                    "<TfrxMemoView Name=\"Plain\" Top=\"40\" Width=\"400\" Height=\"20\" Text=\"&lt;b&gt;tučně&lt;/b&gt;\"/>"
                                                    "</TfrxMasterData>").arg(text),
                                     numbers(1));
    const PreparedItem& html = r.pages.at(0).items.at(0);
    // No tag text reaches the printed text, and <br> becomes a line break.
    EXPECT_EQ(html.plainText(), "Cena celkem 1 250 Kč\nm2 H2O pryč a < b");
    // One list of runs per printed line, two lines here because of the <br>.
    ASSERT_EQ(html.extras().runs.size(), 2);
    const QList<TextRun>& first = html.extras().runs[0];
    // The first line splits into "Cena ", the bold "celkem", an unbold space and the red font run.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0].text, "Cena ");
    EXPECT_EQ(first[1].text, "celkem");
    EXPECT_TRUE(first[1].style.bold);
    EXPECT_FALSE(first[2].style.bold);
    EXPECT_EQ(first[3].text, "1 250 Kč");
    EXPECT_EQ(first[3].style.color, QColor(Qt::red));
    EXPECT_EQ(first[3].style.pointSize, 14);
    // The requested face "Times New Roman" is printed in Liberation Serif.
    EXPECT_EQ(first[3].style.family, "Liberation Serif");
    EXPECT_GT(first[3].x, first[1].x);
    // The line width ends exactly at the end of the last run, measured with that run's own face
    // and size.
    EXPECT_EQ(html.lineWidths[0], first[3].x + TextFace::of(first[3].style).width("1 250 Kč"));
    const QList<TextRun>& second = html.extras().runs[1];
    // Second-line runs by index: "m", the superscript "2", " H", the subscript "2", "O ", "pryč",
    // and " a < b".
    EXPECT_EQ(second[1].text, "2");
    EXPECT_GT(second[1].rise, 0) << "superscript raised";
    // The raised and lowered runs use a smaller size than the memo's base style.
    EXPECT_LT(second[1].style.pointSize, html.look().style.pointSize);
    EXPECT_LT(second[3].rise, 0) << "subscript lowered";
    const TextRun& struck = second[5];
    EXPECT_EQ(struck.text, "pryč");
    EXPECT_TRUE(struck.style.italic && struck.style.underline && struck.style.strikeOut);
    // Run 6 follows the closing tags, so italic, like underline and strike-out, no longer applies.
    EXPECT_FALSE(second[6].style.italic) << "closed again";
    EXPECT_GE(html.look().lineHeight, TextFace::of(first[3].style).metrics().height()) << "lines as tall as their largest text";
    // Without AllowHTMLTags the tags are the memo's text, as in the designer.
    EXPECT_EQ(r.pages.at(0).items.at(1).plainText(), "<b>tučně</b>");
    // Plain memos get no styled runs; their text prints as one style.
    EXPECT_TRUE(r.pages.at(0).items.at(1).extras().runs.isEmpty());
}

TEST(HtmlText, WrapsAcrossStylesAndKeepsWhatIsNotATag) {
    TextStyle base{"Liberation Sans", 10};
    const struct {
        const char* html;
        const char* plain;
    } cases[] = {
        {"a < b, c <d> <p>odstavec</p>", "a < b, c <d> <p>odstavec</p>"}, // not tags of the format
        {"<b>bez konce", "bez konce"},
        {"<b><i>x</b>y</i>z", "xyz"},
        {"&amp;lt; &nbsp;", "&lt; \u00a0"},
        {"<FONT COLOR=red>R</FONT>", "R"},
    };
    for (const auto& c : cases) {
        QString plain;
        for (const StyledText& p : parseHtmlText(QString::fromUtf8(c.html), base)) plain += p.text;
        EXPECT_EQ(plain, QString::fromUtf8(c.plain)) << c.html;
    }
    const QList<StyledText> closed = parseHtmlText("<b><i>x</b>y", base);
    ASSERT_EQ(closed.size(), 2);
    // Closing <b> also closes the <i> opened inside it, so "y" is neither bold nor italic.
    EXPECT_FALSE(closed[1].style.bold || closed[1].style.italic) << "closing <b> closes what opened inside it";

    PreparedItem item;
    TextStyle bold = base;
    bold.bold = true;
    // The width of "Celkem k úhradě" measured piece by piece with the faces each piece prints in.
    const double width = TextFace::of(base).width("Celkem k ") + TextFace::of(bold).width("úhra") + TextFace::of(base).width("dě");
    // The available width is that sum plus 1 px, so the first three words just fit and "1 250 Kč"
    // must wrap.
    layoutStyledText(parseHtmlText("Celkem k <b>úhra</b>dě 1 250 Kč", base), width + 1, true, 2, item);
    // "úhradě" is one word split over a bold and a plain piece, and wrapping never breaks it at
    // the style change.
    EXPECT_EQ(item.lines(), QStringList({"Celkem k úhradě", "1 250 Kč"})) << "a word changing style inside stays whole";
    // Inside the line the style change remains as separate runs, with run 1 the bold "úhra".
    EXPECT_EQ(item.extras().runs[0][1].text, "úhra");
    EXPECT_TRUE(item.extras().runs[0][1].style.bold);
}

TEST_F(ForeignTemplates, DetailBandsPrintTheirRowsUnderEachRowOfTheLevelAbove) {
    // The common document: a head of one row, the lines over the supplied rows, their total.
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"Hlavicka\" Top=\"10\" Height=\"20\" RowCount=\"1\">"
        "<TfrxMemoView Width=\"200\" Height=\"20\" Text=\"Doklad [frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>"
        "<TfrxHeader Name=\"HlavaRadku\" Top=\"40\" Height=\"20\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"Řádky\"/></TfrxHeader>"
        "<TfrxDetailData Name=\"Radky\" Top=\"70\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/></TfrxDetailData>"
        "<TfrxSubdetailData Name=\"Sklady\" Top=\"100\" Height=\"20\" DataSetName=\"frxDBDataset2\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"sklad\"/></TfrxSubdetailData>"
        "<TfrxFooter Name=\"PataSkladu\" Top=\"120\" Height=\"10\"><TfrxMemoView Width=\"100\" Height=\"10\" Text=\"sklady\"/></TfrxFooter>"
        "<TfrxFooter Name=\"PataRadku\" Top=\"130\" Height=\"20\">"
        "<TfrxMemoView Width=\"200\" Height=\"20\" Text=\"Celkem [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,Radky)]\"/></TfrxFooter>"
        "<TfrxFooter Name=\"PataDokladu\" Top=\"160\" Height=\"20\"><TfrxMemoView Width=\"200\" Height=\"20\" Text=\"konec\"/></TfrxFooter>",
        numbers(3));
    // Hlavicka has RowCount 1, so the document head prints once, and its N expression shows the
    // first row's 1.
    ASSERT_EQ(r.pages.size(), 1);
    // The detail band Radky walks all three rows; the footer's SUM over Radky adds 1 + 2 + 3 = 6.
    // Neither the subdetail Sklady nor its footer PataSkladu appears.
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"Doklad 1", "Řádky", "r1", "r2", "r3", "Celkem 6", "konec"}));
    // The missing dataset of the subdetail gives its one notice, and nothing else is reported.
    EXPECT_EQ(r.notices, QStringList({"Sklady se netiskne: datová sada frxDBDataset2 není k dispozici"}));

    // Under a master over the rows, each master row prints the detail's rows in full.
    const PreparedReport nested = prepare(
        "<TfrxMasterData Name=\"M\" Top=\"10\" Height=\"20\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"m[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>"
        "<TfrxDetailData Name=\"D\" Top=\"40\" Height=\"20\" RowCount=\"2\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"d[Line#]\"/></TfrxDetailData>"
        "<TfrxFooter Name=\"F\" Top=\"70\" Height=\"20\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"f[frxDBDataset1.&quot;N&quot;]\"/></TfrxFooter>",
        numbers(2));
    // For each of the two master rows the detail prints its two rows, [Line#] counting 1, 2 again
    // each time. The footer after each block then shows that master row's N.
    EXPECT_EQ(pageTexts(nested.pages.at(0)), QStringList({"m1", "d1", "d2", "f1", "m2", "d1", "d2", "f2"}));
}

// Page header and page footer expressions that read a field see the row current when they are
// printed.
TEST_F(ForeignTemplates, PageBandsPrintedAfterTheDataShowTheLastRow) {
    // Fifty rows of 20 px fill the first page; the footer of the data goes to a second one.
    const PreparedReport r = prepare(
        "<TfrxPageHeader Name=\"Hlava\" Height=\"20\"><TfrxMemoView Width=\"200\" Height=\"20\" Text=\"od [frxDBDataset1.&quot;N&quot;]\"/></TfrxPageHeader>"
        "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"20\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>"
        "<TfrxFooter Name=\"Pata\" Top=\"80\" Height=\"20\"><TfrxMemoView Width=\"200\" Height=\"20\" Text=\"poslední [frxDBDataset1.&quot;N&quot;]\"/></TfrxFooter>"
        "<TfrxPageFooter Name=\"Spodek\" Top=\"1000\" Height=\"20\"><TfrxMemoView Width=\"200\" Height=\"20\" Text=\"do [frxDBDataset1.&quot;N&quot;]\"/></TfrxPageFooter>",
        numbers(50));
    // 50 rows of 20 px fill the first page between header and page footer, leaving the data footer
    // for a second page.
    ASSERT_EQ(r.pages.size(), 2);
    // The first page footer prints after row 50, so it shows 50.
    EXPECT_EQ(pageTexts(r.pages[0]).last(), "do 50");
    // On the second page there are no rows left to move to, so header, data footer and page footer
    // all show the last row, 50.
    EXPECT_EQ(pageTexts(r.pages[1]), QStringList({"od 50", "poslední 50", "do 50"}));
}

TEST_F(ForeignTemplates, WhatTheEngineLeavesOutIsNamed) {
    // A full template with a dialog page and objects and settings the engine does not support.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport>"
        "<TfrxDialogPage Name=\"Dotaz\"/>"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxOverlay Name=\"Vodoznak\" Height=\"100\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"KOPIE\"/></TfrxOverlay>"
        "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"20\" RowCount=\"1\">"
        "<TfrxChartView Name=\"Graf\" Width=\"100\" Height=\"20\"/>"
        "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" HAlign=\"haJustify\" StretchMode=\"smGrow\" Text=\"text\"/>"
        "<TfrxShapeView Name=\"S\" Left=\"200\" Width=\"10\" Height=\"10\" Shape=\"skStar\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    const PreparedReport r = prepareReport(parseTemplate(xml), numbers(1));
    // Of the band's content only the memo's text prints; the overlay, chart and shape add no text.
    EXPECT_EQ(pageTexts(r.pages.at(0)), QStringList({"text"}));
    // Notices follow the template's order: the dialog page, the unknown band kind, the unknown
    // object kind, then unsupported property values. Each value falls back to the default while
    // the object still prints.
    EXPECT_EQ(r.notices, QStringList({"Dotaz se nezobrazuje: dialogy program nezná",
                                      "Vodoznak se netiskne: druh TfrxOverlay program nezná",
                                      "Graf se netiskne: druh TfrxChartView program nezná",
                                      "M: HAlign=\"haJustify\" program nezná, platí výchozí",
                                      "M: StretchMode=\"smGrow\" program nezná, platí výchozí",
                                      "S: Shape=\"skStar\" program nezná, platí výchozí"}));
}

TEST_F(ForeignTemplates, SubreportPrintsItsPageInItsPlace) {
    // Page1 embeds subreports that point to three other pages in the template, one to the same
    // page twice, and one to a page that does not exist.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport>"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxPageHeader Name=\"Zahlavi\" Height=\"0\"><TfrxSubreport Name=\"VZahlavi\" Page=\"Souhrn\"/></TfrxPageHeader>"
        "<TfrxReportTitle Name=\"Titul\" Height=\"0\"><TfrxSubreport Name=\"VTitulu\" Left=\"600\" Page=\"Titulek\"/></TfrxReportTitle>"
        "<TfrxMasterData Name=\"Hlava\" Top=\"10\" Height=\"40\" RowCount=\"1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"hlava\"/>"
        "<TfrxSubreport Name=\"Vlevo\" Left=\"0\" Top=\"20\" Width=\"200\" Height=\"20\" Page=\"Radky\"/>"
        "<TfrxSubreport Name=\"Vpravo\" Left=\"300\" Top=\"10\" Width=\"200\" Height=\"20\" Page=\"Souhrn\"/>"
        "<TfrxSubreport Name=\"Nic\" Left=\"500\" Width=\"100\" Height=\"20\" Page=\"Chybi\"/></TfrxMasterData>"
        "<TfrxReportSummary Name=\"Konec\" Top=\"100\" Height=\"20\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"konec\"/></TfrxReportSummary>"
        "</TfrxReportPage>"
        "<TfrxReportPage Name=\"Radky\"><TfrxMasterData Name=\"R\" Top=\"0\" Height=\"20\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData></TfrxReportPage>"
        "<TfrxReportPage Name=\"Titulek\"><TfrxReportTitle Name=\"TT\" Height=\"10\"><TfrxMemoView Width=\"100\" Height=\"10\" Text=\"titulek\"/></TfrxReportTitle></TfrxReportPage>"
        "<TfrxReportPage Name=\"Souhrn\"><TfrxReportTitle Name=\"T\" Height=\"15\"><TfrxMemoView Width=\"100\" Height=\"15\" Text=\"souhrn\"/></TfrxReportTitle>"
        "</TfrxReportPage></TfrxReport>";
    const PreparedReport r = prepareReport(parseTemplate(xml), numbers(3));
    // Pages used only as subreports produce no pages of their own.
    ASSERT_EQ(r.pages.size(), 1) << "the subreports' pages print only in their places";
    // Texts appear where their subreports sit: the title's subreport first, then the band's text,
    // the three rows of Radky, the Souhrn title, and the summary.
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"titulek", "hlava", "r1", "r2", "r3", "souhrn", "konec"}));
    const double left = 10 * mm, top = 10 * mm + 10;
    const struct {
        const char* text;
        QPointF at;
    } expected[] = {{"titulek", {left + 600, top - 10}}, {"hlava", {left, top}}, {"r1", {left, top + 20}}, {"r3", {left, top + 60}},
                    {"souhrn", {left + 300, top + 10}}, {"konec", {left, top + 80}}};
    for (const auto& e : expected) {
        const PreparedItem* item = test::findText(r.pages[0], e.text);
        ASSERT_TRUE(item) << e.text;
        EXPECT_EQ(item->rect.topLeft(), e.at) << e.text;
    }
    // A subreport in a page band is not printed, and neither is one naming a missing page; both
    // get notices. The same Souhrn page still prints from the data band.
    EXPECT_EQ(r.notices, QStringList({"VZahlavi se netiskne: podsestava v pásu stránky", "Nic se netiskne: stránka Chybi v šabloně není"}));
}

TEST_F(ForeignTemplates, AutoWidthRotationCheckBoxesTablesAndTransparentPictures) {
    // A white-left, red-right PNG turned into PropData text for the picture below.
    const QString white = picturePropData(imageFile("PNG", qRgb(255, 255, 255), qRgb(255, 0, 0)));
    const PreparedReport r = prepare(
        QStringLiteral(
            "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"300\" DataSetName=\"frxDBDataset1\">"
            "<TfrxMemoView Name=\"Soucet\" Left=\"200\" Width=\"50\" Height=\"20\" AutoWidth=\"True\" HAlign=\"haRight\" Text=\"Celkem 12 345 678,90 Kč\"/>"
            "<TfrxMemoView Name=\"Svisle\" Left=\"300\" Width=\"20\" Height=\"200\" Rotation=\"90\" Text=\"Svisle psaný text\"/>"
            "<TfrxMemoView Name=\"Sikmo\" Left=\"350\" Width=\"20\" Height=\"20\" Rotation=\"45\" Text=\"x\"/>"
            "<TfrxCheckBoxView Name=\"Zaskrtnuto\" Left=\"400\" Width=\"16\" Height=\"16\" CheckStyle=\"csCheck\" "
            "Expression=\"&lt;frxDBDataset1.&quot;N&quot;&gt; &gt; 1\"/>"
            "<TfrxTableObject Name=\"Tabulka\" Left=\"0\" Top=\"40\">"
            "<TfrxTableColumn Name=\"S1\" Width=\"100\"/><TfrxTableColumn Name=\"S2\" Width=\"150\"/>"
            "<TfrxTableRow Name=\"R1\" Height=\"20\"><TfrxTableCell Name=\"A\" Text=\"a[frxDBDataset1.&quot;N&quot;]\"/>"
            "<TfrxTableCell Name=\"B\" Text=\"b\"/></TfrxTableRow>"
            "<TfrxTableRow Name=\"R2\" Height=\"30\"><TfrxTableCell Name=\"C\" ColSpan=\"2\" Text=\"c\"/><TfrxTableCell Name=\"Navic\"/></TfrxTableRow>"
            "</TfrxTableObject>"
            "<TfrxPictureView Name=\"Logo\" Left=\"500\" Width=\"40\" Height=\"20\" Transparent=\"True\" TransparentColor=\"16777215\" Picture.PropData=\"%1\"/>"
            "</TfrxMasterData>")
            .arg(white),
        numbers(2));
    const PreparedPage& page = r.pages.at(0);
    const double left = 10 * mm, top = 10 * mm;

    const PreparedItem* total = test::findText(page, "Celkem 12 345 678,90 Kč");
    ASSERT_TRUE(total) << "an AutoWidth memo keeps its text on one line";
    // AutoWidth widens the memo to its text; with haRight the right edge stays at Left + Width =
    // 200 + 50, so it grows leftwards.
    EXPECT_NEAR(total->rect.right(), left + 250, 0.01) << "right-aligned, it grows to the left";
    // The new width is the text's line width plus 4 px.
    EXPECT_NEAR(total->rect.width(), total->lineWidths[0] + 4, 0.01);

    const PreparedItem* upright = test::findText(page, "Svisle psaný text");
    ASSERT_TRUE(upright) << "turned a quarter, the text runs along the height";
    EXPECT_EQ(upright->look().rotation, 90);
    EXPECT_EQ(test::findText(page, "x")->look().rotation, 0);

    QStringList marks;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& i : p.items)
            if (i.rect.left() == left + 400) marks << i.plainText();
    // One check box per row at x = left + 400, collected across all pages. The expression is false
    // for N = 1, giving empty text, and true for N = 2, giving U+2714.
    EXPECT_EQ(marks, QStringList({"", QString(QChar(0x2714))}));

    const auto at = [&](const char* text) {
        const PreparedItem* item = test::findText(page, text);
        return item ? item->rect : QRectF();
    };
    // Cells are placed from the column widths 100 and 150 and the row heights 20 and 30, starting
    // at the table's Top of 40.
    EXPECT_EQ(at("a1"), QRectF(left, top + 40, 100, 20));
    EXPECT_EQ(at("b"), QRectF(left + 100, top + 40, 150, 20));
    // ColSpan 2 makes cell C as wide as both columns, 100 + 150 = 250.
    EXPECT_EQ(at("c"), QRectF(left, top + 60, 250, 30)) << "a cell spanning both columns";

    for (const PreparedItem& i : page.items)
        if (i.kind == PreparedItem::Kind::Picture) {
            // TransparentColor is white here, so the white left half gets alpha 0 while the red
            // right half keeps its colour.
            EXPECT_EQ(qAlpha(i.extras().image.pixel(5, 10)), 0) << "white made clear";
            EXPECT_EQ(i.extras().image.pixel(35, 10), qRgb(255, 0, 0));
        }
    EXPECT_EQ(r.notices, QStringList({"Sikmo: Rotation=\"45\" program nezná, platí výchozí"}));

    // Painted, the turned text stands upright in its tall, narrow box.
    QImage sheet(page.size.toSize(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        // A page holding only the rotated item, so any dark pixel painted comes from that text.
        PreparedPage only{page.size, {}, {*upright}};
        paintPage(painter, only);
    }
    QRect ink;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    // The ink must stay within the item's rectangle, with 1 px of slack for antialiasing.
    EXPECT_TRUE(upright->rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // Taller than four times its width shows the text runs down the 20 px wide, 200 px high box
    // rather than across it.
    EXPECT_GT(ink.height(), 4 * ink.width());
}

TEST(RichText, RtfGivesItsTextAndBasicFormattingAndNamesTheRest) {
    // A word-processor RTF with a font table, a colour table, code page 1250 escapes, a Unicode
    // escape and an embedded picture.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238{\\*\\panose 020b0604020202020204} Arial;}"
                           "{\\f1 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Msftedit;}"
                           "\\pard\\qc\\f0\\fs20 Cena \\b celkem\\b0  \\cf1\\'9a\\'e8\\cf0\\par"
                           "\\pard druh\\'fd \\i\\f1 odstavec\\i0  \\u8364?{\\pict\\pngblip 89504e47}\\par}";
    const RichText t = parseRtf(rtf, TextStyle{"Liberation Sans", 8});
    QString plain;
    for (const StyledText& p : t.pieces) plain += p.text;
    EXPECT_EQ(plain, "Cena celkem šč\ndruhý odstavec €");
    // The \qc of the first paragraph sets the alignment of the whole text.
    EXPECT_EQ(t.align, HAlign::Center);
    ASSERT_GE(t.pieces.size(), 4);
    // \fs20 counts half points, so 10 pt; font f0, Arial, prints as Liberation Sans.
    EXPECT_EQ(t.pieces[0].style.pointSize, 10);
    EXPECT_EQ(t.pieces[0].style.family, "Liberation Sans");
    EXPECT_EQ(t.pieces[1].text, "celkem");
    EXPECT_TRUE(t.pieces[1].style.bold);
    // Piece 3 carries \cf1, the first entry of the colour table, which is red.
    EXPECT_EQ(t.pieces[3].text, "šč");
    EXPECT_EQ(t.pieces[3].style.color, QColor(Qt::red));
    const auto italic = std::find_if(t.pieces.begin(), t.pieces.end(), [](const StyledText& p) { return p.style.italic; });
    ASSERT_NE(italic, t.pieces.end());
    EXPECT_EQ(italic->text, "odstavec");
    // \f1, Times New Roman, prints as Liberation Serif.
    EXPECT_EQ(italic->style.family, "Liberation Serif");
    // The embedded picture is left out and named once in leftOut.
    EXPECT_EQ(t.leftOut, QStringList({"obrázek v textu"}));
}

TEST_F(ForeignTemplates, RichTextFromAFieldPrintsPerRow) {
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"20\" DataSetName=\"frxDBDataset1\">"
        "<TfrxRichView Name=\"Popis\" Width=\"300\" Height=\"20\" DataSet=\"frxDBDataset1\" DataField=\"POPIS\"/></TfrxMasterData>",
        test::rows({"POPIS"}, {{"{\\rtf1\\ansi\\ansicpg1250\\qr \\b tu\\'e8n\\'e9\\b0  p\\'edsmo\\par}"}, {"prostý text"}, {QVariant()}}));
    const QList<PreparedItem>& items = r.pages.at(0).items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].plainText(), "tučné písmo");
    // \qr in the field's RTF sets the item's alignment to right.
    EXPECT_EQ(items[0].look().hAlign, HAlign::Right);
    ASSERT_FALSE(items[0].extras().runs.isEmpty());
    EXPECT_TRUE(items[0].extras().runs[0][0].style.bold);
    // A value that does not start as RTF prints as plain text unchanged.
    EXPECT_EQ(items[1].plainText(), "prostý text");
    // A null field prints an empty item instead of being skipped, so each row still gives one
    // item.
    EXPECT_EQ(items[2].plainText(), "");
    // None of the three rows gives a notice.
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("; ").toStdString();
}

// Numbers no designer writes: bounded, never cast into nonsense or a run that never ends.
TEST_F(ForeignTemplates, HostileNumbersInATemplateStayBounded) {
    const PreparedReport r = prepareReport(
        parseTemplate(templateXml("<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"20\" RowCount=\"1e12\" Columns=\"1e300\" ColumnWidth=\"-1e300\">"
                                  "<TfrxMemoView Name=\"M\" Width=\"inf\" Height=\"nan\" Frame.Typ=\"1e300\" Font.Height=\"-1e300\" Font.Style=\"-1e19\" "
                                  "ParentFont=\"False\" Text=\"x\"/></TfrxMasterData>",
                                  "Columns=\"1e300\" ColumnWidth=\"1e300\"")),
        numbers(1));
    qsizetype items = 0;
    for (const PreparedPage& p : r.pages) items += p.items.size();
    // One memo per row, so ten thousand items in all shows RowCount 1e12 was held at 10000; the
    // huge column values still let every row print.
    EXPECT_EQ(items, 10000) << "RowCount held at ten thousand rows";
    const PreparedItem& first = r.pages.at(0).items.at(0);
    // Frame.Typ of 1e300 is held at 15 instead of being cast to an arbitrary integer.
    EXPECT_EQ(first.look().frame.lines, 15);
    // A font height of -1e300 still leaves a point size of at most 1000.
    EXPECT_LE(first.look().style.pointSize, 1000);
}

TEST(PictureFit, StretchCentreAndKeepAspect) {
    const struct {
        bool stretched, keepAspect, center;
        // A 40 x 20 picture in an 80 x 100 frame, with the expected area for each setting.
        QRectF area;
    } cases[] = {
        {true, true, false, QRectF(0, 0, 80, 40)},    // as large as fits, at the top left
        {true, true, true, QRectF(0, 30, 80, 40)},    // ... centred
        {true, false, false, QRectF(0, 0, 80, 100)},  // filling the frame
        {false, true, false, QRectF(0, 0, 40, 20)},   // its own size
        {false, true, true, QRectF(20, 40, 40, 20)},  // ... centred
    };
    for (const auto& c : cases) {
        PictureFit fit;
        fit.stretched = c.stretched;
        fit.keepAspect = c.keepAspect;
        fit.center = c.center;
        // The three flags are streamed on failure to identify the case.
        EXPECT_EQ(pictureArea(QSizeF(40, 20), QSizeF(80, 100), fit), c.area) << c.stretched << c.keepAspect << c.center;
    }
}

} // namespace
} // namespace dorvik::reporting
