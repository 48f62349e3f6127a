/*
 * Evaluates parsed report expressions and formats their results in the style of Delphi's
 * formatting routines. Value converts between its kinds, turning a non-numeric text into an
 * ExpressionError and a date into a day count. evaluate walks the Expr tree: fields, variables,
 * aggregates and slots come from the EvalContext, and calls go through call(). call() handles a
 * few forms inline, looks up the shared function registry next, and falls back to the context
 * last. splitMemoText cuts a memo's text into literal pieces and bracketed expressions with
 * optional format tags, which formatValue later applies.
 */
#include "reporting/language/expression.h"

#include "text/displayformat.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace dorvik::reporting {

// Truncates toward zero, so -3.7 gives -3. A NaN, an infinity or a magnitude of 9.2e18 or more
// throws first, so the cast into qint64 stays in range.
qint64 wholeNumber(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        throw ExpressionError(QStringLiteral("Číslo %1 je mimo rozsah celých čísel").arg(v).toStdString());
    return qint64(std::trunc(v));
}

// Null reads as 0, and Number and Bool read their stored number. Text is trimmed and its commas
// become dots, so "12,5" gives 12.5. Blank text gives 0, and any other unparsable text throws.
double Value::toNumber() const {
    switch (kind) {
    case Kind::Null: return 0;
    case Kind::Number: case Kind::Bool: return number;
    case Kind::Date: // days since 30.12.1899, the time as the fraction; no time zone in between
        // With the epoch of the comment above, 31.12.1899 12:00 gives 1 + 0.5 = 1.5. An invalid
        // date counts as 0.
        return date.isValid() ? double(DelphiEpoch.daysTo(date.date())) + date.time().msecsSinceStartOfDay() / 86400000.0 : 0;
    case Kind::Text: {
        bool ok = false;
        const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok && !text.trimmed().isEmpty())
            throw ExpressionError(QStringLiteral("'%1' není platné číslo").arg(text).toStdString());
        return ok ? v : 0;
    }
    }
    return 0;
}

// Text is true only when it equals "True" in any case, so the text "1" is false. Other kinds are
// true when their number is non-zero, and Null is always false.
bool Value::toBool() const {
    if (kind == Kind::Text) return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return kind != Kind::Null && toNumber() != 0;
}

QString Value::toText() const {
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Number: return text::generalDecimal(number);
    case Kind::Bool: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date: // a time of day alone (Time, EncodeTime) shows without its zero date
        // Only a non-midnight time on the epoch day drops the date. The epoch at midnight still
        // prints as a full date.
        if (date.date() == DelphiEpoch && date.time() != QTime(0, 0)) return date.time().toString(QStringLiteral("hh:mm:ss"));
        return text::formatDateTime(date);
    case Kind::Text: return text;
    }
    return {};
}

