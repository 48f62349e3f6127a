#pragma once

#include "text/outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace dorvik::db {
class Connection;
class ResultSet;
class SameServer;
} // namespace dorvik::db

namespace dorvik::masterdata {

// One master table edited through a per-workstation scratch copy of one row: the scratch
// table tmp<PC><suffix> holds an empty row with the starting values (add) or a copy of
// the row (edit); writing deletes the master row and inserts the copy in its place.
struct CopyEditTable {
    QString table;      // the master table: "adresar"
    QString suffix;     // the scratch suffix: "adr"
    QString engine;     // appended to CREATE TABLE: "" or " ENGINE=MyISAM"
    QStringList newColumns; // the columns of the new row, "id" first
    QString newValues;  // their values as SQL: 0,"","",...
};

QString scratchName(const CopyEditTable& t, const QString& workstation);

// "Přidat": drop, create empty, insert the new row with id 0.
QStringList addStatements(const CopyEditTable& t, const QString& workstation);
// The stored row as "Opravit" copies it.
QString storedRowSelect(const CopyEditTable& t, qint64 id);
// "Opravit": drop, create as a copy of the row.
QStringList editStatements(const CopyEditTable& t, const QString& workstation, qint64 id);
// "Zapsat": the master row out, the scratch row in (id 0 deletes nothing and gets a new id).
QString deleteStatement(const CopyEditTable& t, qint64 id);
QString insertStatement(const CopyEditTable& t, const QString& workstation);

// Card numbers: "209" + the id filled with zeros to five digits. Only ids up to 99999 have one.
inline constexpr qint64 HighestNumberedCard = 99999;
QString cardNumberStatement(qint64 id);

// What "Zapsat" writes: the workstation's scratch copy in place of the master row `id`.
struct CopyWrite {
    qint64 id = 0;                        // 0: a new row, which gets its id from the server
    QByteArray copiedRow;                 // the stored row as "Opravit" copied it; empty: not checked
    const db::SameServer* server = nullptr; // where the scratch copy was made; null: not checked
    // Inside the transaction once the row is in, with the scratch row and the row's id; a
    // refusal (in words for the user) rolls the write back.
    std::function<QString(const db::ResultSet& scratchRow, qint64 id)> afterInsert;
};

// Deletes the master row and inserts the scratch copy in one transaction; the id written, or
// the refusal of afterInsert with nothing written. Raises db::DbError, nothing written, when
// the scratch copy was made on another server, when the stored row changed or went since it was
// copied, or when the scratch row is gone. A write the server turns back as a conflict with
// another workstation's is made again, over the other's.
text::Outcome<qint64> writeCopy(db::Connection& db, const CopyEditTable& t, const QString& workstation, const CopyWrite& write);

// A new card's number once the card has its id, unless the card came with one; the refusal
// when the id is beyond what a card number holds.
QString numberCard(db::Connection& db, const db::ResultSet& scratchRow, qint64 id);

} // namespace dorvik::masterdata
