/*
 * Builds the dialog shared by the report windows: date fields, the cost-centre field, the progress
 * bar with its label, and the OK and Zpět buttons, to which subclasses add controls and
 * Button1Click. A run goes through the ReportRun steps_, whose progress callback moves the bar and
 * pumps events so the window repaints. The running flag keeps the buttons and closing inert for
 * the run's length. On the first show the dates come back from the state file; on closing they are
 * saved and the scratch tables dropped.
 */
#include "reporting/windows/reportwindow.h"

#include "common/dateedit.h"
#include "common/errordisplay.h"
#include "common/formstorage.h"
#include "db/connection.h"
#include "db/scratchtable.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace dorvik::reporting {

namespace {

// Clears the running flag however the run ends.
class RunFlag {
public:
    explicit RunFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunFlag() { flag_ = false; }
    RunFlag(const RunFlag&) = delete;
    RunFlag& operator=(const RunFlag&) = delete;

private:
    bool& flag_;
};

QString dateKey(int index) {
    // The keys count from 1, as the field names do: index 0 reads and writes DateEdit1_Text.
    return QStringLiteral("DateEdit%1_Text").arg(index + 1);
}

} // namespace

ReportWindow::ReportWindow(const common::RegisterContext& context, ReportWindowSetup setup, QWidget* parent)
    : QDialog(parent), context_(context), reportMessage_(setup.caption), setup_(std::move(setup)), report_(this),
      steps_(context.connection) {
    // The run's progress reaches the bar through showProgress. afterStep is read at each step, so
    // a test can set it after construction.
    steps_.progress = [this](int position) { showProgress(position); };
    steps_.afterStep = [this](const QString& sql) {
        if (afterStep) afterStep(sql);
    };
    setObjectName(setup_.objectName);
    setWindowTitle(setup_.caption);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    // The window fits its content, and shrinks back when the progress bar hides.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QHBoxLayout;
    top->addLayout(body);
    fields_ = new QFormLayout;
    body->addLayout(fields_);
    controls_ = new QVBoxLayout;
    body->addLayout(controls_, 1);
    fields_->setAlignment(Qt::AlignTop);

    for (int i = 0; i < setup_.dateLabels.size(); ++i) {
        auto* date = new common::DateEdit(QStringLiteral("DateEdit%1").arg(i + 1));
        dates_ << date;
        addField(setup_.dateLabels[i], date);
    }
    suiEdit2 = new QLineEdit;
    suiEdit2->setObjectName(QStringLiteral("suiEdit2"));
    suiEdit2->setMaxLength(10);
    addField(QStringLiteral("&Středisko"), suiEdit2);
    // Outside centrum mode a workstation reports its own cost centre only.
    if (!context_.centrumMode) {
        suiEdit2->setText(context_.costCentre);
        suiEdit2->setReadOnly(true);
    }

    suiProgressBar1 = new QProgressBar;
    suiProgressBar1->setObjectName(QStringLiteral("suiProgressBar1"));
    suiProgressBar1->setRange(0, 100);
    Label5 = new QLabel(QStringLiteral("Generace sestavy"));
    Label5->setObjectName(QStringLiteral("Label5"));
    // The bar and the label keep their place while hidden: a run neither grows the window nor moves its buttons.
    for (QWidget* w : {static_cast<QWidget*>(suiProgressBar1), static_cast<QWidget*>(Label5)}) {
        QSizePolicy policy = w->sizePolicy();
        // Only a window with a bar keeps the room reserved; without one, the hidden bar and label
        // take no space.
        policy.setRetainSizeWhenHidden(setup_.progressBar);
        w->setSizePolicy(policy);
        w->hide();
    }
    top->addWidget(suiProgressBar1);
    top->addWidget(Label5);

    Button1 = new QPushButton(setup_.runCaption);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Zpět"));
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons_ = buttons;
    top->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] {
        // A click during a run, or with the period out of order, goes no further; Button1Click
        // runs inside common::guarded.
        if (!running_ && periodInOrder()) common::guarded([this] { Button1Click(); });
    });
    connect(Button2, &QPushButton::clicked, this, common::guard(this, &ReportWindow::Button2Click));
}

void ReportWindow::addField(const QString& label, QWidget* field) {
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    fields_->addRow(caption, field);
}

