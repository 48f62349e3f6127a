#pragma once

#include <QStringList>
#include <QTextStream>

namespace dorvik::app {

// What a run from the command line ends with, as its exit status.
enum ExitStatus { Done = 0, WrongArguments = 2, DatabaseError = 3, TemplateError = 4, OutputNotWritten = 5 };

// "dorvik sestava <okno> ...": one report window's run without the window, its report written
// to the files asked for. `arguments` follow "sestava". Messages go to `err`, in Czech; a
// progress line too when `err` is a terminal.
int runReportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal);
QString reportHelpText();

// "dorvik odpis [--stredisko S] [--stanice NN]": the write-off of the till lines.
int runWriteOffCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal);
QString writeOffHelpText();

} // namespace dorvik::app
