/*
 * Runs Pascal-style report scripts through parseTemplate and prepareReport and checks the prepared
 * pages and the notices left behind. Templates come from two XML shapes that match the older and
 * newer designer formats: attributeText escapes the script into the ScriptText.Text attribute, and
 * the bands are pasted in as raw XML. The tests cover event handlers that change look, size and
 * visibility row by row; the main block and global variables; two-pass page counting; undoing
 * script effects when a kept-together group moves to a new page; statements that cannot run; and
 * input built to exhaust the parser. Any problem becomes a notice naming handler and script line,
 * while the report still prints.
 */
#include "reporting/reportfixture.h"

#include "reporting/screens/designermodel.h"
#include "reporting/format/fr3writer.h"
#include "reporting/screens/previewwindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::findText;
using test::pageTexts;

// A script as the designers keep it in an attribute: CR LF line ends, XML escapes.
QString attributeText(const QString& script) {
    QString out;
    // The script is escaped one character at a time, so an ampersand produced by a replacement is
    // never escaped twice; "a<b\n" becomes "a&#60;b&#13;&#10;". The double quote must be escaped
    // because it delimits the attribute.
    for (const QChar c : script) {
        switch (c.unicode()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&#60;"; break;
        case '>': out += "&#62;"; break;
        case '"': out += "&#34;"; break;
        case '\n': out += "&#13;&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

// A template as the version 4 designer saves it: datasets as child elements, colours in Color.
QByteArray fr4Template(const QString& script, const QString& bands) {
    // The two-argument arg fills both markers in one pass, so a "%2" inside a script is never
    // replaced by the bands. Mena holds a quoted string expression, so [Mena] prints its contents.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.13" DotMatrixReport="False" IniFile="\Software\Fast Reports" PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="Default" PrintOptions.PrintOnSheet="0" ReportOptions.CreateDate="45000,5" ReportOptions.Description.Text="" ReportOptions.LastChange="45000,5" ScriptLanguage="PascalScript" ScriptText.Text="%1">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <Variables>
    <item Name="Mena" Value="'Kč'"/>
  </Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
%2
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(attributeText(script), bands)
        .toUtf8();
}

// The same as the version 6 designer saves it: a data page, Fill.* and Frame.Typ on everything.
QByteArray fr6Template(const QString& script, const QString& bands) {
    // This shape declares no variables, so only the older shape offers Mena.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.9.3" DotMatrixReport="False" EngineOptions.DoublePass="False" IniFile="\Software\Fast Reports" PreviewOptions.Buttons="167935" PreviewOptions.Zoom="1" PrintOptions.Printer="Default" PrintOptions.PrintOnSheet="0" ReportOptions.CreateDate="45000,5" ReportOptions.Description.Text="" ReportOptions.LastChange="45000,5" ScriptLanguage="PascalScript" ScriptText.Text="%1">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <Variables/>
  <Style/>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" Frame.Typ="0" MirrorMode="[]">
%2
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(attributeText(script), bands)
        .toUtf8();
}

// The amounts 5, 15, 10 and 20 give two rows over a limit of 10, plus the boundary value 10, which
// must count as not over.
const MemoryData Goods = test::rows({"N", "NAZEV", "MNOZSTVI"}, {{1, "Rohlík", 5}, {2, "Chléb", 15}, {3, "Mléko", 10}, {4, "Máslo", 20}});

const QColor Red(255, 0, 0), Yellow(255, 255, 0);

class Scripts : public ::testing::Test {
protected:
    // Data defaults to the four Goods rows.
    PreparedReport prepare(const QByteArray& xml, const DataSource& data = Goods) { return prepareReport(parseTemplate(xml), data); }
};

TEST_F(Scripts, AMemoTurnsRedAndBoldForRowsOverALimitInEveryFlavourAndAfterSaving) {
    // Both branches set all three properties, so each row's look is decided afresh rather than
    // carried over from the row before.
    const QString fr4Script = R"(procedure Memo2OnBeforePrint(Sender: TfrxComponent);
begin
  { over the limit: red, bold, on yellow }
  if <frxDBDataset1."MNOZSTVI"> > 10 then
  begin
    Memo2.Font.Color := clRed;
    Memo2.Font.Style := [fsBold];
    Memo2.Color := clYellow;
  end
  else
  begin
    Memo2.Font.Color := clBlack;  // the others as designed
    Memo2.Font.Style := [];
    Memo2.Color := clNone;
  end;
end;

begin

end.)";
    const QString fr4Bands = R"(
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718.11" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="120" Height="20" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" Font.Charset="1" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="0" ParentFont="False" Text="[frxDBDataset1.&#34;NAZEV&#34;]"/>
      <TfrxMemoView Name="Memo2" Left="120" Top="0" Width="100" Height="20" OnBeforePrint="Memo2OnBeforePrint" Color="536870911" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" Font.Charset="1" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="0" HAlign="haRight" ParentFont="False" Text="[frxDBDataset1.&#34;MNOZSTVI&#34;]"/>
    </TfrxMasterData>)";
    // The newer designer's users write to the Sender through a type cast and to Fill.
    const QString fr6Script = R"(procedure Memo2OnBeforePrint(Sender: TfrxComponent);
begin
  if <frxDBDataset1."MNOZSTVI"> > 10 then begin
    TfrxMemoView(Sender).Font.Color := $000000FF;
    TfrxMemoView(Sender).Font.Style := [fsBold];
    TfrxMemoView(Sender).Fill.BackColor := clYellow;
  end else begin
    TfrxMemoView(Sender).Font.Color := clBlack;
    TfrxMemoView(Sender).Font.Style := [];
    TfrxMemoView(Sender).Fill.BackColor := clNone;
  end;
end;

begin

end.)";
    const QString fr6Bands = R"(
    <TfrxMasterData Name="MasterData1" FillType="ftBrush" Frame.Typ="0" Height="20" Left="0" Top="100" Width="718.1107" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Memo1" AllowVectorExport="True" Left="0" Top="0" Width="120" Height="20" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" Font.Charset="1" Font.Color="-16777208" Font.Height="-13" Font.Name="Arial" Font.Style="0" Frame.Typ="0" ParentFont="False" Text="[frxDBDataset1.&#34;NAZEV&#34;]"/>
      <TfrxMemoView Name="Memo2" AllowVectorExport="True" Left="120" Top="0" Width="100" Height="20" OnBeforePrint="Memo2OnBeforePrint" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" Font.Charset="1" Font.Color="-16777208" Font.Height="-13" Font.Name="Arial" Font.Style="0" Frame.Typ="0" HAlign="haRight" ParentFont="False" Text="[frxDBDataset1.&#34;MNOZSTVI&#34;]"/>
    </TfrxMasterData>)";

    // Only 15 and 20 must come out red, bold and filled yellow; 10 proves the comparison is
    // strict; and no fill must show where the script sets clNone.
    const auto check = [&](const Template& t, const char* what) {
        SCOPED_TRACE(what);
        const PreparedReport r = prepareReport(t, Goods);
        EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("; ").toStdString();
        ASSERT_EQ(r.pages.size(), 1);
        for (const char* amount : {"5", "15", "10", "20"}) {
            SCOPED_TRACE(amount);
            const PreparedItem* item = findText(r.pages[0], amount);
            ASSERT_NE(item, nullptr);
            const bool over = QString(amount).toInt() > 10;
            EXPECT_EQ(item->look().style.color, over ? Red : QColor(Qt::black));
            EXPECT_EQ(item->look().style.bold, over);
            EXPECT_EQ(item->look().fill.isVisible(), over);
            if (over) {
                EXPECT_EQ(item->look().fill.color, Yellow);
            }
            // Memo1 prints the names, and its handler-free memo must keep black on every row.
            EXPECT_EQ(findText(r.pages[0], "Chléb")->look().style.color, QColor(Qt::black)) << "other memos keep their look";
        }
    };
    // Each flavour is checked three times: as loaded, after our writer, and after a designer edit
    // and save.
    for (const QByteArray& xml : {fr4Template(fr4Script, fr4Bands), fr6Template(fr6Script, fr6Bands)}) {
        const Template loaded = parseTemplate(xml);
        check(loaded, "as the designers saved it");

        // Written by our writer, the script and its handler come back as they were.
        const Template written = parseTemplate(templateXml(loaded));
        EXPECT_EQ(written.root.text("ScriptText.Text"), loaded.root.text("ScriptText.Text"));
        check(written, "written back");

        // Saved by our designer after an edit, too.
        QTemporaryDir dir;
        // The first object of the first band is moved down 2, so save() writes a changed template;
        // the script text must come back unchanged.
        DesignerModel designer(loaded, dir.filePath("skript.fr3"));
        const ObjectRef band = designer.bands(designer.pages().first()).first();
        designer.select({designer.objects(band).first()});
        designer.moveSelection(0, 2);
        designer.save();
        const Template saved = readTemplate(dir.filePath("skript.fr3"));
        EXPECT_EQ(saved.root.text("ScriptText.Text"), loaded.root.text("ScriptText.Text"));
        check(saved, "saved by the designer");
    }
}

TEST_F(Scripts, BandsHideAndGrowRowByRowAndEngineCountsLinesAndPages) {
    const QString script = R"(procedure MasterData1OnBeforePrint(Sender: TfrxComponent);
begin
  MasterData1.Visible := (<frxDBDataset1."N"> <> 3) and ((<frxDBDataset1."N"> < 10) or False);
  if <frxDBDataset1."N"> mod 4 = 2 then
    MasterData1.Height := 50
  else
    Sender.Height := 20;
  TfrxMemoView(Cislo).Text := IntToStr(Engine.CurLine) + '.';
  Znacka.Visible := <frxDBDataset1."N"> mod 2 = 0;
  if <frxDBDataset1."N"> = 4 then
  begin
    Nazev.Left := Nazev.Left + 20;
    Nazev.Top := 2;
    Nazev.Width := 200;
    Nazev.Font.Size := 14;
  end;
end;

procedure RazitkoOnBeforePrint(Sender: TfrxComponent);
begin
  Razitko.Text := 'strana ' + IntToStr(Engine.PageNo);
end;

begin
end.)";
    // Razitko sits straight on the page, outside any band, yet its handler still runs and reads
    // Engine.PageNo.
    const PreparedReport r = prepare(fr4Template(script, R"(
    <TfrxMemoView Name="Razitko" Left="500" Top="0" Width="200" Height="20" OnBeforePrint="RazitkoOnBeforePrint" Text=""/>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718.11" OnBeforePrint="MasterData1OnBeforePrint" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Cislo" Left="0" Top="0" Width="40" Height="20" Text=""/>
      <TfrxMemoView Name="Nazev" Left="40" Top="0" Width="120" Height="20" Text="[frxDBDataset1.&#34;NAZEV&#34;]"/>
      <TfrxMemoView Name="Znacka" Left="300" Top="0" Width="20" Height="20" Text="*"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Left="0" Top="200" Width="718.11">
      <TfrxMemoView Name="Konec" Left="0" Top="0" Width="120" Height="20" Text="konec"/>
    </TfrxReportSummary>)"));
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("; ").toStdString();
    const PreparedPage& page = r.pages.at(0);
    // There is no "3.", yet row 4 prints "4.", so Engine.CurLine also counts the hidden row; stars
    // only on the even rows 2 and 4.
    EXPECT_EQ(pageTexts(page), QStringList({"strana 1", "1.", "Rohlík", "2.", "Chléb", "*", "4.", "Máslo", "*", "konec"}));
    // Rows stand one under the other: 20 px, the grown 50 px, the hidden row takes nothing.
    const double top = findText(page, "1.")->rect.top();
    EXPECT_DOUBLE_EQ(findText(page, "2.")->rect.top(), top + 20);
    // 20 for row 1 plus 50 for the grown row 2 gives top + 70.
    EXPECT_DOUBLE_EQ(findText(page, "4.")->rect.top(), top + 70);
    // The summary follows row 4's 20 px, so it starts at top + 90.
    EXPECT_DOUBLE_EQ(findText(page, "konec")->rect.top(), top + 90);
    // The last row's name moved, widened and grew.
    const PreparedItem* moved = findText(page, "Máslo");
    // Row 4 starts at top + 70, and its script set Top 2 within the band, giving top + 72; Left is
    // 20 further and Width 200.
    EXPECT_EQ(moved->rect, QRectF(findText(page, "Rohlík")->rect.left() + 20, top + 72, 200, 20));
    EXPECT_EQ(moved->look().style.pointSize, 14);
    // Row 1 was printed before the size change and keeps the default 10 pt.
    EXPECT_EQ(findText(page, "Rohlík")->look().style.pointSize, 10);
}

TEST_F(Scripts, TextsFromFunctionsVariablesOfTheMainBlockAndBothPassesStartFromTheTemplate) {
    // The page count needs a counting pass first: that pass's changes must not leak into the
    // printed one (the counter would double, the colour would hold from the first row).
    const QString script = R"(var
  Pocet: Integer;
  Soucet: Extended;

procedure MasterData1OnAfterData(Sender: TfrxComponent);
begin
  Pocet := Pocet + 1;
  Soucet := Soucet + <frxDBDataset1."MNOZSTVI">;
end;

procedure Memo1OnBeforePrint(Sender: TfrxComponent);
var
  Cena: Extended;
begin
  (* the price of the row's amount *)
  Cena := <frxDBDataset1."MNOZSTVI"> * 1.5;
  Memo1.Memo.Text := FormatFloat('#,##0.00', Cena) + ' ' + <Mena>;
  if Engine.CurLine = 3 then Memo1.Font.Color := clRed;
end;

procedure StranaOnBeforePrint(Sender: TfrxComponent);
begin
  Strana.Text := 'Strana ' + IntToStr(Engine.PageNo) + ' z ' + IntToStr(Engine.TotalPages);
end;

begin
  Pocet := 0;
  Soucet := 0;
  Report.Variables['Mena'] := '''ks''';
  Set('Nadpis', '''Přehled zboží v ' + Report.Variables['Mena'] + '''');
  Page2.Visible := False;
end.)";
    // Page2 would print a second page, but the main block hides it, so a single page is expected.
    const PreparedReport r = prepare(fr4Template(script, R"(
    <TfrxReportTitle Name="ReportTitle1" Height="20" Left="0" Top="20" Width="718.11">
      <TfrxMemoView Name="Titul" Left="0" Top="0" Width="300" Height="20" Text="[Nadpis]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718.11" OnAfterData="MasterData1OnAfterData" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="20" OnBeforePrint="Memo1OnBeforePrint" Text=""/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Left="0" Top="200" Width="718.11">
      <TfrxMemoView Name="Celkem" Left="0" Top="0" Width="300" Height="20" Text="[Pocet] řádky, [FormatFloat('0.0', Soucet)]"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="20" Left="0" Top="300" Width="718.11">
      <TfrxMemoView Name="Strana" Left="0" Top="0" Width="300" Height="20" OnBeforePrint="StranaOnBeforePrint" Text=""/>
    </TfrxPageFooter>
  </TfrxReportPage>
  <TfrxReportPage Name="Page2" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle2" Height="20" Left="0" Top="20" Width="718.11">
      <TfrxMemoView Name="Priloha" Left="0" Top="0" Width="300" Height="20" Text="příloha"/>
    </TfrxReportTitle>)"));
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("; ").toStdString();
    ASSERT_EQ(r.pages.size(), 1);
    const PreparedPage& page = r.pages[0];
    // The amounts × 1.5 give 7.50, 22.50, 15.00 and 30.00, printed with a comma. The main block's
    // 'ks' replaces the template's Mena. Pocet 4 and Soucet 5 + 15 + 10 + 20 = 50 show OnAfterData
    // counting once per row across both passes.
    EXPECT_EQ(pageTexts(page), QStringList({"Přehled zboží v ks", "7,50 ks", "22,50 ks", "15,00 ks", "30,00 ks", "4 řádky, 50,0", "Strana 1 z 1"}));
    for (const char* row : {"7,50 ks", "22,50 ks"}) EXPECT_EQ(findText(page, row)->look().style.color, QColor(Qt::black)) << row;
    // The handler never resets the colour, so red holds from row 3 on; black rows 1 and 2 prove
    // the counting pass's red was undone.
    for (const char* row : {"15,00 ks", "30,00 ks"}) EXPECT_EQ(findText(page, row)->look().style.color, Red) << row;
}

// Rows 1 to 11 in groups of 4, 4 and 3.
MemoryData groupsOf4And4And3() {
    QList<QVariantList> values;
    // G is 1 for n 1–4, 2 for n 5–8 and 3 for n 9–11.
    for (int n = 1; n <= 11; ++n) values << QVariantList{n, n <= 4 ? 1 : n <= 8 ? 2 : 3};
    return test::rows({"N", "G"}, values);
}

TEST_F(Scripts, RowsPrintedAgainForAGroupKeptTogetherRunTheirHandlersOnce) {
    // Ten 100 px rows a page: the third group (rows 9 to 11) does not fit under the first two
    // and starts again on a new page; what the script did for rows 9 and 10 is taken back.
    const QString script = R"(var
  Pocet: Integer;

procedure MasterData1OnAfterData(Sender: TfrxComponent);
begin
  Pocet := Pocet + 1;
end;

procedure RadekOnBeforePrint(Sender: TfrxComponent);
begin
  if <frxDBDataset1."N"> = 10 then Radek.Font.Color := clRed;
end;

begin
end.)";
    // A zero-height group header on G with KeepTogether moves a whole group to a new page when its
    // rows do not fit.
    const PreparedReport r = prepare(fr4Template(script, R"(
    <TfrxGroupHeader Name="GroupHeader1" Height="0" Left="0" Top="50" Width="718.11" KeepTogether="True" Condition="frxDBDataset1.&#34;G&#34;"/>
    <TfrxMasterData Name="MasterData1" Height="100" Left="0" Top="100" Width="718.11" OnAfterData="MasterData1OnAfterData" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Radek" Left="0" Top="0" Width="100" Height="20" OnBeforePrint="RadekOnBeforePrint" Text="r[frxDBDataset1.&#34;N&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Left="0" Top="300" Width="718.11">
      <TfrxMemoView Name="Celkem" Left="0" Top="0" Width="100" Height="20" Text="[Pocet]"/>
    </TfrxReportSummary>)"),
                                     groupsOf4And4And3());
    ASSERT_EQ(r.pages.size(), 2);
    // The summary reads 11, not 13, so rows 9 and 10 are counted once although they were first
    // laid out on page 1.
    EXPECT_EQ(pageTexts(r.pages[1]), QStringList({"r9", "r10", "r11", "11"}));
    // r9 is black because the red set by row 10's first printing was undone; r10 is red from its
    // second printing.
    EXPECT_EQ(findText(r.pages[1], "r9")->look().style.color, QColor(Qt::black));
    EXPECT_EQ(findText(r.pages[1], "r10")->look().style.color, Red);
}

TEST_F(Scripts, WhatCannotRunIsNamedWithHandlerAndLineAndTheReportStillPrints) {
    const QString script = R"(procedure Memo1OnBeforePrint(Sender: TfrxComponent);
begin
  Memo1.Font.Color := clRed;
end;

procedure Memo2OnBeforePrint(Sender: TfrxComponent);
var i: Integer;
begin
  i := 0;
  with Memo2 do Visible := False;
  try if i > 1 then i := 0 else begin i := 2; end; except i := 3; end;
  Memo2.Text := 'po cyklu';
end;

procedure Memo3OnBeforePrint(Sender: TfrxComponent);
begin
  Memo3.Text := Neznama(1);
end;

procedure Memo4OnBeforePrint(Sender: TfrxComponent);
begin
  Memo4.Frame.Typ := 15;
end;

procedure Memo5OnBeforePrint(Sender: TfrxComponent);
begin
  if <frxDBDataset1."N"> > 1
    Memo5.Visible := False;
end;

procedure Memo6OnBeforePrint(Sender: TfrxComponent);
begin
  Chybi.Visible := False;
end;

procedure Memo7OnBeforePrint(Sender: TfrxComponent);
begin
  Memo7.Text := 'deset';
  Memo7.Text := IntToStr(10 div (<frxDBDataset1."N"> - 1));
end;

begin
end.)";
    // Nine memos, 75 px apart. Memo8 has only an OnPreviewClick handler, and Memo9 names a
    // procedure the script does not have.
    QString memos;
    for (int i = 1; i <= 9; ++i)
        memos += QStringLiteral("<TfrxMemoView Name=\"Memo%1\" Left=\"%2\" Top=\"0\" Width=\"70\" Height=\"20\" %3 Text=\"m%1\"/>")
                     .arg(i)
                     .arg((i - 1) * 75)
                     .arg(i == 8 ? "OnPreviewClick=\"Memo8OnPreviewClick\"" : i == 9 ? "OnBeforePrint=\"Nikde\"" : QStringLiteral("OnBeforePrint=\"Memo%1OnBeforePrint\"").arg(i));
    const PreparedReport r = prepare(fr6Template(script, QStringLiteral(
        "<TfrxMasterData Name=\"MasterData1\" Height=\"20\" Left=\"0\" Top=\"100\" Width=\"718.11\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">%1</TfrxMasterData>").arg(memos)),
                                     test::numbers(2));
    // Two rows print, yet each notice appears once. Memo7's comes only from row 1, where N − 1 is
    // 0.
    EXPECT_EQ(r.notices, QStringList({
                             "Skript Memo2OnBeforePrint, řádek 10: příkaz with se neprovádí",
                             "Skript Memo2OnBeforePrint, řádek 11: příkaz try se neprovádí",
                             "Memo9.OnBeforePrint: procedura Nikde ve skriptu není",
                             "Skript Memo3OnBeforePrint, řádek 17: neznámá funkce Neznama",
                             "Skript Memo4OnBeforePrint, řádek 22: vlastnost Memo4.Frame.Typ se nepodporuje",
                             "Skript Memo5OnBeforePrint, řádek 28: chybí then místo 'Memo5'",
                             "Skript Memo6OnBeforePrint, řádek 33: neznámý objekt Chybi",
                             "Memo8.OnPreviewClick: událost se nespouští",
                             "Skript Memo7OnBeforePrint, řádek 39: Dělení nulou",
                         }));
    ASSERT_EQ(r.pages.size(), 1);
    const QStringList texts = pageTexts(r.pages[0]);
    // A statement is left out, not its handler: the statements after it run.
    EXPECT_EQ(texts, QStringList({"m1", "po cyklu", "m3", "m4", "m5", "m6", "deset", "m8", "m9", "m1", "po cyklu", "m3", "m4", "m5", "m6", "10", "m8", "m9"}));
    EXPECT_EQ(findText(r.pages[0], "m1")->look().style.color, Red) << "the handlers that can run, run";

    const PreviewWindow preview(r);
    // The preview shows the notices in its Stav label.
    EXPECT_TRUE(preview.findChild<QLabel*>("Stav")->text().contains("Skript Memo2OnBeforePrint, řádek 10: příkaz with se neprovádí"));
}

TEST_F(Scripts, LoopsCaseAndTheScriptsOwnFunctionsRunInHandlersAndMemos) {
    const QString script = R"(function Faktorial(N: Integer): Integer;
begin
  if N <= 1 then Result := 1 else Result := N * Faktorial(N - 1);
end;

function PrvniDelitel(N: Integer): Integer;
var d: Integer;
begin
  Result := N;
  for d := 2 to N - 1 do
    if N mod d = 0 then
    begin
      Result := d;
      Exit;
    end;
end;

function Slovy(N: Integer): String;
begin
  case N of
    1: Result := 'jedna';
    2, 3: Result := 'dvě nebo tři';
  else
    Result := 'víc';
  end;
end;

function Donekonecna(N: Integer): Integer;
begin
  Result := Donekonecna(N + 1);
end;

procedure Memo1OnBeforePrint(Sender: TfrxComponent);
var i, n: Integer;
    t: String;
begin
  t := '';
  n := 0;
  while True do
  begin
    n := n + 1;
    if n > <frxDBDataset1."N"> then break;
    t := t + IntToStr(n);
  end;
  for i := 1 downto 3 do t := t + '!';
  repeat n := n - 1 until n <= 0;
  i := <frxDBDataset1."N">; Zdvoj(i);
  Memo1.Text := t + ' ' + Slovy(<frxDBDataset1."N">) + ' ' + IntToStr(n) + ' ' + IntToStr(i);
end;

procedure Memo2OnBeforePrint(Sender: TfrxComponent);
begin
  Memo2.Text := IntToStr(Donekonecna(1));
end;

function Pozdrav: String;
begin
  Pozdrav := 'ahoj';
end;

procedure Zdvoj(var X: Integer);
begin
  X := X * 2;
end;

begin
end.)";
    // Memo3 calls script functions from a memo expression, with no handler involved.
    const PreparedReport r = prepare(fr6Template(script, R"(
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718.11" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="20" OnBeforePrint="Memo1OnBeforePrint" Text=""/>
      <TfrxMemoView Name="Memo2" Left="200" Top="0" Width="100" Height="20" OnBeforePrint="Memo2OnBeforePrint" Text="m2"/>
      <TfrxMemoView Name="Memo3" Left="300" Top="0" Width="200" Height="20" Text="[Faktorial(&lt;frxDBDataset1.&#34;N&#34;&gt; + 2)] [PrvniDelitel(&lt;frxDBDataset1.&#34;N&#34;&gt; * 7 + 2)] [Pozdrav]"/>
    </TfrxMasterData>)"),
                                     test::numbers(3));
    // The recursion stops at 32 levels with one notice for all three rows, and Memo2 keeps its
    // designed m2.
    EXPECT_EQ(r.notices, QStringList({"Skript Memo2OnBeforePrint, řádek 53: Donekonecna: volání vnořená hlouběji než 32 úrovní"}));
    ASSERT_EQ(r.pages.size(), 1);
    // For row N: the while loop builds "1"…"N"; the downto loop runs zero times; the repeat loop
    // takes n from N + 1 to 0; and Zdvoj, declared after its caller, doubles i through a var
    // parameter. Memo3 gives (N+2)!: 6, 24, 120. PrvniDelitel(7N+2) gives 9 → 3 and 16 → 2, while
    // 23 has no divisor and keeps Result 23. Pozdrav returns by assigning to its own name.
    EXPECT_EQ(pageTexts(r.pages[0]), QStringList({"1 jedna 0 2", "m2", "6 3 ahoj", "12 dvě nebo tři 0 4", "m2", "24 2 ahoj", "123 dvě nebo tři 0 6", "m2", "120 23 ahoj"}));
}

TEST_F(Scripts, HostileScriptsGiveAMessageNeverACrashOrAHang) {
    const QString band = R"(
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="718.11" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="20" OnBeforePrint="Memo1OnBeforePrint" Text="[frxDBDataset1.&#34;NAZEV&#34;] [Mena]"/>
    </TfrxMasterData>)";
    const auto handler = [](const QString& body) {
        return QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrxComponent);\nbegin\n%1\nend;\n\nbegin\nend.").arg(body);
    };
    const auto run = [&](const QString& script) { return prepareReport(parseTemplate(fr4Template(script, band)), Goods); };
    // Memo1 shows name and Mena on each of the four rows on one page, so no case may hide or
    // change it.
    const auto printsEveryRow = [](const PreparedReport& r) {
        return r.pages.size() == 1 && pageTexts(r.pages[0]) == QStringList({"Rohlík Kč", "Chléb Kč", "Mléko Kč", "Máslo Kč"});
    };

    const struct {
        const char* what;
        QString script;
        const char* message;
    } cases[] = {
        {"10 000 nested ifs", handler(QString("if True then ").repeated(10000) + "Memo1.Visible := False;"), "příliš hluboké vnoření"},
        {"10 000 nested blocks", handler(QString("begin ").repeated(10000) + "Memo1.Visible := False;" + QString(" end").repeated(10000)), "příliš hluboké vnoření"},
        {"100 000 terms", handler("Memo1.Text := 1" + QString(" + 1").repeated(100000) + ";"), "výraz má víc než 2000 operací"},
        {"10 000 parentheses", handler("Memo1.Text := " + QString("(").repeated(10000) + "1" + QString(")").repeated(10000) + ";"), "příliš hluboké vnoření"},
        {"10 000 nots", handler("Memo1.Visible := " + QString("not ").repeated(10000) + "True;"), "příliš hluboké vnoření"},
        {"a text never closed", handler("Memo1.Text := 'abc;"), "neukončený nebo neplatný text"},
        {"a comment never closed", handler("{ Memo1.Visible := False;"), "skript končí předčasně"},
        {"a variable standing for itself", handler("Set('Smycka', '<Smycka>');\nMemo1.Text := <Smycka>;"), "Proměnná Smycka odkazuje sama na sebe"},
        {"a variable set to a deep expression", handler("Set('Hluboka', '" + QString("(").repeated(10000) + "1" + QString(")").repeated(10000) + "');"),
         "příliš hluboké vnoření"},
        {"an endless height", handler("MasterData1.Height := 1e308 * 10;"), "MasterData1.Height: neplatná hodnota"},
        {"a field the data lacks", handler("Memo1.Visible := <frxDBDataset1.\"NENI\"> > 1;"), "Pole frxDBDataset1.\"NENI\" v datech není"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PreparedReport r = run(c.script);
        EXPECT_TRUE(printsEveryRow(r)) << (r.pages.isEmpty() ? QString() : pageTexts(r.pages[0]).join(", ")).toStdString();
        ASSERT_EQ(r.notices.size(), 1) << r.notices.join("; ").toStdString();
        EXPECT_TRUE(r.notices[0].startsWith("Skript Memo1OnBeforePrint, řádek ")) << r.notices[0].toStdString();
        EXPECT_TRUE(r.notices[0].contains(c.message)) << r.notices[0].toStdString();
    }

    // Deep but sane nesting still runs.
    const PreparedReport fifty = run(handler(QString("if True then ").repeated(50) + "Memo1.Text := IntToStr(1" + QString(" + 1").repeated(199) + ");"));
    EXPECT_TRUE(fifty.notices.isEmpty()) << fifty.notices.join("; ").toStdString();
    EXPECT_EQ(pageTexts(fifty.pages.at(0)).value(0), "200");

    // A script cut off anywhere: the report prints every row, whatever the script still does.
    const QString whole = handler("if <frxDBDataset1.\"MNOZSTVI\"> > 10 then\n  Memo1.Font.Color := clRed\nelse\n  Memo1.Font.Style := [fsBold, fsItalic];");
    // Every prefix, from the empty script to all but the last character, must still print each
    // row.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const PreparedReport r = run(whole.left(cut));
        ASSERT_TRUE(printsEveryRow(r)) << "cut at " << cut;
    }
}

} // namespace
} // namespace dorvik::reporting
