/*
 * Tests the memo expression language. splitMemoText cuts memo text into literals and bracketed
 * expressions, and each expression is evaluated against FixedRow, then formatted with formatValue.
 * The expected output shows Czech formatting: a decimal comma and a space as thousands separator.
 * Further tests cover business functions and display formats, errors raised as ExpressionError,
 * and the nesting depth refused before it can exhaust the stack.
 */
#include "reporting/reportfixture.h"

#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

// Fields and variables of a fixed row, to see what the language makes of them.
class FixedRow : public EvalContext {
public:
    // The dataset name is ignored. NULL gives a null value, DATUM and CENA give fixed values, and
    // any other field returns its own name as text, which is why NAZEV prints NAZEV.
    Value field(const QString&, const QString& name) override {
        if (name == QLatin1String("NULL")) return {};
        if (name == QLatin1String("DATUM")) return Value::ofDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        if (name == QLatin1String("CENA")) return Value::ofNumber(1234.5);
        return Value::ofText(name);
    }
    Value variable(const QString& name) override {
        // Page# is 3, so [Page# * 2] prints 6; any other variable prints as var: plus its name.
        if (name == QLatin1String("Page#")) return Value::ofNumber(3);
        return Value::ofText(QStringLiteral("var:") + name);
    }
    // Aggregates always give 0; these tests need none.
    Value aggregate(const Expr&) override { return Value::ofNumber(0); }
};

QString expand(const QString& text) {
    FixedRow row;
    QString out;
    for (const TextPart& p : splitMemoText(text))
        out += p.expression ? formatValue(evaluate(*p.expression, row), p.formatKind, p.format) : p.literal;
    return out;
}

// Memo texts and what they print.
struct Case {
    const char* text;
    const char* expected;
};

