#pragma once

#include "reporting/language/expression.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace dorvik::reporting {

// A template's script read into procedures of statements; its expressions are the template
// language's, with the script's own names resolved to slots (Expr::Type::Slot, an index into
// refs). Running it is the report's business.

// What Engine.* reads.
enum class EngineValue { CurLine, PageNo, TotalPages, FinalPass };

// What of a component a script may read or write.
enum class Property { Visible, Text, FontStyle, FontColor, FontSize, FontName, Color, Height, Left, Top, Width };

// Delphi's colour constants as TColor numbers (0x00BBGGRR; the system colours negative).
const QHash<QString, qint64>& scriptColours();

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

// A case statement is read as the chain of ifs it stands for.
struct Statement {
    enum class Kind { Block, If, Assign, SetVariable, Call, While, Repeat, For, Break, Continue, Exit };
    Kind kind = Kind::Block;
    int line = 0;
    int ref = -1;                 // Assign: what is written; For: the counter
    ExprPtr value;                // Assign, SetVariable: the value; If, While, Repeat: the condition;
                                  // Call: the call; For: the first value
    ExprPtr name;                 // SetVariable: the variable's name; For: the last value
    bool down = false;            // For: downto
    std::vector<Statement> body;  // Block, Repeat: its statements; If: then, and else when present;
                                  // While, For: what is repeated
};

struct Procedure {
    QString name;                 // as written
    int params = 0;               // the first locals, given by the caller (a component's Sender is none)
    std::vector<bool> byReference; // of each parameter: a var one gives its value back to the caller's variable
    int result = -1;              // a function's Result, among the locals
    int locals = 0;
    std::vector<Statement> body;
    QString problem;              // not empty: it does not run
    int problemLine = 0;
};

struct ScriptProgram {
    std::vector<Procedure> procedures;
    QHash<QString, int> procedureNames; // lower case → index
    QStringList globalNames;      // lower case, by index
    std::vector<Ref> refs;
    int main = -1;
    QStringList problems;         // outside every procedure, and statements left out
};

ScriptProgram parseScript(const QString& text);

// What the status line says of a script: the handler (when the line is in one), the line.
QString scriptProblem(const QString& procedure, int line, const QString& what);

} // namespace dorvik::reporting
