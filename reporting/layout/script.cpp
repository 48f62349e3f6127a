/*
 * Runs a report template's script: the constructor parses the script text and records every event
 * attribute in the component tree, attach registers each component's writable parts and binds its
 * print and data handlers to procedures, and start, once every component is attached, resolves
 * component names, reports problems and runs the main block and OnStartReport. Each handler or
 * call executes a procedure through Run, an EvalContext that reads and writes locals, globals,
 * engine values and component properties. A component's template values are saved before its first
 * property write, so restore and setState can roll a pass back. The calls must come in order:
 * construct, attach all components, then start before any run or call.
 */
#include "reporting/layout/script.h"

#include "reporting/layout/fontmap.h"
#include "reporting/layout/look.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace dorvik::reporting {
namespace {

// Tells which ScriptParts pointer backs a property; Height is also served by the rect when the
// item has no separate height.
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

// Packs the colour with red in the low byte, so pure blue (0,0,255) gives 0xFF0000 = 16711680; an
// invalid colour gives 0x1FFFFFFF.
qint64 delphiNumber(const QColor& c) {
    if (!c.isValid()) return 0x1FFFFFFF;
    return c.red() | (c.green() << 8) | (qint64(c.blue()) << 16);
}

} // namespace

// Holds pointers into an item's parts, so reads and writes through it change the item directly.
struct Script::Component {
    QString name;
    ScriptParts parts;
    std::optional<ScriptPartValues> saved; // the template's values, kept at the first change of a pass

    // Copies only the parts that exist; the others stay at their defaults.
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
    // Writes back only the parts that exist, so values for absent parts are ignored.
    void set(const ScriptPartValues& v) {
        if (parts.visible) *parts.visible = v.visible;
        if (parts.rect) *parts.rect = v.rect;
        if (parts.height) *parts.height = v.height;
        if (parts.style) *parts.style = v.style;
        if (parts.fill) *parts.fill = v.fill;
        if (parts.text) *parts.text = v.text;
    }
    // Only the first call after a restore copies anything, so later writes in the same pass keep
    // the template's values as saved.
    void save() {
        if (!saved) saved = values();
    }
    // Resetting saved means the next write saves afresh.
    void restore() {
        if (!saved) return;
        set(*saved);
        saved.reset();
    }
};

// ---- running

class Script::Run : public EvalContext {
public:
    // sender is the index of the component whose event started the run; it is -1 for the main
    // block.
    Run(Script& script, ScriptHost& host, const Procedure& procedure, int sender)
        : script_(script), host_(host), procedure_(procedure), sender_(sender) {}

    Value field(const QString& dataset, const QString& name) override { return host_.field(dataset, name); }
    Value variable(const QString& name) override { return host_.variable(name); }
    Value aggregate(const Expr& node) override { return host_.aggregate(node); }
    void notice(const QString& text) override { host_.notice(text); }
    // Passes the call expression along so var parameters can be written back into the caller's
    // variables; nullopt means no script procedure has that name.
    std::optional<Value> call(const Expr& call, const QList<Value>& args) override {
        return script_.call(call.name, args, host_, sender_, &call);
    }

    // Resolves the slot through the program's refs; a component property goes through read, which
    // throws when the component lacks it.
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

    // How a statement ends: going on, leaving its loop or the loop's turn, or the procedure.
    enum class Flow { Next, Break, Continue, Exit };

    // Stops at the first statement whose flow is not Next and hands that flow up, so Break and
    // Continue reach the enclosing loop and Exit reaches run or call.
    Flow execute(const std::vector<Statement>& body) {
        for (const Statement& s : body)
            if (const Flow f = execute(s); f != Flow::Next) return f;
        return Flow::Next;
    }

