/*
 * Tests barcode drawing through report preparation. prepared wraps the given objects in one band
 * printed once without data. modules measures a drawn symbol's width in narrowest-bar units, so
 * widths can be compared with symbology module counts. The table test checks captions, check
 * digits, notices and bar placement per type. Further tests cover an unknown type and 2D symbols.
 */
#include "reporting/reportfixture.h"

#include "reporting/layout/barcode.h"

#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::templateXml;

// One band without a dataset around the given objects.
PreparedReport prepared(const QString& objects) {
    // RowCount 1 with empty MemoryData makes the band print exactly once.
    return prepareReport(parseTemplate(templateXml(
                             "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"120\" RowCount=\"1\">" + objects + "</TfrxMasterData>")),
                         MemoryData());
}

// The symbol's width in modules, taking the narrowest bar for one module.
int modules(const QList<QRectF>& bars) {
    // The sentinels are replaced by the first bar, so results are meaningful only for a non-empty
    // bar list.
    double left = 1e9, right = -1e9, narrowest = 1e9;
    for (const QRectF& b : bars) {
        left = std::min(left, b.left());
        right = std::max(right, b.right());
        narrowest = std::min(narrowest, b.width());
    }
    // E.g. bars spanning 190 units with a narrowest bar of 2 give 95, the EAN-13 width. Rounding
    // absorbs floating drift.
    return int(std::lround((right - left) / narrowest));
}

// Widths and bar counts are those the symbologies' standards give for the data, so a type
// drawn in another symbology (or without its check digit) shows here.
TEST(Barcode, EachTypeDrawsItsOwnSymbologyWithItsCheckDigit) {
    struct Case {
        const char* type;
        const char* data;
        bool calcCheckSum;
        // An empty caption marks a case expected to draw no bars and give a notice.
        const char* caption; // empty: no bars, the data shows as text
        int modules;         // 0: not checked
        int bars;            // 0: not checked
    };
    // The widths follow the symbologies' rules. Code 128 takes 11 modules per character plus 35
    // for start, check and stop. Code 39 takes 13 per character including the gap, minus the final
    // gap. Interleaved 2 of 5 takes a 4-module start, 18 per digit pair and a 5-module stop, so
    // odd-length data gains a check digit or a leading zero to fill the last pair.
    const Case cases[] = {
        {"bcCodeEAN13", "859400000001", true, "8594000000013", 95, 0},  // check digit added
        {"bcCodeEAN13", "8594000000016", true, "8594000000013", 95, 0}, // a wrong one replaced
        {"bcCodeEAN13", "8594000000013", false, "8594000000013", 95, 0},
        {"bcCodeEAN13", "8594000000016", false, "", 0, 0},                 // kept wrong: not drawn
        {"bcCodeEAN13", "1234567", true, "", 0, 0},                        // would be an EAN-8
        {"bcCodeEAN8", "8594000", true, "85940000", 67, 0},
        {"bcCodeEAN8", "85940009", true, "85940000", 67, 0},
        {"bcCodeEAN8", "859400000001", true, "", 0, 0},
        {"bcCodeUPC_A", "01234567890", true, "012345678905", 95, 0},
        {"bcCodeUPC_E0", "123456", true, "01234565", 51, 0},
        {"bcCodeUPC_E1", "123456", true, "11234562", 51, 0},
        {"bcCodeUPC_Supp2", "12", true, "12", 20, 0},
        {"bcCodeUPC_Supp5", "12345", true, "12345", 47, 0},
        {"bcCode128A", "ABC-12", true, "ABC-12", 11 * 6 + 35, 0},
        {"bcCode128A", "abc", true, "", 0, 0},
        {"bcCode128B", "Sklad 7b", true, "Sklad 7b", 11 * 8 + 35, 0},
        {"bcCode128C", "123456", true, "123456", 11 * 3 + 35, 0},
        {"bcCode128C", "12A4", true, "", 0, 0},
        {"bcCode128", "AB12345678", true, "AB12345678", 0, 0},
        {"bcCode39", "A-12", true, "*A-126*", 7 * 13 - 1, 0}, // mod 43 check character
        {"bcCode39", "A-12", false, "*A-12*", 6 * 13 - 1, 0},
        {"bcCode39Extended", "a-12", false, "a-12", 0, 0},
        {"bcCode93", "ABC-12", true, "ABC-12", 9 * (6 + 4) + 1, 0}, // start, C, K, stop around the data
        {"bcCode_2_5_interleaved", "12345", true, "123457", 4 + 3 * 18 + 5, 0},
        {"bcCode_2_5_interleaved", "12345", false, "012345", 4 + 3 * 18 + 5, 0},
        {"bcCode_2_5_industrial", "12345", false, "12345", 0, 0},
        {"bcCode_2_5_matrix", "12345", false, "12345", 0, 0},
        {"bcCode_2_5_interleaved", "12A", true, "", 0, 0},
        {"bcCodeMSI", "1234", true, "12344", 0, 0},
        {"bcCodePostNet", "12345", true, "12345", 0, 6 * 5 + 2}, // five digits, the check digit and the frame bars
        {"bcCodeCodabar", "A123B", false, "A123B", 0, 0},
        {"bcCodeCodabar", "123", false, "A123B", 0, 0},
        {"bcCodeEAN128", "(01)12345678901231", true, "(01)12345678901231", 0, 0},
        {"bcCodeEAN128C", "0112345678901231", true, "(01)12345678901231", 0, 0},
        {"bcCodeRoyalMail", "123", true, "", 0, 0},
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 %2 %3").arg(c.type, c.data).arg(c.calcCheckSum);
        const PreparedReport r = prepared(QStringLiteral("<TfrxBarCodeView Name=\"BarCode1\" Width=\"300\" Height=\"60\" BarType=\"%1\" CalcCheckSum=\"%2\" Text=\"%3\"/>")
                                              .arg(c.type, c.calcCheckSum ? "True" : "False", c.data));
        const PreparedItem& item = r.pages.at(0).items.at(0);
        // Whether a symbol is expected comes only from the caption being non-empty.
        const bool drawn = *c.caption != 0;
        EXPECT_EQ(!item.extras().bars.isEmpty(), drawn) << what.toStdString();
        // An undrawn code keeps its raw data as the caption, so the value still shows as text.
        EXPECT_EQ(item.extras().caption, drawn ? QString(c.caption) : QString(c.data)) << what.toStdString();
        // A notice appears exactly when nothing is drawn.
        EXPECT_EQ(r.notices.isEmpty(), drawn) << what.toStdString() << " " << r.notices.join(", ").toStdString();
        if (c.modules) {
            EXPECT_EQ(modules(item.extras().bars), c.modules) << what.toStdString();
        }
        if (c.bars) {
            EXPECT_EQ(item.extras().bars.size(), c.bars) << what.toStdString();
        }
        // Every bar must lie inside the 300 by 60 object, with a small slack for rounding.
        for (const QRectF& bar : item.extras().bars) EXPECT_TRUE(QRectF(0, 0, 300.01, 60.01).contains(bar)) << what.toStdString() << " bar outside";
    }
}

