/*
 * Checks how prepared pages are painted onto images and written to PDF: text clipping and
 * alignment, text extraction from a PDF, and objects far wider than the page that must still paint
 * quickly and stay small. Pages come from preparedPage, which wraps memos in one band without a
 * dataset. Sheets are painted with paintPage or paintPageOnDevice and then scanned by
 * inkedColumns, which finds the columns holding dark pixels.
 */
#include "reporting/reportfixture.h"

#include "reporting/layout/picture.h"
#include "reporting/layout/preparedreport.h"
#include "support/files.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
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
    // RowCount 1 prints the band once, and page one is taken as the result.
    const PreparedReport r = prepareReport(parseTemplate(templateXml(
                                               "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"40\" RowCount=\"1\">" + memos + "</TfrxMasterData>")),
                                           MemoryData());
    return r.pages.at(0);
}

// Columns of the sheet, at 96 dpi, that hold ink within a strip of it.
QList<int> inkedColumns(const QImage& sheet, const QRectF& strip) {
    // Walks columns left to right, both edges included. A column is recorded and left as soon as
    // one pixel in the strip has a gray value below 160, so the list is ascending and has no
    // duplicates. An all-light strip gives an empty list.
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
    // Thirty Ws on one line are far wider than the 60 px memos.
    const QString wide = QString("W").repeated(30);
    // The first memo clips by default and the second sets Clipped False. The other two align short
    // texts right and centre in memos 200 wide.
    const PreparedPage page = preparedPage(
        "<TfrxMemoView Left=\"0\" Width=\"60\" Height=\"20\" WordWrap=\"False\" Text=\"" + wide + "\"/>"
        "<TfrxMemoView Left=\"0\" Top=\"20\" Width=\"60\" Height=\"20\" WordWrap=\"False\" Clipped=\"False\" Text=\"" + wide + "\"/>"
        "<TfrxMemoView Left=\"500\" Width=\"200\" Height=\"20\" HAlign=\"haRight\" Text=\"1 234,56\"/>"
        "<TfrxMemoView Left=\"500\" Top=\"20\" Width=\"200\" Height=\"20\" HAlign=\"haCenter\" Text=\"střed\"/>");
    QImage sheet(page.size.toSize(), QImage::Format_RGB32);
    {
        QPainter p(&sheet);
        paintPage(p, page);
    }
    // The first two items are taken to be the two W memos, in template order.
    const QRectF clipped = page.items[0].rect, open = page.items[1].rect;
    // The strips reach beyond the memos to the right, short of the other column.
    const auto strip = [](const QRectF& r) { return QRectF(r.left(), r.top() + 2, 400, r.height() - 4); };
    const QList<int> clippedInk = inkedColumns(sheet, strip(clipped));
    ASSERT_FALSE(clippedInk.isEmpty());
    // The last inked column may lie one pixel past the right edge, which allows for antialiasing.
    EXPECT_LE(clippedInk.last(), clipped.right() + 1) << "clipped text stays in its memo";
    // The unclipped text must reach more than 100 px beyond its memo's right edge.
    EXPECT_GT(inkedColumns(sheet, strip(open)).last(), open.right() + 100) << "unclipped text runs on";

    const PreparedItem* right = findText(page, "1 234,56");
    const QList<int> rightInk = inkedColumns(sheet, right->rect.adjusted(0, 2, 0, -2));
    // The rightmost ink must lie within 2 px of the right edge minus the horizontal gap. The first
    // ink must sit more than 100 px in, which shows the text was pushed right by its measured
    // width.
    EXPECT_NEAR(rightInk.last(), right->rect.right() - right->look().gapX, 2.0);
    EXPECT_GT(rightInk.first(), right->rect.left() + 100);
    const PreparedItem* centred = findText(page, "střed");
    const QList<int> centredInk = inkedColumns(sheet, centred->rect.adjusted(0, 2, 0, -2));
    // The midpoint of the inked span must match the memo's centre within 2 px.
    EXPECT_NEAR((centredInk.first() + centredInk.last()) / 2.0, centred->rect.center().x(), 2.0);
}

