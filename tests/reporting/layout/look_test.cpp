/*
 * Checks that fill, font and highlight attributes on template objects are read into each prepared
 * item's look and then painted in the right colours and places. Each test wraps its objects in a
 * single master band with oneRowBand, prepares that band with preparedPage, and either inspects
 * the item that findText returns or paints the page with painted and samples pixels. The pixel
 * checks turn band coordinates into sheet pixels by adding the page margin. The highlight tests
 * feed numbered rows and also write the parsed template back to XML and read it again, so the
 * attributes must survive that round trip.
 */
#include "reporting/reportfixture.h"

#include "reporting/format/fr3writer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::findText;
using test::templateXml;

// Delphi colours of the fixtures (0x00BBGGRR): red, yellow, navy, white.
const QColor Red(255, 0, 0), Yellow(255, 255, 0), Navy(0, 0, 128), White(255, 255, 255);

// Parses the band markup as a whole template and prepares it over an empty MemoryData. Only page
// one is kept, so the markup must produce at least one page.
PreparedPage preparedPage(const QString& bands) {
    return prepareReport(parseTemplate(templateXml(bands)), MemoryData()).pages.at(0);
}

// RowCount 1 prints the band once without any dataset. The two-argument arg fills %1 with extra
// band attributes, such as a band fill, and %2 with the object markup.
QString oneRowBand(const QString& bandAttributes, const QString& objects) {
    return QStringLiteral("<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"40\" RowCount=\"1\" %1>%2</TfrxMasterData>").arg(bandAttributes, objects);
}

// The sheet is sized from the prepared page.
QImage painted(const PreparedPage& page) {
    QImage sheet(page.size.toSize(), QImage::Format_RGB32);
    {
        // The painter lives in its own scope, so drawing ends when it is destroyed and the
        // finished sheet is then returned.
        QPainter p(&sheet);
        paintPage(p, page);
    }
    return sheet;
}

// Compares red, green and blue separately against one tolerance and ignores alpha. With the
// default 12, (255,128,0) is near (255,140,0) but not near (255,141,0).
bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Each case sets fill attributes on a single memo and checks the fill kind, the first colour and,
// when one is given, the second colour.
TEST(Fills, EveryFlavourOfFillIsRead) {
    struct Case {
        const char* attributes;
        Fill::Kind kind;
        QColor color, second;
    };
    // An empty {} colour is an invalid QColor, meaning no colour is expected, as for clNone and
    // bsClear. An empty second colour is simply not checked.
    const Case cases[] = {
        {"Color=\"255\"", Fill::Kind::Solid, Red, {}},
        {"Color=\"255\" Fill.BackColor=\"65535\"", Fill::Kind::Solid, Yellow, {}},       // the newer attribute wins
        {"Fill.BackColor=\"536870911\"", Fill::Kind::Solid, {}, {}},                     // clNone
        {"Fill.BackColor=\"65535\" Fill.Style=\"bsClear\"", Fill::Kind::Solid, {}, {}},
        {"Fill.BackColor=\"65535\" Fill.ForeColor=\"255\" Fill.Style=\"bsDiagCross\"", Fill::Kind::Hatched, Yellow, Red},
        {"FillType=\"ftGradient\" Fill.StartColor=\"255\" Fill.EndColor=\"8388608\" Fill.GradientStyle=\"gsVertical\"", Fill::Kind::Gradient, Red, Navy},
        {"FillType=\"ftGlass\" Fill.Color=\"8388608\" Fill.Blend=\"0,5\" Fill.Orientation=\"foVertical\"", Fill::Kind::Glass, Navy, {}},
    };
    for (const Case& c : cases) {
        const PreparedPage page = preparedPage(oneRowBand({}, QStringLiteral("<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"x\" %1/>").arg(c.attributes)));
        const Fill& f = findText(page, "x")->look().fill;
        // Streaming the attributes names the failing case in the test output.
        EXPECT_EQ(f.kind, c.kind) << c.attributes;
        EXPECT_EQ(f.color, c.color) << c.attributes;
        if (c.second.isValid()) {
            EXPECT_EQ(f.second, c.second) << c.attributes;
        }
    }
}

