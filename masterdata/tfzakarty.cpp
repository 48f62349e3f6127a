/*
 * Sets up the loyalty-card window over zakarty. It gets the address picker and so a "Nabídka"
 * button, and it adds a "Tisk" list button. Written rows are checked for the discount and then the
 * IČO. After a new card is inserted, numberCard runs inside the write's transaction with the
 * stored scratch row and the card's new id.
 */
#include "masterdata/tfzakarty.h"

#include "common/errordisplay.h"
#include "reporting/windows/resultsetdata.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace dorvik::masterdata {
namespace {

CopyEditSetup cards() {
    CopyEditSetup s;
    s.objectName = QStringLiteral("Fzakarty");
    s.caption = QStringLiteral("Seznam zákaznických karet");
    s.messageCaption = s.caption;
    // The last string gives a new card's six values in column order: DATUMZAL comes from the
    // server's NOW() and PLATI starts as "A".
    s.table = {QStringLiteral("zakarty"), QStringLiteral("zka"), QStringLiteral(" ENGINE=MyISAM"),
               {QStringLiteral("id"), QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI"), QStringLiteral("SLEVA"),
                QStringLiteral("DATUMZAL"), QStringLiteral("PLATI")},
               QStringLiteral("0,\"\",\"\",0,NOW(),\"A\"")};
    s.listQuery = QStringLiteral("select * from zakarty order by nazevpodni");
    s.columns = {{QStringLiteral("CISLOKARTY"), {}, 90, {}}, {QStringLiteral("PLATI"), {}, 45, {}},
                 {QStringLiteral("ICO"), {}, 80, {}},        {QStringLiteral("NAZEVPODNI"), {}, 230, {}},
                 {QStringLiteral("DATUMZAL"), {}, 140, {}},  {QStringLiteral("SLEVA"), {}, 55, {}},
                 {QStringLiteral("SUMAKC"), {}, 90, {}}};
    // The card table of some shops has no amount total.
    s.optionalColumns = {QStringLiteral("SUMAKC")};
    s.editButtonName = QStringLiteral("ButtonOpravit");
    s.doubleClickEdits = true;
    return s;
}

} // namespace

TFzakarty::TFzakarty(db::Connection& connection, const QString& workstation, pickers::TFnabadres& addresses,
                     QWidget* parent)
    : CopyEditWindow(connection, workstation, cards(), &addresses, parent), report_(this) {
    suiButton1 = addListButton(QStringLiteral("suiButton1"), QStringLiteral("T&isk"));
    connect(suiButton1, &QPushButton::clicked, this, common::guard(this, &TFzakarty::suiButton1Click));

    addTextField(QStringLiteral("EditICO"), QStringLiteral("I&ČO"), QStringLiteral("ICO"), 0);
    addTextField(QStringLiteral("DBEdit8"), QStringLiteral("Náz&ev"), QStringLiteral("NAZEVPODNI"), 1);
    QLineEdit* discount = addNumberField(QStringLiteral("DBEdit10"), QStringLiteral("S&leva %"), QStringLiteral("SLEVA"), 0, 1);
    discount->setMaximumWidth(70);
    // The discount field takes the initial focus even though IČO and name come before it in tab
    // order.
    setFirstField(discount);
    // PLATI can only be chosen as A or N, matching a new card's "A".
    addChoiceField(QStringLiteral("suiDBComboBox1"), QStringLiteral("Pl&atí"), QStringLiteral("PLATI"),
                   {QStringLiteral("A"), QStringLiteral("N")}, 1, 1)
        ->setMaximumWidth(70);
    // The number is given when the card is written, never typed.
    addTextField(QStringLiteral("suiDBEdit1"), QStringLiteral("Číslo &karty"), QStringLiteral("CISLOKARTY"), 2)->setReadOnly(true);
    finishPanel();
    resize(880, 560);
}

// Whatever numberCard returns is the refusal: a non-empty text is shown and rolls the insert back.
QString TFzakarty::afterInsert(const db::ResultSet& scratchRow, qint64 id) { return numberCard(connection_, scratchRow, id); }

RowRefusal TFzakarty::beforeWrite() {
    // Here the discount is checked before the IČO, so with both wrong the discount refusal wins.
    if (RowRefusal r = checkDiscount(scratchValue(QStringLiteral("SLEVA")).toDouble()); r.refused()) return r;
    return checkIco(scratchValue(QStringLiteral("ICO")).toString());
}

void TFzakarty::suiButton1Click() {
    if (currentRow() < 0) return;
    // Prints only the selected card, read again from zakarty by its id rather than taken from the
    // list.
    report_.setDataset(reporting::reportData(connection_.query(QStringLiteral(" select * from zakarty\n where id = ") + QString::number(currentId()))));
    report_.loadTemplate(QStringLiteral("fr3/zka1.fr3"));
    report_.show();
    // The dataset is reset to empty once show returns.
    report_.setDataset({});
}

} // namespace dorvik::masterdata