bool ReportWindow::periodInOrder() {
    // Fewer than two date fields, or equal dates, pass: a one-day period is in order.
    if (dates_.size() < 2 || dates_[0]->date() <= dates_[1]->date()) return true;
    reportMessage_.show(QStringLiteral("Začátek období %1 je až po jeho konci %2. Opravte data.").arg(dates_[0]->text(), dates_[1]->text()),
                        common::MessageIcon::Stop);
    dates_[0]->setFocus();
    return false;
}

void ReportWindow::addControl(QWidget* control) {
    controls_->addWidget(control);
}

QGroupBox* ReportWindow::addRadioGroup(const char* name, const QString& title, const QStringList& items, QButtonGroup*& group) {
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // The first item, id 0, starts checked, so `items` must not be empty.
    group->button(0)->setChecked(true);
    addControl(box);
    return box;
}

void ReportWindow::addButton(QPushButton* button) {
    // Each extra button goes in just before Zpět, after OK and any extras added earlier: with the
    // stretch, OK and Zpět present, the first goes in at index 2.
    static_cast<QHBoxLayout*>(buttons_)->insertWidget(buttons_->count() - 1, button);
}

void ReportWindow::Button2Click() {
    close();
}

QString ReportWindow::scratch(const QString& suffix) const {
    return db::scratchTable(context_.workstation(), suffix);
}

void ReportWindow::run(const std::function<void()>& body) {
    // running_ is set for the run's length; done() and Button1's handler both check it.
    RunFlag flag(running_);
    try {
        steps_.run(body);
    } catch (...) {
        // A refused run leaves no bar standing at its last step.
        endRun();
        throw;
    }
}

void ReportWindow::showProgress(int position) {
    if (setup_.progressBar) {
        suiProgressBar1->show();
        // processEvents runs even without a bar, so the window keeps answering between statements;
        // clicks made meanwhile meet running_.
        if (position >= 0) suiProgressBar1->setValue(position);
    }
    QCoreApplication::processEvents();
}

void ReportWindow::runSteps(const QList<ReportStep>& steps) {
    steps_.runSteps(steps);
}

const db::ResultSet& ReportWindow::openResult(const ReportPlan& plan) {
    // The old result is released before the new select runs, so two results are never held at
    // once.
    result_ = db::ResultSet();
    result_ = steps_.openPlan(plan);
    if (setup_.progressBar) Label5->show();
    QCoreApplication::processEvents();
    return result_;
}

void ReportWindow::handOff(const ReportPlan& plan) {
    bindPlan(report_, plan, result_);
    report_.show();
}

void ReportWindow::runPlan(const ReportPlan& plan) {
    runSteps(plan.steps);
    openResult(plan);
    handOff(plan);
}

void ReportWindow::endRun() {
    // The runner gives up its share of the rows as well as the window's.
    report_.setDataset({});
    result_ = db::ResultSet();
    suiProgressBar1->reset();
    suiProgressBar1->hide();
    Label5->hide();
}

void ReportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Dates are restored on the first show only, not each time the dialog is shown again.
    if (shown_) return;
    shown_ = true;
    restoreDates();
}

void ReportWindow::done(int result) {
    // Closing is refused during a run: dropping the scratch tables would pull them from under it.
    if (running_) return;
    saveDates();
    // The dates are saved first, so a drop that fails does not lose them.
    common::guarded([this] { dropScratchTables(); });
    QDialog::done(result);
}

void ReportWindow::restoreDates() {
    if (setup_.stateSection.isEmpty()) return;
    const common::FormStorage state;
    for (int i = 0; i < dates_.size(); ++i) {
        // The stored text is parsed in the field's own display format. A missing key falls back to
        // the field's current text, and text that does not parse leaves the field as it is.
        const QDate date = QDate::fromString(state.readString(setup_.stateSection, dateKey(i), dates_[i]->text()),
                                             dates_[i]->displayFormat());
        if (date.isValid()) dates_[i]->setDate(date);
    }
}

void ReportWindow::saveDates() {
    if (setup_.stateSection.isEmpty()) return;
    common::FormStorage state;
    for (int i = 0; i < dates_.size(); ++i) state.write(setup_.stateSection, dateKey(i), dates_[i]->text());
}

void ReportWindow::dropScratchTables() {
    for (const QString& suffix : setup_.closingDrops)
        context_.connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + scratch(suffix));
}

} // namespace dorvik::reporting