    int line = 0;

private:
    Flow execute(const Statement& s) {
        // Kept so an error caught in run, or the loop notice, names the line being executed.
        line = s.line;
        switch (s.kind) {
        case Statement::Kind::Block: return execute(s.body);
        case Statement::Kind::If: {
            const bool holds = evaluate(*s.value, *this).toBool();
            // body[0] is the then branch; body[1], when present, is the else branch.
            if (holds) return execute(s.body[0]);
            return s.body.size() < 2 ? Flow::Next : execute(s.body[1]);
        }
        case Statement::Kind::Exit: return Flow::Exit;
        case Statement::Kind::Break: return Flow::Break;
        case Statement::Kind::Continue: return Flow::Continue;
        case Statement::Kind::Call: evaluate(*s.value, *this); return Flow::Next;
        case Statement::Kind::While:
            // Continue simply falls to the next test; Break ends the loop as Next; Exit is passed
            // on.
            while (evaluate(*s.value, *this).toBool()) {
                if (!turn(s)) break;
                if (const Flow f = execute(s.body); f == Flow::Break) break;
                else if (f == Flow::Exit) return f;
            }
            return Flow::Next;
        case Statement::Kind::Repeat:
            // The body runs before the test and the loop ends once the test holds; Continue skips
            // to the test.
            for (;;) {
                if (!turn(s)) break;
                if (const Flow f = execute(s.body); f == Flow::Break) break;
                else if (f == Flow::Exit) return f;
                if (evaluate(*s.value, *this).toBool()) break;
            }
            return Flow::Next;
        case Statement::Kind::For: {
            // The counter runs on its own: what the body writes to the variable does not steer it.
            const qint64 first = wholeNumber(evaluate(*s.value, *this).toNumber()), last = wholeNumber(evaluate(*s.name, *this).toNumber());
            const Ref& r = script_.program_->refs[size_t(s.ref)];
            // Any ref that is not a local is taken as a global here.
            Value& counter = r.kind == Ref::Kind::Local ? script_.locals_[size_t(r.index)] : script_.globals_[size_t(r.index)];
            // The count lives in i, and the variable is overwritten from i at the start of every
            // turn.
            for (qint64 i = first; s.down ? i >= last : i <= last; s.down ? --i : ++i) {
                if (!turn(s)) break;
                counter = Value::ofNumber(double(i));
                if (const Flow f = execute(s.body); f == Flow::Break) break;
                else if (f == Flow::Exit) return f;
            }
            return Flow::Next;
        }
        case Statement::Kind::SetVariable: {
            // Lowercased, so variable() finds it regardless of the case the script used.
            const QString name = evaluate(*s.name, *this).toText().toLower();
            const Value v = evaluate(*s.value, *this);
            // As in the original: a text set to a variable is the expression it stands for.
            Expr e;
            e.literal = v;
            // A text value is parsed into an expression; any other value is wrapped as a literal
            // expression.
            script_.variables_.insert(name, v.kind == Value::Kind::Text ? parseExpression(v.text) : std::make_shared<const Expr>(std::move(e)));
            return Flow::Next;
        }
        case Statement::Kind::Assign: {
            const Value v = evaluate(*s.value, *this);
            const Ref& r = script_.program_->refs[size_t(s.ref)];
            if (r.kind == Ref::Kind::Local) script_.locals_[size_t(r.index)] = v;
            else if (r.kind == Ref::Kind::Global) script_.globals_[size_t(r.index)] = v;
            else write(component(r), r, v);
            return Flow::Next;
        }
        }
        return Flow::Next;
    }

    // Counts a loop's turn against the bound of a handler run; past it the loop stops and says so.
    bool turn(const Statement& loop) {
        // turns_ is shared by every loop of one handler run, nested ones included; returning false
        // breaks just this loop and execution goes on after it.
        if (++script_.turns_ <= MaxTurns) return true;
        host_.notice(scriptProblem(procedure_.name, loop.line, QStringLiteral("smyčka přerušena po 1 000 000 opakováních")));
        line = loop.line;
        return false;
    }

    Component& component(const Ref& r) {
        // A negative ref index stands for the component whose event is running; with no such
        // component the reference is an error.
        const int index = r.index < 0 ? sender_ : r.index;
        if (index < 0) throw ExpressionError(QStringLiteral("%1: událost nemá objekt").arg(r.written).toStdString());
        return script_.components_[size_t(index)];
    }

