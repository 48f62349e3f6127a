/*
 * Sets up the address book window over the adresar table. addressBook supplies the table, list
 * query, grid columns and edit-button name to CopyEditWindow. The constructor then adds a "Zrušit"
 * list button and the panel fields, and finishPanel fixes their tab order. No address picker is
 * passed, so the panel has no "Nabídka". "Zrušit" deletes the current row directly from the master
 * table and reloads the list.
 */
#include "masterdata/tfadre.h"

#include "common/errordisplay.h"

#include <QLineEdit>
#include <QPushButton>

namespace dorvik::masterdata {
namespace {

CopyEditSetup addressBook() {
    CopyEditSetup s;
    s.objectName = QStringLiteral("Fadre");
    s.caption = QStringLiteral("Adresář partnerů");
    s.messageCaption = QStringLiteral("Příjem vnitro");
    // The last string gives a new row's seven values, one for each of the seven columns, in this
    // order.
    s.table = {QStringLiteral("adresar"), QStringLiteral("adr"), QString(),
               {QStringLiteral("id"), QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI"), QStringLiteral("SIDLO"),
                QStringLiteral("ULICECISLO"), QStringLiteral("PSC"), QStringLiteral("POSTA")},
               QStringLiteral("0,\"\",\"\",\"\",\"\",\"\",\"\"")};
    s.listQuery = QStringLiteral("select * from adresar order by nazevpodni");
    s.columns = {{QStringLiteral("ICO"), {}, 75, {}},        {QStringLiteral("NAZEVPODNI"), {}, 220, {}},
                 {QStringLiteral("SIDLO"), {}, 125, {}},     {QStringLiteral("ULICECISLO"), {}, 150, {}},
                 {QStringLiteral("PSC"), {}, 50, {}},        {QStringLiteral("POSTA"), {}, 115, {}},
                 {QStringLiteral("TELEFON"), {}, 95, {}},    {QStringLiteral("KOD_PLATCE"), {}, 100, {}}};
    s.editButtonName = QStringLiteral("Button3");
    s.dropScratchOnClose = true;
    return s;
}

} // namespace

TFadre::TFadre(db::Connection& connection, const QString& workstation, QWidget* parent)
    : CopyEditWindow(connection, workstation, addressBook(), nullptr, parent) {
    suiButton1 = addListButton(QStringLiteral("suiButton1"), QStringLiteral("Z&rušit"));
    connect(suiButton1, &QPushButton::clicked, this, common::guard(this, &TFadre::suiButton1Click));

    setFirstField(addTextField(QStringLiteral("EditICO"), QStringLiteral("&IČO"), QStringLiteral("ICO"), 0));
    addTextField(QStringLiteral("DBEdit8"), QStringLiteral("&Název"), QStringLiteral("NAZEVPODNI"), 1);
    addTextField(QStringLiteral("DBEdit10"), QStringLiteral("&Sídlo"), QStringLiteral("SIDLO"), 2);
    addTextField(QStringLiteral("DBEdit7"), QStringLiteral("&Ulice"), QStringLiteral("ULICECISLO"), 3);
    addTextField(QStringLiteral("DBEdit1"), QStringLiteral("PS&Č, Pošta"), QStringLiteral("PSC"), 4)->setMaximumWidth(70);
    // Having no label, this field joins PSC on row 4 and so carries its own accessible name.
    addTextField(QStringLiteral("DBEdit2"), QString(), QStringLiteral("POSTA"), 4)->setAccessibleName(QStringLiteral("Pošta"));
    addTextField(QStringLiteral("suiDBEdit1"), QStringLiteral("&DIČ"), QStringLiteral("KOD_PLATCE"), 0, 1);
    addTextField(QStringLiteral("suiDBEdit2"), QStringLiteral("&E-mail"), QStringLiteral("EMAILOBJ"), 1, 1);
    addNumberField(QStringLiteral("suiDBEdit3"), QStringLiteral("S&leva %"), QStringLiteral("SLEVA"), 2, 1)->setMaximumWidth(70);
    // Must come after the last added field: the tab order is built from the fields present at this
    // call.
    finishPanel();
    resize(1100, 600);
}

RowRefusal TFadre::beforeWrite() {
    // The IČO is checked first, so when both values fail only the IČO refusal is shown and the
    // edit opens at that field.
    if (RowRefusal r = checkIco(scratchValue(QStringLiteral("ICO")).toString()); r.refused()) return r;
    return checkDiscount(scratchValue(QStringLiteral("SLEVA")).toDouble());
}

void TFadre::suiButton1Click() {
    if (currentRow() < 0) return;
    if (!messages_.show(QStringLiteral("Opravdu zrušit adresu?"), common::MessageIcon::Question,
                        {QStringLiteral("Zrušit"), QStringLiteral("Ne")}))
        return;
    // Deletes straight from adresar by id, outside the scratch copy; the id is the current row's,
    // which the check above ensures exists.
    connection_.execute(QStringLiteral("delete from adresar where id = ") + QString::number(currentId()));
    loadList();
}

} // namespace dorvik::masterdata
