#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace dorvik::app {

// "Dorvik 1.0.0".
QString versionText();

// What the command line asks for besides the window and "/ES". --version and --help need
// neither a display nor a database and are answered before the application starts;
// "sestava" and "odpis" run without a display (app/commandline.h).
enum class Command { Window, Version, Help, Check, Report, WriteOff, Unknown };
Command commandOf(const QStringList& arguments);
QString helpText();

// --check: what an administrator wants to know after installing. Finds velmo.ini, connects
// to the server it names, finds the templates, prepares one report from the database and
// says so, a line a step. Returns the exit status: 0 all well, 2 settings refused, 3 no
// database, 4 no report.
int checkInstallation(QTextStream& out);

// Where this copy finds its settings and templates, and its version ("O programu").
QString installationText();

} // namespace dorvik::app
