#include "reporting/layout/script.h"

#include "reporting/layout/fontmap.h"
#include "reporting/layout/look.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace dorvik::reporting {
namespace {

// Deeper nesting of statements or expressions is refused, so a hostile script cannot
// exhaust the stack while it is parsed or run.
constexpr int MaxNesting = 256;

enum class Property { Visible, Text, FontStyle, FontColor, FontSize, FontName, Color, Height, Left, Top, Width };

const QHash<QString, Property>& properties() {
    static const QHash<QString, Property> table = {
        {QStringLiteral("visible"), Property::Visible}, {QStringLiteral("text"), Property::Text},
        {QStringLiteral("memo.text"), Property::Text}, {QStringLiteral("font.style"), Property::FontStyle},
        {QStringLiteral("font.color"), Property::FontColor}, {QStringLiteral("font.size"), Property::FontSize},
        {QStringLiteral("font.name"), Property::FontName}, {QStringLiteral("color"), Property::Color},
        {QStringLiteral("fill.backcolor"), Property::Color}, {QStringLiteral("height"), Property::Height},
        {QStringLiteral("left"), Property::Left}, {QStringLiteral("top"), Property::Top}, {QStringLiteral("width"), Property::Width},
    };
    return table;
}

bool hasPart(const ScriptParts& parts, Property p) {
    switch (p) {
    case Property::Visible: return parts.visible;
    case Property::Text: return parts.text;
    case Property::FontStyle: case Property::FontColor: case Property::FontSize: case Property::FontName: return parts.style;
    case Property::Color: return parts.fill;
    case Property::Height: return parts.height || parts.rect;
    case Property::Left: case Property::Top: case Property::Width: return parts.rect;
    }
    return false;
}

// Delphi's colour constants as TColor numbers (0x00BBGGRR; the system colours negative).
const QHash<QString, qint64>& colours() {
    static const QHash<QString, qint64> table = {
        {QStringLiteral("clblack"), 0x000000}, {QStringLiteral("clmaroon"), 0x000080}, {QStringLiteral("clgreen"), 0x008000},
        {QStringLiteral("clolive"), 0x008080}, {QStringLiteral("clnavy"), 0x800000}, {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000}, {QStringLiteral("clgray"), 0x808080}, {QStringLiteral("clsilver"), 0xC0C0C0},
        {QStringLiteral("clred"), 0x0000FF}, {QStringLiteral("cllime"), 0x00FF00}, {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000}, {QStringLiteral("clfuchsia"), 0xFF00FF}, {QStringLiteral("claqua"), 0xFFFF00},
        {QStringLiteral("clwhite"), 0xFFFFFF}, {QStringLiteral("clltgray"), 0xC0C0C0}, {QStringLiteral("cldkgray"), 0x808080},
        {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xF0CAA6}, {QStringLiteral("clcream"), 0xF0FBFF},
        {QStringLiteral("clmedgray"), 0xA4A0A0}, {QStringLiteral("clnone"), 0x1FFFFFFF},
        {QStringLiteral("clwindow"), -16777211}, {QStringLiteral("clwindowtext"), -16777208}, {QStringLiteral("clbtnface"), -16777201},
    };
    return table;
}

const QHash<QString, int>& fontStyles() {
    static const QHash<QString, int> table = {
        {QStringLiteral("fsbold"), 1}, {QStringLiteral("fsitalic"), 2}, {QStringLiteral("fsunderline"), 4}, {QStringLiteral("fsstrikeout"), 8}};
    return table;
}

const QHash<QString, EngineValue>& engineValues() {
    static const QHash<QString, EngineValue> table = {
        {QStringLiteral("curline"), EngineValue::CurLine}, {QStringLiteral("pageno"), EngineValue::PageNo},
        {QStringLiteral("totalpages"), EngineValue::TotalPages}, {QStringLiteral("finalpass"), EngineValue::FinalPass}};
    return table;
}

// Statements the language has and this interpreter does not run.
const QSet<QString>& unsupportedStatements() {
    static const QSet<QString> words = {
        QStringLiteral("while"), QStringLiteral("for"), QStringLiteral("repeat"), QStringLiteral("case"), QStringLiteral("with"),
        QStringLiteral("try"), QStringLiteral("raise"), QStringLiteral("goto"), QStringLiteral("asm"), QStringLiteral("inherited")};
    return words;
}

qint64 delphiNumber(const QColor& c) {
    if (!c.isValid()) return 0x1FFFFFFF;
    return c.red() | (c.green() << 8) | (qint64(c.blue()) << 16);
}

// ---- reading

struct Token {
    enum class Kind { Word, Number, Text, Quoted, Symbol, Error, End };
    Kind kind = Kind::End;
    QString text; // a word in lower case, a symbol, a text's value, an error's message
    QString spelling; // a word as written
    double number = 0;
    int line = 1;
};

bool isHex(QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); }

