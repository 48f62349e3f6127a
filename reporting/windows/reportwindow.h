#pragma once

#include "common/prompter.h"
#include "common/registercontext.h"
#include "db/connection.h"
#include "db/resultset.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/windows/reportrun.h"

#include <QDialog>
#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>

class QButtonGroup;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace dorvik::reporting {

// What sets one report window apart from the others that share ReportWindow.
struct ReportWindowSetup {
    QString objectName;        // "Fsest1"
    QString caption;           // "Sestavy sklad"
    QStringList dateLabels;    // one date field per label: DateEdit1, DateEdit2, ...
    QString stateSection;      // remembers the date fields' texts there; empty: nothing is remembered
    QString runCaption = QStringLiteral("OK"); // Button1
    QStringList closingDrops;  // scratch table suffixes dropped, in this order, whenever the window closes
    bool progressBar = true;   // false: a run of one select shows neither the bar nor "Generace sestavy"
};

// The report-window pattern: the cost-centre field under the register's rule, date fields
// that may be remembered in the state file, statements sent one at a time with the progress
// bar and the screen kept alive, the final select handed to the report runner, and the
// scratch tables dropped on closing. "OK" and "Zpět" do nothing while a run is under way:
// a second run would drop the tables the first is still filling.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(const common::RegisterContext& context, ReportWindowSetup setup, QWidget* parent = nullptr);

    ReportRunner& report() { return report_; }
    // The open final select (empty when none is open).
    const db::ResultSet& result() const { return result_; }
    bool running() const { return running_; }

    // The run behind Button1.
    virtual void Button1Click() = 0;
    void Button2Click();

    // Called after each step's statement; tests force a    // Called after each step's statement; tests force a failure into a run with it.
    std::function<void(const QString& sql)> afterStep;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    // Layout: a labelled field in the fields column, anything else below it.
    void addField(const QString& label, QWidget* field);
    void addControl(QWidget* control);
    // A titled group of radio buttons, ids 0.. in the order of the items, the first checked.
    QGroupBox* addRadioGroup(const char* name, const QString& title, const QStringList& items, QButtonGroup*& group);
    // Extra buttons go beside "OK" and "Zpět".
    void addButton(QPushButton* button);

    db::Connection& connection() { return context_.connection; }
    QString scratch(const QString& suffix) const;
    QDateEdit* dateField(int index) const { return dates_.at(index); }

    // Runs `body` as one run (ReportRun::run): Button1 and Button2 are inert meanwhile.
    void run(const std::function<void()>& body);
    void requireSameServer() const { steps_.requireSameServer(); }
    // Shows the bar at `position` (a negative one leaves it) and lets the window repaint.
    void showProgress(int position);
    // The statements before the final select, the bar moving with them.
    void runSteps(const QList<ReportStep>& steps);
    // Opens the plan's final select as the window's result: the bar at 100 and "Generace sestavy".
    const db::ResultSet& openResult(const ReportPlan& plan);
    // Binds the result to the plan's template, variables and filter line and shows the report.
    void handOff(const ReportPlan& plan);
    // The whole plan: its steps, its final select and the report.
    void runPlan(const ReportPlan& plan);
    // Hides the bar and the label and releases the result.
    void endRun();

    common::RegisterContext context_;
    common::MessageBox reportMessage_;
    QLineEdit* suiEdit2;
    QPushButton* Button1;
    QPushButton* Button2;
    QProgressBar* suiProgressBar1;
    QLabel* Label5;

private:
    // A from-date after the to-date is refused with a message: it would print an empty report.
    bool periodInOrder();
    void restoreDates();
    void saveDates();
    void dropScratchTables();

    ReportWindowSetup setup_;
    QList<QDateEdit*> dates_;
    QFormLayout* fields_;
    QVBoxLayout* controls_;
    QLayout* buttons_;
    ReportRunner report_;
    ReportRun steps_;
    db::ResultSet result_;
    bool running_ = false;
    bool shown_ = false;
};

} // namespace dorvik::reporting
