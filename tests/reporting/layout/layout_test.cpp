/*
 * Tests the layout engine end to end. Each test builds band XML, wraps it in a report with
 * test::templateXml, parses it and runs prepareReport over in-memory rows, then checks the texts
 * and positions on the prepared pages. The cases cover group bands with aggregates and their
 * flags, page breaks with page footers and page counts, groups kept together, stretching memos,
 * display formats, and how bad expressions and missing fields are reported.
 */
#include "reporting/reportfixture.h"

#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::findText;
using test::numbers;
using test::pageTexts;
using test::rows;
using test::templateXml;

class Layout : public ::testing::Test {
protected:
    // pageAttributes goes onto the page element, as PrintIfEmpty does below.
    PreparedReport prepare(const QString& bands, const DataSource& data, const QString& pageAttributes = {}) {
        return prepareReport(parseTemplate(templateXml(bands, pageAttributes)), data);
    }
};

// A data band of height %1 with one memo printing r and the row's N, so row 3 prints r3.
const QString DataBand = QStringLiteral(
    "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"%1\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
    "<TfrxMemoView Name=\"M\" Width=\"200\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>");

TEST_F(Layout, GroupFooterSeesItsGroupsLastRowAndSum) {
    const PreparedReport r = prepare(
        "<TfrxGroupHeader Name=\"GH\" Top=\"50\" Height=\"20\" Condition=\"frxDBDataset1.&quot;G&quot;\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"skupina [frxDBDataset1.&quot;G&quot;]\"/></TfrxGroupHeader>"
        + DataBand.arg(20) +
        "<TfrxGroupFooter Name=\"GF\" Top=\"150\" Height=\"20\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]|[SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,MasterData1)]|[COUNT(MasterData1)]\"/></TfrxGroupFooter>"
        "<TfrxFooter Name=\"F\" Top=\"200\" Height=\"20\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"celkem [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,MasterData1)]\"/></TfrxFooter>",
        rows({"G", "N"}, {{"A", 1}, {"A", 2}, {"B", 5}, {"C", 7}, {"C", 8}}));
    // Each group footer shows its group's last N, its sum and its row count: group A has 1 and 2,
    // so 2|3|2, and group C has 7 and 8, so 8|15|2. The footer totals all rows, 1+2+5+7+8 = 23.
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"skupina A", "r1", "r2", "2|3|2", "skupina B", "r5", "5|5|1",
                                                  "skupina C", "r7", "r8", "8|15|2", "celkem 23"}));
}

TEST_F(Layout, AggregatesCountTheBandTheyNameAndHiddenRowsOrARunningTotalWhenFlagged) {
    // Odd rows hide; group A is rows 1 to 3, group B rows 4 and 5.
    QByteArray xml = templateXml(
        "<TfrxGroupHeader Name=\"GH\" Top=\"50\" Height=\"0\" Condition=\"frxDBDataset1.&quot;G&quot;\"/>"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"20\" OnBeforePrint=\"Skryj\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"M\" Width=\"200\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData>"
        "<TfrxGroupFooter Name=\"GF\" Top=\"150\" Height=\"20\">"
        "<TfrxMemoView Width=\"400\" Height=\"20\" Text=\"[SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;, MasterData1)] [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;, MasterData1, 1)] "
        "[SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;, MasterData1, 2)] [COUNT(MasterData1, 3)] [MAX(&lt;frxDBDataset1.&quot;N&quot;&gt;, MasterData1, 1)]\"/></TfrxGroupFooter>");
    // The script hides rows with odd N, so of the five rows only r2 and r4 print.
    xml.replace("<TfrxReport>", "<TfrxReport ScriptText.Text=\"procedure Skryj(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;  MasterData1.Visible := "
                                "&lt;frxDBDataset1.&quot;N&quot;&gt; mod 2 = 0;&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">");
    const PreparedReport r = prepareReport(parseTemplate(xml), rows({"G", "N"}, {{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}, {"B", 5}}));
    // An empty notices list means the script and every expression ran without a complaint.
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("; ").toStdString();
    ASSERT_EQ(r.pages.size(), 1);
    // Group A (1, 2, 3, only 2 shown): plain SUM is 2, flag 1 adds hidden rows for 6, flag 2 runs
    // on across groups over shown rows for 2, flag 3 counts all rows so far for 3, and MAX with
    // flag 1 is 3. Group B (4 shown, 5 hidden): 4, 4+5 = 9, 2+4 = 6, 5 rows, max 5.
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"r2", "2 6 2 3 3", "r4", "4 9 6 5 5"}));
}

