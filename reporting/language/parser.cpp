/*
 * Turns template language text into tokens and then into a tree of Expr nodes. tokenize() reads
 * the whole text once into a vector that always ends with an End token. ExpressionParser walks
 * that vector through pos_ and can look ahead freely, because peek() clamps at the End token.
 * Parsing descends by precedence from operands() to factor(), primary() and word(), and each
 * failure throws a SyntaxError with the line of the token at hand. parseExpression() parses a
 * whole text and turns a SyntaxError into an ExpressionError; word() and call() are virtual, so a
 * derived parser can resolve names its own way.
 */
#include "reporting/language/parser.h"

#include <QHash>
#include <algorithm>

namespace dorvik::reporting {
namespace {

// Whether the last token ends an operand, so that a "." after it is a member's and not a
// number's (.5).
bool follows(const std::vector<Token>& out) {
    // With no token before it, nothing precedes the dot, so a leading .5 reads as a number.
    if (out.empty()) return false;
    const Token& t = out.back();
    // Words, quoted names, numbers and a closing ), ] or > all end an operand, so in ds.5 or (a).5
    // the dot becomes a symbol and 5 its own number.
    return t.kind == Token::Kind::Word || t.kind == Token::Kind::Quoted || t.kind == Token::Kind::Number
        || (t.kind == Token::Kind::Symbol && (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String(">")));
}

// Accepts 0-9 and a-f in either case; used for $ numbers and for #$ character codes.
bool isHex(QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); }

} // namespace

// Each branch of the loop moves i forward, so the scan always ends. Malformed input never throws
// here: it becomes an Error token, and only a parser that reaches that token reports it.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Each token records the line counted so far, which is the line it starts on.
    const auto add = [&](Token::Kind kind, QString text, double number = 0) { out.push_back({kind, std::move(text), {}, number, line}); };
    // Moves i past the next occurrence of end, or to the text's end when there is none, and counts
    // the skipped newlines so later tokens keep their right line; an unclosed { comment swallows
    // the rest of the text.
    const auto skipTo = [&](QStringView end) {
        const qsizetype at = s.indexOf(end, i);
        const qsizetype stop = at < 0 ? n : at + end.size();
        line += int(QStringView(s).mid(i, stop - i).count(QLatin1Char('\n')));
        i = stop;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('{')) {
            skipTo(u"}");
        } else if (c == QLatin1Char('(') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            // i moves past the opening (* before the search, so in (*) the * of the opener cannot
            // also close it.
            i += 2;
            skipTo(u"*)");
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_'))) ++i;
            // Page#, Line#: the mark belongs to the name unless a character code follows
            if (i < n && s[i] == QLatin1Char('#') && !(i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('$')))) ++i;
            // The text is lower-cased so keywords match in any case (BEGIN, Begin); spelling keeps
            // the original for field names, variable names and messages.
            add(Token::Kind::Word, s.mid(start, i - start).toLower());
            out.back().spelling = s.mid(start, i - start);
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit() && !follows(out))) {
            const qsizetype start = i;
            while (i < n && s[i].isDigit()) ++i;
            // A dot counts as a decimal point only when a digit follows it, so 1..5 gives the
            // number 1, the .. symbol and the number 5.
            if (i + 1 < n && s[i] == QLatin1Char('.') && s[i + 1].isDigit()) {
                ++i;
                while (i < n && s[i].isDigit()) ++i;
            }
            // The exponent counts only with a digit after its optional sign: 2e5 is one number,
            // but in 2e the e starts a word.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit()) ++i;
                }
            }
            // Only the consumed characters are converted, so .5 reads as 0.5.
            add(Token::Kind::Number, {}, s.mid(start, i - start).toDouble());
        } else if (c == QLatin1Char('$')) {
            const qsizetype start = ++i;
            while (i < n && isHex(s[i])) ++i;
            bool ok = false;
            // A $ with no hex digits, or a run beyond qint64, fails the conversion and becomes an
            // error token.
            const qint64 v = s.mid(start, i - start).toLongLong(&ok, 16);
            if (ok) add(Token::Kind::Number, {}, double(v));
            else add(Token::Kind::Error, QStringLiteral("neplatné šestnáctkové číslo"));
        } else if (c == QLatin1Char('\'') || (c == QLatin1Char('#') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('$')))) {
            // 'It''s'#13#10'next': one text
            QString text;
            // broken marks a run that cannot form a text: a quote left open at the line's or the
            // text's end, or a character code of 0 or above 0xFFFF. The whole run then becomes one
            // error token.
            bool broken = false;
            while (i < n && !broken) {
                if (s[i] == QLatin1Char('\'')) {
                    ++i;
                    for (;;) {
                        // Quoted text cannot span lines.
                        if (i >= n || s[i] == QLatin1Char('\n')) {
                            broken = true;
                            break;
                        }
                        if (s[i] == QLatin1Char('\'')) {
                            // A doubled quote inside quotes stands for one quote character.
                            if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                                text += QLatin1Char('\'');
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        text += s[i++];
                    }
                } else if (s[i] == QLatin1Char('#') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('$'))) {
                    // #$41 reads its digits as hex, #65 as decimal.
                    const bool hex = s[++i] == QLatin1Char('$');
                    if (hex) ++i;
                    const qsizetype start = i;
                    while (i < n && (hex ? isHex(s[i]) : s[i].isDigit())) ++i;
                    // #$ with no digits converts to 0 and so breaks the text as well.
                    const uint code = s.mid(start, i - start).toUInt(nullptr, hex ? 16 : 10);
                    if (code == 0 || code > 0xFFFF) broken = true;
                    else text += QChar(char16_t(code));
                } else {
                    // Anything but a quote or a #code ends the run, so 'a' 'b' with a space
                    // between gives two texts.
                    break;
                }
            }
            if (broken) add(Token::Kind::Error, QStringLiteral("neukončený nebo neplatný text"));
            else add(Token::Kind::Text, text);
        } else if (c == QLatin1Char('"')) {
            // Quoted names have no escapes: the name ends at the next double quote, which must be
            // on the same line; otherwise an error token is added and the rest of the line is
            // skipped.
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0 || s.mid(i, end - i).contains(QLatin1Char('\n'))) {
                add(Token::Kind::Error, QStringLiteral("neukončené jméno v uvozovkách"));
                while (i < n && s[i] != QLatin1Char('\n')) ++i;
            } else {
                add(Token::Kind::Quoted, s.mid(i + 1, end - i - 1));
                i = end + 1;
            }
        } else {
            // Two-character symbols are tried before single ones, so := is not read as : followed
            // by =.
            static const char* const pairs[] = {":=", "<>", "<=", ">=", ".."};
            QString symbol;
            for (const char* p : pairs)
                if (QStringView(s).mid(i, 2) == QLatin1String(p)) symbol = QLatin1String(p);
            // # reaches here only when no digit or $ follows it, since a character code would have
            // been read as text above.
            if (symbol.isEmpty() && QStringLiteral(";:,.()[]+-*/=<>^@#").contains(c)) symbol = c;
            if (symbol.isEmpty()) {
                // An unknown character becomes an error token and is skipped one character at a
                // time.
                add(Token::Kind::Error, QStringLiteral("nečekaný znak '%1'").arg(c));
                ++i;
            } else {
                add(Token::Kind::Symbol, symbol);
                i += symbol.size();
            }
        }
    }
    // The End token is always last; peek() relies on it.
    add(Token::Kind::End, {});
    return out;
}


