#pragma once

#include "reporting/language/scriptprogram.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/format/template.h"

#include <QHash>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace dorvik::reporting {

// The template's script: the procedures of its ScriptText (read by the template language's
// parser) run as the event handlers its objects, bands and pages name (OnBeforePrint,
// OnAfterPrint, OnAfterData), and its main block once before each pass. The language is the
// part of PascalScript templates use: begin/end, if/then/else, case, while, repeat, for,
// break/continue/exit, local and global var, procedures and functions of its own (callable
// from handlers and memos), assignments to a component's look and place, expressions of the
// template language with Engine values and colour constants. Nesting is bounded, and the
// loops of one handler run turn at most 1 000 000 times: past that the loop stops and is
// named. What the script cannot run is named (handler, line, what) and that handler is
// skipped; the report still prints.

// What the report being prepared lends its script: fields, variables and functions as an
// expression reads them, and the engine's counters.
class ScriptHost : public EvalContext {
public:
    virtual Value engineValue(EngineValue which) = 0;
};

// The parts of one object, band or page a script may read and change; null where the
// component has none. They stay the engine's: the script writes through them.
struct ScriptParts {
    bool* visible = nullptr;
    QRectF* rect = nullptr;           // an object's place within its band
    double* height = nullptr;         // a band's height
    TextStyle* style = nullptr;
    Fill* fill = nullptr;
    QList<TextPart>* text = nullptr;  // a memo's text, split for printing
    bool textExpressions = true;      // an assigned text's [brackets] are expressions
};

// What ScriptParts hold, kept to go back to.
struct ScriptPartValues {
    bool visible = true;
    QRectF rect;
    double height = 0;
    TextStyle style;
    Fill fill;
    QList<TextPart> text;
};

// Where a pass of the script stands: its variables and the parts it changed (by component).
struct ScriptState {
    std::vector<Value> globals;
    QHash<QString, ExprPtr> variables;
    std::vector<std::pair<int, ScriptPartValues>> changed;
};

// One event of one component: the procedure to run and the component as its Sender.
struct ScriptHandler {
    int procedure = -1;
    int sender = -1;
};

struct ScriptHandlers {
    ScriptHandler beforePrint, afterData, afterPrint;
};

class Script {
public:
    // Reads the report's ScriptText (a syntax error is one of the problems start names).
    explicit Script(const Node& report);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Lends the script a component by the name the node carries and returns the handlers its
    // On... attributes name. Call for every component before the first start.
    ScriptHandlers attach(const Node& component, const ScriptParts& parts);

    // Begins a pass: every part the script changed takes its template value again, the
    // script's variables are emptied, and the main block and OnStartReport run. Names what
    // the script cannot run as notices of the host.
    void start(ScriptHost& host);
    void run(const ScriptHandler& handler, ScriptHost& host);
    // Runs a procedure or function of the script by its name, for a memo that calls it; none
    // when the script has none of the name.
    std::optional<Value> call(const QString& upperName, const QList<Value>& args, ScriptHost& host) { return call(upperName, args, host, -1); }

    // For rows the engine prints again: where the pass stood, and going back there.
    ScriptState state() const;
    void setState(ScriptState state);

    // Whether the script reads Engine.TotalPages, which a pass counting the pages must give.
    bool readsTotalPages() const;

    // A value the script gave a report variable (Set, Report.Variables), as the expression
    // the variable now stands for; null when it gave none.
    const Expr* variable(const QString& lowerName) const;
    // A global variable of the script, which memos may show; null when there is none.
    const Value* global(const QString& lowerName) const;

private:
    struct Component;
    class Run;

    // Loops of one handler run turn at most MaxTurns times; calls nest at most MaxCalls deep.
    static constexpr int MaxTurns = 1000000, MaxCalls = 32;

    // `at` is the call as written, for giving var parameters back.
    std::optional<Value> call(const QString& upperName, const QList<Value>& args, ScriptHost& host, int sender, const Expr* at = nullptr);

    // Every On... attribute of the template, to name the ones nothing runs.
    struct Event {
        const Node* node;
        QString component, name;
        bool runs = false;
    };

    std::unique_ptr<ScriptProgram> program_;
    std::vector<Event> events_;
    ScriptHandler startReport_;
    std::vector<Component> components_;
    QHash<QString, int> componentNames_; // lower-case name → index
    std::vector<Value> globals_;
    std::vector<Value> locals_;          // of the procedure running
    QHash<QString, ExprPtr> variables_;  // lower-case name → what the script set
    QStringList problems_;
    bool resolved_ = false;
    int turns_ = 0;                      // of loops in the handler run
    int calls_ = 0;                      // procedures running inside one another
};

} // namespace dorvik::reporting
