/*
 * Modal dialog that writes off the till lines of the context's cost centre that are not yet
 * written off, showing the progress. Button1Click disables both buttons and sets running_ for the
 * length of the run. It then calls odpisUctenky, which hands writeOff a callback that moves the
 * bar and processes screen events. While running_ is set, done refuses to close the dialog. When
 * the run returns, a message is shown and the dialog is accepted.
 */
#include "receipts/tfodpis.h"

#include "common/errordisplay.h"
#include "receipts/writeoff.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace dorvik::receipts {

TFodpis::TFodpis(const common::RegisterContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Fodpis"));
    setWindowTitle(QStringLiteral("Odpis účtenek"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Odepíše ze skladu položky účtenek střediska %1, které ještě nejsou odepsané.")
                                 .arg(context_.costCentre));
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    top->addWidget(label);

    suiProgressBar1 = new QProgressBar;
    suiProgressBar1->setObjectName(QStringLiteral("suiProgressBar1"));
    // The bar shows the percentage, for example "25 %".
    suiProgressBar1->setFormat(QStringLiteral("%p %"));
    suiProgressBar1->setTextVisible(true);
    // The bar stays hidden until a run starts.
    suiProgressBar1->hide();
    top->addWidget(suiProgressBar1);
    top->addStretch();

    Button1 = new QPushButton(QStringLiteral("&Odpis"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    suiButton1 = new QPushButton(QStringLiteral("Zpět"));
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(suiButton1);
    top->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, common::guard(this, &TFodpis::Button1Click));
    // "Zpět" rejects through done, which is refused during a run.
    connect(suiButton1, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 150);
}

void TFodpis::Button1Click() {
    {
        // The block ends before accept, so running_ is false again when accept reaches done;
        // inside the block, accept would be ignored. An exception leaving odpisUctenky skips the
        // message and accept, but running_ and the buttons are still restored.
        const QScopedValueRollback<bool> flag(running_, true);
        // The screen events let through between calls could otherwise start a second run
        // inside the first.
        Button1->setEnabled(false);
        suiButton1->setEnabled(false);
        // The buttons are enabled again on a normal return and on an exception alike.
        const auto enable = qScopeGuard([this] {
            Button1->setEnabled(true);
            suiButton1->setEnabled(true);
        });
        odpisUctenky();
    }
    message_.show(QStringLiteral("Odpis účtenek proveden."), common::MessageIcon::Information);
    accept();
}

void TFodpis::odpisUctenky() {
    // An empty range would show the busy animation instead of an empty bar.
    suiProgressBar1->setRange(0, 1);
    suiProgressBar1->setValue(0);
    suiProgressBar1->show();
    writeOff(context_.connection, context_.costCentre, [this](int line, int lines) {
        suiProgressBar1->setRange(0, lines);
        suiProgressBar1->setValue(line);
        QCoreApplication::processEvents();
    });
    // Lets the last bar value paint before the message appears.
    QCoreApplication::processEvents();
}

// accept, reject, Escape and the window's close button all end here, so none of them can end the
// dialog in the middle of a write-off.
void TFodpis::done(int result) {
    if (running_) return;
    QDialog::done(result);
}

} // namespace dorvik::receipts