namespace {

ExprPtr make(Expr e) { return std::make_shared<const Expr>(std::move(e)); }

// Compared in upper case, as call() passes the name.
bool isAggregate(const QString& upper) {
    return upper == QLatin1String("SUM") || upper == QLatin1String("MIN") || upper == QLatin1String("MAX") || upper == QLatin1String("AVG")
        || upper == QLatin1String("COUNT");
}

// Names the language gives a value of its own: StringReplace's flags.
const QHash<QString, double>& constants() {
    // Keys are lower case, as Word token texts are.
    static const QHash<QString, double> table = {{QStringLiteral("rfreplaceall"), 1}, {QStringLiteral("rfignorecase"), 2}};
    return table;
}

} // namespace

bool ExpressionParser::isConstant(const QString& lowerName) { return constants().contains(lowerName); }

// The whole text is tokenized up front; anything unreadable waits in tokens_ as an Error token.
ExpressionParser::ExpressionParser(const QString& text) : tokens_(tokenize(text)) {}

// The limit is checked before counting, and fail() throws from the constructor, so a refused level
// is never counted and no destructor runs to uncount it.
ExpressionParser::Nest::Nest(ExpressionParser& p) : p(p) {
    if (p.nesting_ >= MaxNesting) p.fail(QStringLiteral("příliš hluboké vnoření (nejvýš %1 úrovní)").arg(MaxNesting));
    ++p.nesting_;
}

