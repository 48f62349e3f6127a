/*
 * Paints a prepared page into an image and reads the ink back, to check that text is clipped only
 * when its memo clips it and that right and centre alignment follow measured text widths; a second
 * test writes the page to a PDF and reads its text back. preparedPage puts the given memos inside
 * one master data band of a one-page template and prepares it with an empty result set.
 * inkedColumns scans a strip of the painted image for columns holding dark pixels. The tests
 * compare those columns with the prepared items' rects and gaps, so every check works in 96 dpi
 * sheet pixels.
 */
#include "reportfixture.h"

#include "reporting/preparedreport.h"
#include "support/files.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::findText;
using test::templateXml;

// One band without a dataset around the given memos.
PreparedPage preparedPage(const QString& memos) {
    // The result set is empty, yet the tests below find these memos on the page, so the band
    // prints without dataset rows.
    const PreparedReport r = prepareReport(parseTemplate(templateXml(
                                               "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"40\" RowCount=\"1\">" + memos + "</TfrxMasterData>")),
                                           db::ResultSet());
    // at(0) fails loudly rather than reading past an empty page list.
    return r.pages.at(0);
}

// Columns of the sheet, at 96 dpi, that hold ink within a strip of it.
QList<int> inkedColumns(const QImage& sheet, const QRectF& strip) {
    // Bounds are truncated to int and both ends are included. Each column is added at most once,
    // because the inner loop stops at its first dark pixel, so the list is ascending and first()
    // and last() are the leftmost and rightmost ink.
    QList<int> columns;
    for (int x = int(strip.left()); x <= int(strip.right()); ++x)
        for (int y = int(strip.top()); y <= int(strip.bottom()); ++y)
            if (qGray(sheet.pixel(x, y)) < 160) {
                columns << x;
                break;
            }
    return columns;
}

TEST(Painting, OnlyTextThatReachesOutIsClippedAndAlignmentUsesMeasuredWidths) {
    // Thirty W's are far wider than the 60-pixel memos, so the text must overflow them.
    const QString wide = QString("W").repeated(30);
    const PreparedPage page = preparedPage(
        "<TfrxMemoView Left=\"0\" Width=\"60\" Height=\"20\" WordWrap=\"False\" Text=\"" + wide + "\"/>"
        "<TfrxMemoView Left=\"0\" Top=\"20\" Width=\"60\" Height=\"20\" WordWrap=\"False\" Clipped=\"False\" Text=\"" + wide + "\"/>"
        "<TfrxMemoView Left=\"500\" Width=\"200\" Height=\"20\" HAlign=\"haRight\" Text=\"1 234,56\"/>"
        "<TfrxMemoView Left=\"500\" Top=\"20\" Width=\"200\" Height=\"20\" HAlign=\"haCenter\" Text=\"střed\"/>");
    QImage sheet(page.size.toSize(), QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it is destroyed, and painting finished,
        // before pixels are read.
        QPainter p(&sheet);
        paintPage(p, page);
    }
    // items[0] and items[1] are the first two memos in drawing order: the default one, and the one
    // with Clipped False.
    const QRectF clipped = page.items[0].rect, open = page.items[1].rect;
    // The strips reach beyond the memos to the right, short of the other column.
    const auto strip = [](const QRectF& r) { return QRectF(r.left(), r.top() + 2, 400, r.height() - 4); };
    const QList<int> clippedInk = inkedColumns(sheet, strip(clipped));
    ASSERT_FALSE(clippedInk.isEmpty());
    // The +1 allows for the antialiased column at the memo's edge.
    EXPECT_LE(clippedInk.last(), clipped.right() + 1) << "clipped text stays in its memo";
    // The unclipped text must reach more than 100 pixels past its memo's right edge.
    EXPECT_GT(inkedColumns(sheet, strip(open)).last(), open.right() + 100) << "unclipped text runs on";

    const PreparedItem* right = findText(page, "1 234,56");
    // Trimming 2 pixels off the top and bottom keeps the strip off the rows of the memo stacked
    // below or above.
    const QList<int> rightInk = inkedColumns(sheet, right->rect.adjusted(0, 2, 0, -2));
    // Right-aligned ink ends at the rect's right edge less the horizontal gap, within 2 pixels,
    // which holds only if the text was measured.
    EXPECT_NEAR(rightInk.last(), right->rect.right() - right->gapX, 2.0);
    // The first ink lies more than 100 pixels inside the 200-wide memo, so the text was pushed
    // right.
    EXPECT_GT(rightInk.first(), right->rect.left() + 100);
    const PreparedItem* centred = findText(page, "střed");
    const QList<int> centredInk = inkedColumns(sheet, centred->rect.adjusted(0, 2, 0, -2));
    // The midpoint of the leftmost and rightmost ink must lie within 2 pixels of the rect's
    // centre.
    EXPECT_NEAR((centredInk.first() + centredInk.last()) / 2.0, centred->rect.center().x(), 2.0);
}

// The second memo names no font, so its check mark and arrow have to come from fallback fonts.
TEST(Painting, PdfCarriesCzechTextAndCharactersFromFallbackFonts) {
    const PreparedPage page = preparedPage(
        "<TfrxMemoView Width=\"400\" Height=\"20\" Font.Name=\"Arial\" ParentFont=\"False\" Text=\"Příliš žluťoučký kůň úpěl ďábelské ódy\"/>"
        "<TfrxMemoView Top=\"20\" Width=\"400\" Height=\"20\" Text=\"✓ vyřízeno → sklad\"/>");
    QTemporaryDir dir;
    const QString path = dir.filePath("text.pdf");
    writePdf(PreparedReport{{page}, {}}, path);
    // pdfText extracts the PDF's text, so the check covers what a reader can copy out of it, not
    // only what is drawn.
    const QString text = test::pdfText(path);
    EXPECT_TRUE(text.contains("Příliš žluťoučký kůň úpěl ďábelské ódy")) << text.toStdString();
    EXPECT_TRUE(text.contains("✓ vyřízeno → sklad")) << text.toStdString();
}

} // namespace
} // namespace dorvik::reporting