TEST(Fills, GradientsGlassHatchAndBandFillsPaintTheirColoursWhereTheyBelong) {
    // The band stands at the page's top margin (37.8 px); its fill is navy with white text over it.
    const PreparedPage page = preparedPage(oneRowBand(
        "Fill.BackColor=\"8388608\"",
        "<TfrxMemoView Left=\"0\" Top=\"0\" Width=\"200\" Height=\"10\" FillType=\"ftGradient\" Fill.StartColor=\"255\" Fill.EndColor=\"65535\"/>"
        "<TfrxGradientView Left=\"250\" Top=\"0\" Width=\"100\" Height=\"40\" BeginColor=\"16777215\" EndColor=\"255\" Style=\"gsVertical\"/>"
        "<TfrxMemoView Left=\"0\" Top=\"10\" Width=\"200\" Height=\"20\" FillType=\"ftGlass\" Fill.Color=\"255\" Fill.Blend=\"0,5\" Fill.Orientation=\"foHorizontal\"/>"
        "<TfrxMemoView Left=\"400\" Top=\"0\" Width=\"100\" Height=\"40\" Fill.BackColor=\"65535\" Fill.ForeColor=\"255\" Fill.Style=\"bsVertical\"/>"
        "<TfrxMemoView Left=\"550\" Top=\"0\" Width=\"100\" Height=\"40\" Font.Color=\"16777215\" ParentFont=\"False\" Text=\"bílý\"/>"));
    const QImage sheet = painted(page);
    // The 10 mm margin at 96 dpi: 10 × 96 / 25.4 ≈ 37.8 px on both axes.
    const double x0 = 10 * 96 / 25.4, y0 = x0;
    // Turns band-relative object coordinates into sheet pixels, truncated to int.
    const auto at = [&](double x, double y) { return QColor(sheet.pixel(int(x0 + x), int(y0 + y))); };
    // The gradient memo spans x 0 to 200 and runs from red to yellow across its width, so its two
    // ends are sampled at x 2 and x 197.
    EXPECT_TRUE(near(at(2, 5), Red)) << at(2, 5).name().toStdString();
    EXPECT_TRUE(near(at(197, 5), Yellow)) << at(197, 5).name().toStdString();
    // Halfway along, the green channel is about halfway from 0 to 255, giving roughly (255,128,0);
    // the tolerance is widened to 20.
    EXPECT_TRUE(near(at(100, 5), QColor(255, 128, 0), 20)) << at(100, 5).name().toStdString();
    // The gradient view is vertical and 40 high. y 2 lies near its white begin colour and y 38
    // near its red end.
    EXPECT_TRUE(near(at(300, 2), White)) << "gradient view runs down from its begin colour";
    EXPECT_TRUE(near(at(300, 38), Red, 20));
    // The glass memo covers y 10 to 30, so y 13 is in its lightened upper half and y 27 in its
    // plain red lower half.
    EXPECT_TRUE(near(at(100, 13), QColor(255, 128, 128), 20)) << "glass: the upper half lightened";
    EXPECT_TRUE(near(at(100, 27), Red));
    // Scans row y 20 of the hatched memo at x 400 to 500. Red with a wide tolerance of 80 counts
    // the antialiased hatch lines, and plain yellow counts the background between them.
    int hatchLines = 0, back = 0;
    for (int x = 400; x < 500; ++x) {
        const QColor c = at(x, 20);
        hatchLines += near(c, Red, 80);
        back += near(c, Yellow);
    }
    EXPECT_GT(hatchLines, 5);
    EXPECT_GT(back, 50);
    // x 700 lies right of every object, so only the band's fill can show there.
    EXPECT_TRUE(near(at(700, 20), Navy)) << "the band's own fill";
    // The white text stands on the navy band: the memo has no fill of its own over it.
    int whiteInk = 0;
    for (int x = 552; x < 600; ++x)
        for (int y = 2; y < 18; ++y) whiteInk += qGray(at(x, y).rgb()) > 200;
    EXPECT_GT(whiteInk, 10);
}

// Empty fixture that only groups the highlight tests.
class Highlights : public ::testing::Test {};