    static Value read(const Component& c, Property p) {
        const ScriptParts& parts = c.parts;
        // The ExpressionError ends the procedure; run catches it and reports it with the current
        // line.
        if (!hasPart(parts, p)) throw ExpressionError(QStringLiteral("%1 nemá tuto vlastnost").arg(c.name).toStdString());
        switch (p) {
        case Property::Visible: return Value::ofBool(*parts.visible);
        case Property::FontStyle:
            // Bits are bold 1, italic 2, underline 4, strike-out 8, matching write; bold and
            // underline give 5.
            return Value::ofNumber(parts.style->bold | parts.style->italic << 1 | parts.style->underline << 2 | parts.style->strikeOut << 3);
        case Property::FontColor: return Value::ofNumber(double(delphiNumber(parts.style->color)));
        case Property::FontSize: return Value::ofNumber(parts.style->pointSize);
        case Property::FontName: return Value::ofText(parts.style->family);
        case Property::Color: return Value::ofNumber(double(delphiNumber(parts.fill->color)));
        // Prefers the separate height, as write does.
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
        // Rejects NaN, infinities and magnitudes past 4294967295; the cast truncates toward zero,
        // so 5.9 becomes 5.
        if (!std::isfinite(x) || std::fabs(x) > 4294967295.0) throw ExpressionError(QStringLiteral("%1: neplatná hodnota").arg(r.written).toStdString());
        return qint64(x);
    }

    // A size or place in pixels, kept within a sheet's reach.
    static double pixels(const Value& v, const Ref& r, double min) {
        const double x = v.toNumber();
        if (!std::isfinite(x)) throw ExpressionError(QStringLiteral("%1: neplatná hodnota").arg(r.written).toStdString());
        // Clamps into [min, 100000]; a width of -5 with min 0 becomes 0.
        return std::clamp(x, min, 100000.0);
    }

    static void write(Component& c, const Ref& r, const Value& v) {
        ScriptParts& parts = c.parts;
        if (!hasPart(parts, r.property)) throw ExpressionError(QStringLiteral("%1 nemá vlastnost %2").arg(c.name, r.written).toStdString());
        // Saved before any change, so the kept values are the template's.
        c.save();
        switch (r.property) {
        case Property::Visible: *parts.visible = v.toBool(); break;
        case Property::Text: {
            const QString text = v.toText().remove(QLatin1Char('\r'));
            // With textExpressions the text is split by splitMemoText; otherwise it becomes one
            // plain part, and empty text gives no parts at all.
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
            // A number that yields no valid font colour falls back to black; the fill colour below
            // keeps whatever delphiColor returns.
            if (!parts.style->color.isValid()) parts.style->color = Qt::black;
            break;
        }
        // After pixels bounds it to at least 1, the size is capped at 500, so 900 becomes 500.
        case Property::FontSize: parts.style->pointSize = std::clamp(pixels(v, r, 1), 1.0, 500.0); break;
        case Property::FontName: parts.style->family = installedFamily(v.toText()); break;
        case Property::Color: parts.fill->color = delphiColor(whole(v, r)); break;
        case Property::Height:
            if (parts.height) *parts.height = pixels(v, r, 0);
            else parts.rect->setHeight(pixels(v, r, 0));
            break;
        case Property::Width: parts.rect->setWidth(pixels(v, r, 0)); break;
        // Moving keeps the width; positions may go as far as -100000.
        case Property::Left: parts.rect->moveLeft(pixels(v, r, -100000)); break;
        case Property::Top: parts.rect->moveTop(pixels(v, r, -100000)); break;
        }
    }

    Script& script_;
    ScriptHost& host_;
    const Procedure& procedure_;
    int sender_;
};

// ---- the script

namespace {

// The only events attach binds to handlers; any other event found in the tree is reported as not
// run.
const QSet<QString>& runEvents() {
    static const QSet<QString> names = {QStringLiteral("OnBeforePrint"), QStringLiteral("OnAfterPrint"), QStringLiteral("OnAfterData")};
    return names;
}

// Matches names like OnClick: "On", then an upper-case letter, with a non-empty procedure name as
// value.
bool isEvent(const Attribute& a) { return a.name.size() > 2 && a.name.startsWith(QLatin1String("On")) && a.name[2].isUpper() && !a.value.isEmpty(); }

// Falls back to the tag when the node has no Name.
QString componentName(const Node& n) { return n.text(QStringLiteral("Name"), n.tag); }

} // namespace

// Event records keep pointers to the report's nodes, so the tree must outlive the Script and
// attach must be given those same nodes.
Script::Script(const Node& report)
    // The designers save the script as ScriptText.Text; templates of ours as ScriptText.
    : program_(std::make_unique<ScriptProgram>(parseScript(report.text(QStringLiteral("ScriptText.Text"), report.text(QStringLiteral("ScriptText")))))) {
    const QString startReport = QStringLiteral("OnStartReport");
    // A recursive lambda that passes itself; the report's own OnStartReport is left out because it
    // is bound separately below.
    const auto collect = [&](const auto& self, const Node& n) -> void {
        for (const Attribute& a : n.attributes)
            if (isEvent(a) && !(&n == &report && a.name == startReport)) events_.push_back({&n, componentName(n), a.name});
        for (const Node& c : n.children) self(self, c);
    };
    collect(collect, report);
    if (const QString start = report.text(startReport); !start.isEmpty()) {
        // Procedure names are looked up lowercased.
        startReport_.procedure = program_->procedureNames.value(start.toLower(), -1);
        if (startReport_.procedure < 0) problems_ << QStringLiteral("%1.%2: procedura %3 ve skriptu není").arg(componentName(report), startReport, start);
    }
}

Script::~Script() = default;

// The component's index is its position in components_; a repeated name replaces the earlier entry
// in componentNames_, so name references resolve to the last component attached.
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
        // Picks the handler slot by event name; a handler naming a missing procedure is recorded
        // as a problem and the slot stays unset.
        ScriptHandler& h = a.name == QLatin1String("OnBeforePrint") ? handlers.beforePrint
                         : a.name == QLatin1String("OnAfterPrint") ? handlers.afterPrint : handlers.afterData;
        h = {procedure, index};
    }
    for (Event& e : events_)
        e.runs = e.runs || (e.node == &component && runEvents().contains(e.name));
    return handlers;
}

