/*
 * Builds what a plan binds besides its rows: the heading's filter line from the centre field and
 * the filter phrases, and the period and cost-centre variables. These functions share no state.
 */
#include "reporting/windows/reportplan.h"

#include "common/dateedit.h"

namespace dorvik::reporting {

QString filterLine(const ReportPlan& plan) {
    const QString& centre = plan.centre;
    // A comma in the field's text reads as several centres: "1,4" gives "střediska 1,4", "1" gives
    // "středisko 1", and an empty field gives "všechna střediska".
    QStringList parts{centre.isEmpty() ? QStringLiteral("všechna střediska")
                      : centre.contains(QLatin1Char(',')) ? QStringLiteral("střediska ") + centre
                                                           : QStringLiteral("středisko ") + centre};
    for (const QString& phrase : plan.filters)
        if (!phrase.isEmpty()) parts << phrase;
    return parts.join(QStringLiteral(", "));
}

ReportVariables periodVariables(const QDate& from, const QDate& to) {
    return {{QStringLiteral("oddata"), common::dateFieldText(from)}, {QStringLiteral("dodata"), common::dateFieldText(to)}};
}

ReportVariables costCentreVariable(const QString& centre) {
    return {{QStringLiteral("stredisko"), centre}};
}

} // namespace dorvik::reporting