// Converts any kind to a QDateTime. An invalid result means the value is no date, and callers test
// isValid rather than catching errors.
QDateTime Value::toDateTime() const {
    switch (kind) {
    case Kind::Date: return date;
    case Kind::Number: case Kind::Bool: {
        // A non-finite number, or one beyond ±3e6 days, gives an invalid QDateTime instead of an
        // error.
        if (!std::isfinite(number) || std::fabs(number) > 3e6) return {};
        const double days = std::trunc(number);
        // The fraction is taken without its sign, so -1.25 becomes the epoch minus one day at
        // 06:00. It is capped one millisecond short of a day, so rounding never rolls into the
        // next day.
        const int msecs = int(std::llround(std::fabs(number - days) * 86400000.0));
        return QDateTime(DelphiEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(std::min(msecs, 86399999));
    }
    case Kind::Text: {
        const QString t = text.trimmed();
        // Text must match one whole pattern exactly. Day-first dotted forms are tried before ISO
        // forms, and text that matches none gives an invalid date.
        for (const char* pattern : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime d = QDateTime::fromString(t, QLatin1String(pattern));
            if (d.isValid()) return d;
        }
        return {};
    }
    case Kind::Null: return {};
    }
    return {};
}

namespace {

// Carries the message as a std::string inside ExpressionError. Every error in this file leaves
// through here or through the same exception type.
[[noreturn]] void fail(const QString& message) { throw ExpressionError(message.toStdString()); }


// Clamps to ±1000000 after wholeNumber's checks, so later int uses such as QDate parts, mid() and
// addMonths() get bounded values. A NaN argument still throws.
int smallWhole(double v) { return int(std::clamp<qint64>(wholeNumber(v), -1000000, 1000000)); }

// Returns a negative, zero or positive result. When exactly one side is Text and the other a
// Number, neither null, it compares numerically, so '10' > 9. In that case a non-numeric text
// throws through toNumber. Otherwise any Text side compares the text forms, and with no Text side
// dates compare by day count.
int compareValues(const Value& a, const Value& b) {
    if (a.kind == Value::Kind::Text || b.kind == Value::Kind::Text) {
        if (a.kind != b.kind && !a.isNull() && !b.isNull() && (a.kind == Value::Kind::Number || b.kind == Value::Kind::Number)) {
            const double x = a.toNumber(), y = b.toNumber();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a.toText().compare(b.toText());
    }
    const double x = a.toNumber(), y = b.toNumber();
    return x < y ? -1 : x > y ? 1 : 0;
}


// Delphi's FormatFloat: up to three sections "positive;negative;zero". The negative section
// shows the value without its sign; an empty section gives way to the positive one.
QString formatFloat(const QString& pattern, double value) {
    // Picks a section by the value's sign. The pattern "0.00;(0.00);-" with -3 formats 3 with
    // "(0.00)", and with 0 it gives "-". With only two sections, zero uses the first.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) return text::formatNumber(0, sections[2]);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) return text::formatNumber(-value, sections[1]);
    return text::formatNumber(value, sections[0]);
}

// Parses the text form as a whole 64-bit integer, so "12.5", blank text or a fractional number all
// throw rather than truncate.
Value integerOf(const Value& v) {
    const QString t = v.toText().trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok) fail(QStringLiteral("'%1' není platné celé číslo").arg(t));
    return Value::ofNumber(double(n));
}

// A number read from a date; empty for a value that is no date.
Value datePart(const Value& v, int (*part)(QDate)) {
    // A text argument goes through toDateTime's patterns, and Null or unparsable input gives Null
    // rather than an error.
    const QDateTime d = v.toDateTime();
    return d.isValid() ? Value::ofNumber(part(d.date())) : Value();
}

// Every word with a capital first letter, the rest small.
QString nameCase(const QString& text) {
    // Lowercases the text and then capitalises each letter that follows a character that is
    // neither letter nor digit. "HORNÍ DOLNÍ-NOVÁ" becomes "Horní Dolní-Nová", and "3RD" becomes
    // "3rd" because a digit does not start a word. Only the first character of each uppercased
    // letter is kept.
    QString out = QLocale().toLower(text);
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter()) c = text::upperCase(QString(c)).at(0);
        start = !c.isLetterOrNumber();
    }
    return out;
}

// Delphi's FormatMaskText: "mask;keep literals;blank". The value's characters fill the mask's
// places (0 9 # digits, L l letters, A a letters or digits, C c anything); the mask's other
// characters stand as they are (\ before one makes it literal); > and < make what follows
// upper or lower case. With literals kept (the default) the value carries them in place.
QString formatMaskText(const QString& editMask, const QString& value) {
    const QStringList fields = editMask.split(QLatin1Char(';'));
    const QString mask = fields[0];
    // Literals are kept unless the second field is exactly "0", and the blank character defaults
    // to '_'.
    const bool keepLiterals = fields.size() < 2 || fields[1].trimmed() != QLatin1String("0");
    const QChar blank = fields.size() >= 3 && !fields[2].isEmpty() ? fields[2][0] : QLatin1Char('_');
    static const QString places = QStringLiteral("09#LlAaCc");
    QString out;
    // The read position in the value; it only moves forward as places are filled or matching
    // literals are skipped.
    qsizetype v = 0;
    int letterCase = 0; // 1 upper, -1 lower
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        // A '!' in the mask is skipped and affects nothing here.
        if (m == QLatin1Char('!')) continue;
        // "<>" switches case conversion off again. Both characters are consumed.
        if (m == QLatin1Char('<') && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
            letterCase = 0;
            ++i;
            continue;
        }
        if (m == QLatin1Char('>') || m == QLatin1Char('<')) {
            letterCase = m == QLatin1Char('>') ? 1 : -1;
            continue;
        }
        if (places.contains(m)) {
            // The class of a place is not checked, so any character of the value fills it. Once
            // the value runs out, the blank character fills the remaining places. Tracing
            // "000-000;1;_" with "123-4" gives 1, 2, 3, then '-' matches value[3] and is skipped,
            // then 4, _, _: "123-4__".
            QString c = v < value.size() ? QString(value[v++]) : QString(blank);
            if (letterCase > 0) c = text::upperCase(c);
            else if (letterCase < 0) c = QLocale().toLower(c);
            out += c;
            continue;
        }
        // A trailing lone backslash stays as a literal backslash.
        const QChar literal = m == QLatin1Char('\\') && i + 1 < mask.size() ? mask[++i] : m;
        out += literal;
        // With ";0" the value holds no literals. "000-000;0" with "1234" inserts the '-' without
        // consuming anything, again giving "123-4__".
        if (keepLiterals && v < value.size() && value[v] == literal) ++v;
    }
    return out;
}

