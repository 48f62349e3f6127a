/*
 * Reads a PascalScript-style script into a ScriptProgram. The result holds the global variable
 * names, one Procedure per procedure, function and main block with its statement tree, a table of
 * Refs that statements and Slot expressions point at by index, and a list of problems. Parser
 * extends ExpressionParser: its word() and call() overrides resolve script names, and designator()
 * turns each use of a variable, Engine value or component property into a new Ref. parse() first
 * collects the declared procedure names so they can be called before their declaration, then reads
 * the top-level sections. After a syntax error it records the problem and resumes at the next
 * section or procedure, so one broken handler does not lose the others.
 */
#include "reporting/language/scriptprogram.h"

#include "reporting/language/parser.h"

#include <QSet>
#include <algorithm>

namespace dorvik::reporting {
namespace {

// Keys are the lower-case dotted path after the component, as designator() builds it; text and
// memo.text, and color and fill.backcolor, are two spellings of one property.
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

} // namespace

// Keyed by lower-case name, as word() matches Word tokens against it; the values become number
// literals as they stand.
const QHash<QString, qint64>& scriptColours() {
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

namespace {

// Each style is its own bit, so fontStyleSet() can OR them together: [fsBold, fsItalic] gives 1 |
// 2 = 3.
const QHash<QString, int>& fontStyles() {
    static const QHash<QString, int> table = {
        {QStringLiteral("fsbold"), 1}, {QStringLiteral("fsitalic"), 2}, {QStringLiteral("fsunderline"), 4}, {QStringLiteral("fsstrikeout"), 8}};
    return table;
}

// The names accepted after Engine., in lower case.
const QHash<QString, EngineValue>& engineValues() {
    static const QHash<QString, EngineValue> table = {
        {QStringLiteral("curline"), EngineValue::CurLine}, {QStringLiteral("pageno"), EngineValue::PageNo},
        {QStringLiteral("totalpages"), EngineValue::TotalPages}, {QStringLiteral("finalpass"), EngineValue::FinalPass}};
    return table;
}

// Statements the language has and this interpreter does not run.
const QSet<QString>& unsupportedStatements() {
    static const QSet<QString> words = {
        QStringLiteral("with"), QStringLiteral("try"), QStringLiteral("raise"), QStringLiteral("goto"), QStringLiteral("asm"), QStringLiteral("inherited")};
    return words;
}

// The statements of PascalScript around the template language's expressions.
class Parser : public ExpressionParser {
public:
    // Only the message for running out of text differs from an expression's.
    Parser(const QString& text, ScriptProgram& program) : ExpressionParser(text), program_(program) {
        endOfText_ = QStringLiteral("skript končí předčasně");
    }

    void parse() {
        // The script's own procedures and functions may be called before they are declared.
        for (size_t i = 0; i + 1 < tokens_.size(); ++i)
            if (tokens_[i].kind == Token::Kind::Word && (tokens_[i].text == QLatin1String("procedure") || tokens_[i].text == QLatin1String("function"))
                && tokens_[i + 1].kind == Token::Kind::Word)
                declared_.insert(tokens_[i + 1].text);
        // Each step remembers start, so that recovery after an error can guarantee progress past
        // it.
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
                    // Parsing stops after the main block: whatever follows its end, such as a
                    // closing dot, is never read.
                    mainBlock();
                    return;
                } else if (isWord("const")) {
                    fail(QStringLiteral("konstanty (const) se nepodporují"));
                } else {
                    fail(QStringLiteral("nečekané %1").arg(shown(peek())));
                }
            } catch (const SyntaxError& e) {
                // Procedures and the main block catch their own errors, so this catch gets those
                // from var sections and from unexpected tokens. It records them without a
                // procedure name and skips to the next section keyword.
                program_.problems << scriptProblem({}, e.line, e.what);
                // If the error came on the very token the step began with, this forces one token
                // of progress, so the loop cannot stay on that token forever.
                pos_ = std::max(pos_, start + 1);
                while (!at(Token::Kind::End) && !isWord("procedure") && !isWord("function") && !isWord("var") && !isWord("begin")) ++pos_;
            }
        }
    }

private:
    // ---- declarations

