/*
 * Builds the SQL text and small decisions behind the document register: the queries for the
 * current cost centre's row, the document list and one document's lines, the entries of the year
 * list, the posted test and the request the document editor is opened with. Each function depends
 * only on its arguments, so the window passes its current state in and runs the text it gets back.
 */
#include "app/registerlogic.h"

#include "db/sqltext.h"

namespace dorvik::app {

QString ownIcoSql(const QString& centre) {
    return QStringLiteral("select * from strediska\n where stredisko = ") + db::sqlQuoted(centre);
}

QString documentListSql(const QString& centre, const QString& year, RegisterMode mode) {
    QStringList lines{QStringLiteral("select * from dl"), QStringLiteral(" where stredisko = ") + db::sqlQuoted(centre)};
    // An empty year adds no year condition, which lists the documents of every year.
    if (!year.isEmpty()) lines << QStringLiteral(" AND year(datum) = ") + db::sqlQuoted(year);
    switch (mode) {
    // DL takes rows whose invoice number is a single space and whose vnitro is 0; FA takes any
    // other invoice number and VP any positive vnitro, so one row can match both FA and VP.
    case RegisterMode::DL: lines << QStringLiteral(" AND dl.cislofakt = \" \" AND dl.vnitro = 0"); break;
    case RegisterMode::FA: lines << QStringLiteral(" AND dl.cislofakt <> \" \""); break;
    case RegisterMode::VP: lines << QStringLiteral(" AND dl.vnitro > 0"); break;
    }
    lines << QStringLiteral(" order by cislodokla");
    return lines.join(u'\n');
}

QString lineListSql(qint64 documentNumber) {
    return QStringLiteral("select * from dlrad where cislodokla = ") + db::sqlQuoted(QString::number(documentNumber));
}

QStringList yearEntries(int currentYear) {
    QStringList entries{QStringLiteral("Vše")};
    // A currentYear of N gives "Vše" followed by N − 2011 years, newest first; for a year before
    // 2012 the list holds only "Vše".
    for (int year = currentYear; year >= 2012; --year) entries << QString::number(year);
    return entries;
}

bool isPosted(const QDate& datumzauct, const QDate& datumzaucf) {
    const auto posted = [](const QDate& d) {
        // yyyyMMdd strings sort like the dates they encode, so 19991112 counts as posted and
        // 19991111 does not.
        return d.isValid() && d.toString(QStringLiteral("yyyyMMdd")) > QLatin1String("19991111");
    };
    return posted(datumzauct) || posted(datumzaucf);
}

EditorRequest newDocumentRequest(RegisterMode mode, qint16 terminalFlag) {
    const bool internal = mode == RegisterMode::VP;
    // Terminal use is offered only for a non-internal document and only when the terminal flag is
    // nonzero; a new document always starts with number 0.
    return {QChar(u'N'), 0, internal, terminalFlag != 0 && !internal};
}

EditorRequest correctionRequest(qint64 documentNumber, qint64 vnitro, qint16 terminalFlag) {
    // Only vnitro equal to 1 marks the correction as internal; any other value opens it as not
    // internal, with terminal use if the flag allows.
    const bool internal = vnitro == 1;
    return {QChar(u'O'), documentNumber, internal, terminalFlag != 0 && !internal};
}

} // namespace dorvik::app