TEST_F(Layout, PagesBreakBetweenBandsWithPageTotalsAndTotalPages) {
    // Room for 1046 px between the margins, 40 of them the page footer: ten 100 px rows a page.
    const PreparedReport r = prepare(
        DataBand.arg(100) +
        "<TfrxPageFooter Name=\"PF\" Top=\"900\" Height=\"40\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[Page#]/[TotalPages#] [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,MasterData1)]\"/></TfrxPageFooter>",
        numbers(25));
    ASSERT_EQ(r.pages.size(), 3);
    // An A4 height of 297 mm at 96 px per inch is 1122.5 px. Less the 10 mm bottom margin of 37.8
    // px and the 40 px footer, the footer top is at 1044.7.
    const double footerTop = 297 * 96 / 25.4 - 10 * 96 / 25.4 - 40;
    for (int p = 0; p < 3; ++p) {
        const QStringList texts = pageTexts(r.pages[p]);
        EXPECT_EQ(texts.first(), QStringLiteral("r%1").arg(p * 10 + 1));
        // Ten rows starting at the 37.8 px top margin end at 1037.8, above the footer top, so no
        // row may cross it.
        for (const PreparedItem& item : r.pages[p].items)
            if (item.plainText().startsWith('r')) {
                EXPECT_LE(item.rect.top() + 100 - 0.01, footerTop) << "row split into the footer";
            }
    }
    // The page footer's sum covers only that page's rows: 1 to 10 is 55, 11 to 20 is 155, 21 to 25
    // is 115.
    EXPECT_EQ(pageTexts(r.pages[0]).last(), "1/3 55");
    EXPECT_EQ(pageTexts(r.pages[1]).last(), "2/3 155");
    EXPECT_EQ(pageTexts(r.pages[2]).last(), "3/3 115");
    EXPECT_NEAR(findText(r.pages[0], "1/3 55")->rect.top(), footerTop, 0.01);
}

TEST_F(Layout, APageThatIsNotPrintedIfEmptyLeavesNoPageForNoRows) {
    const QString bands = "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"20\"><TfrxMemoView Width=\"300\" Height=\"20\" Text=\"hlava\"/></TfrxPageHeader>" +
                          DataBand.arg(20);
    // With PrintIfEmpty False, no rows give no page; with the default, the empty page is still
    // printed.
    EXPECT_EQ(prepare(bands, numbers(0), "PrintIfEmpty=\"False\"").pages.size(), 0);
    EXPECT_EQ(prepare(bands, numbers(2), "PrintIfEmpty=\"False\"").pages.size(), 1);
    EXPECT_EQ(prepare(bands, numbers(0)).pages.size(), 1);
}

// Rows 1 to 25 in groups of 4, 4, 3, 12 and 2.
MemoryData grouped() {
    QList<QVariantList> values;
    // Group 1 for rows 1 to 4, 2 for 5 to 8, 3 for 9 to 11, 4 for 12 to 23 and 5 for 24 and 25.
    for (int n = 1; n <= 25; ++n) values << QVariantList{n, n <= 4 ? 1 : n <= 8 ? 2 : n <= 11 ? 3 : n <= 23 ? 4 : 5};
    return rows({"N", "G"}, values);
}

TEST_F(Layout, GroupThatKeepsTogetherStartsOnANewPageWhenItDoesNotFit) {
    // Ten 100 px rows a page (see above). Groups of 4, 4, 3, 12 and 2 rows, header and footer
    // 0 px high so only rows count: 4 + 4 fit, the 3 would straddle, the 12 cannot fit anywhere.
    const PreparedReport r = prepare(
        "<TfrxGroupHeader Name=\"GH\" Top=\"50\" Height=\"0\" KeepTogether=\"True\" Condition=\"frxDBDataset1.&quot;G&quot;\"/>"
        + DataBand.arg(100) +
        "<TfrxGroupFooter Name=\"GF\" Top=\"150\" Height=\"0\">"
        "<TfrxMemoView Width=\"300\" Height=\"0\" Text=\"g[frxDBDataset1.&quot;G&quot;] [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,MasterData1)]\"/></TfrxGroupFooter>"
        "<TfrxPageFooter Name=\"PF\" Top=\"900\" Height=\"40\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[Page#]/[TotalPages#] [SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;,MasterData1)]\"/></TfrxPageFooter>",
        grouped());
    // Page 1 holds groups 1 and 2, with sums 10 and 26 and a page sum of 36. Group 3 needs 3 rows
    // with 2 left, so it moves. Page 2 holds only group 3, because group 4's 12 rows still start a
    // fresh page. Page 3 is r12 to r21, sum 165. Page 4 ends group 4, whose rows 12 to 23 sum to
    // 210, adds group 5 at 24+25 = 49, and its page sum is 94.
    ASSERT_EQ(r.pages.size(), 4);
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"r1", "r2", "r3", "r4", "g1 10", "r5", "r6", "r7", "r8", "g2 26", "1/4 36"}));
    EXPECT_EQ(pageTexts(r.pages[1]), QStringList({"r9", "r10", "r11", "g3 30", "2/4 30"}));
    EXPECT_EQ(pageTexts(r.pages[2]).first(), "r12") << "a group too big for any page begins on a new one";
    EXPECT_EQ(pageTexts(r.pages[2]).last(), "3/4 165");
    EXPECT_EQ(pageTexts(r.pages[3]), QStringList({"r22", "r23", "g4 210", "r24", "r25", "g5 49", "4/4 94"}));
}

