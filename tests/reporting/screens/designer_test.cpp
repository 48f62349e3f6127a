/*
 * Drives the template designer through its window and through its model, then checks what ends up
 * in the template file. The Designer fixture copies a shipped template into a temporary folder,
 * opens a DesignerWindow on it with data in memory, and uses over() to turn sheet positions into
 * view pixels for mouse events. The window tests send clicks and keys to the page view and the
 * property panel and read the results back from the DesignerModel. The model tests call edit,
 * paste, undo, redo and save directly, and the last test checks how designItems shows tables and
 * subreports.
 */
#include "reporting/reportfixture.h"

#include "common/installation.h"
#include "reporting/screens/designerwindow.h"
#include "reporting/format/fr3writer.h"
#include "reporting/layout/picture.h"
#include "support/files.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace dorvik::reporting {
namespace {

// Every test gets its own temporary folder, removed with the fixture.
class Designer : public ::testing::Test {
protected:
    // A shipped template copied where the designer may save over it.
    QString copyOf(const QString& name) {
        const QString path = dir.filePath(name);
        // The copy keeps the template's name, so messages and saved paths in the tests can use
        // that name.
        QFile::copy(common::shippedTemplateFolder() + name, path);
        // Makes the copy readable and writable by its owner, whatever permissions it was given, so
        // the designer can save over it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // Searches every page's bands, and the objects of each band, for the first node whose Name
    // matches. A miss records a test failure and returns a default ObjectRef instead of stopping
    // the test.
    static ObjectRef named(const DesignerModel& m, const QString& name) {
        for (int page : m.pages())
            for (const ObjectRef& band : m.bands(page)) {
                if (m.node(band).text("Name") == name) return band;
                for (const ObjectRef& o : m.objects(band))
                    if (m.node(o).text("Name") == name) return o;
            }
        ADD_FAILURE() << "no " << name.toStdString();
        return {};
    }
    // A point of the view over a place on the sheet.
    static QPoint over(DesignerWindow& w, QPointF sheet) {
        // Sheet units are 96 per inch; multiplying by the zoom and the view's dpi over 96 gives
        // view pixels.
        const double f = w.zoom() * w.logicalDpiX() / 96.0;
        // The sheet sits 12 units in from the view's corner, and that margin is scaled too. At
        // zoom 1 and 96 dpi, sheet point (100, 50) maps to (112, 62); at 144 dpi it maps to (168,
        // 93).
        return ((sheet + QPointF(12, 12)) * f).toPoint();
    }
    // The designer on a copy of a shipped template, shown.
    std::unique_ptr<DesignerWindow> openDesigner(const QString& name) {
        const QString path = copyOf(name);
        auto w = std::make_unique<DesignerWindow>(readTemplate(path), path, std::make_shared<MemoryData>(test::numbers(1)));
        w->show();
        // Mouse and key events are only delivered reliably once the window is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    QTemporaryDir dir;
};

TEST_F(Designer, EditsThroughTheWindowLandInTheFileAndNothingElse) {
    const QString path = copyOf("vyd1.fr3");
    const Template original = readTemplate(path);
    test::ScriptedPrompter prompter;
    // The three columns fill the field list that is checked below.
    DesignerWindow w(original, path, std::make_shared<MemoryData>(test::rows({"JKPOV", "NAZEV", "MNOZ"}, {{"A100", "Cement", 2.5}})));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget* view = w.findChild<QWidget*>("NavrhStranky");
    ASSERT_NE(view, nullptr);

    // Select a memo of the data band with the mouse and move it two grid steps right, one down.
    DesignerModel& m = w.model();
    const ObjectRef band = named(m, "MasterData1");
    const ObjectRef memo = m.objects(band).first();
    const QString memoName = m.node(memo).text("Name");
    const QRectF before = m.rect(memo);
    // A plain click over the memo's centre selects just that memo.
    QTest::mouseClick(view, Qt::LeftButton, {}, over(w, before.center()));
    ASSERT_EQ(m.selection(), QList<ObjectRef>({memo}));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    // Two steps right and one down move it by 8 and 4, so each arrow press moves 4 sheet units.
    EXPECT_EQ(m.rect(memo).topLeft(), before.topLeft() + QPointF(8, 4));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    // Shift with the arrows changes the size instead; one step out and one back leaves it
    // unchanged.
    EXPECT_EQ(m.rect(memo).size(), before.size()) << "Shift+arrows resize, and back";

    // New text typed into the property panel.
    auto* text = w.findChild<QPlainTextEdit*>("Text");
    text->setFocus();
    // Selecting all first makes the typed keys replace the memo's old text.
    text->selectAll();
    QTest::keyClicks(text, "Kod: [frxDBDataset1.\"JKPOV\"]");
    EXPECT_EQ(m.node(memo).text("Text"), "Kod: [frxDBDataset1.\"JKPOV\"]");

    // A field from the list goes into the selected object's band.
    auto* fields = w.findChild<QListWidget*>("SeznamPoli");
    ASSERT_EQ(fields->count(), 3);
    // The field list lives on a tab of the panel and must be current before its items can be
    // clicked.
    w.findChild<QTabWidget*>("Panel")->setCurrentWidget(fields);
    QListWidgetItem* field = fields->item(1);
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(field).center());
    // The double click on the second field inserts NAZEV into the band of the selected memo.
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(field).center());
    // The count comes from the original template, which the edits never touch.
    const int count = int(original.root.children[band.page].children[band.band].children.size());
    ASSERT_EQ(m.node(band).children.size(), count + 1);
    const Node added = m.node(band).children.last();
    EXPECT_EQ(added.tag, "TfrxMemoView");
    EXPECT_EQ(added.text("Text"), "[frxDBDataset1.\"NAZEV\"]");