// The built-in functions that need only their arguments' values.
struct BuiltIn {
    // The argument counts are inclusive. run receives arguments that are already evaluated and
    // never sees the EvalContext.
    int minArgs, maxArgs;
    Value (*run)(const QList<Value>& a);
};

// Built once, on the first call, as a function-local static. Keys are upper-case, the form that
// registerFunction stores and call() looks up.
const QHash<QString, BuiltIn>& builtIns() {
    static const QHash<QString, BuiltIn> table = {
        {QStringLiteral("FORMATFLOAT"), {2, 2, [](const QList<Value>& a) { return Value::ofText(formatFloat(a[0].toText(), a[1].toNumber())); }}},
        {QStringLiteral("FORMATDATETIME"), {2, 2, [](const QList<Value>& a) {
             // An argument that is no date formats to empty text instead of failing.
             const QDateTime d = a[1].toDateTime();
             return Value::ofText(d.isValid() ? delphiFormatDateTime(a[0].toText(), d) : QString());
         }}},
        {QStringLiteral("DATETOSTR"), {1, 1, [](const QList<Value>& a) { return Value::ofText(text::formatDate(a[0].toDateTime().date())); }}},
        {QStringLiteral("ENCODEDATE"), {3, 3, [](const QList<Value>& a) {
             // The arguments are year, month and day, each clamped by smallWhole. An impossible
             // day such as month 2, day 30 throws, with the message in day.month.year order.
             const QDate d(smallWhole(a[0].toNumber()), smallWhole(a[1].toNumber()), smallWhole(a[2].toNumber()));
             if (!d.isValid())
                 fail(QStringLiteral("EncodeDate: %1.%2.%3 není platné datum").arg(a[2].toText(), a[1].toText(), a[0].toText()));
             return Value::ofDate(QDateTime(d, QTime(0, 0)));
         }}},
        {QStringLiteral("INTTOSTR"), {1, 1, [](const QList<Value>& a) { return Value::ofText(QString::number(wholeNumber(a[0].toNumber()))); }}},
        {QStringLiteral("FLOATTOSTR"), {1, 1, [](const QList<Value>& a) { return Value::ofText(text::generalDecimal(a[0].toNumber())); }}},
        {QStringLiteral("STRTOINT"), {1, 1, [](const QList<Value>& a) { return integerOf(a[0]); }}},
        {QStringLiteral("STRTOFLOAT"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(Value::ofText(a[0].toText()).toNumber()); }}},
        // Delphi rounds halves to even: Round(2.5) is 2, Round(3.5) is 4.
        {QStringLiteral("ROUND"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(std::nearbyint(a[0].toNumber())); }}},
        {QStringLiteral("INT"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(std::trunc(a[0].toNumber())); }}},
        {QStringLiteral("FRAC"), {1, 1, [](const QList<Value>& a) {
             const double x = a[0].toNumber();
             return Value::ofNumber(x - std::trunc(x));
         }}},
        {QStringLiteral("ABS"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(std::fabs(a[0].toNumber())); }}},
        {QStringLiteral("COPY"), {3, 3, [](const QList<Value>& a) {
             const QString s = a[0].toText();
             // The start is 1-based and raised to at least 1. A count of zero or less gives empty
             // text, and a start past the end gives empty text through mid(). Copy('abcdef', 2, 3)
             // takes mid(1, 3), which is "bcd".
             const qsizetype from = std::max<qsizetype>(1, smallWhole(a[1].toNumber()));
             const qsizetype count = smallWhole(a[2].toNumber());
             return Value::ofText(count > 0 ? s.mid(from - 1, count) : QString());
         }}},
        {QStringLiteral("POS"), {2, 2, [](const QList<Value>& a) {
             const QString needle = a[0].toText();
             // The needle comes first. The result is 1-based, and a missing match gives -1 + 1 =
             // 0. An empty needle also gives 0.
             return Value::ofNumber(needle.isEmpty() ? 0.0 : double(a[1].toText().indexOf(needle) + 1));
         }}},
        {QStringLiteral("LENGTH"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(double(a[0].toText().size())); }}},
        {QStringLiteral("TRIM"), {1, 1, [](const QList<Value>& a) { return Value::ofText(a[0].toText().trimmed()); }}},
        {QStringLiteral("UPPERCASE"), {1, 1, [](const QList<Value>& a) { return Value::ofText(text::upperCase(a[0].toText())); }}},
        {QStringLiteral("LOWERCASE"), {1, 1, [](const QList<Value>& a) { return Value::ofText(QLocale().toLower(a[0].toText())); }}},
        {QStringLiteral("TRUNC"), {1, 1, [](const QList<Value>& a) { return Value::ofNumber(double(wholeNumber(a[0].toNumber()))); }}},
        {QStringLiteral("CHR"), {1, 1, [](const QList<Value>& a) {
             // Accepts 1 to 0xFFFF as a single UTF-16 unit. Zero, negatives and larger codes
             // throw.
             const qint64 code = wholeNumber(a[0].toNumber());
             if (code <= 0 || code > 0xFFFF) fail(QStringLiteral("Chr: %1 není kód znaku").arg(code));
             return Value::ofText(QString(QChar(char16_t(code))));
         }}},
        {QStringLiteral("ORD"), {1, 1, [](const QList<Value>& a) {
             const QString t = a[0].toText();
             // Gives the first UTF-16 unit's code, and 0 for empty text.
             return Value::ofNumber(t.isEmpty() ? 0.0 : double(t[0].unicode()));
         }}},
        {QStringLiteral("DATETIMETOSTR"), {1, 1, [](const QList<Value>& a) {
             const QDateTime d = a[0].toDateTime();
             return d.isValid() ? Value::ofText(text::formatDateTime(d)) : Value();
         }}},
        {QStringLiteral("STRTODATE"), {1, 1, [](const QList<Value>& a) {
             // The argument is re-read through its text form, so a Number is parsed as text rather
             // than taken as a day count. Text that matches no pattern throws, unlike the date
             // functions that return Null.
             const QDateTime d = Value::ofText(a[0].toText()).toDateTime();
             if (!d.isValid()) fail(QStringLiteral("'%1' není platné datum").arg(a[0].toText()));
             return Value::ofDate(d);
         }}},
        {QStringLiteral("NAMECASE"), {1, 1, [](const QList<Value>& a) { return Value::ofText(nameCase(a[0].toText())); }}},
        {QStringLiteral("FORMATMASKTEXT"), {2, 2, [](const QList<Value>& a) { return Value::ofText(formatMaskText(a[0].toText(), a[1].toText())); }}},
        {QStringLiteral("TIMETOSTR"), {1, 1, [](const QList<Value>& a) {
             const QDateTime d = a[0].toDateTime();
             return d.isValid() ? Value::ofText(d.time().toString(QStringLiteral("hh:mm:ss"))) : Value();
         }}},
        // Past the end of a shorter month it stays on the month's last day, as Delphi's does.
        {QStringLiteral("INCMONTH"), {1, 2, [](const QList<Value>& a) {
             const QDateTime d = a[0].toDateTime();
             // Without a second argument it moves one month. A value that is no date gives Null.
             return d.isValid() ? Value::ofDate(d.addMonths(a.size() > 1 ? smallWhole(a[1].toNumber()) : 1)) : Value();
         }}},
        {QStringLiteral("YEAROF"), {1, 1, [](const QList<Value>& a) { return datePart(a[0], [](QDate d) { return d.year(); }); }}},
        {QStringLiteral("MONTHOF"), {1, 1, [](const QList<Value>& a) { return datePart(a[0], [](QDate d) { return d.month(); }); }}},
        {QStringLiteral("DAYOF"), {1, 1, [](const QList<Value>& a) { return datePart(a[0], [](QDate d) { return d.day(); }); }}},
        // Delphi counts the week from Sunday: Sunday 1 … Saturday 7.
        {QStringLiteral("DAYOFWEEK"), {1, 1, [](const QList<Value>& a) { return datePart(a[0], [](QDate d) { return d.dayOfWeek() % 7 + 1; }); }}},
    };
    return table;
}