void Script::start(ScriptHost& host) {
    // Resolution and problem gathering happen on the first start only; later starts just reset and
    // rerun.
    if (!resolved_) {
        resolved_ = true;
        ScriptProgram& p = *program_;
        // Names of components are known once every one is attached.
        for (Ref& r : p.refs) {
            if (r.kind != Ref::Kind::Part || r.componentName.isEmpty()) continue;
            r.index = componentNames_.value(r.componentName.toLower(), -1);
            Procedure& proc = p.procedures[size_t(r.procedure)];
            // Only the first problem of each procedure is kept, with its line.
            if (!proc.problem.isEmpty()) continue;
            if (r.index < 0) proc.problem = QStringLiteral("neznámý objekt %1").arg(r.componentName);
            else if (!hasPart(components_[size_t(r.index)].parts, r.property)) proc.problem = QStringLiteral("%1 nemá tuto vlastnost").arg(r.written);
            else continue;
            proc.problemLine = r.line;
        }
        // Parse problems come before those found while attaching.
        problems_ = p.problems + problems_;
        for (const Procedure& proc : p.procedures)
            if (!proc.problem.isEmpty())
                problems_ << scriptProblem(proc.name, proc.problemLine, proc.problem);
        for (const Event& e : events_)
            if (!e.runs) problems_ << QStringLiteral("%1.%2: událost se nespouští").arg(e.component, e.name);
    }
    // Every problem is noticed again on each start.
    for (const QString& problem : problems_) host.notice(problem);
    // Brings every component back to its template values before a new pass.
    for (Component& c : components_) c.restore();
    globals_.assign(size_t(program_->globalNames.size()), Value());
    variables_.clear();
    if (program_->main >= 0) run({program_->main, -1}, host);
    run(startReport_, host);
}

