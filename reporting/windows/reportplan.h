#pragma once

#include "reporting/windows/reportstep.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace dorvik::reporting {

using ReportVariables = QList<QPair<QString, QString>>;

// Everything one run of a report sends and prints, made from the inputs of its window: the
// window and the command line run the same plan.
struct ReportPlan {
    QList<ReportStep> steps; // before the final select
    QString select;          // the final select
    QString trace;           // the trace file the select is left in first ("a.txt"); empty: none
    QString templateName;    // in fr3/
    ReportVariables variables;
    QString centre;          // the cost-centre field's text: empty for every cost centre
    QStringList filters;     // phrases naming what else narrows the report; empty ones narrow nothing
};

// The heading's filter line (filtr): the cost centre(s), then every filter that narrows the report.
QString filterLine(const ReportPlan& plan);
// oddata and dodata: the period as the date fields show it.
ReportVariables periodVariables(const QDate& from, const QDate& to);
// stredisko: the cost-centre field's text, empty for every cost centre.
ReportVariables costCentreVariable(const QString& centre);

} // namespace dorvik::reporting