// Every function templates may call, by upper-case name: the built-in ones and those the
// program registered.
QHash<QString, ReportFunction>& functions() {
    // Seeded once with every built-in, each wrapped to ignore the context. The registry is
    // returned by non-const reference, so registerFunction can add entries or replace a built-in
    // of the same name.
    static QHash<QString, ReportFunction> registry = [] {
        QHash<QString, ReportFunction> r;
        for (auto it = builtIns().begin(); it != builtIns().end(); ++it) {
            const auto run = it->run;
            r.insert(it.key(), {it->minArgs, it->maxArgs, [run](const QList<Value>& a, EvalContext&) { return run(a); }});
        }
        return r;
    }();
    return registry;
}

// The bounds are inclusive. The error names the function as the template wrote it when that is
// known, and otherwise by its upper-case name.
void needArgs(const Expr& e, int min, int max) {
    if (e.args.size() < min || e.args.size() > max)
        fail(QStringLiteral("Funkce %1: nesprávný počet parametrů").arg(e.written.isEmpty() ? e.name : e.written));
}

Value call(const Expr& e, EvalContext& c) {
    const QString& f = e.name;
    // IIF is handled before the argument loop so the untaken branch is never evaluated.
    if (f == QLatin1String("IIF")) { // only the branch taken is evaluated: IIF(<x> = 0, 0, 1 / <x>)
        needArgs(e, 3, 3);
        return evaluate(*e.args[evaluate(*e.args[0], c).toBool() ? 1 : 2], c);
    }
    if (f == QLatin1String("FORMAT")) {
        needArgs(e, 2, 2);
        QList<Value> list;
        // An array literal is only accepted here and in STRINGREPLACE's flags; evaluate() rejects
        // it anywhere else. Each item becomes one Format argument, and a single non-array value
        // becomes a one-item list.
        if (e.args[1]->type == Expr::Type::Array)
            for (const ExprPtr& item : e.args[1]->args) list << evaluate(*item, c);
        else
            list << evaluate(*e.args[1], c);
        return Value::ofText(delphiFormat(evaluate(*e.args[0], c).toText(), list));
    }
    if (f == QLatin1String("STRINGREPLACE")) { // its flags a set: [rfReplaceAll, rfIgnoreCase]
        needArgs(e, 3, 4);
        // The flags, OR-ed together when given as an array, use two bits: 1 replaces every
        // occurrence and 2 ignores case.
        qint64 flags = 0;
        if (e.args.size() == 4) {
            if (e.args[3]->type == Expr::Type::Array)
                for (const ExprPtr& item : e.args[3]->args) flags |= wholeNumber(evaluate(*item, c).toNumber());
            else
                flags = wholeNumber(evaluate(*e.args[3], c).toNumber());
        }
        QString text = evaluate(*e.args[0], c).toText();
        const QString from = evaluate(*e.args[1], c).toText(), to = evaluate(*e.args[2], c).toText();
        // An empty search text returns the text unchanged instead of matching at every position.
        if (from.isEmpty()) return Value::ofText(text);
        const Qt::CaseSensitivity sensitivity = flags & 2 ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (flags & 1) return Value::ofText(text.replace(from, to, sensitivity));
        // Without the replace-all bit only the first match changes, so StringReplace('a-b-c', '-',
        // '+') gives 'a+b-c'.
        const qsizetype at = text.indexOf(from, 0, sensitivity);
        return Value::ofText(at < 0 ? text : text.replace(at, from.size(), to));
    }
    if (f == QLatin1String("DATE") || f == QLatin1String("NOW") || f == QLatin1String("TIME")) {
        needArgs(e, 0, 0);
        // These read the context's variable of the same name, so the context decides which clock
        // the report sees.
        return c.variable(e.name);
    }
    const auto it = functions().constFind(f);
    // The argument count is checked before any argument is evaluated. Functions that are only
    // known to the context get no count check here.
    if (it != functions().constEnd()) needArgs(e, it->minArgs, it->maxArgs);
    QList<Value> a;
    // Arguments are evaluated left to right, once each, before dispatch.
    for (const ExprPtr& arg : e.args) a << evaluate(*arg, c);
    if (it != functions().constEnd()) return it->run(a, c);
    // The context is asked last. If it returns nothing, the name counts as unknown and the call
    // throws.
    if (std::optional<Value> own = c.call(e, a)) return *own;
    fail(QStringLiteral("Neznámá funkce %1").arg(e.written.isEmpty() ? e.name : e.written));
}