// Words, numbers ($hex too), texts ('..' joined with #13-style character codes), "quoted"
// field names and symbols; comments and spaces dropped. A token that cannot be read becomes
// an error the parser reports where it meets it.
std::vector<Token> tokens(const QString& s) {
    std::vector<Token> out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto add = [&](Token::Kind kind, QString text, double number = 0) { out.push_back({kind, std::move(text), {}, number, line}); };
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
            i += 2;
            skipTo(u"*)");
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_'))) ++i;
            add(Token::Kind::Word, s.mid(start, i - start).toLower());
            out.back().spelling = s.mid(start, i - start);
        } else if (c.isDigit()) {
            const qsizetype start = i;
            while (i < n && s[i].isDigit()) ++i;
            if (i + 1 < n && s[i] == QLatin1Char('.') && s[i + 1].isDigit()) {
                ++i;
                while (i < n && s[i].isDigit()) ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit()) ++i;
                }
            }
            add(Token::Kind::Number, {}, s.mid(start, i - start).toDouble());
        } else if (c == QLatin1Char('$')) {
            const qsizetype start = ++i;
            while (i < n && isHex(s[i])) ++i;
            bool ok = false;
            const qint64 v = s.mid(start, i - start).toLongLong(&ok, 16);
            if (ok) add(Token::Kind::Number, {}, double(v));
            else add(Token::Kind::Error, QStringLiteral("neplatné šestnáctkové číslo"));
        } else if (c == QLatin1Char('\'') || (c == QLatin1Char('#') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('$')))) {
            // 'It''s'#13#10'next': one text
            QString text;
            bool broken = false;
            while (i < n && !broken) {
                if (s[i] == QLatin1Char('\'')) {
                    ++i;
                    for (;;) {
                        if (i >= n || s[i] == QLatin1Char('\n')) {
                            broken = true;
                            break;
                        }
                        if (s[i] == QLatin1Char('\'')) {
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
                    const bool hex = s[++i] == QLatin1Char('$');
                    if (hex) ++i;
                    const qsizetype start = i;
                    while (i < n && (hex ? isHex(s[i]) : s[i].isDigit())) ++i;
                    const uint code = s.mid(start, i - start).toUInt(nullptr, hex ? 16 : 10);
                    if (code == 0 || code > 0xFFFF) broken = true;
                    else text += QChar(char16_t(code));
                } else {
                    break;
                }
            }
            if (broken) add(Token::Kind::Error, QStringLiteral("neukončený nebo neplatný text"));
            else add(Token::Kind::Text, text);
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0 || s.mid(i, end - i).contains(QLatin1Char('\n'))) {
                add(Token::Kind::Error, QStringLiteral("neukončené jméno v uvozovkách"));
                while (i < n && s[i] != QLatin1Char('\n')) ++i;
            } else {
                add(Token::Kind::Quoted, s.mid(i + 1, end - i - 1));
                i = end + 1;
            }
        } else {
            static const char* const pairs[] = {":=", "<>", "<=", ">=", ".."};
            QString symbol;
            for (const char* p : pairs)
                if (QStringView(s).mid(i, 2) == QLatin1String(p)) symbol = QLatin1String(p);
            if (symbol.isEmpty() && QStringLiteral(";:,.()[]+-*/=<>^@#").contains(c)) symbol = c;
            if (symbol.isEmpty()) {
                add(Token::Kind::Error, QStringLiteral("nečekaný znak '%1'").arg(c));
                ++i;
            } else {
                add(Token::Kind::Symbol, symbol);
                i += symbol.size();
            }
        }
    }
    add(Token::Kind::End, {});
    return out;
}

// ---- the program

// A name a procedure reads or writes, resolved once: a local or global variable, an Engine
// value, or a property of a component (of the Sender when component is -1).
struct Ref {
    enum class Kind { Local, Global, Engine, Part };
    Kind kind = Kind::Local;
    int index = -1;  // local, global or component
    EngineValue engine = EngineValue::CurLine;
    Property property = Property::Visible;
    QString componentName; // as written, until resolved
    QString written;       // the designator as written, for messages
    int procedure = -1, line = 0;
};

struct Statement {
    enum class Kind { Block, If, Assign, SetVariable, Exit };
    Kind kind = Kind::Block;
    int line = 0;
    int ref = -1;                 // Assign: what is written
    ExprPtr value;                // Assign, SetVariable: the value; If: the condition
    ExprPtr name;                 // SetVariable: the variable's name
    std::vector<Statement> body;  // Block: its statements; If: then, and else when present
};

struct Procedure {
    QString name;                 // as written
    int locals = 0;
    std::vector<Statement> body;
    QString problem;              // not empty: it does not run
    int problemLine = 0;
};

} // namespace

struct ScriptProgram {
    std::vector<Procedure> procedures;
    QHash<QString, int> procedureNames;
    QStringList globalNames;      // lower case, by index
    std::vector<Ref> refs;
    int main = -1;
    QStringList problems;         // outside every procedure
    // Every On... attribute of the template, to name the ones nothing runs.
    struct Event {
        const Node* node;
        QString component, name;
        bool runs = false;
    };
    std::vector<Event> events;
    ScriptHandler startReport;
};

struct Script::Component {
    QString name;
    ScriptParts parts;
    std::optional<ScriptPartValues> saved; // the template's values, kept at the first change of a pass

    ScriptPartValues values() const {
        ScriptPartValues v;
        if (parts.visible) v.visible = *parts.visible;
        if (parts.rect) v.rect = *parts.rect;
        if (parts.height) v.height = *parts.height;
        if (parts.style) v.style = *parts.style;
        if (parts.fill) v.fill = *parts.fill;
        if (parts.text) v.text = *parts.text;
        return v;
    }
    void set(const ScriptPartValues& v) {
        if (parts.visible) *parts.visible = v.visible;
        if (parts.rect) *parts.rect = v.rect;
        if (parts.height) *parts.height = v.height;
        if (parts.style) *parts.style = v.style;
        if (parts.fill) *parts.fill = v.fill;
        if (parts.text) *parts.text = v.text;
    }
    void save() {
        if (!saved) saved = values();
    }
    void restore() {
        if (!saved) return;
        set(*saved);
        saved.reset();
    }
};

