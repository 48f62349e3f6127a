/*
 * Sets up the orders window over zakazky, listed by partner name and then order number. It gets
 * the address picker and so a "Nabídka" button. The panel pairs order number with description, IČO
 * with name, and the two validity dates, one pair per row. A row is written only with a non-blank
 * order number and a valid IČO, checked in that order.
 */
#include "masterdata/tfzakazky.h"

#include "common/errordisplay.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace dorvik::masterdata {
namespace {

CopyEditSetup orders() {
    CopyEditSetup s;
    s.objectName = QStringLiteral("Fzakazky");
    s.caption = QStringLiteral("Seznam zakázek");
    s.messageCaption = s.caption;
    // A new order is valid from the start of today to its end (a changed day keeps the time of day).
    s.table = {QStringLiteral("zakazky"), QStringLiteral("zak"), QString(),
               {QStringLiteral("id"), QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI"), QStringLiteral("POPIS"),
                QStringLiteral("ZAKAZKA"), QStringLiteral("DATUMOD"), QStringLiteral("DATUMDO")},
               QStringLiteral("0,\"\",\"\",\"\",\"\",CURDATE(),TIMESTAMP(CURDATE(),\"23:59:59\")")};
    s.listQuery = QStringLiteral("select * from zakazky order by nazevpodni,zakazka");
    s.columns = {{QStringLiteral("ZAKAZKA"), {}, 100, {}},    {QStringLiteral("ICO"), {}, 80, {}},
                 {QStringLiteral("NAZEVPODNI"), {}, 210, {}}, {QStringLiteral("POPIS"), {}, 240, {}},
                 {QStringLiteral("DATUMOD"), {}, 125, {}},    {QStringLiteral("DATUMDO"), {}, 125, {}}};
    s.editButtonName = QStringLiteral("ButtonOpravit");
    s.doubleClickEdits = true;
    return s;
}

} // namespace

TFzakazky::TFzakazky(db::Connection& connection, const QString& workstation, pickers::TFnabadres& addresses,
                     QWidget* parent)
    : CopyEditWindow(connection, workstation, orders(), &addresses, parent) {
    // The order number is the first field, and because it is added first it also leads the tab
    // order.
    setFirstField(addTextField(QStringLiteral("DBEdit10"), QStringLiteral("Zakázka &č."), QStringLiteral("ZAKAZKA"), 0));
    addTextField(QStringLiteral("DBEdit7"), QStringLiteral("Popi&s"), QStringLiteral("POPIS"), 0, 1);
    addTextField(QStringLiteral("EditICO"), QStringLiteral("&IČO"), QStringLiteral("ICO"), 1);
    addTextField(QStringLiteral("DBEdit8"), QStringLiteral("Náz&ev"), QStringLiteral("NAZEVPODNI"), 1, 1);
    addDateField(QStringLiteral("DBDateEdit1"), QStringLiteral("Od &data"), QStringLiteral("DATUMOD"), 2);
    addDateField(QStringLiteral("DBDateEdit2"), QStringLiteral("Do d&ata"), QStringLiteral("DATUMDO"), 2, 1);
    finishPanel();
    resize(1040, 560);
}

RowRefusal TFzakazky::beforeWrite() {
    // An order number of spaces only is refused as well, because checkOrderNumber trims it.
    if (RowRefusal r = checkOrderNumber(scratchValue(QStringLiteral("ZAKAZKA")).toString()); r.refused()) return r;
    return checkIco(scratchValue(QStringLiteral("ICO")).toString());
}

} // namespace dorvik::masterdata