    // Ctrl+S saves without asking anything and clears the modified flag.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(m.modified());
    EXPECT_TRUE(prompter.asked.isEmpty());

    // The file holds the three changes; every other element and attribute is as it was.
    Template expected = original;
    Node& e = expected.root.children[memo.page].children[memo.band].children[memo.object];
    // formatNumber writes the number in the form the designer itself saves.
    e.set("Left", formatNumber(e.number("Left") + 8));
    e.set("Top", formatNumber(e.number("Top") + 4));
    e.set("Text", "Kod: [frxDBDataset1.\"JKPOV\"]");
    expected.root.children[band.page].children[band.band].children.append(added);
    EXPECT_EQ(test::readAll(path), templateXml(expected));
    const Template saved = readTemplate(path);
    // A move must not rename the memo.
    EXPECT_EQ(saved.root.children[memo.page].children[memo.band].children[memo.object].text("Name"), memoName);

    w.close();
    // With nothing unsaved, closing neither asks nor stays open.
    EXPECT_FALSE(w.isVisible()) << "nothing unsaved: no question";
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(Designer, FrameStyleAndGroupFlagsComeFromThePanel) {
    test::ScriptedPrompter prompter;
    const std::unique_ptr<DesignerWindow> window = openDesigner("vyd1.fr3");
    DesignerWindow& w = *window;
    DesignerModel& m = w.model();
    const int page = m.pages().first();

    const ObjectRef memo = m.objects(named(m, "MasterData1")).first();
    QTest::mouseClick(w.findChild<QWidget*>("NavrhStranky"), Qt::LeftButton, {}, over(w, m.rect(memo).center()));
    ASSERT_EQ(m.selection(), QList<ObjectRef>({memo}));
    auto* style = w.findChild<QComboBox*>("StylRamecku");
    ASSERT_TRUE(style->isVisibleTo(&w));
    // Down in the combo picks the entry after the default, fsDash; up goes back, and the default
    // is removed rather than written.
    QTest::keyClick(style, Qt::Key_Down);
    EXPECT_EQ(m.node(memo).text("Frame.Style"), "fsDash");
    QTest::keyClick(style, Qt::Key_Up);
    EXPECT_FALSE(m.node(memo).has("Frame.Style")) << "the default is not written";

    auto* keep = w.findChild<QCheckBox*>("Pohromade");
    EXPECT_FALSE(keep->isVisibleTo(&w)) << "only group headers keep together";
    const ObjectRef group = m.addBand(page, "TfrxGroupHeader");
    // select changes only the model; changed() makes the window rebuild the panel for the new
    // selection, which shows the checkbox.
    m.select({group});
    w.changed();
    ASSERT_TRUE(keep->isVisibleTo(&w));
    // The clicks set KeepTogether and ReprintOnNewPage to True; clicking again removes
    // KeepTogether, since False is the default.
    keep->click();
    w.findChild<QCheckBox*>("Opakovat")->click();
    EXPECT_EQ(m.node(group).text("KeepTogether"), "True");
    EXPECT_EQ(m.node(group).text("ReprintOnNewPage"), "True");
    keep->click();
    EXPECT_FALSE(m.node(group).has("KeepTogether"));
}

TEST_F(Designer, PicturesComeFromImageFiles) {
    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Each format is encoded in memory, wrapped by picturePropData and decoded by pictureOf, so
    // all three make the round trip.
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(red.save(&buffer, format));
        Node picture;
        picture.set("Picture.PropData", picturePropData(file));
        const QImage read = pictureOf(picture).value;
        EXPECT_EQ(read.size(), QSize(7, 5)) << format;
        // Pixel (3, 2) is the centre of the 7 by 5 image; a red level above 200 leaves room for
        // JPEG loss.
        EXPECT_GT(qRed(read.pixel(3, 2)), 200) << format;
    }
    // Bytes in none of the three formats give empty picture data.
    EXPECT_TRUE(picturePropData("GIF89a, or anything else").isEmpty());