    // a, b: Type; c: Type; ... up to the next keyword
    void declarations(QStringList& into) {
        // A list of names ends at a section keyword or at any token that is not a word.
        while (at(Token::Kind::Word) && !isWord("begin") && !isWord("procedure") && !isWord("function") && !isWord("var") && !isWord("const")) {
            QStringList names{name()};
            while (acceptSymbol(",")) names << name();
            expectSymbol(":");
            while (!at(Token::Kind::End) && !isSymbol(";")) ++pos_; // the type does not matter: every value is a variant
            expectSymbol(";");
            // A repeated name keeps its first index, so var a: Integer; a: String; gives a single
            // variable.
            for (const QString& n : names)
                if (!into.contains(n)) into << n;
        }
    }

    void procedure(qsizetype start) {
        // start is the procedure or function keyword, which parse() has already consumed.
        const bool isFunction = tokens_[size_t(start)].text == QLatin1String("function");
        // Kept even when it does not parse, so its handlers are skipped rather than missing.
        Procedure p;
        // The entry is pushed before parsing, so its index is fixed even when the body fails; a
        // header without a name gets a placeholder name.
        p.name = at(Token::Kind::Word) ? peek().spelling : QStringLiteral("(bez jména)");
        const int index = int(program_.procedures.size());
        // When two procedures share a name, the first keeps the lookup.
        if (at(Token::Kind::Word) && !program_.procedureNames.contains(peek().text)) program_.procedureNames.insert(peek().text, index);
        program_.procedures.push_back(std::move(p));
        try {
            // For a function, function_ holds its lower-case name so that assignments to that name
            // go to Result; for a procedure the name is read and function_ stays empty.
            function_ = isFunction ? name() : (name(), QString());
            locals_.clear();
            byReference_.clear();
            sender_.clear();
            // Parameter groups are separated by ';' and may be marked var or const; only var is
            // remembered.
            if (acceptSymbol("(")) {
                while (!acceptSymbol(")")) {
                    const bool byReference = acceptWord("var");
                    if (!byReference) acceptWord("const");
                    QStringList names{name()};
                    while (acceptSymbol(",")) names << name();
                    expectSymbol(":");
                    const QString type = name();
                    // A component is the Sender of an event; other parameters are values.
                    if (type.startsWith(QLatin1String("tfrx")) || type == QLatin1String("tobject")) {
                        // Only the first component parameter becomes the Sender; any later one is
                        // neither a local nor the Sender.
                        if (sender_.isEmpty()) sender_ = names.first();
                    } else {
                        locals_ << names;
                        // One flag per name in the group, parallel to the value parameters at the
                        // front of locals_.
                        byReference_.insert(byReference_.end(), size_t(names.size()), byReference);
                    }
                    if (!isSymbol(")")) expectSymbol(";");
                }
            }
            // params counts only value parameters; Result and the var locals come after them.
            const int params = int(locals_.size());
            if (isFunction) {
                expectSymbol(":");
                name();
                // Result's index equals params: for function F(a, b: Integer): Integer; var t:
                // Integer; the locals are a, b, result and t, so params is 2, result 2 and locals
                // 4.
                locals_ << QStringLiteral("result");
            }
            expectSymbol(";");
            while (acceptWord("var")) declarations(locals_);
            // A procedure or function keyword here, before begin, would be a nested one.
            if (isWord("procedure") || isWord("function")) fail(QStringLiteral("vnořené procedury se nepodporují"));
            // Refs made while reading the body record this index as their owner.
            procedureIndex_ = index;
            std::vector<Statement> body = block();
            // The ';' after the closing end is required.
            expectSymbol(";");
            Procedure& done = program_.procedures[size_t(index)];
            done.body = std::move(body);
            done.params = params;
            done.byReference = byReference_;
            done.result = isFunction ? params : -1;
            done.locals = int(locals_.size());
        } catch (const SyntaxError& e) {
            // A failed procedure keeps its entry with an empty body, its message and its line, and
            // parsing resumes after it.
            Procedure& broken = program_.procedures[size_t(index)];
            broken.problem = e.what;
            broken.problemLine = e.line;
            pos_ = afterProcedure(start);
        }
        procedureIndex_ = -1;
        function_.clear();
        // The next declaration starts its nesting count from zero.
        nesting_ = 0;
    }

