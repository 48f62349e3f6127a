// Templates as the original designers save them, one per feature, in tests/reporting/templates.
#include "reporting/reportfixture.h"

#include "reporting/screens/designerwindow.h"
#include "reporting/screens/designermodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

// Folder the template files are read from, fixed at build time by the DORVIK_TEST_TEMPLATES macro.
const QString Templates = QStringLiteral(DORVIK_TEST_TEMPLATES);

// Sixty goods in eight groups, with prices and EANs (the check digit left to the template).
std::shared_ptr<const MemoryData> goods() {
    // Row n (1 to 60) gets code A(100+n), the name names[n % 5], quantity (n*7)%13+1 (1 to 13),
    // price (n*37.5 mod 900)+19.9 rounded to cents, group (n-1)/8 (0 to 7) and "859" followed by n
    // padded to nine digits. For n=1 that is A101, price 57.4, group 0, EAN 859000000001.
    const QStringList names = {"Cement 25 kg", "Písek praný 0-4 mm", "Hřebíky stavební 80 mm", "Lepidlo na obklady C1T", "Malta zdicí"};
    QList<QVariantList> values;
    for (int n = 1; n <= 60; ++n)
        values << QVariantList{n, QStringLiteral("A%1").arg(100 + n), names[n % 5], (n * 7) % 13 + 1,
                               std::round((std::fmod(n * 37.5, 900) + 19.9) * 100) / 100, (n - 1) / 8,
                               QStringLiteral("859%1").arg(n, 9, 10, QLatin1Char('0'))};
    return std::make_shared<MemoryData>(test::rows({"N", "JKPOV", "NAZEV", "MNOZ", "CENA", "SKUPINA", "EAN"}, values));
}

// What a reader of the page sees of an item: where it is, what it says and how it looks.
QString described(const PreparedItem& i) {
    // Values fill the markers in order. The two-string arg call fills both the text and the font
    // family, so a changed position, size, text, font, fill, frame, image, barcode or caption
    // changes the string.
    QString out = QStringLiteral("%1 %2,%3 %4x%5 '%6' %7 %8/%9 fill %10 %11 frame %12 image %13x%14 bars %15 '%16'")
                      .arg(int(i.kind)).arg(i.rect.x()).arg(i.rect.y()).arg(i.rect.width()).arg(i.rect.height())
                      .arg(i.plainText(), i.look().style.family).arg(i.look().style.pointSize).arg(i.look().style.color.name())
                      .arg(int(i.look().fill.kind)).arg(i.look().fill.color.name()).arg(i.look().frame.lines)
                      .arg(i.extras().image.width()).arg(i.extras().image.height()).arg(i.extras().bars.size()).arg(i.extras().caption);
    // Each rich-text run adds its text, horizontal offset, rise and boldness, so a change inside a
    // formatted line shows up even when the plain text is the same.
    for (const QList<TextRun>& line : i.extras().runs)
        for (const TextRun& r : line) out += QStringLiteral(" [%1 %2 %3 %4]").arg(r.text).arg(r.x).arg(r.rise).arg(r.style.bold);
    return out;
}

// Each line starts with its 1-based page number, so an item that moves to another page makes the
// lists differ even if it looks the same.
QStringList described(const PreparedReport& r) {
    QStringList out;
    for (qsizetype p = 0; p < r.pages.size(); ++p)
        for (const PreparedItem& i : r.pages[p].items) out << QString::number(p + 1) + QLatin1Char(' ') + described(i);
    return out;
}

class TemplateFiles : public ::testing::Test {};

TEST_F(TemplateFiles, EachPrintsAsMeantAndKeepsEverythingThroughOurDesigner) {
    // pages is the page count with the shared goods data; notice is an exact status-line text, or
    // empty when the template must print without any remark.
    const struct {
        const char* file;
        int pages;
        const char* notice; // the one remark the status line must carry, if any
    } files[] = {
        {"pictures.fr3", 2, ""},      {"fills.fr3", 2, ""},        {"highlights.fr3", 2, ""},
        {"html.fr3", 3, ""},          {"pageobjects.fr3", 2, ""},  {"labels.fr3", 2, ""},
        {"pagecolumns.fr3", 1, ""},   {"functions.fr3", 2, ""},    {"barcodes.fr3", 1, ""},
        {"dodaci.fr3", 2, ""},        {"fonts.fr3", 1, ""},       {"scripts.fr3", 2, ""},
        {"detail.fr3", 2, ""},        {"subreport.fr3", 2, ""},   {"objects.fr3", 2, ""},
        {"alphabets.fr3", 1, ""},
        {"missingdataset.fr3", 2, "Sklady se netiskne: datová sada frxDBDataset2 není k dispozici"},
        {"scriptfunctions.fr3", 2, ""},
        {"endlessloop.fr3", 2, "Skript ReportTitle1OnBeforePrint, řádek 7: smyčka přerušena po 1 000 000 opakováních"},
        {"badexpression.fr3", 2, "Zaokrouhleno: Neznámá funkce ZaokrouhliNaKoruny"},
    };
    // Both prints use the same data, so any difference between them can only come from the saved
    // copy.
    const std::shared_ptr<const MemoryData> rows = goods();
    // Saved copies go to a temporary folder that is deleted with this object, after the loop.
    QTemporaryDir saved;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const Template original = readTemplate(QDir(Templates).filePath(f.file));
        const PreparedReport printed = prepareReport(original, *rows);
        EXPECT_EQ(printed.pages.size(), f.pages);
        // A notice must appear exactly once. On failure, every notice is printed joined with "; ".
        if (*f.notice) EXPECT_EQ(printed.notices.count(QString::fromUtf8(f.notice)), 1) << printed.notices.join("; ").toStdString();
        else EXPECT_TRUE(printed.notices.isEmpty()) << printed.notices.join("; ").toStdString();

        const QString copy = saved.filePath(f.file);
        {
            // The designer exists only inside this block, so it is destroyed before its saved file
            // is read back.
            DesignerWindow designer(original, copy, rows);
            designer.model().save();
        }
        const PreparedReport again = prepareReport(readTemplate(copy), *rows);
        // The copy must print item for item as the original did and give the same notices in the
        // same order.
        EXPECT_EQ(described(again), described(printed));
        EXPECT_EQ(again.notices, printed.notices);
    }
}

} // namespace
} // namespace dorvik::reporting