namespace {

struct ParseError {
    int line;
    QString what;
};

struct Parsed {
    ExprPtr expr;
    int depth = 1;
};

ExprPtr make(Expr e) { return std::make_shared<const Expr>(std::move(e)); }

// What the status line says: the script, the handler (when the line is in one), the line.
QString problemText(const QString& procedure, int line, const QString& what) {
    return QStringLiteral("Skript%1, řádek %2: %3").arg(procedure.isEmpty() ? QString() : QLatin1Char(' ') + procedure).arg(line).arg(what);
}

Parsed literal(Value v) {
    Expr e;
    e.literal = std::move(v);
    return {make(std::move(e)), 1};
}

class Parser {
public:
    Parser(const QString& text, ScriptProgram& program) : tokens_(tokens(text)), program_(program) {}

    void parse() {
        while (!at(Token::Kind::End)) {
            const qsizetype start = pos_;
            try {
                if (acceptWord("procedure") || acceptWord("function")) {
                    procedure(start);
                } else if (acceptWord("var")) {
                    declarations(program_.globalNames);
                } else if (acceptWord("uses")) {
                    while (!at(Token::Kind::End) && !acceptSymbol(";")) ++pos_;
                } else if (isWord("begin")) {
                    mainBlock();
                    return;
                } else if (isWord("const")) {
                    fail(QStringLiteral("konstanty (const) se nepodporují"));
                } else {
                    fail(QStringLiteral("nečekané %1").arg(shown(peek())));
                }
            } catch (const ParseError& e) {
                program_.problems << problemText({}, e.line, e.what);
                pos_ = std::max(pos_, start + 1);
                while (!at(Token::Kind::End) && !isWord("procedure") && !isWord("function") && !isWord("var") && !isWord("begin")) ++pos_;
            }
        }
    }

private:
    // ---- tokens
    const Token& peek(qsizetype ahead = 0) const { return tokens_[size_t(std::min<qsizetype>(pos_ + ahead, qsizetype(tokens_.size()) - 1))]; }
    bool at(Token::Kind kind) const { return peek().kind == kind; }
    bool isWord(const char* w, qsizetype ahead = 0) const { return peek(ahead).kind == Token::Kind::Word && peek(ahead).text == QLatin1String(w); }
    bool isSymbol(const char* s, qsizetype ahead = 0) const { return peek(ahead).kind == Token::Kind::Symbol && peek(ahead).text == QLatin1String(s); }
    bool acceptWord(const char* w) {
        if (!isWord(w)) return false;
        ++pos_;
        return true;
    }
    bool acceptSymbol(const char* s) {
        if (!isSymbol(s)) return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void fail(const QString& what) const {
        const Token& t = peek();
        throw ParseError{t.line, t.kind == Token::Kind::Error ? t.text : what};
    }
    static QString shown(const Token& t) {
        switch (t.kind) {
        case Token::Kind::End: return QStringLiteral("konec skriptu");
        case Token::Kind::Number: return QStringLiteral("číslo");
        case Token::Kind::Text: return QStringLiteral("text");
        case Token::Kind::Word: return QLatin1Char('\'') + t.spelling + QLatin1Char('\'');
        default: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        }
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s)) fail(at(Token::Kind::End) ? QStringLiteral("skript končí předčasně") : QStringLiteral("chybí '%1' místo %2").arg(QLatin1String(s), shown(peek())));
    }
    void expectWord(const char* w) {
        if (!acceptWord(w)) fail(at(Token::Kind::End) ? QStringLiteral("skript končí předčasně") : QStringLiteral("chybí %1 místo %2").arg(QLatin1String(w), shown(peek())));
    }
    QString name() {
        if (!at(Token::Kind::Word)) fail(QStringLiteral("chybí jméno místo %1").arg(shown(peek())));
        return tokens_[size_t(pos_++)].text;
    }
    // The spelling of the word just read.
    QString spelling() const { return tokens_[size_t(pos_ - 1)].spelling; }

    // Counts one level of nesting while it lives.
    struct Nest {
        explicit Nest(Parser& p) : p(p) {
            if (p.nesting_ >= MaxNesting) p.fail(QStringLiteral("příliš hluboké vnoření (nejvýš %1 úrovní)").arg(MaxNesting));
            ++p.nesting_;
        }
        ~Nest() { --p.nesting_; }
        Parser& p;
    };

    // ---- declarations

    // a, b: Type; c: Type; ... up to the next keyword
    void declarations(QStringList& into) {
        while (at(Token::Kind::Word) && !isWord("begin") && !isWord("procedure") && !isWord("function") && !isWord("var") && !isWord("const")) {
            QStringList names{name()};
            while (acceptSymbol(",")) names << name();
            expectSymbol(":");
            while (!at(Token::Kind::End) && !isSymbol(";")) ++pos_; // the type does not matter: every value is a variant
            expectSymbol(";");
            for (const QString& n : names)
                if (!into.contains(n)) into << n;
        }
    }