Value binaryOp(const Expr& e, EvalContext& c) {
    const QString& op = e.name;
    const Value a = evaluate(*e.args[0], c);
    // The right side is skipped only when the left is a Bool. A Number on the left evaluates both
    // sides, because and/or are then bitwise.
    if (op == QLatin1String("and") && a.kind == Value::Kind::Bool && !a.toBool()) return Value::ofBool(false);
    if (op == QLatin1String("or") && a.kind == Value::Kind::Bool && a.toBool()) return Value::ofBool(true);
    const Value b = evaluate(*e.args[1], c);
    // A date plus or minus days stays a date (Date + 14); a date minus a date is days.
    const bool dateA = a.kind == Value::Kind::Date, dateB = b.kind == Value::Kind::Date;
    if (op == QLatin1String("+")) {
        // Any Text side turns + into concatenation of the text forms, so 'No. ' + 5 joins the two.
        if (a.kind == Value::Kind::Text || b.kind == Value::Kind::Text) return Value::ofText(a.toText() + b.toText());
        const Value sum = Value::ofNumber(a.toNumber() + b.toNumber());
        // Date + 14 adds 14 to the day count and converts the sum back to a date. Date + date
        // gives a plain number.
        return dateA != dateB ? Value::ofDate(sum.toDateTime()) : sum;
    }
    if (op == QLatin1String("-")) {
        const Value difference = Value::ofNumber(a.toNumber() - b.toNumber());
        // Date - number stays a date. Date - date gives the fractional day difference, and number
        // - date gives a number.
        return dateA && !dateB ? Value::ofDate(difference.toDateTime()) : difference;
    }
    if (op == QLatin1String("*")) return Value::ofNumber(a.toNumber() * b.toNumber());
    if (op == QLatin1String("/")) {
        // A zero divisor throws, and 0/0 does too. Otherwise the result is fractional, so 7 / 2
        // gives 3.5.
        if (b.toNumber() == 0) fail(QStringLiteral("Dělení nulou"));
        return Value::ofNumber(a.toNumber() / b.toNumber());
    }
    if (op == QLatin1String("div") || op == QLatin1String("mod")) {
        // Both sides are truncated first, and C++ division truncates toward zero, so -7 div 2
        // gives -3 and -7 mod 2 gives -1.
        const qint64 x = wholeNumber(a.toNumber()), y = wholeNumber(b.toNumber());
        if (y == 0) fail(QStringLiteral("Dělení nulou"));
        return Value::ofNumber(double(op == QLatin1String("div") ? x / y : x % y));
    }
    if (op == QLatin1String("and")) {
        // Two Numbers combine bitwise, so 6 and 3 gives 2. Any other pair is combined logically
        // through toBool.
        if (a.kind == Value::Kind::Number && b.kind == Value::Kind::Number)
            return Value::ofNumber(double(wholeNumber(a.number) & wholeNumber(b.number)));
        return Value::ofBool(a.toBool() && b.toBool());
    }
    if (op == QLatin1String("or")) {
        if (a.kind == Value::Kind::Number && b.kind == Value::Kind::Number)
            return Value::ofNumber(double(wholeNumber(a.number) | wholeNumber(b.number)));
        return Value::ofBool(a.toBool() || b.toBool());
    }
    // Every remaining operator is a comparison through compareValues, and the final line serves
    // >=.
    const int cmp = compareValues(a, b);
    if (op == QLatin1String("=")) return Value::ofBool(cmp == 0);
    if (op == QLatin1String("<>")) return Value::ofBool(cmp != 0);
    if (op == QLatin1String("<")) return Value::ofBool(cmp < 0);
    if (op == QLatin1String(">")) return Value::ofBool(cmp > 0);
    if (op == QLatin1String("<=")) return Value::ofBool(cmp <= 0);
    return Value::ofBool(cmp >= 0);
}

