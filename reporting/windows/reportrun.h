#pragma once

#include "db/connection.h"
#include "db/resultset.h"
#include "reporting/windows/reportplan.h"

#include <functional>
#include <optional>

namespace dorvik::reporting {

class ReportRunner;

// The statements of one report run, sent one at a time on one connection and all on the
// server of the first; what shows the progress (a window's bar, a terminal's line) is the caller's.
class ReportRun {
public:
    explicit ReportRun(db::Connection& connection) : connection_(connection) {}

    // After each step and the final select, with the position the progress stands at (negative: where it is).
    std::function<void(int position)> progress;
    // After each step's statement; tests force a failure into a run with it.
    std::function<void(const QString& sql)> afterStep;

    // Runs `body` as one run in a ReportSession; a conflict (deadlock) in a step runs the body
    // again from its start; other errors propagate.
    void run(const std::function<void()>& body);
    // Raises db::ServerChanged when the connection was opened again on another server since
    // the run's first step: the run's scratch tables are not there (a cluster's other node).
    void requireSameServer() const;
    // One statement, then the progress at `position`.
    void step(const QString& sql, int position);
    // The steps in order, each as step() (an empty statement only moves the progress).
    void runSteps(const QList<ReportStep>& steps);
    // The final select, the progress at 100.
    db::ResultSet open(const QString& sql);
    // The plan's final select, left in its trace file first.
    db::ResultSet openPlan(const ReportPlan& plan);
    // The plan's steps and its final select.
    db::ResultSet runPlan(const ReportPlan& plan);

private:
    db::Connection& connection_;
    std::optional<db::SameServer> server_;
};

// Loads the plan's template into `runner` and binds `rows`, the variables and the filter line.
void bindPlan(ReportRunner& runner, const ReportPlan& plan, const db::ResultSet& rows);

} // namespace dorvik::reporting