    void procedure(qsizetype start) {
        const bool isFunction = tokens_[size_t(start)].text == QLatin1String("function");
        // Kept even when it does not parse, so its handlers are skipped rather than missing.
        Procedure p;
        p.name = at(Token::Kind::Word) ? peek().spelling : QStringLiteral("(bez jména)");
        const int index = int(program_.procedures.size());
        if (at(Token::Kind::Word) && !program_.procedureNames.contains(peek().text)) program_.procedureNames.insert(peek().text, index);
        program_.procedures.push_back(std::move(p));
        try {
            if (isFunction) fail(QStringLiteral("vlastní funkce se nepodporují"));
            name();
            locals_.clear();
            sender_.clear();
            if (acceptSymbol("(")) {
                while (!acceptSymbol(")")) {
                    acceptWord("var") || acceptWord("const");
                    QStringList names{name()};
                    while (acceptSymbol(",")) names << name();
                    if (sender_.isEmpty()) sender_ = names.first();
                    expectSymbol(":");
                    name();
                    if (!isSymbol(")")) expectSymbol(";");
                }
            }
            expectSymbol(";");
            while (acceptWord("var")) declarations(locals_);
            if (isWord("procedure") || isWord("function")) fail(QStringLiteral("vnořené procedury se nepodporují"));
            procedureIndex_ = index;
            std::vector<Statement> body = block();
            expectSymbol(";");
            Procedure& done = program_.procedures[size_t(index)];
            done.body = std::move(body);
            done.locals = int(locals_.size());
        } catch (const ParseError& e) {
            Procedure& broken = program_.procedures[size_t(index)];
            broken.problem = e.what;
            broken.problemLine = e.line;
            pos_ = afterProcedure(start);
        }
        procedureIndex_ = -1;
        nesting_ = 0;
    }

    // Where the procedure that begins at `start` ends, for going on after an error in it:
    // past the end that closes its body, or at the next procedure when it has no body.
    qsizetype afterProcedure(qsizetype start) const {
        qsizetype i = start + 1;
        const qsizetype n = qsizetype(tokens_.size()) - 1;
        const auto word = [&](qsizetype k, const char* w) { return tokens_[size_t(k)].kind == Token::Kind::Word && tokens_[size_t(k)].text == QLatin1String(w); };
        while (i < n && !word(i, "begin")) {
            if (word(i, "procedure") || word(i, "function")) return i;
            ++i;
        }
        int depth = 0;
        for (; i < n; ++i) {
            if (word(i, "begin") || word(i, "case") || word(i, "try") || word(i, "record")) ++depth;
            else if (word(i, "end") && --depth == 0) {
                ++i;
                if (i < n && tokens_[size_t(i)].kind == Token::Kind::Symbol && tokens_[size_t(i)].text == QLatin1String(";")) ++i;
                return i;
            }
        }
        return n;
    }

    void mainBlock() {
        Procedure p;
        p.name = QStringLiteral("(hlavní blok)");
        const int index = int(program_.procedures.size());
        program_.main = index;
        program_.procedures.push_back(std::move(p));
        locals_.clear();
        sender_.clear();
        procedureIndex_ = index;
        try {
            std::vector<Statement> body = block();
            program_.procedures[size_t(index)].body = std::move(body);
        } catch (const ParseError& e) {
            program_.procedures[size_t(index)].problem = e.what;
            program_.procedures[size_t(index)].problemLine = e.line;
        }
        procedureIndex_ = -1;
    }

    // ---- statements

    std::vector<Statement> block() {
        Nest nest(*this);
        expectWord("begin");
        std::vector<Statement> body;
        for (;;) {
            Statement s = statement();
            if (s.kind != Statement::Kind::Block || !s.body.empty()) body.push_back(std::move(s));
            if (acceptSymbol(";")) continue;
            expectWord("end");
            return body;
        }
    }

    Statement statement() {
        Nest nest(*this);
        Statement s;
        s.line = peek().line;
        if (at(Token::Kind::End)) fail(QStringLiteral("skript končí předčasně"));
        if (isSymbol(";") || isWord("end")) return s; // empty
        if (isWord("begin")) {
            s.body = block();
            return s;
        }
        if (acceptWord("if")) {
            s.kind = Statement::Kind::If;
            s.value = expression().expr;
            expectWord("then");
            s.body.push_back(isWord("else") ? Statement() : statement());
            if (acceptWord("else")) s.body.push_back(statement());
            return s;
        }
        if (acceptWord("exit")) {
            s.kind = Statement::Kind::Exit;
            return s;
        }
        if (at(Token::Kind::Word) && unsupportedStatements().contains(peek().text)) {
            // Only this statement is left out: the rest of its handler still colours and hides.
            program_.problems << problemText(program_.procedures[size_t(procedureIndex_)].name, s.line,
                                             QStringLiteral("příkaz %1 se neprovádí").arg(peek().text));
            skipStatement();
            return s;
        }
        if (at(Token::Kind::Word) && isSymbol("(", 1) && !peek().text.startsWith(QLatin1String("tfrx")) && !isWord("set"))
            fail(QStringLiteral("volání %1 se nepodporuje").arg(peek().spelling));
        if (isWord("set") && isSymbol("(", 1)) {
            pos_ += 2;
            s.kind = Statement::Kind::SetVariable;
            s.name = expression().expr;
            expectSymbol(",");
            s.value = expression().expr;
            expectSymbol(")");
            return s;
        }
        if (isWord("report") && isSymbol(".", 1)) {
            pos_ += 2;
            if (!acceptWord("variables")) fail(QStringLiteral("Report.%1 se nepodporuje").arg(peek().spelling));
            expectSymbol("[");
            s.kind = Statement::Kind::SetVariable;
            s.name = expression().expr;
            expectSymbol("]");
            expectSymbol(":=");
            s.value = expression().expr;
            return s;
        }
        s.kind = Statement::Kind::Assign;
        s.ref = designator(false);
        if (isSymbol("(")) fail(QStringLiteral("volání %1 se nepodporuje").arg(program_.refs[size_t(s.ref)].written));
        expectSymbol(":=");
        const Ref& target = program_.refs[size_t(s.ref)];
        if (target.kind == Ref::Kind::Engine) fail(QStringLiteral("%1 se nedá měnit").arg(target.written));
        s.value = target.kind == Ref::Kind::Part && target.property == Property::FontStyle && isSymbol("[") ? fontStyleSet() : expression().expr;
        return s;
    }

