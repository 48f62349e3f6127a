#pragma once

#include "reporting/layout/datasource.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/format/template.h"


namespace dorvik::reporting {

// The one dataset name every template of the program addresses.
inline const QString DatasetName = QStringLiteral("frxDBDataset1");

// Lays a template out over rows into pages. Bands break pages only at their
// boundaries; TotalPages# costs a second pass only when the template mentions it.
// Raises ExpressionError or TemplateError for a template the data does not fit.
PreparedReport prepareReport(const Template& report, const DataSource& data,
                             const QString& datasetName = DatasetName);

// An object of a band as the designer draws it: the text as written, nothing evaluated; a
// table as its cells. Empty for elements the engine does not draw.
QList<PreparedItem> designItems(const Node& object, const Node& band);

} // namespace dorvik::reporting