    // Where the procedure that begins at `start` ends, for going on after an error in it:
    // past the end that closes its body, or at the next procedure when it has no body.
    qsizetype afterProcedure(qsizetype start) const {
        // The scan starts past the keyword; n is the index of the End token, which the scan never
        // passes.
        qsizetype i = start + 1;
        const qsizetype n = qsizetype(tokens_.size()) - 1;
        const auto word = [&](qsizetype k, const char* w) { return tokens_[size_t(k)].kind == Token::Kind::Word && tokens_[size_t(k)].text == QLatin1String(w); };
        // A header with no begin before the next procedure or function ends at that keyword.
        while (i < n && !word(i, "begin")) {
            if (word(i, "procedure") || word(i, "function")) return i;
            ++i;
        }
        int depth = 0;
        for (; i < n; ++i) {
            // case, try and record are closed by end just as begin is: in begin case x of 1: ;
            // end; end; the second end brings depth back to 0, and the scan returns past the ';'
            // that follows it.
            if (word(i, "begin") || word(i, "case") || word(i, "try") || word(i, "record")) ++depth;
            else if (word(i, "end") && --depth == 0) {
                ++i;
                if (i < n && tokens_[size_t(i)].kind == Token::Kind::Symbol && tokens_[size_t(i)].text == QLatin1String(";")) ++i;
                return i;
            }
        }
        // With no matching end, recovery goes on from the end of the text.
        return n;
    }

    // The main block becomes a procedure as well, recorded in program_.main; its errors are kept
    // on its entry rather than in problems.
    void mainBlock() {
        Procedure p;
        p.name = QStringLiteral("(hlavní blok)");
        const int index = int(program_.procedures.size());
        program_.main = index;
        program_.procedures.push_back(std::move(p));
        // The main block has no locals and no Sender, so its names resolve to globals, Engine
        // values or components.
        locals_.clear();
        sender_.clear();
        procedureIndex_ = index;
        try {
            std::vector<Statement> body = block();
            program_.procedures[size_t(index)].body = std::move(body);
        } catch (const SyntaxError& e) {
            program_.procedures[size_t(index)].problem = e.what;
            program_.procedures[size_t(index)].problemLine = e.line;
        }
        procedureIndex_ = -1;
    }

    // ---- statements

    std::vector<Statement> block() {
        // Each begin ... end adds a nesting level, as a parenthesis does in an expression.
        Nest nest(*this);
        expectWord("begin");
        std::vector<Statement> body = statements();
        expectWord("end");
        return body;
    }

    // Statements separated by ";", up to what ends them (end, until).
    std::vector<Statement> statements() {
        std::vector<Statement> body;
        for (;;) {
            Statement s = statement();
            // Blocks with no statements inside add nothing and are left out.
            if (s.kind != Statement::Kind::Block || !s.body.empty()) body.push_back(std::move(s));
            // Statements go on while ';' separates them; the first token that is not ';' ends the
            // list, and the caller checks that it is end or until.
            if (!acceptSymbol(";")) return body;
        }
    }

    // case x of 1, 2: ...; 3..5: ...; else ... end, as the ifs it stands for.
    Statement caseStatement(int line) {
        const ExprPtr selector = expression();
        expectWord("of");
        std::vector<std::pair<ExprPtr, Statement>> branches;
        while (!isWord("end") && !isWord("else")) {
            ExprPtr condition;
            do {
                const ExprPtr low = expression();
                // A range a..b becomes selector >= a and selector <= b, and a single label
                // selector = a; labels after commas are joined by or, and all of them share the
                // one selector tree.
                const ExprPtr label = acceptSymbol("..") ? binary(QStringLiteral("and"), binary(QStringLiteral(">="), selector, low),
                                                                  binary(QStringLiteral("<="), selector, expression()))
                                                        : binary(QStringLiteral("="), selector, low);
                condition = condition ? binary(QStringLiteral("or"), condition, label) : label;
            } while (acceptSymbol(","));
            expectSymbol(":");
            branches.emplace_back(condition, statement());
            // The ';' after a branch's statement may be left out before else or end.
            if (!acceptSymbol(";")) break;
        }
        Statement chain;
        chain.line = line;
        if (acceptWord("else")) chain.body = statements();
        expectWord("end");
        // The chain is built from the last branch back, each If holding its branch first and the
        // rest second: case x of 1: A; 2..3: B else C end becomes if x = 1 then A else if (x >= 2)
        // and (x <= 3) then B else begin C end.
        for (auto it = branches.rbegin(); it != branches.rend(); ++it) {
            Statement s;
            s.kind = Statement::Kind::If;
            s.line = line;
            s.value = it->first;
            s.body.push_back(std::move(it->second));
            s.body.push_back(std::move(chain));
            chain = std::move(s);
        }
        return chain;
    }