// Text of a number with fixed decimals, optionally grouped, through the shared formatter.
QString fixed(double value, int decimals, bool grouped) {
    // Two decimals with grouping build "#,##0.00", and zero decimals without grouping build "0".
    QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return text::formatNumber(value, pattern);
}

} // namespace

Value evaluate(const Expr& e, EvalContext& c) {
    switch (e.type) {
    case Expr::Type::Literal: return e.literal;
    // Fields, variables, aggregates and slots come from the context, which owns the data and the
    // running totals.
    case Expr::Type::Field: return c.field(e.dataset, e.name);
    case Expr::Type::Variable: return c.variable(e.name);
    case Expr::Type::Aggregate: return c.aggregate(e);
    case Expr::Type::Slot: return c.slot(e.slot);
    case Expr::Type::Call: return call(e, c);
    case Expr::Type::Binary: return binaryOp(e, c);
    // An array may only appear as a function argument that call() unpacks itself.
    case Expr::Type::Array: fail(QStringLiteral("Pole je možné jen jako parametr funkce Format"));
    case Expr::Type::Unary: {
        const Value v = evaluate(*e.args[0], c);
        if (e.name == QLatin1String("-")) return Value::ofNumber(-v.toNumber());
        // Any unary operator other than "-" acts as not: on a Number it is the bitwise complement,
        // so not 0 gives -1. On other kinds it is logical.
        if (v.kind == Value::Kind::Number) return Value::ofNumber(double(~wholeNumber(v.number)));
        return Value::ofBool(!v.toBool());
    }
    }
    return {};
}

// The name is upper-cased and any existing entry of that name, built-in or not, is replaced.
void registerFunction(const QString& name, ReportFunction function) { functions().insert(name.toUpper(), std::move(function)); }

// The forms that call() handles inline are not in the registry, so they are listed here. The
// lookup is case-sensitive and expects an upper-case name.
bool isFunction(const QString& name) {
    static const QStringList special = {QStringLiteral("IIF"), QStringLiteral("FORMAT"), QStringLiteral("STRINGREPLACE"), QStringLiteral("DATE"),
                                        QStringLiteral("NOW"), QStringLiteral("TIME")};
    return special.contains(name) || functions().contains(name);
}

// Walks the whole tree. Only Variable nodes named TotalPages or TotalPages#, in any case, count,
// so a text literal containing the word does not.
bool mentionsTotalPages(const Expr& e) {
    if (e.type == Expr::Type::Variable
        && (e.name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0
            || e.name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0))
        return true;
    for (const ExprPtr& a : e.args)
        if (mentionsTotalPages(*a)) return true;
    return false;
}

