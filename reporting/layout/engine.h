#pragma once

#include "reporting/layout/datasource.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/format/template.h"
#include "reporting/language/expression.h"


namespace dorvik::reporting {

// The one dataset name every template of the program addresses.
inline const QString DatasetName = QStringLiteral("frxDBDataset1");

// How an object prints whose expression cannot be read or evaluated (an unknown function or
// variable, a display format or band the engine does not know): empty, or, in the designer's
// preview, with its text as written. Either way it is named once in the notices.
enum class BrokenExpressions { Empty, AsWritten };

// A field the bound dataset lacks: the template does not fit the program's data, and the
// report does not print (the error names the field).
class MissingFieldError : public ExpressionError {
public:
    using ExpressionError::ExpressionError;
};

// Lays a template out over rows into pages. Bands break pages only at their
// boundaries; TotalPages# costs a second pass only when the template mentions it.
// Raises TemplateError for a template that cannot be prepared at all, MissingFieldError for
// a field the data lack.
PreparedReport prepareReport(const Template& report, const DataSource& data,
                             const QString& datasetName = DatasetName, BrokenExpressions broken = BrokenExpressions::Empty);

// An object of a band as the designer draws it: the text as written, nothing evaluated; a
// table as its cells. Empty for elements the engine does not draw.
QList<PreparedItem> designItems(const Node& object, const Node& band);

} // namespace dorvik::reporting