    const QString path = copyOf("vyd1.fr3");
    test::ScriptedPrompter prompter;
    DesignerWindow w(readTemplate(path), path, std::make_shared<MemoryData>(test::numbers(1)));
    DesignerModel& m = w.model();
    // insertObject selects the new picture, which is why the selection gives its ref below.
    m.insertObject(ObjectKind::Picture, named(m, "MasterData1"), m.rect(named(m, "MasterData1")).topLeft());
    w.changed();
    const ObjectRef inserted = m.selection().first();
    ASSERT_TRUE(red.save(dir.filePath("logo.png")));
    ASSERT_TRUE(w.loadPicture(dir.filePath("logo.png")));
    // designItems shows the loaded picture as a single item carrying the 7 by 5 image.
    const QList<PreparedItem> shown = designItems(m.node(inserted), m.node(inserted.bandRef()));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].extras().image.size(), QSize(7, 5));

    test::writeAll(dir.filePath("logo.txt"), "no picture");
    const QString before = m.node(inserted).text("Picture.PropData");
    // A file that is not an image is refused with a message naming the file, and the picture
    // already loaded stays.
    EXPECT_FALSE(w.loadPicture(dir.filePath("logo.txt")));
    EXPECT_EQ(prompter.lastText(), "Soubor logo.txt není obrázek BMP, JPEG ani PNG.");
    EXPECT_EQ(m.node(inserted).text("Picture.PropData"), before);
}