    // Past a statement the interpreter does not run, with the blocks nested in it, to the ";",
    // "end", "until" or "else" (of an "if" outside it) that ends it.
    void skipStatement() {
        int depth = 0, ifs = 0;
        for (; !at(Token::Kind::End); ++pos_) {
            if (isWord("begin") || isWord("case") || isWord("try") || isWord("repeat") || isWord("record")) {
                ++depth;
            } else if (isWord("end") || isWord("until")) {
                if (depth == 0) return;
                --depth;
            } else if (depth == 0 && isSymbol(";")) {
                return;
            } else if (depth == 0 && isWord("if")) {
                ++ifs;
            } else if (depth == 0 && isWord("else")) {
                if (ifs == 0) return;
                --ifs;
            }
        }
    }

    // [fsBold, fsItalic] as the number of its bits
    ExprPtr fontStyleSet() {
        expectSymbol("[");
        int bits = 0;
        if (!acceptSymbol("]")) {
            do {
                const QString n = name();
                if (!fontStyles().contains(n)) fail(QStringLiteral("%1 není řez písma").arg(n));
                bits |= fontStyles().value(n);
            } while (acceptSymbol(","));
            expectSymbol("]");
        }
        return literal(Value::ofNumber(bits)).expr;
    }

    // A variable, an Engine value or a component's property, from the word at hand.
    int designator(bool reading) {
        Ref r;
        r.procedure = procedureIndex_;
        r.line = peek().line;
        const QString first = name();
        r.written = spelling();
        int component = -2; // -1: the Sender
        if (const qsizetype local = locals_.indexOf(first); local >= 0) {
            r.kind = Ref::Kind::Local;
            r.index = int(local);
        } else if (const qsizetype global = program_.globalNames.indexOf(first); global >= 0) {
            r.kind = Ref::Kind::Global;
            r.index = int(global);
        } else if (first == QLatin1String("engine")) {
            expectSymbol(".");
            const QString which = name();
            r.written += QLatin1Char('.') + spelling();
            if (!engineValues().contains(which)) fail(QStringLiteral("Engine.%1 se nepodporuje").arg(which));
            r.kind = Ref::Kind::Engine;
            r.engine = engineValues().value(which);
        } else if (first == sender_) {
            component = -1;
        } else if (first.startsWith(QLatin1String("tfrx")) && acceptSymbol("(")) {
            // TfrxMemoView(Sender): the type cast changes nothing here
            const QString cast = name();
            r.written = spelling();
            expectSymbol(")");
            component = cast == sender_ ? -1 : 0;
            if (component == 0) r.componentName = r.written;
        } else if (isSymbol(".")) {
            r.componentName = spelling();
            component = 0;
        } else {
            fail(QStringLiteral("neznámé jméno %1").arg(spelling()));
        }
        if (component != -2) {
            QString path;
            while (acceptSymbol(".")) {
                path += (path.isEmpty() ? QString() : QStringLiteral(".")) + name();
                r.written += QLatin1Char('.') + spelling();
            }
            if (!properties().contains(path)) fail(QStringLiteral("vlastnost %1 se nepodporuje").arg(r.written));
            r.kind = Ref::Kind::Part;
            r.index = component;
            r.property = properties().value(path);
            if (reading && r.property == Property::Text) fail(QStringLiteral("%1 se nedá číst").arg(r.written));
        }
        program_.refs.push_back(std::move(r));
        return int(program_.refs.size()) - 1;
    }

    // ---- expressions: Pascal's precedence, the tree the expression language evaluates

    static Parsed binary(const QString& op, const Parsed& a, const Parsed& b) {
        Expr e;
        e.type = Expr::Type::Binary;
        e.name = op;
        e.args = {a.expr, b.expr};
        return {make(std::move(e)), std::max(a.depth, b.depth) + 1};
    }
    Parsed checked(Parsed p) const {
        if (p.depth > MaxNesting) fail(QStringLiteral("výraz je příliš hluboko vnořený (nejvýš %1 úrovní)").arg(MaxNesting));
        return p;
    }

    Parsed expression() { return operands(0); }