// Reading beyond the vector's end returns the End token, so lookahead such as isSymbol("(", 1) is
// valid anywhere.
const Token& ExpressionParser::peek(qsizetype ahead) const {
    return tokens_[size_t(std::min<qsizetype>(pos_ + ahead, qsizetype(tokens_.size()) - 1))];
}
bool ExpressionParser::isWord(const char* w, qsizetype ahead) const {
    return peek(ahead).kind == Token::Kind::Word && peek(ahead).text == QLatin1String(w);
}
bool ExpressionParser::isSymbol(const char* s, qsizetype ahead) const {
    return peek(ahead).kind == Token::Kind::Symbol && peek(ahead).text == QLatin1String(s);
}
bool ExpressionParser::acceptWord(const char* w) {
    if (!isWord(w)) return false;
    ++pos_;
    return true;
}
bool ExpressionParser::acceptSymbol(const char* s) {
    if (!isSymbol(s)) return false;
    ++pos_;
    return true;
}
// When the token at hand is itself an Error, its own message is reported instead of what the
// parser expected, so a bad character shows as such and not as a missing symbol.
void ExpressionParser::fail(const QString& what) const {
    const Token& t = peek();
    throw SyntaxError{t.line, t.kind == Token::Kind::Error ? t.text : what};
}
// Words show as written and symbols, quoted names and errors by their text; numbers and texts show
// only by their kind.
QString ExpressionParser::shown(const Token& t) {
    switch (t.kind) {
    case Token::Kind::End: return QStringLiteral("konec");
    case Token::Kind::Number: return QStringLiteral("číslo");
    case Token::Kind::Text: return QStringLiteral("text");
    case Token::Kind::Word: return QLatin1Char('\'') + t.spelling + QLatin1Char('\'');
    default: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
    }
}
void ExpressionParser::expectSymbol(const char* s) {
    // At the End token the message is endOfText_, which a derived parser can reword.
    if (!acceptSymbol(s)) fail(at(Token::Kind::End) ? endOfText_ : QStringLiteral("chybí '%1' místo %2").arg(QLatin1String(s), shown(peek())));
}
void ExpressionParser::expectWord(const char* w) {
    if (!acceptWord(w)) fail(at(Token::Kind::End) ? endOfText_ : QStringLiteral("chybí %1 místo %2").arg(QLatin1String(w), shown(peek())));
}
// Returns the lower-case text and moves on; spelling() then gives the same word as written.
QString ExpressionParser::name() {
    if (!at(Token::Kind::Word)) fail(QStringLiteral("chybí jméno místo %1").arg(shown(peek())));
    return tokens_[size_t(pos_++)].text;
}
ExprPtr ExpressionParser::literal(Value v) {
    Expr e;
    e.literal = std::move(v);
    return make(std::move(e));
}

ExprPtr ExpressionParser::whole() {
    ExprPtr e = expression();
    // Anything left after one full expression is refused: a b reports the unexpected b.
    if (!at(Token::Kind::End)) fail(QStringLiteral("nečekané %1").arg(shown(peek())));
    return e;
}

ExprPtr ExpressionParser::expression() { return operands(0); }

// Level 0 holds comparisons, level 1 the additive operators and level 2 the multiplicative ones.
// Each level reads its operands at the next level down, with factor() below level 2. The loop
// builds left-associative trees: a - b - c becomes (a - b) - c.
ExprPtr ExpressionParser::operands(int level) {
    static const QStringList operators[] = {{"=", "<>", "<", ">", "<=", ">="}, {"+", "-", "or"}, {"*", "/", "div", "mod", "and"}};
    static const QStringList refused[] = {{}, {"xor"}, {"shl", "shr", "in"}};
    const auto next = [&] { return level == 2 ? factor() : operands(level + 1); };
    ExprPtr left = next();
    for (;;) {
        const Token& t = peek();
        // Numbers, texts, quoted names and End cannot be operators, so they end the chain.
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Symbol) return left;
        // A refused word is reported at the level where it would bind, before the operator check:
        // xor passes through level 2 unmatched and fails at level 1.
        if (refused[level].contains(t.text)) fail(QStringLiteral("%1 se nepodporuje").arg(t.text));
        if (!operators[level].contains(t.text)) return left;
        const QString op = t.text;
        ++pos_;
        // operators_ counts every binary operator in the whole parse, not per chain.
        if (++operators_ > MaxOperators) fail(QStringLiteral("výraz má víc než %1 operací").arg(MaxOperators));
        Expr e;
        e.type = Expr::Type::Binary;
        e.name = op;
        e.args = {left, next()};
        left = make(std::move(e));
    }
}

ExprPtr ExpressionParser::factor() {
    // Every way down (parentheses, arguments, signs) passes here.
    Nest nest(*this);
    Expr e;
    e.type = Expr::Type::Unary;
    // not and unary minus bind tighter than any binary operator: not a = b reads as (not a) = b,
    // and -2 * 3 as (-2) * 3. A unary plus makes no node, so +x parses like x.
    if (acceptWord("not")) e.name = QStringLiteral("not");
    else if (acceptSymbol("-")) e.name = QStringLiteral("-");
    else if (acceptSymbol("+")) return factor();
    else return primary();
    e.args = {factor()};
    return make(std::move(e));
}