TEST_F(Designer, AnObjectDraggedIntoAnotherBandBelongsToIt) {
    const std::unique_ptr<DesignerWindow> window = openDesigner("vyd1.fr3");
    DesignerWindow& w = *window;
    DesignerModel& m = w.model();
    const ObjectRef data = named(m, "MasterData1"), footer = named(m, "Footer1");
    const ObjectRef memo = m.objects(data).first();
    const QString name = m.node(memo).text("Name");
    const qsizetype dataObjects = m.objects(data).size();
    const QRectF before = m.rect(memo);
    // The vertical move reaches 4 units below the footer's top and is rounded up to whole grid
    // steps, so snapping does not shift the drop. With the footer at 200, the memo at 120 and a
    // grid of 4: (200 + 4 − 120) / 4 = 21 steps, 84 units.
    const QPointF delta(0, std::ceil((m.rect(footer).top() + 4 - before.top()) / m.grid()) * m.grid());
    // The drop must still land inside the footer, or the memo would belong to some other band.
    ASSERT_LT(before.top() + delta.y(), m.rect(footer).bottom());

    QWidget* view = w.findChild<QWidget*>("NavrhStranky");
    QTest::mousePress(view, Qt::LeftButton, {}, over(w, before.center()));
    QTest::mouseMove(view, over(w, before.center() + delta));
    QTest::mouseRelease(view, Qt::LeftButton, {}, over(w, before.center() + delta));
    // The memo is found again by name, because moving it into another band gives it a new
    // ObjectRef.
    const ObjectRef moved = named(m, name);
    EXPECT_EQ(moved.bandRef(), footer);
    EXPECT_EQ(m.rect(moved), before.translated(delta)) << "it stays where it was dropped";
    EXPECT_EQ(m.objects(data).size(), dataObjects - 1);
    EXPECT_EQ(m.selection(), QList<ObjectRef>({moved}));

    // One undo puts the memo back in its old band, under its old ref and at its old place.
    m.undo();
    EXPECT_EQ(named(m, name), memo);
    EXPECT_EQ(m.rect(memo), before);
}

TEST_F(Designer, ArrowsTakeASelectedBandPastItsNeighbour) {
    const std::unique_ptr<DesignerWindow> window = openDesigner("vyd1.fr3");
    DesignerWindow& w = *window;
    DesignerModel& m = w.model();
    const int page = m.pages().first();
    // Bands in order of their Top; the stable sort keeps the model's order for equal tops.
    const auto byTop = [&] {
        QList<ObjectRef> order = m.bands(page);
        std::stable_sort(order.begin(), order.end(), [&](const ObjectRef& a, const ObjectRef& b) { return m.node(a).number("Top") < m.node(b).number("Top"); });
        return order;
    };
    const QList<ObjectRef> before = byTop();
    QMap<int, QString> tops;
    // Tops are kept as text, so the checks below compare exactly what is written in the file.
    for (const ObjectRef& b : before) tops[b.band] = m.node(b).text("Top");
    const ObjectRef data = named(m, "MasterData1");
    const qsizetype at = before.indexOf(data);
    ASSERT_GT(at, 0);
    const ObjectRef upper = before[at - 1];
    // The gap between the upper band's bottom and the data band's top, which the swap must keep.
    const double gap = m.node(data).number("Top") - m.node(upper).number("Top") - m.node(upper).number("Height");

    m.select({data});
    w.changed();
    // Up on a selected band swaps it with the band above: the data band takes the upper band's
    // Top, and the upper band follows below it after the same gap.
    QTest::keyClick(w.findChild<QWidget*>("NavrhStranky"), Qt::Key_Up);
    QList<ObjectRef> expected = before;
    expected.swapItemsAt(at - 1, at);
    EXPECT_EQ(byTop(), expected);
    EXPECT_EQ(m.node(data).text("Top"), tops[upper.band]);
    EXPECT_DOUBLE_EQ(m.node(upper).number("Top"), m.node(data).number("Top") + m.node(data).number("Height") + gap) << "the gap stays";
    for (const ObjectRef& b : before) {
        if (b == data || b == upper) continue;
        EXPECT_EQ(m.node(b).text("Top"), tops[b.band]) << "the others stay";
    }

    // The PasNiz action moves the band back down, restoring every band's order and Top.
    w.findChild<QAction*>("PasNiz")->trigger();
    EXPECT_EQ(byTop(), before);
    for (const ObjectRef& b : before) EXPECT_DOUBLE_EQ(m.node(b).number("Top"), tops[b.band].toDouble());
    // moveBand reports false when there is nothing to swap with.
    EXPECT_FALSE(m.moveBand(before.first(), -1)) << "nothing above the first band";
}