// Rows of one to n words.
MemoryData words(int n) {
    QList<QVariantList> values;
    // Row i holds the word i times, each with a trailing space.
    for (int i = 1; i <= n; ++i) values << QVariantList{QString("slovo ").repeated(i)};
    return rows({"T"}, values);
}

TEST_F(Layout, TotalPagesCountsRowsThatStretch) {
    // Rows of one to thirty lines: how many pages they fill is known only from their texts.
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"20\" Stretched=\"True\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"60\" Height=\"20\" StretchMode=\"smActualHeight\" Text=\"[frxDBDataset1.&quot;T&quot;]\"/></TfrxMasterData>"
        "<TfrxPageFooter Name=\"PF\" Top=\"900\" Height=\"20\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[Page#]/[TotalPages#]\"/></TfrxPageFooter>",
        words(30));
    // Thirty rows wrapped in a 60 px memo fill more than three pages, and each footer must show
    // the page count the stretched rows finally produce.
    ASSERT_GT(r.pages.size(), 3);
    for (qsizetype p = 0; p < r.pages.size(); ++p)
        EXPECT_EQ(pageTexts(r.pages[p]).last(), QStringLiteral("%1/%2").arg(p + 1).arg(r.pages.size()));
}

TEST_F(Layout, StretchedMemoPushesWhatIsBelowIt) {
    const QString longText = QString("slovo ").repeated(40);
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"40\" Stretched=\"True\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"Long\" Width=\"100\" Height=\"20\" StretchMode=\"smActualHeight\" Text=\"" + longText + "\"/>"
        "<TfrxMemoView Name=\"Below\" Top=\"20\" Width=\"100\" Height=\"20\" Text=\"pod\"/>"
        "<TfrxMemoView Name=\"Beside\" Left=\"150\" Top=\"20\" Width=\"100\" Height=\"20\" Text=\"vedle\"/>"
        "</TfrxMasterData>"
        "<TfrxFooter Name=\"F\" Top=\"200\" Height=\"20\"><TfrxMemoView Width=\"100\" Height=\"20\" Text=\"konec\"/></TfrxFooter>",
        numbers(1));
    const PreparedPage& page = r.pages.at(0);
    // The stretched memo is expected first among the page's items.
    const PreparedItem* stretched = &page.items[0];
    ASSERT_GT(stretched->lineCount(), 5);
    EXPECT_GT(stretched->rect.height(), 5 * 15.0);
    const double top = stretched->rect.top();
    // Below overlaps Long's column, so it moves down to Long's new bottom.
    EXPECT_NEAR(findText(page, "pod")->rect.top(), stretched->rect.bottom(), 0.01);
    // Beside starts at left 150, clear of Long's span from 0 to 100, so it keeps its 20 px offset
    // from the band top.
    EXPECT_NEAR(findText(page, "vedle")->rect.top(), top + 20, 0.01) << "not under the stretched memo: stays";
    EXPECT_NEAR(findText(page, "konec")->rect.top(), findText(page, "pod")->rect.bottom(), 0.01) << "the band grew";
}

TEST_F(Layout, HideZerosDisplayFormatsAndNullFields) {
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" HideZeros=\"True\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" Text=\"[frxDBDataset1.&quot;Z&quot;]\"/>"
        "<TfrxMemoView Left=\"100\" Width=\"100\" Height=\"20\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"# ##0.00\" DataField=\"Z\" DataSet=\"frxDBDataset1\"/>"
        "<TfrxMemoView Left=\"200\" Width=\"100\" Height=\"20\" HideZeros=\"True\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" Text=\"[frxDBDataset1.&quot;V&quot;]\"/>"
        "<TfrxMemoView Left=\"300\" Width=\"100\" Height=\"20\" Text=\"&lt;[frxDBDataset1.&quot;X&quot;]&gt;\"/>"
        "<TfrxMemoView Left=\"400\" Width=\"100\" Height=\"20\" DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"d.m.yyyy\" Text=\"[frxDBDataset1.&quot;D&quot;]\"/>"
        "</TfrxMasterData>",
        rows({"Z", "V", "X", "D"}, {{0.0, 12345.678, QVariant(), QDate(2024, 3, 5)}}));
    // Zero with HideZeros prints nothing, while the same zero through DataField prints 0,00.
    // 12345.678 with %2.2n gets a space between thousands and a decimal comma, and the null field
    // prints nothing between the angle brackets. The date follows d.m.yyyy without leading zeros.
    EXPECT_EQ(pageTexts(r.pages.at(0)), QStringList({"", "0,00", "12 345,68", "<>", "5.3.2024"}));
}