    static ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b) {
        Expr e;
        e.type = Expr::Type::Binary;
        e.name = op;
        e.args = {std::move(a), std::move(b)};
        return std::make_shared<const Expr>(std::move(e));
    }

    // A procedure or function of the script named without arguments.
    ExprPtr ownCall() {
        Expr e;
        e.type = Expr::Type::Call;
        // No argument list follows, so the node has no args; the name is upper case, as call()
        // stores it.
        e.name = peek().spelling.toUpper();
        e.written = peek().spelling;
        ++pos_;
        return std::make_shared<const Expr>(std::move(e));
    }

    Statement statement() {
        Nest nest(*this);
        Statement s;
        // The line of the statement's first token, used when a problem is reported.
        s.line = peek().line;
        if (at(Token::Kind::End)) fail(endOfText_);
        // An empty statement consumes nothing, so the caller still sees the ';', end or until.
        if (isSymbol(";") || isWord("end") || isWord("until")) return s; // empty
        if (isWord("begin")) {
            s.body = block();
            return s;
        }
        if (acceptWord("if")) {
            s.kind = Statement::Kind::If;
            s.value = expression();
            expectWord("then");
            // A then followed at once by else leaves an empty then branch, so an else statement
            // always lands second in body. The inner statement() takes an else first, so each else
            // binds to the nearest if.
            s.body.push_back(isWord("else") ? Statement() : statement());
            if (acceptWord("else")) s.body.push_back(statement());
            return s;
        }
        for (const auto& [word, kind] : {std::pair{"exit", Statement::Kind::Exit}, std::pair{"break", Statement::Kind::Break},
                                         std::pair{"continue", Statement::Kind::Continue}})
            if (acceptWord(word)) {
                s.kind = kind;
                return s;
            }
        if (acceptWord("while")) {
            s.kind = Statement::Kind::While;
            s.value = expression();
            expectWord("do");
            s.body.push_back(statement());
            return s;
        }
        if (acceptWord("repeat")) {
            s.kind = Statement::Kind::Repeat;
            s.body = statements();
            expectWord("until");
            s.value = expression();
            return s;
        }
        if (acceptWord("for")) {
            // The counter must resolve to a script variable; the start value goes into value, the
            // limit into name, and downto sets down.
            s.kind = Statement::Kind::For;
            s.ref = designator(false);
            const Ref::Kind counter = program_.refs[size_t(s.ref)].kind;
            if (counter != Ref::Kind::Local && counter != Ref::Kind::Global) fail(QStringLiteral("počítadlo cyklu musí být proměnná skriptu"));
            expectSymbol(":=");
            s.value = expression();
            s.down = acceptWord("downto");
            if (!s.down) expectWord("to");
            s.name = expression();
            expectWord("do");
            s.body.push_back(statement());
            return s;
        }
        if (acceptWord("case")) return caseStatement(s.line);
        if ((isWord("inc") || isWord("dec")) && isSymbol("(", 1)) {
            // Inc(x[, n]) is x := x + n
            const QString op = isWord("inc") ? QStringLiteral("+") : QStringLiteral("-");
            // Skips the word and its '('. The counter's Ref is both the target and, through a Slot
            // node, the value read: Inc(i, 2) becomes i := i + 2 and Dec(i) becomes i := i - 1.
            pos_ += 2;
            s.kind = Statement::Kind::Assign;
            s.ref = designator(false);
            Expr read;
            read.type = Expr::Type::Slot;
            read.slot = s.ref;
            const ExprPtr step = acceptSymbol(",") ? expression() : literal(Value::ofNumber(1));
            expectSymbol(")");
            s.value = binary(op, std::make_shared<const Expr>(std::move(read)), step);
            return s;
        }
        // A script procedure or function used as a statement, unless ':=' follows, which makes it
        // an assignment to a function's Result through its name.
        if (at(Token::Kind::Word) && declared_.contains(peek().text) && !isSymbol(":=", 1)) {
            s.kind = Statement::Kind::Call;
            s.value = isSymbol("(", 1) ? call() : ownCall();
            return s;
        }
        if (at(Token::Kind::Word) && unsupportedStatements().contains(peek().text)) {
            // Only this statement is left out: the rest of its handler still colours and hides.
            program_.problems << scriptProblem(program_.procedures[size_t(procedureIndex_)].name, s.line,
                                             QStringLiteral("příkaz %1 se neprovádí").arg(peek().text));
            // s is returned with nothing set, so the handler runs as if the skipped statement were
            // absent.
            skipStatement();
            return s;
        }
        // Any other word followed by ( is refused as a statement; only tfrx casts and Set go on to
        // the cases below.
        if (at(Token::Kind::Word) && isSymbol("(", 1) && !peek().text.startsWith(QLatin1String("tfrx")) && !isWord("set"))
            fail(QStringLiteral("volání %1 se nepodporuje").arg(peek().spelling));
        // Set(name, value) writes a report variable; its name may be any expression, unlike Get's,
        // which must be a literal.
        if (isWord("set") && isSymbol("(", 1)) {
            pos_ += 2;
            s.kind = Statement::Kind::SetVariable;
            s.name = expression();
            expectSymbol(",");
            s.value = expression();
            expectSymbol(")");
            return s;
        }
        // Report.Variables[name] := value makes the same SetVariable statement; any other member
        // of Report is refused.
        if (isWord("report") && isSymbol(".", 1)) {
            pos_ += 2;
            if (!acceptWord("variables")) fail(QStringLiteral("Report.%1 se nepodporuje").arg(peek().spelling));
            expectSymbol("[");
            s.kind = Statement::Kind::SetVariable;
            s.name = expression();
            expectSymbol("]");
            expectSymbol(":=");
            s.value = expression();
            return s;
        }
        s.kind = Statement::Kind::Assign;
        s.ref = designator(false);
        // A ( after an assignable name is a call that none of the cases above accepted.
        if (isSymbol("(")) fail(QStringLiteral("volání %1 se nepodporuje").arg(program_.refs[size_t(s.ref)].written));
        expectSymbol(":=");
        const Ref& target = program_.refs[size_t(s.ref)];
        // Engine values can be read but never assigned.
        if (target.kind == Ref::Kind::Engine) fail(QStringLiteral("%1 se nedá měnit").arg(target.written));
        // A set such as [fsBold, fsItalic] assigned to Font.Style becomes one number literal; any
        // other value is parsed as an ordinary expression.
        s.value = target.kind == Ref::Kind::Part && target.property == Property::FontStyle && isSymbol("[") ? fontStyleSet() : expression();
        return s;
    }

    // Past a statement the interpreter does not run, with the blocks nested in it, to the ";",
    // "end", "until" or "else" (of an "if" outside it) that ends it.
    void skipStatement() {
        // depth counts the nested openers that end or until close; ifs counts the ifs inside the
        // skipped statement, so their else does not end it. In with x do if c then a else b; the
        // skip stops at the ';', but in if c then with x do a else b the else ends the skipped
        // with and stays for the outer if.
        int depth = 0, ifs = 0;
        for (; !at(Token::Kind::End); ++pos_) {
            if (isWord("begin") || isWord("case") || isWord("try") || isWord("repeat") || isWord("record")) {
                ++depth;
            } else if (isWord("end") || isWord("until")) {
                // The closing word itself is not consumed, so the caller still sees it.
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
        // Names are matched in lower case; [] gives 0.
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
        return literal(Value::ofNumber(bits));
    }

    // A variable, an Engine value or a component's property, from the word at hand.
    int designator(bool reading) {
        // Names resolve in this order: a local (the current function's own name meaning Result), a
        // global, Engine.X, the Sender, a tfrx cast, and then an unknown name followed by '.' as a
        // component; anything else is an unknown name. Each call appends a new Ref, even for a
        // name met before, and returns its index.
        Ref r;
        r.procedure = procedureIndex_;
        r.line = peek().line;
        const QString first = name();
        r.written = spelling();
        int component = -2; // -1: the Sender
        if (const qsizetype local = locals_.indexOf(first == function_ && !function_.isEmpty() ? QStringLiteral("result") : first); local >= 0) {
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
            // TfrxMemoView(Memo2) names component Memo2 and TfrxMemoView(Sender) the Sender; the
            // cast's type itself is not kept.
            component = cast == sender_ ? -1 : 0;
            if (component == 0) r.componentName = r.written;
        } else if (isSymbol(".")) {
            // Any other name followed by '.' is taken as a component of the report, by its
            // spelling.
            r.componentName = spelling();
            component = 0;
        } else {
            fail(QStringLiteral("neznámé jméno %1").arg(spelling()));
        }
        // The lower-case words after the dots form the property path: Memo1.Font.Color gives
        // component Memo1, path font.color and written Memo1.Font.Color. A component with no
        // property, such as a bare Sender, gives an empty path and is refused.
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
            // Text may be assigned but not read.
            if (reading && r.property == Property::Text) fail(QStringLiteral("%1 se nedá číst").arg(r.written));
        }
        program_.refs.push_back(std::move(r));
        return int(program_.refs.size()) - 1;
    }

    // ---- the script's names within expressions

    ExprPtr word() override {
        const QString w = peek().text;
        // Checked in order: the base literals, Report.Variables[...], null, colour names, calls,
        // the script's own procedures, Date, Now and Time without parentheses, and last any other
        // name as a Slot through designator().
        if (w == QLatin1String("true") || w == QLatin1String("false") || isConstant(w)) return ExpressionParser::word();
        if (w == QLatin1String("report") && isSymbol(".", 1) && isWord("variables", 2)) {
            pos_ += 3;
            expectSymbol("[");
            const ExprPtr name = expression();
            expectSymbol("]");
            return reportVariable(name);
        }
        if (w == QLatin1String("null")) {
            ++pos_;
            return literal(Value());
        }
        if (scriptColours().contains(w)) {
            ++pos_;
            return literal(Value::ofNumber(double(scriptColours().value(w))));
        }
        if (isSymbol("(", 1) && !w.startsWith(QLatin1String("tfrx"))) return call();
        // Inside function F, a bare F reads its Result rather than calling F again, and a local of
        // the same name also wins over the procedure.
        if (declared_.contains(w) && w != function_ && !locals_.contains(w)) return ownCall();
        // Date, Now and Time without parentheses become calls with no arguments; their written
        // stays empty.
        if (w == QLatin1String("date") || w == QLatin1String("now") || w == QLatin1String("time")) {
            ++pos_;
            Expr e;
            e.type = Expr::Type::Call;
            e.name = w.toUpper();
            return std::make_shared<const Expr>(std::move(e));
        }
        Expr e;
        e.type = Expr::Type::Slot;
        // reading is true here, so a Text property is refused.
        e.slot = designator(true);
        return std::make_shared<const Expr>(std::move(e));
    }

    // Get('Name') or Report.Variables['Name']: a report variable, named as a literal.
    ExprPtr reportVariable(const ExprPtr& name) const {
        // Get('Total') becomes the variable Total; Get(<x>) or Report.Variables['A' + 'B'] is
        // refused, because the name is not a single literal node.
        if (name->type != Expr::Type::Literal) fail(QStringLiteral("jméno proměnné musí stát v uvozovkách"));
        Expr v;
        v.type = Expr::Type::Variable;
        v.name = name->literal.toText();
        return std::make_shared<const Expr>(std::move(v));
    }

    ExprPtr call() override {
        // The spelling is taken before the base call consumes the name.
        const QString written = peek().spelling, upper = written.toUpper();
        const ExprPtr e = ExpressionParser::call();
        if (upper == QLatin1String("GET")) {
            if (e->args.size() != 1) fail(QStringLiteral("Get potřebuje jméno proměnné"));
            return reportVariable(e->args[0]);
        }
        if (e->type == Expr::Type::Call && declared_.contains(upper.toLower())) return e;
        // A script function called with arguments stays a Call. Anything else must be a registered
        // function, so aggregates such as SUM, which the base call() turns into Aggregate nodes,
        // are refused in scripts.
        if (e->type != Expr::Type::Call || !isFunction(upper)) fail(QStringLiteral("neznámá funkce %1").arg(written));
        return e;
    }

    // The program being filled in place while parsing.
    ScriptProgram& program_;
    QSet<QString> declared_;  // lower-case names of the script's procedures and functions
    QString function_;        // lower-case name of the function being read, which stands for its Result
    std::vector<bool> byReference_; // of its parameters
    // -1 outside any body, otherwise the index into program_.procedures that each new Ref records.
    int procedureIndex_ = -1;
    // Parameters first, then Result for a function, then the var locals; a name's position here is
    // its Ref index.
    QStringList locals_;
    // The first component parameter's name in lower case; empty when there is none.
    QString sender_;
};

} // namespace

// Prefixes the message with the word for the script, the procedure's name when one is given, and
// the line.
QString scriptProblem(const QString& procedure, int line, const QString& what) {
    return QStringLiteral("Skript%1, řádek %2: %3").arg(procedure.isEmpty() ? QString() : QLatin1Char(' ') + procedure).arg(line).arg(what);
}

// No SyntaxError leaves this function: each one ends up in program.problems or on the procedure it
// hit.
ScriptProgram parseScript(const QString& text) {
    ScriptProgram program;
    Parser(text, program).parse();
    return program;
}

} // namespace dorvik::reporting