TEST_F(Designer, ClosingWithUnsavedChangesAsks) {
    const QString path = copyOf("fa1.fr3");
    const QByteArray before = test::readAll(path);
    test::ScriptedPrompter prompter;
    // No data source is given.
    DesignerWindow w(readTemplate(path), path, {});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const ObjectRef band = w.model().bands(w.page()).first();
    w.model().select({band});
    w.model().setAttribute("StartNewPage", "True", "False");
    w.changed();

    // The scripted answers are button indexes: 0 Uložit, 1 Neukládat, 2 Zpět.
    prompter.answer(2); // Zpět: the window stays
    // Escape goes through the same question as closing does.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].buttons, QStringList({"Uložit", "Neukládat", "Zpět"}));
    EXPECT_TRUE(prompter.asked[0].text.contains("fa1.fr3"));

    prompter.answer(1); // Neukládat
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Answering Neukládat closes the window and leaves the file's bytes as they were.
    EXPECT_EQ(test::readAll(path), before);

    // Shown again, the model is still modified, so closing asks once more; this time it saves.
    w.show();
    prompter.answer(0); // Uložit
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(readTemplate(path).root.children.at(band.page).children.at(band.band).boolean("StartNewPage", false));
}

TEST_F(Designer, ModelEditsUndoAndPaste) {
    const QString path = copyOf("vyd2.fr3");
    const Template original = readTemplate(path);
    DesignerModel m(original, path);
    const int page = m.pages().first();
    const QList<ObjectRef> bands = m.bands(page);
    // Three bands are needed: the grown band, one with a memo, and the band deleted below.
    ASSERT_GE(bands.size(), 3);

    // A taller band pushes the bands below it down by as much.
    const ObjectRef first = bands[0];
    QMap<QString, double> tops;
    for (const ObjectRef& b : bands) tops[m.node(b).text("Name")] = m.node(b).number("Top");
    m.select({first});
    // Grows the selected band by 20 units in height.
    m.resizeSelection(0, 20);
    for (const ObjectRef& b : bands) {
        // Bands above the grown one, and the grown band itself, keep their Top; the rest move down
        // by 20. With the first band at Top 20, a band at 60 moves to 80.
        const double expected = tops[m.node(b).text("Name")] + (b == first || tops[m.node(b).text("Name")] < tops[m.node(first).text("Name")] ? 0 : 20);
        EXPECT_DOUBLE_EQ(m.node(b).number("Top"), expected) << m.node(b).text("Name").toStdString();
    }

    // Copy and paste: a new name, one step aside from the original.
    const ObjectRef memo = m.objects(bands[1]).first();
    m.select({memo});
    const QByteArray clip = m.copySelection();
    // The pasted copy is selected, gets a new name and sits one step of 8 units right and down
    // from its source.
    m.paste(clip, page);
    ASSERT_EQ(m.selection().size(), 1);
    const Node& pasted = m.node(m.selection().first());
    EXPECT_NE(pasted.text("Name"), m.node(memo).text("Name"));
    EXPECT_EQ(m.rect(m.selection().first()).topLeft(), m.rect(memo).topLeft() + QPointF(8, 8));
    EXPECT_EQ(pasted.text("Text"), m.node(memo).text("Text"));

    const ObjectRef added = m.addBand(page, "TfrxGroupHeader");
    // The first group header is named GroupHeader1.
    EXPECT_EQ(m.node(added).text("Name"), "GroupHeader1");
    // The barcode is asked for 9 units in from the band's left and is saved with Left 8.
    m.insertObject(ObjectKind::Barcode, added, m.rect(added).topLeft() + QPointF(9, 3));
    EXPECT_EQ(m.node(m.selection().first()).text("Left"), "8") << "snapped to the grid";
    m.select({m.bands(page)[2]});
    // Deleting the third band offsets the one just added, so the band count equals the original
    // one.
    m.deleteSelection();
    EXPECT_EQ(m.bands(page).size(), bands.size());

    const QByteArray edited = templateXml(m.report());
    while (m.canUndo()) m.undo();
    EXPECT_EQ(templateXml(m.report()), templateXml(original));
    while (m.canRedo()) m.redo();
    EXPECT_EQ(templateXml(m.report()), edited);
}