TEST(Painting, PdfCarriesCzechTextAndCharactersFromFallbackFonts) {
    // The first memo uses Arial with Czech diacritics. The second holds a check mark and an arrow,
    // which the test name says come from fallback fonts.
    const PreparedPage page = preparedPage(
        "<TfrxMemoView Width=\"400\" Height=\"20\" Font.Name=\"Arial\" ParentFont=\"False\" Text=\"Příliš žluťoučký kůň úpěl ďábelské ódy\"/>"
        "<TfrxMemoView Top=\"20\" Width=\"400\" Height=\"20\" Text=\"✓ vyřízeno → sklad\"/>");
    QTemporaryDir dir;
    const QString path = dir.filePath("text.pdf");
    // Writes a report of this one page with no notices.
    writePdf(PreparedReport{{page}, {}}, path);
    const QString text = test::pdfText(path);
    // Both lines must come back from the PDF as text, not only as drawn glyphs.
    EXPECT_TRUE(text.contains("Příliš žluťoučký kůň úpěl ďábelské ódy")) << text.toStdString();
    EXPECT_TRUE(text.contains("✓ vyřízeno → sklad")) << text.toStdString();
}

TEST(Painting, AnObjectOfAnyWidthPaintsOnlyWhatFallsOnThePage) {
    // Every hatch, gradients, dashed frames, a shape, a line and a stretched picture, each
    // 100 km wide; what falls on the page still shows.
    QImage red(4, 4, QImage::Format_RGB32);
    // A 4×4 red image is encoded as PNG in memory and handed to picturePropData for the picture
    // object.
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Shared attributes for every wide object: 100000000 px wide and 40 high, with a dashed frame.
    const QString huge = QStringLiteral("Left=\"0\" Width=\"100000000\" Height=\"40\" Frame.Typ=\"15\" Frame.Style=\"fsDash\"");
    QString objects;
    // Six hatch styles, three gradient styles and five further objects make 14 items. ASSERT_GE
    // below checks that all of them were prepared.
    for (const char* hatch : {"bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"})
        objects += QStringLiteral("<TfrxMemoView %1 Fill.BackColor=\"65535\" Fill.ForeColor=\"255\" Fill.Style=\"%2\"/>").arg(huge, hatch);
    for (const char* style : {"gsRectangle", "gsElliptic", "gsHorizCenter"})
        objects += QStringLiteral("<TfrxMemoView %1 FillType=\"ftGradient\" Fill.GradientStyle=\"%2\"/>").arg(huge, style);
    objects += QStringLiteral("<TfrxMemoView %1 FillType=\"ftGlass\"/>"
                              "<TfrxShapeView %1 Shape=\"skEllipse\" Fill.BackColor=\"65535\" Fill.Style=\"bsDiagCross\"/>"
                              "<TfrxGradientView %1 Style=\"gsRectangle\"/>"
                              "<TfrxLineView Left=\"0\" Width=\"100000000\" Height=\"0\" Frame.Style=\"fsDot\"/>"
                              "<TfrxPictureView %1 KeepAspectRatio=\"False\" Picture.PropData=\"%2\"/>")
                   .arg(huge, picturePropData(png));
    const PreparedPage page = preparedPage(objects);
    ASSERT_GE(page.items.size(), 14);

    // Drawn whole, the hatching alone took most of a minute.
    QImage sheet(page.size.toSize(), QImage::Format_RGB32);
    QElapsedTimer took;
    // Painting all 14 objects must take under one second.
    took.start();
    {
        QPainter p(&sheet);
        paintPageOnDevice(p, page);
    }
    ASSERT_LT(took.elapsed(), 1000);
    // The last object, the picture, covers the band's strip across the page.
    const QRectF strip = page.items.last().rect;
    EXPECT_EQ(QColor(sheet.pixel(400, int(strip.center().y()))), QColor(Qt::red));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("huge.pdf");
    // Writing the PDF must also take under one second and stay under 200000 bytes.
    took.restart();
    writePdf(PreparedReport{{page}, {}}, pdf);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_LT(QFileInfo(pdf).size(), 200000);

    // Hatching that is clipped to the page keeps its place: the lines of a memo that starts
    // left of the page fall where those of one starting on the page do.
    const auto hatchedColumns = [](double left) {
        const PreparedPage p = preparedPage(QStringLiteral("<TfrxMemoView Left=\"%1\" Width=\"100000000\" Height=\"40\" "
                                                           "Fill.ForeColor=\"0\" Fill.Style=\"bsVertical\"/>")
                                                .arg(left));
        QImage s(p.size.toSize(), QImage::Format_RGB32);
        s.fill(Qt::white);
        {
            QPainter painter(&s);
            paintPage(painter, p);
        }
        return inkedColumns(s, QRectF(300, p.items.first().rect.center().y(), 100, 1));
    };
    const QList<int> onPage = hatchedColumns(0);
    EXPECT_GE(onPage.size(), 10);
    // The memo starting 8000 px off the page must put its lines in the same columns, so the hatch
    // pattern keeps its position relative to the object's left edge rather than restarting at the
    // page edge.
    EXPECT_EQ(hatchedColumns(-8000), onPage);
}

} // namespace
} // namespace dorvik::reporting
