#include "reporting/layout/fontmap.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/layout/textface.h"

#include <QTextLayout>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

TEST(FontMap, AMissingFaceTakesOneOfTheSameWidths) {
    const struct {
        const char* face;
        const char* installed;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Arial CE", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Times New Roman CE", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Calibri", "Carlito"},
        {"Cambria", "Caladea"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans Condensed"},
        {"DejaVu Serif", "DejaVu Serif"},        // installed: kept
        {"Liberation Mono", "Liberation Mono"},
        {"Frutiger Light", "Liberation Sans"},   // unknown and missing: the common default
    };
    for (const auto& c : cases) EXPECT_EQ(installedFamily(c.face), c.installed) << c.face;
}

// A narrow face must measure narrow, or a template's columns wrap where its author's did not.
TEST(FontMap, NarrowTextMeasuresAsOnTheAuthorsMachine) {
    TextStyle arial{installedFamily("Arial"), 10};
    TextStyle narrow{installedFamily("Arial Narrow"), 10};
    const QString text = QStringLiteral("Výdejka - vnitropodnikový převod 6261001");
    const double ratio = TextFace::of(narrow).width(text) / TextFace::of(arial).width(text);
    EXPECT_NEAR(ratio, 0.82, 0.02); // Arial Narrow's widths are 82 % of Arial's
}

// Documents in other scripts (a supplier's name, a label for abroad) print in a face that
// has their letters, never as empty boxes.
TEST(FontMap, EveryScriptPrintsInAFaceThatHasItsLetters) {
    const char* texts[] = {"Накладная № 12", "Τιμολόγιο αγοράς", "发货单 合计", "納品書 お届け先", "거래명세서 합계"};
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "Tahoma"}) {
        const QFont font = fontFor(TextStyle{installedFamily(QString::fromLatin1(family)), 10});
        for (const char* text : texts) {
            QTextLayout layout(QString::fromUtf8(text), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                for (const quint32 glyph : run.glyphIndexes())
                    EXPECT_NE(glyph, 0u) << family << ": " << text << " in " << run.rawFont().familyName().toStdString();
        }
    }
}

} // namespace
} // namespace dorvik::reporting