TEST_F(Highlights, ConditionsChangeFontFillAndVisibilityRowByRow) {
    // The older single highlight reads Value; the newer list applies every item that holds, in order.
    const QString band = QStringLiteral(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"Old\" Width=\"100\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\" Color=\"16777215\""
        " Highlight.Font.Color=\"255\" Highlight.Font.Style=\"1\" Highlight.Color=\"65535\" Highlight.Condition=\"Value &#62; 2\"/>"
        "<TfrxMemoView Name=\"New\" Left=\"200\" Width=\"100\" Height=\"20\" Text=\"n[frxDBDataset1.&quot;N&quot;]\">"
        "<Highlights>"
        "<item Font.Charset=\"1\" Font.Color=\"8388608\" Font.Height=\"-16\" Font.Name=\"Arial\" Font.Style=\"2\" ApplyFill=\"False\" Fill.BackColor=\"255\""
        " Condition=\"&#60;frxDBDataset1.&#34;N&#34;&#62; mod 2 = 0\"/>"
        "<item ApplyFont=\"False\" FillType=\"ftGradient\" Fill.StartColor=\"255\" Fill.EndColor=\"65535\" Condition=\"[&#60;frxDBDataset1.&#34;N&#34;&#62; &#62;= 3]\"/>"
        "<item Visible=\"False\" Condition=\"&#60;frxDBDataset1.&#34;N&#34;&#62; = 5\"/>"
        "</Highlights></TfrxMemoView></TfrxMasterData>");
    // Checks rows 1 to 5: the Old memo is found by its bare number and the New memo by "n" plus
    // the number.
    const auto check = [](const PreparedReport& r) {
        const PreparedPage& page = r.pages.at(0);
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            const PreparedItem* old = findText(page, QString::number(n));
            ASSERT_NE(old, nullptr);
            // Value > 2 holds for rows 3 to 5. Those rows get red bold text on yellow; rows 1 and
            // 2 keep black text on the memo's white Color.
            EXPECT_EQ(old->look().style.color, n > 2 ? Red : QColor(Qt::black));
            EXPECT_EQ(old->look().style.bold, n > 2);
            EXPECT_EQ(old->look().fill.color, n > 2 ? Yellow : White);
            const PreparedItem* item = findText(page, QStringLiteral("n%1").arg(n));
            // On row 5 the third item sets Visible False, so no item carries "n5".
            if (n == 5) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            // Row 4: the first item holds (4 mod 2 = 0) and gives navy italic text at 12 pt (16 px
            // at 96 dpi), but its fill is not applied. The second item also holds (4 >= 3) and
            // gives a gradient without touching the font. Row 3 matches only the second item:
            // black 10 pt text with a gradient.
            EXPECT_EQ(item->look().style.color, n % 2 == 0 ? Navy : QColor(Qt::black));
            EXPECT_EQ(item->look().style.italic, n % 2 == 0);
            EXPECT_EQ(item->look().style.pointSize, n % 2 == 0 ? 12 : 10);
            EXPECT_EQ(item->look().fill.kind, n >= 3 ? Fill::Kind::Gradient : Fill::Kind::Solid) << "ApplyFill=False leaves the fill";
            // The New memo has no fill of its own, so rows 1 and 2 keep a solid fill without a
            // colour, which is not visible.
            EXPECT_EQ(item->look().fill.isVisible(), n >= 3);
        }
    };
    // The qualified reporting::templateXml is the writer from fr3writer.h, not test::templateXml.
    // It serialises the parsed template so the second check runs on re-read markup.
    const Template t = parseTemplate(templateXml(band));
    check(prepareReport(t, test::numbers(5)));
    // Saved by our designer and read again, the highlights still hold.
    check(prepareReport(parseTemplate(reporting::templateXml(t)), test::numbers(5)));
}

// "Value >" ends early. A single notice is expected, and it names the memo. The memo prints empty
// while the memo after it still prints.
TEST_F(Highlights, AConditionThatDoesNotParseLeavesItsMemoEmptyAndNamed) {
    const PreparedReport r = prepareReport(
        parseTemplate(templateXml(oneRowBand({}, "<TfrxMemoView Name=\"Zvyrazneni\" Width=\"100\" Height=\"20\" Text=\"x\" Highlight.Condition=\"Value &#62;\"/>"
                                                 "<TfrxMemoView Name=\"Dalsi\" Left=\"100\" Width=\"100\" Height=\"20\" Text=\"y\"/>"))),
        MemoryData());
    EXPECT_EQ(r.notices, QStringList({"Zvyrazneni: Výraz Value >: výraz končí předčasně"}));
    // pageTexts lists the texts in page order: the broken memo's empty text first, then "y".
    EXPECT_EQ(test::pageTexts(r.pages.at(0)), QStringList({"", "y"}));
}

} // namespace
} // namespace dorvik::reporting