TEST_F(Designer, SavingKeepsTheShopsPreviousVersionOnceAsBak) {
    const QString path = copyOf("sestz0.fr3");
    const QByteArray before = test::readAll(path);
    DesignerModel m(readTemplate(path), path);
    // value(0, -1) gives -1 rather than failing if the template has no page.
    const int page = m.pages().value(0, -1);
    m.insertMemo(m.bands(page).first(), m.rect(m.bands(page).first()).topLeft(), "first change");
    m.save();
    // The first save keeps the file as it was before the session in the .bak file.
    EXPECT_EQ(test::readAll(path + ".bak"), before);
    const QByteArray firstSave = test::readAll(path);
    EXPECT_NE(firstSave, before);
    // Saved again in the same session: the version before the session stays the backup.
    m.insertMemo(m.bands(page).first(), m.rect(m.bands(page).first()).topLeft(), "second change");
    m.save();
    // A second save in the same session leaves the backup alone and changes only the template.
    EXPECT_EQ(test::readAll(path + ".bak"), before);
    EXPECT_NE(test::readAll(path), firstSave);
}

TEST_F(Designer, MissingTemplateIsSavedAsANewFile) {
    const QString path = dir.filePath("fr3/novy.fr3");
    // An empty Template still gives the model a page to add bands to, as asserted below.
    DesignerModel m(Template(), path);
    const int page = m.pages().value(0, -1);
    ASSERT_GE(page, 0);
    const ObjectRef band = m.addBand(page, "TfrxMasterData");
    m.insertMemo(band, m.rect(band).topLeft(), "[frxDBDataset1.\"N\"]");
    // The fr3 folder does not exist yet in the fresh temporary folder, and the file is read back
    // below, so saving has to create it.
    m.save();
    const PreparedReport r = prepareReport(readTemplate(path), test::numbers(2));
    ASSERT_EQ(r.pages.size(), 1);
    // The saved band prints one memo per row of the two-row dataset.
    EXPECT_EQ(test::pageTexts(r.pages[0]), QStringList({"1", "2"}));
}

// The designer draws a table as its cells, each text as written, and a subreport as a box.
TEST(DesignItems, ATableShowsItsCellsAsWritten) {
    // DORVIK_TEST_TEMPLATES is the folder of templates that belong to the tests.
    const Template t = readTemplate(QStringLiteral(DORVIK_TEST_TEMPLATES "/objects.fr3"));
    // The first band of the first page, which holds the table.
    const Node& title = t.root.children.at(0).children.at(0);
    const auto table = std::find_if(title.children.begin(), title.children.end(), [](const Node& n) { return n.tag == "TfrxTableObject"; });
    ASSERT_NE(table, title.children.end());
    QStringList texts;
    // Each cell's lines are joined with spaces, so a wrapped cell still compares as one text.
    for (const PreparedItem& i : designItems(*table, title)) texts << i.lines().join(" ");
    EXPECT_EQ(texts, QStringList({"Sklad", "Výdej", "Příjem", "Brno", "[frxDBDataset1.\"MNOZ\"] ks", "12 ks", "přes dva sloupce"}));

    // A subreport shows as a framed box naming the page it prints.
    const Template withSubreport = readTemplate(QStringLiteral(DORVIK_TEST_TEMPLATES "/subreport.fr3"));
    // The second band of the first page, whose second child is the subreport.
    const Node& master = withSubreport.root.children.at(0).children.at(1);
    const QList<PreparedItem> box = designItems(master.children.at(1), master);
    ASSERT_EQ(box.size(), 1);
    EXPECT_EQ(box[0].plainText(), "Podsestava Page3");
    EXPECT_EQ(box[0].rect, QRectF(4, 4, 340, 48));
    EXPECT_EQ(box[0].look().frame.lines, 15);
}

} // namespace
} // namespace dorvik::reporting
