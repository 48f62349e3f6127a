#pragma once

#include "reporting/windows/reportplan.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dorvik::reports {

using reporting::ReportStep;

enum class InventorySort { Code = 0, Name = 1, GroupCode = 2, GroupName = 3 };

// The inputs of one inventory run, as the window's fields hold them.
struct InventoryRequest {
    QString workstation;
    QString centre; // always a condition: empty selects the rows with an empty cost centre
    QString group;  // empty: every group, counted items only
    InventorySort sort = InventorySort::Code;
    // The terminal's table has the key id; without it a counting row is known by what the
    // terminal promises: cost centre, item and capture time.
    bool countsHaveId = true;
};


// An archived count: its stamp as the archive stores it ("yyyy-mm-dd", "hh:mm").
struct ArchiveStamp {
    QString datum;
    QString cas;
};

// Evaluates the counts in sklinv into tmp<PC>sest1 and records in tmp<PC>sest3 which
// sklinv rows it took in, so archiving removes exactly those.
QList<ReportStep> inventoryEvaluationSteps(const InventoryRequest& request);
// Copies one archived count of the cost centre into tmp<PC>sest1.
QList<ReportStep> inventoryArchiveSteps(const InventoryRequest& request, const ArchiveStamp& stamp);
QString inventoryFinalSelect(const InventoryRequest& request);
// The template file in fr3/.
QString inventoryTemplate(InventorySort sort);

// One batch from START TRANSACTION to COMMIT: the last evaluation's result stamped and
// archived, and the counting rows it took in removed, all or nothing.
QStringList inventoryArchiving(const QString& workstation, bool countsHaveId);
// What the archiving stored: per cost centre its stamp and number of items.
QString inventoryArchivedSummary(const QString& workstation);

// Weekday names of the archive list in Czech (stays in force on the connection).
QString inventoryTimeNames();
// The cost centre's archived counts, newest first: DATUM, CAS and the text DCCZ.
QString inventoryArchiveList(const QString& centre);

// The items of " Třídit ", in their order.
QStringList inventorySortItems();
// The scratch table suffixes a run makes.
QStringList inventoryScratchSuffixes();
// A whole run: the evaluation of the counts, or the archived count `archived`.
reporting::ReportPlan inventoryPlan(const InventoryRequest& request, const std::optional<ArchiveStamp>& archived = std::nullopt);

} // namespace dorvik::reports
