/*
 * Tests that template parts reading a dataset the program does not supply are skipped and named,
 * while the rest of the band prints. prepare builds a template from band XML and prepares it
 * against one query result. frxDBDataset1 reads from that query; frxDBDataset2 has nothing behind
 * it. The preview window shows the collected notices in its Stav label.
 */
#include "reportfixture.h"

#include "reporting/previewwindow.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

using test::pageTexts;
using test::templateXml;

class ForeignTemplates : public test::DbTest {
protected:
    // The query result is the only data given, so any other dataset name has nothing behind it.
    PreparedReport prepare(const QString& bands, const QString& sql) { return prepareReport(parseTemplate(templateXml(bands)), query(sql)); }
};

TEST_F(ForeignTemplates, WhatReadsADatasetTheProgramLacksPrintsNothingAndIsNamed) {
    // Radky runs over the two query rows. Cizi reads frxDBDataset2 in its text and Pole through
    // DataField, while Popis only names the dataset and has fixed text. The whole Sklady band is
    // on frxDBDataset2.
    const PreparedReport r = prepare(
        "<TfrxMasterData Name=\"Radky\" Top=\"100\" Height=\"20\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\">"
        "<TfrxMemoView Name=\"Cislo\" Width=\"100\" Height=\"20\" Text=\"r[frxDBDataset1.&quot;N&quot;]\"/>"
        "<TfrxMemoView Name=\"Cizi\" Left=\"100\" Width=\"100\" Height=\"20\" Text=\"sklad [frxDBDataset2.&quot;SKLAD&quot;]\"/>"
        "<TfrxMemoView Name=\"Pole\" Left=\"200\" Width=\"100\" Height=\"20\" DataSet=\"frxDBDataset2\" DataField=\"SKLAD\"/>"
        "<TfrxMemoView Name=\"Popis\" Left=\"300\" Width=\"100\" Height=\"20\" DataSet=\"frxDBDataset2\" Text=\"pevný\"/>"
        "</TfrxMasterData>"
        "<TfrxMasterData Name=\"Sklady\" Top=\"200\" Height=\"20\" DataSetName=\"frxDBDataset2\">"
        "<TfrxMemoView Width=\"100\" Height=\"20\" Text=\"sklad\"/></TfrxMasterData>",
        "select 1 as N union all select 2");
    ASSERT_EQ(r.pages.size(), 1);
    QStringList printed = pageTexts(r.pages[0]);
    // Blank texts are dropped before comparing, leaving only what actually printed.
    printed.removeAll(QString());
    EXPECT_EQ(printed, QStringList({"r1", "pevný", "r2", "pevný"}));
    // Each skipped object or band is named once, not once per row, although Radky prints twice.
    EXPECT_EQ(r.notices, QStringList({"Pole se netiskne: datová sada frxDBDataset2 není k dispozici",
                                      "Sklady se netiskne: datová sada frxDBDataset2 není k dispozici",
                                      "Cizi se netiskne: datová sada frxDBDataset2 není k dispozici"}));
    const PreviewWindow preview(r);
    // The status label joins the notices with "; ", starting with the first two.
    EXPECT_TRUE(preview.findChild<QLabel*>("Stav")->text().startsWith("Pole se netiskne: datová sada frxDBDataset2 není k dispozici; Sklady"));
}

} // namespace
} // namespace dorvik::reporting
