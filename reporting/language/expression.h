#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace dorvik::reporting {

class ExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of the expression language; NULL prints as empty.
struct Value {
    enum class Kind { Null, Number, Text, Bool, Date };
    Kind kind = Kind::Null;
    double number = 0;
    QString text;
    QDateTime date;

    static Value ofNumber(double v) { Value r; r.kind = Kind::Number; r.number = v; return r; }
    static Value ofText(QString v) { Value r; r.kind = Kind::Text; r.text = std::move(v); return r; }
    static Value ofBool(bool v) { Value r; r.kind = Kind::Bool; r.number = v ? 1 : 0; return r; }
    static Value ofDate(QDateTime v) { Value r; r.kind = Kind::Date; r.date = std::move(v); return r; }

    bool isNull() const { return kind == Kind::Null; }
    double toNumber() const;
    bool toBool() const;
    // The text a memo shows without a display format.
    QString toText() const;
    // A date-time as Delphi's TDateTime reads one: a date, a day number with the time as its
    // fraction, or a text in the Czech or ISO form; invalid when it is none of these.
    QDateTime toDateTime() const;
};

// Day 0 of Delphi's TDateTime; a time of day alone lies on it.
inline const QDate DelphiEpoch{1899, 12, 30};

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr {
    enum class Type { Literal, Field, Variable, Call, Unary, Binary, Aggregate, Array, Slot };
    Type type = Type::Literal;
    Value literal;
    QString name;     // field, variable, function, operator or aggregate function (upper case)
    QString written;  // of a call: the function's name as the template spells it, for messages
    QString dataset;  // of a field
    QString band;     // of an aggregate
    int flags = 0;    // of an aggregate: 1 counts invisible bands, 2 keeps a running total
    int slot = -1;    // of a slot: a name its parser resolved to a number of its own
    QList<ExprPtr> args;
};

// What an expression reads from the report being prepared.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value field(const QString& dataset, const QString& field) = 0;
    // Report variables and the system ones (Page#, TotalPages#, Line#, Date, Time ...).
    virtual Value variable(const QString& name) = 0;
    virtual Value aggregate(const Expr& node) = 0;
    // A slot: only contexts of parsers that make slots (a template's script) have them.
    virtual Value slot(int) { return {}; }
    // A function the report defines itself (in its script), for a Call; none when it has none of the name.
    virtual std::optional<Value> call(const Expr& /*call*/, const QList<Value>& /*args*/) { return std::nullopt; }
    // A remark for the preview's status line: what a function left out of the report and why.
    virtual void notice(const QString&) {}
};

// For the operations on whole numbers: a value beyond 64 bits (or none at all) is refused
// with ExpressionError instead of being cast into nonsense.
qint64 wholeNumber(double v);

// A function templates call by name: how many arguments it takes and what it makes of their
// values; through the context it may leave the report a notice.
struct ReportFunction {
    int minArgs = 0, maxArgs = 0;
    std::function<Value(const QList<Value>& args, EvalContext& context)> run;
};
// Makes the function callable from every template under its name (without regard to case);
// the built-in functions are there from the start.
void registerFunction(const QString& name, ReportFunction function);

ExprPtr parseExpression(const QString& text);
Value evaluate(const Expr& e, EvalContext& context);
// Whether a Call of this (upper-case) name has a function to run.
bool isFunction(const QString& name);

// Walks an expression tree.
bool mentionsTotalPages(const Expr& e);
void collectAggregates(const ExprPtr& e, QList<ExprPtr>& out);

// A memo text split into literal runs and [expressions], each with an optional inline
// format tag (#n..., #d...). Brackets inside quoted strings do not count.
struct TextPart {
    QString literal;
    ExprPtr expression;     // null for a literal run
    QChar formatKind;       // 'n', 'd', 'b' or null
    QString format;
};
QList<TextPart> splitMemoText(const QString& text);

// Delphi's Format for one argument list, with the Czech decimal comma and space grouping.
QString delphiFormat(const QString& format, const QList<Value>& args);
// A value through a display format: 'n' a number format (Delphi Format "%2.2n" or a
// FormatFloat pattern "# ##0.00"), 'd' a FormatDateTime pattern, 'b' "False,True" words.
// Values of another kind show as they are.
QString formatValue(const Value& value, QChar kind, const QString& format);
// Delphi's FormatDateTime patterns (dd.mm.yyyy, hh:nn:ss ...).
QString delphiFormatDateTime(const QString& format, const QDateTime& value);

} // namespace dorvik::reporting
