/*
 * Checks, on an offscreen 1366 × 768 screen, that windows fit the available area: the report
 * preview, and dialogs larger than the screen or placed partly off it. SetUp calls
 * keepWindowsOnScreen before any window is shown, then asserts the screen size so that a run under
 * another configuration fails at once.
 */
#include "common/screenfit.h"
#include "reporting/layout/engine.h"
#include "reporting/format/fr3reader.h"
#include "reporting/screens/previewwindow.h"
#include "reporting/windows/resultsetdata.h"
#include "support/dbfixture.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

// These tests run on an offscreen screen of 1366 × 768 pixels (tests/laptop/screen-1366x768.json).
namespace dorvik {
namespace {

class LaptopScreen : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        common::keepWindowsOnScreen();
        // availableGeometry is the area the frames must lie within.
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(1366, 768)) << "run with the laptop screen configuration";
    }
    QRect screen;
};

TEST_F(LaptopScreen, PreviewFitsAndShowsAWholePage) {
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxMasterData Name=\"MasterData1\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Width=\"300\" Height=\"20\" Text=\"[frxDBDataset1.&quot;N&quot;]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
    // The template has one master band with one memo, fed by a single-row result, so the preview
    // has one page.
    reporting::PreviewWindow w(reporting::prepareReport(reporting::parseTemplate(xml), reporting::ResultSetData(query("select 1 as N"))));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // frameGeometry includes the window frame, so the whole window, decorations and all, must fit.
    EXPECT_TRUE(screen.contains(w.frameGeometry())) << "frame " << w.frameGeometry().height() << " high";
    EXPECT_EQ(w.zoom(), 1.0) << "it still opens at 100 %";

    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QString("Celá stránka")) a->trigger();
    auto* scroll = w.findChild<QScrollArea*>();
    const QSize page = scroll->widget()->size();
    EXPECT_LE(page.width(), scroll->viewport()->width());
    EXPECT_LE(page.height(), scroll->viewport()->height());
    // Integer division: with a viewport 600 high, the page must be taller than 540, so it fills
    // more than nine tenths of the room.
    EXPECT_GT(page.height(), scroll->viewport()->height() * 9 / 10) << "as large as the room allows";
}

TEST_F(LaptopScreen, LargerWindowsShrinkAndMoveIn) {
    QDialog fixed;
    // Fixed at 1400 × 900, larger than the screen, yet its frame must still end up inside.
    fixed.setFixedSize(1400, 900);
    fixed.move(200, 100);
    fixed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed));
    EXPECT_TRUE(screen.contains(fixed.frameGeometry()));

    QDialog small;
    small.resize(400, 300);
    // The dialog is placed partly off-screen, so it must be moved back in without being resized.
    small.move(1200, 600); // sticks out to the right and below
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    EXPECT_EQ(small.size(), QSize(400, 300)) << "a window that fits keeps its size";
    EXPECT_TRUE(screen.contains(small.frameGeometry()));
}

} // namespace
} // namespace dorvik
