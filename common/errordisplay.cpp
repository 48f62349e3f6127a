#include "common/errordisplay.h"

#include "common/prompter.h"
#include "db/dberror.h"

#include <QCoreApplication>
#include <exception>

namespace dorvik::common {
namespace {

// What a server's refusal means for the user, said before the server's own words.
QString databaseErrorText(const db::DbError& e) {
    // The program's own sentence, or one a trigger or procedure signals in its own words.
    if (e.code() == 0 || e.code() == 1644) return e.message();
    QString sentence;
    switch (e.code()) {
    case 1406: sentence = QStringLiteral("Text je delší, než databáze pojme."); break;
    case 1062: sentence = QStringLiteral("Takový záznam v databázi už je."); break;
    case 1205:
    case 1213: sentence = QStringLiteral("Záznam právě mění jiná stanice; zkuste to prosím znovu."); break;
    case 2002:
    case 2003:
    case 2005:
    case 2006:
    case 2013:
    case 2055: sentence = QStringLiteral("Spojení s databázovým serverem se nepodařilo nebo přerušilo."); break;
    default: sentence = QStringLiteral("Databáze příkaz odmítla."); break;
    }
    return sentence + QStringLiteral("\n\nHlášení serveru: ") + e.message();
}

} // namespace

void showError(const QString& text) {
    Prompter::current().ask({QStringLiteral("Dorvik"), text, {QStringLiteral("OK")}, MessageIcon::Stop});
}

bool guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const db::DbError& e) {
        showError(databaseErrorText(e));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Neznámá chyba."));
    }
    return false;
}

} // namespace dorvik::common