TEST(Barcode, UnknownTypeIsNamedAndNotDrawnAsAnother) {
    // Two objects, so the unknown type and the too-short EAN-13 each give their own notice.
    const PreparedReport r = prepared("<TfrxBarCodeView Name=\"Kod\" Width=\"200\" Height=\"40\" BarType=\"bcCodeFancy\" Text=\"12345\"/>"
                                      "<TfrxBarCodeView Name=\"Ean\" Top=\"50\" Width=\"200\" Height=\"40\" BarType=\"bcCodeEAN13\" Text=\"12\"/>");
    const PreparedItem& item = r.pages.at(0).items.at(0);
    EXPECT_TRUE(item.extras().bars.isEmpty());
    EXPECT_EQ(item.extras().caption, "12345");
    ASSERT_EQ(r.notices.size(), 2);
    EXPECT_EQ(r.notices[0], "Kod: Typ čárového kódu bcCodeFancy nelze vykreslit");
    EXPECT_TRUE(r.notices[1].startsWith("Ean: EAN-13 potřebuje 12 číslic")) << r.notices[1].toStdString();
}

TEST(Barcode, MatrixSymbolsKeepSquareModulesAndTheirErrorLevel) {
    const QString payload = QStringLiteral("SPD*1.0*ACC:CZ6508000000192000145399*AM:480.50*CC:CZK*X-VS:20260042");
    // Each symbol must prepare without notices, and ShowText is off so the caption stays empty.
    const auto symbol = [&](const QString& type, const QString& extra = {}) {
        const PreparedReport r = prepared(QStringLiteral("<TfrxBarcode2DView Name=\"QR\" Width=\"300\" Height=\"120\" BarType=\"%1\" ShowText=\"False\" %2 Text=\"%3\"/>")
                                              .arg(type, extra, payload));
        EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join(", ").toStdString();
        return r.pages.at(0).items.at(0);
    };
    // QR and Data Matrix must be square, fill the 120-unit height and sit centred at x 150 in the
    // 300-wide object.
    for (const char* type : {"bcCodeQR", "bcCodeDataMatrix"}) {
        const PreparedItem item = symbol(type);
        ASSERT_FALSE(item.extras().bars.isEmpty()) << type;
        EXPECT_TRUE(item.extras().caption.isEmpty());
        QRectF box;
        for (const QRectF& b : item.extras().bars) box |= b;
        EXPECT_NEAR(box.width(), box.height(), 0.01) << type;
        EXPECT_NEAR(box.height(), 120, 0.01) << type << " fills the height";
        EXPECT_NEAR(box.center().x(), 150, 0.01) << type << " centred across";
    }
    // PDF417 is the exception to squareness: its rows stay wider than the symbol is high.
    const PreparedItem pdf = symbol("bcCodePDF417");
    QRectF box;
    for (const QRectF& b : pdf.extras().bars) box |= b;
    EXPECT_GT(box.width(), box.height()) << "PDF417 rows stay wider than high";
    // A higher error level needs more modules for the same data.
    EXPECT_LT(modules(symbol("bcCodeQR", "QRCode.ErrorLevels=\"ecL\"").extras().bars), modules(symbol("bcCodeQR", "QRCode.ErrorLevels=\"ecH\"").extras().bars));
}

} // namespace
} // namespace dorvik::reporting
