// A 10 000-row list with a group header and footer every 50 rows, prepared and written to
// PDF, plain and as templates from other shops carry it: a logo in the page header, a
// highlighted price and a script handler on the data band; and as a document whose head (a
// master band of one row with a subreport for the supplier) stands over detail lines.
// Prints pages per second for preparation + PDF and the process's memory peak.
#include "db/connection.h"
#include "reporting/layout/engine.h"
#include "reporting/format/fr3reader.h"
#include "reporting/windows/resultsetdata.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace dorvik;

namespace {

// A 120 x 40 logo as the designer stores it: a PNG in a Delphi property stream.
QString logoPropData() {
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(0, 90, 160));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // Each Delphi short string is a length byte followed by its bytes, so "Data" becomes five
    // bytes, 4 then the letters.
    const auto shortString = [](const QByteArray& s) { return char(s.size()) + s; };
    const QByteArray picture = shortString("TPNGObject") + png;
    const qint32 size = qint32(picture.size());
    // The property value is laid out as its name, a type byte, the picture's size as four bytes in
    // the machine's byte order, the class name with the PNG, and a closing zero byte.
    const QByteArray stream = shortString("Data") + char(0x0A) + QByteArray(reinterpret_cast<const char*>(&size), 4) + picture + char(0);
    // The template attribute holds the stream as hex text, which is why it can sit inside an XML
    // attribute.
    return QString::fromLatin1(stream.toHex());
}

// A dataset field reference with its quotes already escaped for XML; %1 takes the column name,
// such as N or CENA.
const QString field = QStringLiteral("[frxDBDataset1.&quot;%1&quot;]");

// Memos are always 18 high. Both the extra attributes and the text are inserted as they are, so
// callers must pass them already XML-escaped.
QString memo(int left, int width, const QString& text, const char* extra = "") {
    return QStringLiteral("<TfrxMemoView Left=\"%1\" Width=\"%2\" Height=\"18\" %3 Text=\"%4\"/>").arg(left).arg(width).arg(QLatin1String(extra), text);
}