// Nothing runs for an unbound handler or a procedure with a problem.
void Script::run(const ScriptHandler& handler, ScriptHost& host) {
    if (handler.procedure < 0) return;
    const Procedure& p = program_->procedures[size_t(handler.procedure)];
    if (!p.problem.isEmpty()) return;
    // A fresh loop budget and fresh locals for each handler run.
    turns_ = 0;
    locals_.assign(size_t(p.locals), Value());
    Run run(*this, host, p, handler.sender);
    // Raising calls_ stops nested calls from resetting turns_; any error ends the procedure and is
    // reported with the line reached.
    ++calls_;
    try {
        run.execute(p.body);
    } catch (const ExpressionError& e) {
        host.notice(scriptProblem(p.name, run.line, QString::fromStdString(e.what())));
    }
    --calls_;
}

// Returns nullopt when no procedure has the name; throws when the procedure has a problem, the
// argument count differs or calls nest too deep.
std::optional<Value> Script::call(const QString& upperName, const QList<Value>& args, ScriptHost& host, int sender, const Expr* at) {
    const int index = program_->procedureNames.value(upperName.toLower(), -1);
    if (index < 0) return std::nullopt;
    const Procedure& p = program_->procedures[size_t(index)];
    if (!p.problem.isEmpty()) throw ExpressionError(QStringLiteral("%1 se nedá spustit: %2").arg(p.name, p.problem).toStdString());
    if (args.size() != p.params) throw ExpressionError(QStringLiteral("Funkce %1: nesprávný počet parametrů").arg(p.name).toStdString());
    if (calls_ >= MaxCalls) throw ExpressionError(QStringLiteral("%1: volání vnořená hlouběji než %2 úrovní").arg(p.name).arg(MaxCalls).toStdString());
    if (calls_ == 0) turns_ = 0; // called from a memo: a run of its own
    // The caller's locals wait while the procedure runs, however it ends.
    struct Frame {
        Script& script;
        std::vector<Value> callers;
        ~Frame() {
            script.locals_ = std::move(callers);
            --script.calls_;
        }
    } frame{*this, std::move(locals_)};
    ++calls_;
    locals_.assign(size_t(p.locals), Value());
    // Arguments fill the first local slots, in order.
    std::copy(args.begin(), args.end(), locals_.begin());
    Run run(*this, host, p, sender);
    run.execute(p.body);
    // A var parameter given a variable of the caller gives it its value back.
    for (int i = 0; at && i < p.params && i < at->args.size(); ++i) {
        if (!p.byReference[size_t(i)] || at->args[i]->type != Expr::Type::Slot) continue;
        const Ref& r = program_->refs[size_t(at->args[i]->slot)];
        if (r.kind == Ref::Kind::Local) frame.callers[size_t(r.index)] = locals_[size_t(i)];
        else if (r.kind == Ref::Kind::Global) globals_[size_t(r.index)] = locals_[size_t(i)];
    }
    // The result slot's value, or an empty Value for a procedure without a result.
    return p.result >= 0 ? locals_[size_t(p.result)] : Value();
}

// Captures globals, variables and the current values of every component written since its last
// restore, keyed by component index.
ScriptState Script::state() const {
    ScriptState state{globals_, variables_, {}};
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].saved) state.changed.emplace_back(int(i), components_[i].values());
    return state;
}

// Restores every component first, then saves before setting, so the template values stay kept for
// the next restore.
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

// True when any ref reads the TotalPages engine value.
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
    // The bound check covers globals_ still being empty before start.
    const qsizetype i = program_->globalNames.indexOf(lowerName);
    return i < 0 || size_t(i) >= globals_.size() ? nullptr : &globals_[size_t(i)];
}

} // namespace dorvik::reporting