    // Pascal's precedence, loosest first: comparing, adding (+ - or), multiplying (* / div mod and).
    Parsed operands(int level) {
        static const QStringList operators[] = {{"=", "<>", "<", ">", "<=", ">="}, {"+", "-", "or"}, {"*", "/", "div", "mod", "and"}};
        static const QStringList refused[] = {{}, {"xor"}, {"shl", "shr", "in"}};
        const auto next = [&] { return level == 2 ? factor() : operands(level + 1); };
        Parsed left = next();
        for (;;) {
            const Token& t = peek();
            if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Symbol) return left;
            if (refused[level].contains(t.text)) fail(QStringLiteral("%1 se nepodporuje").arg(t.text));
            if (!operators[level].contains(t.text)) return left;
            const QString op = t.text;
            ++pos_;
            left = checked(binary(op, left, next()));
        }
    }
    Parsed factor() {
        Nest nest(*this);
        QString op;
        if (acceptWord("not")) op = QStringLiteral("not");
        else if (acceptSymbol("-")) op = QStringLiteral("-");
        else if (acceptSymbol("+")) return factor();
        else return primary();
        const Parsed operand = factor();
        Expr e;
        e.type = Expr::Type::Unary;
        e.name = op;
        e.args = {operand.expr};
        return checked({make(std::move(e)), operand.depth + 1});
    }

    Parsed primary() {
        const Token& t = peek();
        switch (t.kind) {
        case Token::Kind::Number: ++pos_; return literal(Value::ofNumber(t.number));
        case Token::Kind::Text: ++pos_; return literal(Value::ofText(t.text));
        case Token::Kind::End: fail(QStringLiteral("skript končí předčasně"));
        case Token::Kind::Word: return word();
        default: break;
        }
        if (acceptSymbol("(")) {
            Parsed inner = expression();
            expectSymbol(")");
            return inner;
        }
        if (acceptSymbol("<")) return reference();
        if (isSymbol("[")) fail(QStringLiteral("množina je možná jen v přiřazení Font.Style"));
        fail(QStringLiteral("nečekané %1").arg(shown(t)));
    }

    // <frxDBDataset1."FIELD">, <Variable>, <Page#>
    Parsed reference() {
        Expr e;
        name();
        e.name = spelling();
        if (acceptSymbol("#")) e.name += QLatin1Char('#');
        if (acceptSymbol(".")) {
            e.type = Expr::Type::Field;
            e.dataset = e.name;
            if (at(Token::Kind::Quoted)) {
                e.name = tokens_[size_t(pos_++)].text;
            } else {
                name();
                e.name = spelling();
            }
        } else {
            e.type = Expr::Type::Variable;
        }
        // ">=" right after the reference is its end and an "=".
        if (isSymbol(">=")) tokens_[size_t(pos_)].text = QStringLiteral("=");
        else expectSymbol(">");
        return {make(std::move(e)), 1};
    }
    Parsed word() {
        const QString w = peek().text;
        if (w == QLatin1String("true") || w == QLatin1String("false")) {
            ++pos_;
            return literal(Value::ofBool(w == QLatin1String("true")));
        }
        if (w == QLatin1String("report") && isSymbol(".", 1) && isWord("variables", 2)) {
            pos_ += 3;
            expectSymbol("[");
            const ExprPtr name = expression().expr;
            expectSymbol("]");
            return reportVariable(name);
        }
        if (w == QLatin1String("null")) {
            ++pos_;
            return literal(Value());
        }
        if (colours().contains(w)) {
            ++pos_;
            return literal(Value::ofNumber(double(colours().value(w))));
        }
        if (isSymbol("(", 1) && !w.startsWith(QLatin1String("tfrx"))) return call();
        if (w == QLatin1String("date") || w == QLatin1String("now") || w == QLatin1String("time")) {
            ++pos_;
            Expr e;
            e.type = Expr::Type::Call;
            e.name = w.toUpper();
            return {make(std::move(e)), 1};
        }
        Expr e;
        e.type = Expr::Type::Slot;
        e.slot = designator(true);
        return {make(std::move(e)), 1};
    }

    // Get('Name') or Report.Variables['Name']: a report variable, named as a literal.
    Parsed reportVariable(const ExprPtr& name) const {
        if (name->type != Expr::Type::Literal) fail(QStringLiteral("jméno proměnné musí stát v uvozovkách"));
        Expr v;
        v.type = Expr::Type::Variable;
        v.name = name->literal.toText();
        return {make(std::move(v)), 1};
    }

    Parsed call() {
        name();
        const QString written = spelling(), upper = written.toUpper();
        expectSymbol("(");
        Expr e;
        e.type = Expr::Type::Call;
        e.name = upper;
        int depth = 1;
        if (!acceptSymbol(")")) {
            do {
                const Parsed arg = expression();
                depth = std::max(depth, arg.depth + 1);
                e.args << arg.expr;
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (upper == QLatin1String("GET")) {
            if (e.args.size() != 1) fail(QStringLiteral("Get potřebuje jméno proměnné"));
            return reportVariable(e.args[0]);
        }
        if (!isFunction(upper)) fail(QStringLiteral("neznámá funkce %1").arg(written));
        return checked({make(std::move(e)), depth});
    }

    std::vector<Token> tokens_;
    ScriptProgram& program_;
    qsizetype pos_ = 0;
    int nesting_ = 0;
    int procedureIndex_ = -1;
    QStringList locals_;
    QString sender_;
};

} // namespace

// ---- running

class Script::Run : public EvalContext {
public:
    Run(Script& script, ScriptHost& host, int sender) : script_(script), host_(host), sender_(sender) {}

    Value field(const QString& dataset, const QString& name) override { return host_.field(dataset, name); }
    Value variable(const QString& name) override { return host_.variable(name); }
    Value aggregate(const Expr& node) override { return host_.aggregate(node); }
    void notice(const QString& text) override { host_.notice(text); }

    Value slot(int index) override {
        const Ref& r = script_.program_->refs[size_t(index)];
        switch (r.kind) {
        case Ref::Kind::Local: return script_.locals_[size_t(r.index)];
        case Ref::Kind::Global: return script_.globals_[size_t(r.index)];
        case Ref::Kind::Engine: return host_.engineValue(r.engine);
        case Ref::Kind::Part: return read(component(r), r.property);
        }
        return {};
    }

    // Runs statements; false when an Exit ended the procedure.
    bool execute(const std::vector<Statement>& body) {
        for (const Statement& s : body)
            if (!execute(s)) return false;
        return true;
    }