void expectPrinted(std::initializer_list<Case> cases) {
    // Both sides are decoded from UTF-8 so Czech letters compare as characters.
    for (const Case& c : cases) EXPECT_EQ(expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// The expected values show half-way rounding to even: Round(2.5) is 2, Round(3.5) is 4 and
// Round(-2.5) is -2. They also show that div truncates, 7 div 2 giving 3.
TEST(Expression, MemoTexts) {
    expectPrinted({
        {"[1 + 2 * 3] [(1 + 2) * 3] [7 div 2] [7 mod 2] [-2 + 1]", "7 9 3 1 -1"},
        {"['Pekař''s' + ' ' + 'krám']", "Pekař's krám"},
        {"['a]b' + '[c]']", "a]b[c]"},
        {"[IIF(1 > 2, 'ano', 'ne')] [IIF((1 < 2) and not (2 = 3), 'ano', 'ne')] [IIF((1 <> 1) or (2 >= 2), 'ano', 'ne')] [IIF(1 <> 1 or 2, 'ano', 'ne')]", "ne ano ano ano"},
        {"[<frxDBDataset1.\"NAZEV\">]|[frxDBDataset1.\"NAZEV\"]|[<frxDBDataset1.\"NULL\">]|", "NAZEV|NAZEV||"},
        {"[<oddata>] [Page#]", "var:oddata 3"},
        {"[FormatFloat('# ##0.00', <frxDBDataset1.\"CENA\">)] [FormatFloat('0.0', 2.25)]", "1 234,50 2,3"},
        {"[Format('%2.2n', [1234.5])] [Format('%d ks, %s', [3, 'x'])] [Format('%.3f', [2])]", "1 234,50 3 ks, x 2,000"},
        {"[<frxDBDataset1.\"CENA\"> #n%2.2n] [<frxDBDataset1.\"CENA\"> #n# ##0] [<frxDBDataset1.\"DATUM\"> #ddd.mm.yyyy]", "1 234,50 1 235 05.03.2024"},
        {"[FormatDateTime('dd.mm.yyyy hh:nn', <frxDBDataset1.\"DATUM\">)] [DateToStr(<frxDBDataset1.\"DATUM\">)]", "05.03.2024 14:07 05.03.2024"},
        {"[IntToStr(12.7)] [FloatToStr(2.5)] [StrToFloat('1,25') * 2] [Round(2.5)] [Round(3.5)] [Int(-2.7)] [Frac(2.25)]", "12 2,5 2,5 2 4 -2 0,25"},
        {"[Copy('abcdef', 2, 3)] [Pos('cd', 'abcdef')] [Length('žluť')] [Trim('  x  ')] [UpperCase('čaj')] [LowerCase('ŘEKA')]", "bcd 3 4 x ČAJ řeka"},
        {"[StrToInt(' 42 ') + 1] [Abs(-2.5)] [Abs(3)] [Round(-2.5)] [Round(0.5)] [Round(-3.5)]", "43 2,5 3 -2 0 -4"},
        {"[FormatFloat('#,##0.00;(#,##0.00);nula', -1234.5)] [FormatFloat('0.0;(0.0);nula', 0)] [FormatFloat('0.0;;', -2)] [FormatFloat('0.00 Kč', 0)]", "(1 234,50) nula -2,0 0,00 Kč"},
        // Dates are Delphi's day numbers: days added stay a date, two dates subtract to days.
        {"[EncodeDate(2024, 2, 28) + 2] [FormatDateTime('dd.mm.yyyy', EncodeDate(2024, 12, 31) + 1)] [EncodeDate(2024, 3, 5) - EncodeDate(2024, 1, 1)] [DateToStr(45356)]",
         "01.03.2024 01.01.2025 64 05.03.2024"},
        {"[FormatDateTime('hh:nn', EncodeDate(2024, 1, 1) + 0.5)] [EncodeDate(1899, 12, 30) + 0.75] [Int(<frxDBDataset1.\"DATUM\">)] [DateToStr('5.3.2024')] [DateToStr(<frxDBDataset1.\"NULL\">)]|",
         "12:00 18:00:00 45356 05.03.2024 |"},
        {"[IIF(0 = 0, 'nula', 1 / 0)] [Pos('', 'abc')] [Copy('abc', 0, 2)] [Length(<frxDBDataset1.\"NULL\">)]", "nula 0 ab 0"},
        {"bez výrazu [ neuzavřená", "bez výrazu [ neuzavřená"},
        // Memos read what scripts read: hex numbers, character codes, comments.
        {"[$10 + .5] ['a'#32'b'#$21] [1 { jedna } + 1] [<Page#>=3] [Page# * 2]", "16,5 a b! 2 True 6"},
    });
}

// In DayOfWeek, Sunday counts as 1, so Tuesday 5 March prints 3 and Sunday 10 March prints 1.
TEST(Expression, FunctionsOfBusinessDocumentsAndDisplayFormats) {
    expectPrinted({
        {"[NameCase('jan NOVÁK-dvořák')]|[NameCase('')]|", "Jan Novák-Dvořák||"},
        {"[Trunc(-2.7)] [Chr(65) + Chr(268)] [Ord('Č')] [DateTimeToStr(EncodeDate(2024, 3, 5) + 0.5)] [StrToDate('5.3.2024') + 1]",
         "-2 AČ 268 05.03.2024 12:00:00 06.03.2024"},
        {"[StringReplace('a-b-c', '-', '/', [rfReplaceAll])] [StringReplace('a-b-c', '-', '/', [])] [StringReplace('Aa', 'a', 'x', [rfReplaceAll, rfIgnoreCase])] [StringReplace('ab', '', 'x')]",
         "a/b/c a/b-c xx ab"},
        {"[FormatMaskText('000 00;0;_', '11000')] [FormatMaskText('>LL-000;1;_', 'ab-12')] [FormatMaskText('!000 000 000;0;_', '6021')] [FormatMaskText('\\(00\\);0', '42')]",
         "110 00 AB-12_ 602 1__ ___ (42)"},
        {"[TimeToStr(EncodeDate(2024, 1, 1) + 0.5)] [IncMonth(EncodeDate(2024, 1, 31))] [IncMonth(EncodeDate(2024, 3, 15), -2)] [TimeToStr(<frxDBDataset1.\"NULL\">)]|",
         "12:00:00 29.02.2024 15.01.2024 |"},
        // 5 March 2024 is a Tuesday; Delphi's week starts on Sunday.
        {"[YearOf(<frxDBDataset1.\"DATUM\">)] [MonthOf(<frxDBDataset1.\"DATUM\">)] [DayOf(<frxDBDataset1.\"DATUM\">)] [DayOfWeek(<frxDBDataset1.\"DATUM\">)] [DayOfWeek(EncodeDate(2024, 3, 10))] [YearOf(<frxDBDataset1.\"NULL\">)]|",
         "2024 3 5 3 1 |"},
        // A pattern with # or a leading 0 is FormatFloat's, one with % Format's; a number in a text is formatted too.
        {"[<frxDBDataset1.\"CENA\"> #n#0.0 %] [<frxDBDataset1.\"CENA\"> #n%2.2f] [0.256 * 100 #n0.0%] ['12,5' #n%2.2f] ['abc' #n%2.2f] [Format('%u ks', [3])]",
         "1234,5 % 1234,50 25,6% 12,50 abc 3 ks"},
    });
}

TEST(Expression, ErrorsNameTheirCause) {
    // IIF evaluates only the chosen branch: 1 / 0 throws here when it is chosen, while in
    // MemoTexts the unchosen 1 / 0 printed nula.
    for (const char* bad : {"[1 +]", "[Nezname(1)]", "[Copy('a')]", "[StrToFloat('x1')]", "[1 / 0]", "[StrToInt('1,5')]",
                            "[EncodeDate(2024, 2, 30)]", "[Abs()]", "[IIF(1 = 0, 'a', 1 / 0)]",
                            "[StringReplace('a', 'b')]", "[FormatMaskText('0')]", "[1 #n%2.2z]", "[Chr(0)]", "[StrToDate('x')]",
                            // numbers beyond any whole number a template means
                            "[1e300 div 2]", "[5 mod 1e19]", "[IntToStr(1e20)]", "[Format('%d', [1e30])]", "[EncodeDate(1e300, 1, 1)]"})
        EXPECT_THROW(expand(QString::fromUtf8(bad)), ExpressionError) << bad;
    // Hostile depth is refused before it can exhaust the stack.
    for (const QString& deep : {"[" + QString("(").repeated(100000) + "1" + QString(")").repeated(100000) + "]",
                                "[1" + QString(" + 1").repeated(100000) + "]", "[" + QString("-").repeated(100000) + "1]"})
        EXPECT_THROW(expand(deep), ExpressionError) << deep.left(20).toStdString();
    // 150 nested parentheses around 1500 additions still evaluate, giving 1 + 1500 = 1501, so the
    // depth limit lies above this but below the refused 100000.
    EXPECT_EQ(expand("[" + QString("(").repeated(150) + "1" + QString(" + 1").repeated(1500) + QString(")").repeated(150) + "]"), "1501");
}

} // namespace
} // namespace dorvik::reporting