// The memos of one line of the list.
QString lineMemos(const char* priceExtra) {
    // The five memos span 0 to 718, the same right edge the header memos reach (500 + 218). The
    // last one computes MNOZ * CENA per row instead of reading a column.
    return memo(0, 80, field.arg("N"), "Name=\"Cislo\"") + memo(80, 300, field.arg("NAZEV"))
           + memo(380, 100, field.arg("MNOZ"), "HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"# ##0.###\"")
           + memo(480, 100, field.arg("CENA"), priceExtra)
           + memo(580, 138, "[&lt;frxDBDataset1.&quot;MNOZ&quot;&gt; * &lt;frxDBDataset1.&quot;CENA&quot;&gt;]", "HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"");
}

// The template has two pages. The second is never laid out on its own and is reached only through
// the subreport on the first.
QByteArray detailTemplate() {
    QString page1 = "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"30\">" + memo(0, 400, "Dodací list") + memo(500, 218, "Strana [Page#]", "HAlign=\"haRight\"") + "</TfrxPageHeader>";
    // RowCount="1" prints the head once, whatever the dataset holds. The subreport names Page2,
    // which must match the second page's Name further down.
    page1 += "<TfrxMasterData Name=\"Hlava\" Top=\"50\" Height=\"90\" RowCount=\"1\">" + memo(400, 318, "Doklad č. " + field.arg("N"))
             + "<TfrxSubreport Name=\"Dodavatel\" Left=\"0\" Top=\"0\" Width=\"380\" Height=\"80\" Page=\"Page2\"/></TfrxMasterData>";
    page1 += "<TfrxHeader Name=\"HR\" Top=\"160\" Height=\"20\">" + memo(0, 380, "Položka") + memo(480, 100, "Cena", "HAlign=\"haRight\"") + "</TfrxHeader>";
    // The detail band walks the dataset, giving one line per result row under the single head.
    page1 += "<TfrxDetailData Name=\"Radky\" Top=\"200\" Height=\"18\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
             + lineMemos("HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"") + "</TfrxDetailData>";
    // SUM names the band Radky, so renaming the detail band would break this total.
    page1 += "<TfrxFooter Name=\"FR\" Top=\"240\" Height=\"22\">" + memo(380, 338, "Celkem [SUM(&lt;frxDBDataset1.&quot;CENA&quot;&gt;,Radky) #n%2.2n]", "HAlign=\"haRight\"") + "</TfrxFooter>";
    const QString page2 = "<TfrxReportTitle Name=\"Adresa\" Top=\"0\" Height=\"80\">" + memo(0, 380, "Stavebniny Velmo s.r.o., Průmyslová 12, Brno", "Frame.Typ=\"15\"") + "</TfrxReportTitle>";
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport><TfrxReportPage Name=\"Page1\">") + page1
            + "</TfrxReportPage><TfrxReportPage Name=\"Page2\">" + page2 + "</TfrxReportPage></TfrxReport>").toUtf8();
}

// With featured set, the list gains the logo, the highlight condition on the price and the script
// handler. Otherwise the same bands are built plain.
QByteArray listTemplate(bool featured) {
    QString bands;
    const QString logo = featured ? QStringLiteral("<TfrxPictureView Name=\"Logo\" Left=\"260\" Width=\"90\" Height=\"30\" Stretched=\"True\" "
                                                   "KeepAspectRatio=\"True\" Picture.PropData=\"%1\"/>").arg(logoPropData())
                                  : QString();
    bands += "<TfrxPageHeader Name=\"PH\" Top=\"0\" Height=\"30\">" + memo(0, 400, "Seznam položek") + logo + memo(500, 218, "Strana [Page#] z [TotalPages#]", "HAlign=\"haRight\"") + "</TfrxPageHeader>";
    // SKUPINA is (n - 1) div 50, so rows 1 to 50 fall in group 0 and rows 51 to 100 in group 1.
    // That gives 200 group headers and footers for 10 000 rows.
    bands += "<TfrxGroupHeader Name=\"GH\" Top=\"50\" Height=\"22\" Condition=\"frxDBDataset1.&quot;SKUPINA&quot;\">" + memo(0, 400, "Skupina " + field.arg("SKUPINA"), "Font.Style=\"1\" Font.Name=\"Arial\" Font.Height=\"-13\" ParentFont=\"False\"") + "</TfrxGroupHeader>";
    // The handler name must match the procedure declared in the report script built below.
    const char* handler = featured ? "OnBeforePrint=\"MasterData1OnBeforePrint\"" : "";
    const char* highlight = featured ? "Name=\"Cena\" HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" "
                                       "Highlight.Font.Color=\"255\" Highlight.Font.Style=\"1\" Highlight.Condition=\"Value &gt; 10000\""
                                     : "Name=\"Cena\" HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"";
    bands += QStringLiteral("<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"18\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\" %1>").arg(QLatin1String(handler))
             + lineMemos(highlight) + "</TfrxMasterData>";
    bands += "<TfrxGroupFooter Name=\"GF\" Top=\"150\" Height=\"22\">" + memo(380, 338, "Součet [SUM(&lt;frxDBDataset1.&quot;CENA&quot;&gt;,MasterData1) #n%2.2n]", "HAlign=\"haRight\" Frame.Typ=\"4\"") + "</TfrxGroupFooter>";
    // The page footer sums CENA over MasterData1 for each page, separately from the group footer's
    // sum.
    bands += "<TfrxPageFooter Name=\"PF\" Top=\"900\" Height=\"20\">" + memo(0, 718, "Strana [Page#], součet strany [SUM(&lt;frxDBDataset1.&quot;CENA&quot;&gt;,MasterData1) #n%2.2n]") + "</TfrxPageFooter>";
    // Every seventh row's number in bold, the others plain again.
    const char* script = featured ? "ScriptText.Text=\"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                                    "  if &lt;frxDBDataset1.&quot;MNOZ&quot;&gt; &gt; 6 then Cislo.Font.Style := [fsBold]&#13;&#10;"
                                    "  else Cislo.Font.Style := [];&#13;&#10;end;&#13;&#10;&#13;&#10;begin&#13;&#10;&#13;&#10;end.\""
                                  : "";
    // MNOZ is n mod 7 + 0.5, so MNOZ > 6 holds only when n mod 7 is 6, for example rows 6, 13 and
    // 20. That is the bold every-seventh row.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport %1><TfrxReportPage Name=\"Page1\">").arg(QLatin1String(script))
            + bands + "</TfrxReportPage></TfrxReport>").toUtf8();
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the widgets and the PDF writer run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::Connection connection;
    db::ConnectionSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    // An unset or non-numeric DORVIK_TEST_PORT gives port 0.
    settings.port = qEnvironmentVariableIntValue("DORVIK_TEST_PORT");
    connection.setSettings(settings);
    connection.open();
    // The four copies of d are cross-joined into 10 000 digit combinations, giving n = 1 to 10
    // 000. For example, a=3, b=2, c=0, e=1 gives 3 + 20 + 0 + 1000 + 1 = 1024.
    const db::ResultSet rows = connection.query(QStringLiteral(
        "with d(d) as (select 0 union all select 1 union all select 2 union all select 3 union all select 4 union all"
        " select 5 union all select 6 union all select 7 union all select 8 union all select 9),"
        " r(n) as (select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 1 from d a, d b, d c, d e)"
        " select n as N, (n - 1) div 50 as SKUPINA, concat('Položka číslo ', n) as NAZEV, n mod 7 + 0.5 as MNOZ, n * 1.25 as CENA from r order by n"));
    // The rows are read once and the same data serves all three variants, so only parsing,
    // preparation and PDF writing are timed.
    const reporting::ResultSetData data(rows);
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray xml;
    } variants[] = {{"report", listTemplate(false)}, {"report_featured", listTemplate(true)}, {"report_detail_subreport", detailTemplate()}};
    for (const auto& [name, xml] : variants) {
        const reporting::Template report = reporting::parseTemplate(xml);
        QElapsedTimer timer;
        timer.start();
        // Template parsing happens before the timer starts and is not counted.
        const reporting::PreparedReport prepared = reporting::prepareReport(report, data);
        const double prepareSeconds = timer.nsecsElapsed() / 1e9;
        reporting::writePdf(prepared, dir.filePath(QStringLiteral("bench.pdf")));
        // The timer is not restarted, so the PDF rate divides pages by preparation plus writing,
        // not by writing alone.
        const double totalSeconds = timer.nsecsElapsed() / 1e9;
        const double pages = double(prepared.pages.size());
        std::printf("%s_pages %d\n", name, int(pages));
        std::printf("%s_prepare_pages_per_s %.0f\n", name, pages / prepareSeconds);
        std::printf("%s_pdf_pages_per_s %.0f\n", name, pages / totalSeconds);
        // Every variant overwrites the same bench.pdf, so the size is read right after that
        // variant's write.
        std::printf("%s_pdf_bytes %lld\n", name, static_cast<long long>(QFile(dir.filePath(QStringLiteral("bench.pdf"))).size()));
        if (!prepared.notices.isEmpty()) std::printf("%s_notices %s\n", name, qPrintable(prepared.notices.join(QStringLiteral("; "))));
    }
    // ru_maxrss is the peak of the whole process, which means it reflects the heaviest variant
    // rather than each one. On Linux it is in kilobytes, hence the division by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("report_memory_peak_mb %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
