#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace dorvik::db {
class Connection;
class SameServer;
}

namespace dorvik::issue {

// What "Uložit" writes: the scratch header tmp<PC>dl (its one row already posted) and the
// scratch lines tmp<PC>dlrad.
struct SaveRequest {
    QString workstation;
    QString costCentre;
    QChar documentMode = u'N'; // 'N' new, 'O' correction
    qint64 documentNumber = 0;  // the corrected document's number
    bool internal = false;
    QString terminalKey;        // the imported terminal list, empty when none
    QByteArray copied;          // a correction: copiedDocumentStamp taken when the editor copied it
    const db::SameServer* server = nullptr; // taken when the editor wrote its scratch tables
};

struct SaveResult {
    qint64 number = 0;
    // The connection dropped at the commit; the stored document showed the save went through.
    bool answerLost = false;
};

// The stamp of the document as the editor's scratch tables hold it, taken right after they
// were copied from the stored document; a correction's save compares it with the stored one.
QByteArray copiedDocumentStamp(db::Connection& connection, const QString& workstation);

// Numbers a new document (highest number of its series above the base, plus one) and
// writes header and lines in one transaction, deleting the imported terminal list there too.
// The number is read inside the transaction once it has claimed the series (db::claimSeries),
// so saves of one series on one server take their turns. A batch that still fails because
// another writer took the number (a duplicate key, or a conflict at commit with a save on
// another node of a cluster) or that the server ended for a deadlock is rolled back,
// numbered afresh and sent again (db::retryConflicts). `numbered` hears every number given
// to the header. The transaction refuses to go on (db::ServerChanged, or an error naming the
// scratch header) when the connection was opened again on another server of a cluster since
// the editor wrote its scratch tables, or the scratch header does not hold its one row: a
// correction never deletes the stored document without writing it back.
//
// A correction first reads the stored document with a lock inside the transaction: if it is
// no longer what the editor copied, nothing is written and db::ChangedMeanwhile is raised.
// When the connection drops at the commit, the stored document tells whether it went
// through: if not, db::NotStored (nothing written, the save may be repeated); when it cannot
// tell, a DbError that says so. A batch that failed on the server or on the link (a conflict
// beyond the retries, a lock waited for too long, a lost link) is rolled back and raised as
// db::NotStored too, the server's message after the Czech one. The program's own refusals
// (db::ChangedMeanwhile, db::ServerChanged, a missing scratch header) propagate as they are.
SaveResult saveDocument(db::Connection& connection, const SaveRequest& request,
                        const std::function<void(qint64)>& numbered = {});

} // namespace dorvik::issue