    int line = 0;

private:
    bool execute(const Statement& s) {
        line = s.line;
        switch (s.kind) {
        case Statement::Kind::Block: return execute(s.body);
        case Statement::Kind::If: {
            const bool holds = evaluate(*s.value, *this).toBool();
            if (holds) return execute(s.body[0]);
            return s.body.size() < 2 || execute(s.body[1]);
        }
        case Statement::Kind::Exit: return false;
        case Statement::Kind::SetVariable: {
            const QString name = evaluate(*s.name, *this).toText().toLower();
            const Value v = evaluate(*s.value, *this);
            // As in the original: a text set to a variable is the expression it stands for.
            Expr e;
            e.literal = v;
            script_.variables_.insert(name, v.kind == Value::Kind::Text ? parseExpression(v.text) : std::make_shared<const Expr>(std::move(e)));
            return true;
        }
        case Statement::Kind::Assign: {
            const Value v = evaluate(*s.value, *this);
            const Ref& r = script_.program_->refs[size_t(s.ref)];
            if (r.kind == Ref::Kind::Local) script_.locals_[size_t(r.index)] = v;
            else if (r.kind == Ref::Kind::Global) script_.globals_[size_t(r.index)] = v;
            else write(component(r), r, v);
            return true;
        }
        }
        return true;
    }

    Component& component(const Ref& r) {
        const int index = r.index < 0 ? sender_ : r.index;
        if (index < 0) throw ExpressionError(QStringLiteral("%1: událost nemá objekt").arg(r.written).toStdString());
        return script_.components_[size_t(index)];
    }

    static Value read(const Component& c, Property p) {
        const ScriptParts& parts = c.parts;
        if (!hasPart(parts, p)) throw ExpressionError(QStringLiteral("%1 nemá tuto vlastnost").arg(c.name).toStdString());
        switch (p) {
        case Property::Visible: return Value::ofBool(*parts.visible);
        case Property::FontStyle:
            return Value::ofNumber(parts.style->bold | parts.style->italic << 1 | parts.style->underline << 2 | parts.style->strikeOut << 3);
        case Property::FontColor: return Value::ofNumber(double(delphiNumber(parts.style->color)));
        case Property::FontSize: return Value::ofNumber(parts.style->pointSize);
        case Property::FontName: return Value::ofText(parts.style->family);
        case Property::Color: return Value::ofNumber(double(delphiNumber(parts.fill->color)));
        case Property::Height: return Value::ofNumber(parts.height ? *parts.height : parts.rect->height());
        case Property::Left: return Value::ofNumber(parts.rect->left());
        case Property::Top: return Value::ofNumber(parts.rect->top());
        case Property::Width: return Value::ofNumber(parts.rect->width());
        case Property::Text: break; // refused when parsed
        }
        return {};
    }

    // A colour or a set of font styles: a whole number of 32 bits.
    static qint64 whole(const Value& v, const Ref& r) {
        const double x = v.toNumber();
        if (!std::isfinite(x) || std::fabs(x) > 4294967295.0) throw ExpressionError(QStringLiteral("%1: neplatná hodnota").arg(r.written).toStdString());
        return qint64(x);
    }

    // A size or place in pixels, kept within a sheet's reach.
    static double pixels(const Value& v, const Ref& r, double min) {
        const double x = v.toNumber();
        if (!std::isfinite(x)) throw ExpressionError(QStringLiteral("%1: neplatná hodnota").arg(r.written).toStdString());
        return std::clamp(x, min, 100000.0);
    }

    static void write(Component& c, const Ref& r, const Value& v) {
        ScriptParts& parts = c.parts;
        if (!hasPart(parts, r.property)) throw ExpressionError(QStringLiteral("%1 nemá vlastnost %2").arg(c.name, r.written).toStdString());
        c.save();
        switch (r.property) {
        case Property::Visible: *parts.visible = v.toBool(); break;
        case Property::Text: {
            const QString text = v.toText().remove(QLatin1Char('\r'));
            if (parts.textExpressions) *parts.text = splitMemoText(text);
            else *parts.text = text.isEmpty() ? QList<TextPart>() : QList<TextPart>{{text, nullptr, QChar(), QString()}};
            break;
        }
        case Property::FontStyle: {
            const qint64 bits = whole(v, r);
            parts.style->bold = bits & 1;
            parts.style->italic = bits & 2;
            parts.style->underline = bits & 4;
            parts.style->strikeOut = bits & 8;
            break;
        }
        case Property::FontColor: {
            parts.style->color = delphiColor(whole(v, r));
            if (!parts.style->color.isValid()) parts.style->color = Qt::black;
            break;
        }
        case Property::FontSize: parts.style->pointSize = std::clamp(pixels(v, r, 1), 1.0, 500.0); break;
        case Property::FontName: parts.style->family = installedFamily(v.toText()); break;
        case Property::Color: parts.fill->color = delphiColor(whole(v, r)); break;
        case Property::Height:
            if (parts.height) *parts.height = pixels(v, r, 0);
            else parts.rect->setHeight(pixels(v, r, 0));
            break;
        case Property::Width: parts.rect->setWidth(pixels(v, r, 0)); break;
        case Property::Left: parts.rect->moveLeft(pixels(v, r, -100000)); break;
        case Property::Top: parts.rect->moveTop(pixels(v, r, -100000)); break;
        }
    }

    Script& script_;
    ScriptHost& host_;
    int sender_;
};

// ---- the script

namespace {

const QSet<QString>& runEvents() {
    static const QSet<QString> names = {QStringLiteral("OnBeforePrint"), QStringLiteral("OnAfterPrint"), QStringLiteral("OnAfterData")};
    return names;
}

bool isEvent(const Attribute& a) { return a.name.size() > 2 && a.name.startsWith(QLatin1String("On")) && a.name[2].isUpper() && !a.value.isEmpty(); }

QString componentName(const Node& n) { return n.text(QStringLiteral("Name"), n.tag); }

} // namespace