ExprPtr ExpressionParser::primary() {
    const Token& t = peek();
    switch (t.kind) {
    case Token::Kind::Number: ++pos_; return literal(Value::ofNumber(t.number));
    case Token::Kind::Text: ++pos_; return literal(Value::ofText(t.text));
    // fail() never returns, so the End case does not fall through.
    case Token::Kind::End: fail(endOfText_);
    case Token::Kind::Word: return word();
    default: break;
    }
    // Parentheses only group; no node is made for them.
    if (acceptSymbol("(")) {
        ExprPtr inner = expression();
        expectSymbol(")");
        return inner;
    }
    if (acceptSymbol("<")) return reference();
    if (acceptSymbol("[")) { // a list, for Format
        Expr e;
        e.type = Expr::Type::Array;
        // [] gives an Array with no arguments.
        if (!acceptSymbol("]")) {
            do e.args << expression();
            while (acceptSymbol(","));
            expectSymbol("]");
        }
        return make(std::move(e));
    }
    fail(QStringLiteral("nečekané %1").arg(shown(t)));
}

// name, name."FIELD" or name.FIELD: a variable or a field.
Expr ExpressionParser::named() {
    // name() lower-cases the word, but the node keeps its spelling: frxDBDataset1."Name" gives
    // dataset frxDBDataset1 and field Name.
    name();
    Expr e;
    e.type = Expr::Type::Variable;
    e.name = spelling();
    if (acceptSymbol(".")) {
        e.type = Expr::Type::Field;
        e.dataset = e.name;
        // A quoted field name may hold spaces or other characters that a word cannot.
        if (at(Token::Kind::Quoted)) {
            e.name = tokens_[size_t(pos_++)].text;
        } else {
            name();
            e.name = spelling();
        }
    }
    return e;
}

// <frxDBDataset1."FIELD">, <Variable>, <Page#>
ExprPtr ExpressionParser::reference() {
    Expr e = named();
    const QString lower = e.name.toLower();
    // <True> and <false>, in any case, become Bool literals rather than variables.
    if (e.type == Expr::Type::Variable && (lower == QLatin1String("true") || lower == QLatin1String("false"))) {
        e.type = Expr::Type::Literal;
        e.literal = Value::ofBool(lower == QLatin1String("true"));
    }
    // ">=" right after the reference is its end and an "=".
    if (isSymbol(">=")) tokens_[size_t(pos_)].text = QStringLiteral("=");
    else expectSymbol(">");
    return make(std::move(e));
}

// Checked in order: the bool words, the constants, a call when ( follows, and otherwise a variable
// or a field.
ExprPtr ExpressionParser::word() {
    const QString w = peek().text;
    if (w == QLatin1String("true") || w == QLatin1String("false")) {
        ++pos_;
        return literal(Value::ofBool(w == QLatin1String("true")));
    }
    if (isConstant(w)) {
        ++pos_;
        return literal(Value::ofNumber(constants().value(w)));
    }
    if (isSymbol("(", 1)) return call();
    return make(named());
}

ExprPtr ExpressionParser::call() {
    name();
    // written keeps the template's spelling for messages; name holds the upper case used for
    // lookup.
    const QString written = spelling(), upper = written.toUpper();
    expectSymbol("(");
    Expr e;
    e.type = Expr::Type::Call;
    e.name = upper;
    e.written = written;
    // In SUM(<x>, Band1, 1) the expression is args[0], the band Band1 and the flags 1. COUNT has
    // no expression, so its band comes first and is required.
    if (isAggregate(upper)) {
        // SUM(expression[, band[, flags]]), COUNT(band[, flags])
        e.type = Expr::Type::Aggregate;
        if (upper != QLatin1String("COUNT")) e.args << expression();
        if (upper == QLatin1String("COUNT") || acceptSymbol(",")) {
            name();
            e.band = spelling();
        }
        if (acceptSymbol(",")) {
            const ExprPtr flags = expression();
            // Only a Literal node is accepted, so -1, which parses as a Unary node, is refused; a
            // fractional number is truncated by the int cast.
            if (flags->type != Expr::Type::Literal) fail(QStringLiteral("příznak souhrnu musí být číslo"));
            e.flags = int(flags->literal.toNumber());
        }
        expectSymbol(")");
        return make(std::move(e));
    }
    // f() gives a Call with no args. Whether the name is a function is not checked here.
    if (!acceptSymbol(")")) {
        do e.args << expression();
        while (acceptSymbol(","));
        expectSymbol(")");
    }
    return make(std::move(e));
}

// The SyntaxError's line is not carried over; a text over 60 characters is cut to 60 plus an
// ellipsis in the message.
ExprPtr parseExpression(const QString& text) {
    try {
        return ExpressionParser(text).whole();
    } catch (const SyntaxError& e) {
        const QString shown = text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
        throw ExpressionError(QStringLiteral("Výraz %1: %2").arg(shown, e.what).toStdString());
    }
}

} // namespace dorvik::reporting