TEST_F(Layout, AnExpressionThatCannotBeEvaluatedPrintsItsObjectEmptyNamedOnceAndTheRestPrints) {
    const struct {
        const char* what;
        const char* text;  // of the memo Zlo, beside the row's number
        const char* notice;
    } cases[] = {
        {"an unknown function", "[Neznama(&lt;frxDBDataset1.&quot;N&quot;&gt;)]", "Zlo: Neznámá funkce Neznama"},
        {"an aggregate with a flag that is no number", "[SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;, MasterData1, &lt;frxDBDataset1.&quot;N&quot;&gt;)]",
         "Zlo: Výraz SUM(<frxDBDataset1.\"N\">, MasterData1, <frxDBDataset1.\"N\">): příznak souhrnu musí být číslo"},
        {"an aggregate over a band left out", "[SUM(&lt;frxDBDataset1.&quot;N&quot;&gt;, DetailData9)]", "Zlo: Souhrn odkazuje na neznámý pás DetailData9"},
        {"a display format the engine does not know", "[&lt;frxDBDataset1.&quot;N&quot;&gt; #n%2.2z]", "Zlo: Neplatný formát %2.2z"},
        {"an unknown variable", "[Nedeklarovana]", "Zlo: Neznámá proměnná Nedeklarovana"},
    };
    // Each case adds a memo Zlo to the row. Over three rows the notice must appear only once,
    // prefixed with the object's name, and each Zlo prints empty while r1 to r3 still print.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bands = DataBand.arg(20).replace("</TfrxMasterData>", QStringLiteral("<TfrxMemoView Name=\"Zlo\" Left=\"200\" Width=\"400\" Height=\"20\" Text=\"%1\"/></TfrxMasterData>").arg(c.text));
        const PreparedReport r = prepare(bands, numbers(3));
        EXPECT_EQ(r.notices, QStringList({QString::fromUtf8(c.notice)}));
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"r1", "", "r2", "", "r3", ""}));
        // The designer's preview shows what was written, to be mended.
        const PreparedReport designed = prepareReport(parseTemplate(templateXml(bands)), numbers(3), DatasetName, BrokenExpressions::AsWritten);
        EXPECT_EQ(designed.notices, r.notices);
        // Root, page, band, then the band's second memo, Zlo; value() gives an empty Node instead
        // of throwing if a level is missing.
        const QString written = parseTemplate(templateXml(bands)).root.children.value(0).children.value(0).children.value(1).text("Text");
        EXPECT_EQ(pageTexts(designed.pages.value(0)), QStringList({"r1", written, "r2", written, "r3", written}));
    }
}

TEST_F(Layout, MissingFieldIsTheEnginesError) {
    // A field the data lacks is not a notice but an exception out of prepareReport.
    EXPECT_THROW(prepare(DataBand.arg(20).replace("N&quot;", "NENI&quot;"), numbers(1)), MissingFieldError);
}

TEST_F(Layout, DeclaredVariablesWithoutValueAreEmpty) {
    // Puts four expressions before the row text, separated by bars. The Variables list declares
    // one entry with no Value, one with an empty Value and one computed from the empty one.
    QByteArray xml = templateXml(DataBand.arg(20).replace("r[", "[&lt;Prazdna&gt;]|[Prazdna]|[Hodnota]|[Time]|r["))
                               .replace("<TfrxReport>", "<TfrxReport><Variables><item Name=\" Skupina\"/><item Name=\"Prazdna\" Value=\"\"/>"
                                                        "<item Name=\"Hodnota\" Value=\"Length(&lt;Prazdna&gt;) + 1\"/></Variables>");
    const PreparedReport r = prepareReport(parseTemplate(xml), numbers(1));
    const QStringList parts = pageTexts(r.pages.at(0)).at(0).split('|');
    ASSERT_EQ(parts.size(), 5);
    // Both spellings of the empty variable print nothing, and Length of it plus 1 gives 1; Time is
    // built in and prints the current time.
    EXPECT_EQ(parts.mid(0, 3), QStringList({"", "", "1"}));
    EXPECT_TRUE(QTime::fromString(parts[3], "hh:mm:ss").isValid()) << parts[3].toStdString();
}

} // namespace
} // namespace dorvik::reporting