// Collects in pre-order, an aggregate before its arguments, so aggregates nested inside another
// aggregate's arguments are gathered too. The same ExprPtr is appended rather than a new node.
void collectAggregates(const ExprPtr& e, QList<ExprPtr>& out) {
    if (e->type == Expr::Type::Aggregate) out << e;
    for (const ExprPtr& a : e->args) collectAggregates(a, out);
}

// Produces literal parts and expression parts in text order. "Total: [Sum(<x>) #n%2.2f] ks" yields
// the literal "Total: ", the expression "Sum(<x>) " with kind 'n' and format "%2.2f", and then the
// literal " ks".
QList<TextPart> splitMemoText(const QString& text) {
    QList<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket, ignoring brackets inside quoted strings.
        int depth = 0;
        bool inQuote = false;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar ch = text[j];
            // Each apostrophe toggles the quote state, so a doubled quote inside a string toggles
            // twice and stays quoted.
            if (ch == QLatin1Char('\'')) inQuote = !inQuote;
            else if (!inQuote && ch == QLatin1Char('[')) ++depth;
            else if (!inQuote && ch == QLatin1Char(']') && --depth == 0) break;
        }
        // From an unmatched '[' onward, the rest of the text becomes literal and scanning stops.
        if (j >= text.size()) { // an unmatched bracket is plain text
            literal += text.mid(i);
            break;
        }
        QString body = text.mid(i + 1, j - i - 1);
        TextPart part;
        // An inline format tag: "#n%2.2f", "#d dd.mm.yyyy" after the expression, outside quotes.
        inQuote = false;
        // The loop stops one character early because a tag needs a kind letter after its '#'. Only
        // the first qualifying tag counts, and everything after its kind letter is the format.
        for (qsizetype k = 0; k + 1 < body.size(); ++k) {
            const QChar ch = body[k];
            if (ch == QLatin1Char('\'')) inQuote = !inQuote;
            if (inQuote || ch != QLatin1Char('#')) continue;
            const QChar kind = body[k + 1].toLower();
            if (kind != QLatin1Char('n') && kind != QLatin1Char('d') && kind != QLatin1Char('b')) continue;
            // A '#' at the very start, or one that follows a letter or digit, is not a tag, so
            // names such as Page# stay whole.
            if (k == 0 || body[k - 1].isLetterOrNumber()) continue; // Page#, Line#
            part.formatKind = kind;
            part.format = body.mid(k + 2);
            body = body.left(k);
            break;
        }
        // The pending literal is flushed first so parts keep their text order. Literal parts carry
        // a null expression.
        if (!literal.isEmpty()) parts.append({literal, nullptr, QChar(), QString()});
        literal.clear();
        part.expression = parseExpression(body);
        parts.append(part);
        i = j + 1;
    }
    if (!literal.isEmpty()) parts.append({literal, nullptr, QChar(), QString()});
    return parts;
}

// Reads specifiers of the form %[-][width][.precision]type, with %% giving a single '%'. Arguments
// are consumed in order: a missing one throws, and extra ones are ignored. A type letter outside d
// u f n m g e x s throws.
QString delphiFormat(const QString& format, const QList<Value>& args) {
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool left = j < format.size() && format[j] == QLatin1Char('-');
        if (left) ++j;
        int width = 0, precision = -1;
        while (j < format.size() && format[j].isDigit()) width = width * 10 + format[j++].digitValue();
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < format.size() && format[j].isDigit()) precision = precision * 10 + format[j++].digitValue();
        }
        if (j >= format.size()) fail(QStringLiteral("Neplatný formát %1").arg(format));
        const QChar type = format[j].toLower();
        if (next >= args.size()) fail(QStringLiteral("Formát %1: chybí hodnota").arg(format));
        const Value& v = args[next++];
        QString piece;
        switch (type.unicode()) {
        case 'd': case 'u': {
            piece = QString::number(wholeNumber(v.toNumber()));
            // Precision zero-pads integers, so %.5d with 42 gives "00042".
            if (precision > piece.size()) piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        }
        // f, n and m default to two decimals. n and m group thousands, and m appends the currency
        // text.
        case 'f': piece = fixed(v.toNumber(), precision < 0 ? 2 : precision, false); break;
        case 'n': piece = fixed(v.toNumber(), precision < 0 ? 2 : precision, true); break;
        case 'm': piece = fixed(v.toNumber(), precision < 0 ? 2 : precision, true) + QStringLiteral(" Kč"); break;
        case 'g': piece = text::generalDecimal(v.toNumber()); break;
        // Defaults to 15 digits and turns the decimal dot into a comma.
        case 'e': piece = QString::number(v.toNumber(), 'E', precision < 0 ? 15 : precision).replace(QLatin1Char('.'), QLatin1Char(',')); break;
        case 'x': piece = QString::number(wholeNumber(v.toNumber()), 16).toUpper(); break;
        // For s, precision cuts the text, so %.3s with "abcdef" gives "abc".
        case 's': piece = v.toText(); if (precision >= 0) piece = piece.left(precision); break;
        default: fail(QStringLiteral("Neplatný formát %1").arg(format));
        }
        // Width pads with spaces and never truncates. The piece is right-aligned unless '-' was
        // given, so %-6s with "ab" gives "ab" followed by four spaces.
        if (piece.size() < width) piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        // Moves to the type letter; the loop's increment then steps past it.
        i = j;
    }
    return out;
}

