#include "reporting/windows/reportrun.h"

#include "common/tracefile.h"
#include "db/conflict.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/windows/reportsession.h"
#include "reporting/windows/resultsetdata.h"

namespace dorvik::reporting {

void ReportRun::run(const std::function<void()>& body) {
    const ReportSession session(connection_);
    // A step the server ends to settle a conflict may have written part of its rows into a
    // scratch table (MyISAM keeps them): sent again, it would count them twice. The run
    // begins again from its first step instead, which makes its tables anew.
    db::retryConflicts([&] {
        server_.reset();
        body();
    });
}

void ReportRun::requireSameServer() const {
    if (server_) server_->require();
}

void ReportRun::step(const QString& sql, int position) {
    connection_.execute(sql);
    if (afterStep) afterStep(sql);
    // The run's tables are on the server of its first statement; opened again on another
    // server since, the earlier ones are not there.
    if (!server_) server_.emplace(connection_);
    requireSameServer();
    if (progress) progress(position);
}

void ReportRun::runSteps(const QList<ReportStep>& steps) {
    for (const ReportStep& s : steps) {
        if (!s.sql.isEmpty()) step(s.sql, s.position);
        else if (progress) progress(s.position);
    }
}

db::ResultSet ReportRun::open(const QString& sql) {
    db::ResultSet rows = connection_.query(sql);
    requireSameServer();
    if (progress) progress(100);
    return rows;
}

db::ResultSet ReportRun::openPlan(const ReportPlan& plan) {
    if (!plan.trace.isEmpty()) common::writeTrace(plan.trace, plan.select);
    return open(plan.select);
}

db::ResultSet ReportRun::runPlan(const ReportPlan& plan) {
    runSteps(plan.steps);
    return openPlan(plan);
}

void bindPlan(ReportRunner& runner, const ReportPlan& plan, const db::ResultSet& rows) {
    runner.loadTemplate(QStringLiteral("fr3/") + plan.templateName);
    runner.setDataset(reportData(rows));
    for (const auto& [name, text] : plan.variables) runner.setVariable(name, text);
    runner.setVariable(QStringLiteral("filtr"), filterLine(plan));
}

} // namespace dorvik::reporting