Script::Script(const Node& report) : program_(std::make_unique<ScriptProgram>()) {
    // The designers save the script as ScriptText.Text; templates of ours as ScriptText.
    const QString text = report.text(QStringLiteral("ScriptText.Text"), report.text(QStringLiteral("ScriptText")));
    Parser(text, *program_).parse();
    const QString startReport = QStringLiteral("OnStartReport");
    const auto collect = [&](const auto& self, const Node& n) -> void {
        for (const Attribute& a : n.attributes)
            if (isEvent(a) && !(&n == &report && a.name == startReport)) program_->events.push_back({&n, componentName(n), a.name});
        for (const Node& c : n.children) self(self, c);
    };
    collect(collect, report);
    if (const QString start = report.text(startReport); !start.isEmpty()) {
        program_->startReport.procedure = program_->procedureNames.value(start.toLower(), -1);
        if (program_->startReport.procedure < 0) problems_ << QStringLiteral("%1.%2: procedura %3 ve skriptu není").arg(componentName(report), startReport, start);
    }
}

Script::~Script() = default;

ScriptHandlers Script::attach(const Node& component, const ScriptParts& parts) {
    const int index = int(components_.size());
    components_.push_back({componentName(component), parts, std::nullopt});
    componentNames_.insert(components_.back().name.toLower(), index);
    ScriptHandlers handlers;
    for (const Attribute& a : component.attributes) {
        if (!isEvent(a) || !runEvents().contains(a.name)) continue;
        const int procedure = program_->procedureNames.value(a.value.toLower(), -1);
        if (procedure < 0) {
            problems_ << QStringLiteral("%1.%2: procedura %3 ve skriptu není").arg(components_.back().name, a.name, a.value);
            continue;
        }
        ScriptHandler& h = a.name == QLatin1String("OnBeforePrint") ? handlers.beforePrint
                         : a.name == QLatin1String("OnAfterPrint") ? handlers.afterPrint : handlers.afterData;
        h = {procedure, index};
    }
    for (ScriptProgram::Event& e : program_->events)
        e.runs = e.runs || (e.node == &component && runEvents().contains(e.name));
    return handlers;
}

void Script::start(ScriptHost& host) {
    if (!resolved_) {
        resolved_ = true;
        ScriptProgram& p = *program_;
        // Names of components are known once every one is attached.
        for (Ref& r : p.refs) {
            if (r.kind != Ref::Kind::Part || r.componentName.isEmpty()) continue;
            r.index = componentNames_.value(r.componentName.toLower(), -1);
            Procedure& proc = p.procedures[size_t(r.procedure)];
            if (!proc.problem.isEmpty()) continue;
            if (r.index < 0) proc.problem = QStringLiteral("neznámý objekt %1").arg(r.componentName);
            else if (!hasPart(components_[size_t(r.index)].parts, r.property)) proc.problem = QStringLiteral("%1 nemá tuto vlastnost").arg(r.written);
            else continue;
            proc.problemLine = r.line;
        }
        problems_ = p.problems + problems_;
        for (const Procedure& proc : p.procedures)
            if (!proc.problem.isEmpty())
                problems_ << problemText(proc.name, proc.problemLine, proc.problem);
        for (const ScriptProgram::Event& e : p.events)
            if (!e.runs) problems_ << QStringLiteral("%1.%2: událost se nespouští").arg(e.component, e.name);
    }
    for (const QString& problem : problems_) host.notice(problem);
    for (Component& c : components_) c.restore();
    globals_.assign(size_t(program_->globalNames.size()), Value());
    variables_.clear();
    if (program_->main >= 0) run({program_->main, -1}, host);
    run(program_->startReport, host);
}

void Script::run(const ScriptHandler& handler, ScriptHost& host) {
    if (handler.procedure < 0) return;
    const Procedure& p = program_->procedures[size_t(handler.procedure)];
    if (!p.problem.isEmpty()) return;
    locals_.assign(size_t(p.locals), Value());
    Run run(*this, host, handler.sender);
    try {
        run.execute(p.body);
    } catch (const ExpressionError& e) {
        host.notice(problemText(p.name, run.line, QString::fromStdString(e.what())));
    }
}

ScriptState Script::state() const {
    ScriptState state{globals_, variables_, {}};
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].saved) state.changed.emplace_back(int(i), components_[i].values());
    return state;
}

void Script::setState(ScriptState state) {
    for (Component& c : components_) c.restore();
    for (const auto& [index, values] : state.changed) {
        Component& c = components_[size_t(index)];
        c.save();
        c.set(values);
    }
    globals_ = std::move(state.globals);
    variables_ = std::move(state.variables);
}

bool Script::readsTotalPages() const {
    return std::any_of(program_->refs.begin(), program_->refs.end(),
                       [](const Ref& r) { return r.kind == Ref::Kind::Engine && r.engine == EngineValue::TotalPages; });
}

const Expr* Script::variable(const QString& lowerName) const {
    if (variables_.isEmpty()) return nullptr;
    const auto it = variables_.constFind(lowerName);
    return it == variables_.constEnd() ? nullptr : it->get();
}

const Value* Script::global(const QString& lowerName) const {
    const qsizetype i = program_->globalNames.indexOf(lowerName);
    return i < 0 || size_t(i) >= globals_.size() ? nullptr : &globals_[size_t(i)];
}

} // namespace dorvik::reporting