QString formatValue(const Value& value, QChar kind, const QString& format) {
    // A Null value shows as empty text whatever the format.
    if (value.isNull()) return {};
    if (kind == QLatin1Char('n') && value.kind != Value::Kind::Date) {
        // A text shows as it is unless it reads as a number.
        Value number = value;
        if (value.kind == Value::Kind::Text) {
            bool ok = false;
            number = Value::ofNumber(QString(value.text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok));
            if (!ok) return value.text;
        }
        // As the designers choose: a pattern with # or starting with 0 ("#0.0 %", "0.00") is
        // FormatFloat's, one with % ("%2.2n") Format's.
        if (format.contains(QLatin1Char('#')) || format.startsWith(QLatin1Char('0')) || !format.contains(QLatin1Char('%')))
            return formatFloat(format, number.number);
        return delphiFormat(format, {number});
    }
    // The 'd' format applies only to Date values. Text that looks like a date is not parsed and
    // falls through to its text form.
    if (kind == QLatin1Char('d') && value.kind == Value::Kind::Date) return delphiFormatDateTime(format, value.date);
    if (kind == QLatin1Char('b') && value.kind != Value::Kind::Text) {
        // The format lists the words for false and true, so "Ne,Ano" gives "Ano" for true. A
        // missing word gives empty text, and Text values are shown as they are.
        const QStringList words = format.split(QLatin1Char(','));
        return words.value(value.toBool() ? 1 : 0);
    }
    return value.toText();
}

// Consumes runs of the same letter, case-insensitively, and copies quoted text verbatim; an
// unclosed quote runs to the end. Month and weekday names are Czech and indexed from January and
// from Monday, matching QDate's numbering.
QString delphiFormatDateTime(const QString& format, const QDateTime& value) {
    static const char* months[] = {"leden", "únor", "březen", "duben", "květen", "červen",
                                   "červenec", "srpen", "září", "říjen", "listopad", "prosinec"};
    static const char* days[] = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format[i + n].toLower() == c) ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format[i].toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(format[i], i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const qsizetype n = run(c);
        if (c == QLatin1Char('y')) {
            // One or two y's give a two-digit year; three or more give the full year.
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0')) : QString::number(d.year());
        } else if (c == QLatin1Char('m')) {
            // One or two m's mean minutes when the last letter run was h, so in "dd.mm.yyyy hh:mm"
            // the first "mm" is the month and the second is the minutes. Otherwise "mmm" gives the
            // first three letters of the month name and four or more give the whole name.
            if (afterHour && n <= 2) out += QString::number(t.minute()).rightJustified(n, QLatin1Char('0'));
            else if (n >= 3) out += QString::fromUtf8(months[d.month() - 1]).left(n == 3 ? 3 : 100);
            else out += QString::number(d.month()).rightJustified(n, QLatin1Char('0'));
        } else if (c == QLatin1Char('d')) {
            // "ddd" gives the first two letters of the weekday name, and four or more d's give the
            // whole name.
            if (n >= 3) out += QString::fromUtf8(days[d.dayOfWeek() - 1]).left(n == 3 ? 2 : 100);
            else out += QString::number(d.day()).rightJustified(n, QLatin1Char('0'));
        } else if (c == QLatin1Char('h')) {
            // Hours, minutes through n, and seconds are padded to at most two digits, so a single
            // letter gives no leading zero.
            out += QString::number(t.hour()).rightJustified(std::min<qsizetype>(n, 2), QLatin1Char('0'));
        } else if (c == QLatin1Char('n')) {
            out += QString::number(t.minute()).rightJustified(std::min<qsizetype>(n, 2), QLatin1Char('0'));
        } else if (c == QLatin1Char('s')) {
            out += QString::number(t.second()).rightJustified(std::min<qsizetype>(n, 2), QLatin1Char('0'));
        } else if (c == QLatin1Char('z')) {
            out += QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('.');
        } else {
            // Any other character, such as ':' or a letter not listed here, is copied for its
            // whole run.
            out += QString(n, format[i]);
        }
        // Only letter runs change this, so separators like ':' between "hh" and "mm" keep the
        // minute meaning.
        if (c.isLetter()) afterHour = c == QLatin1Char('h');
        i += n;
    }
    return out;
}

} // namespace dorvik::reporting
