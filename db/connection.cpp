#include "db/connection.h"

#include "db/conflict.h"
#include "text/cp1250.h"
#include "db/dberror.h"
#include "db/machinelock.h"
#include "db/sqltext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <errmsg.h>
#include <mysqld_error.h>
#include <mysql.h>
#include <algorithm>
#include <poll.h>
#include <tuple>

namespace dorvik::db {
namespace {

// A connection idle this long is pinged before use, so one dropped by the server
// (restart, kill, timeout) is opened again instead of failing the user's command.
constexpr qint64 idleCheckMs = 1000;

// A Galera node outside the cluster's primary component: "WSREP has not yet prepared node".
constexpr unsigned NodeNotReady = 1047;

bool isConnectionLost(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR
           || code == CR_CONN_HOST_ERROR;
}

// Another server may serve where this one cannot.
bool isUnreachable(unsigned code) {
    return code == CR_UNKNOWN_HOST || code == NodeNotReady || code == ER_SERVER_SHUTDOWN;
}

// A statement that changes nothing when it runs twice.
bool onlyReads(const QString& sql) {
    const QString head = sql.trimmed().left(6);
    return head.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
           || head.left(4).compare(QLatin1String("show"), Qt::CaseInsensitive) == 0;
}

// Methods that never send the password itself; the ones that send it (PAM, LDAP through
// "dialog", the cleartext plugin) only inside TLS.
const char* allowedAuthentication(bool tls) {
    return tls ? "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519,mysql_clear_password,dialog"
               : "mysql_native_password,caching_sha2_password,sha256_password,client_ed25519";
}

// The client library's refusal of a connection's security, said in Czech first.
QString securityRefusal(unsigned code, const Server& server, const QString& clientText) {
    const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    if (code == CR_PLUGIN_NOT_ALLOWED)
        return QStringLiteral("Server %1 žádá přihlášení způsobem, který posílá heslo bez šifrování, a to Dorvik bez "
                              "TLS nedovolí; heslo nebylo odesláno. Pro přihlášení přes PAM nebo LDAP zapněte TLS "
                              "(velmo.ini, TLS=A). (%2)")
            .arg(where, clientText);
    return QStringLiteral("Zabezpečené spojení (TLS) se serverem %1 nelze navázat: server TLS nenabízí, jeho "
                          "certifikát neprošel ověřením (velmo.ini, TLSCA) nebo nepatří jménu serveru. Nic nebylo "
                          "odesláno. (%2)")
        .arg(where, clientText);
}

QString machineName() {
    const QByteArray id = QSysInfo::machineUniqueId() + '/' + QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
}

QString inUseText(const QString& workstation) {
    return QStringLiteral("Číslo stanice %1 už používá jiný spuštěný Dorvik. Nastavte v souboru velmo.ini "
                          "(sekce LogON) jiné CisloPC a program spusťte znovu.")
        .arg(workstation);
}

QString takenMeanwhileText(const QString& workstation) {
    return QStringLiteral("Číslo stanice %1 mezitím převzal jiný spuštěný Dorvik. Tento program už s databází "
                          "nepracuje: nastavte v souboru velmo.ini (sekce LogON) jiné CisloPC a spusťte ho znovu.")
        .arg(workstation);
}

} // namespace

QString sessionSqlMode(const QString& serverMode) {
    static const QStringList unwanted{QStringLiteral("ANSI_QUOTES"), QStringLiteral("ONLY_FULL_GROUP_BY"),
                                      QStringLiteral("NO_AUTO_VALUE_ON_ZERO"),
                                      QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI")};
    QStringList kept;
    for (const QString& mode : serverMode.split(u',', Qt::SkipEmptyParts))
        if (!unwanted.contains(mode.trimmed(), Qt::CaseInsensitive)) kept << mode.trimmed();
    return kept.join(u',');
}

bool hasColumn(Connection& connection, const QString& table, const QString& column) {
    return connection.query(QStringLiteral("SHOW COLUMNS FROM %1 LIKE %2").arg(table, sqlQuoted(column))).rowCount() > 0;
}

QStringList workstationLockNames(const QString& workstation) {
    const QString number = QStringLiteral("dorvik.velmo.pc.") + workstation;
    return {number, number + u'.' + machineName()};
}

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

void Connection::open() {
    close();
    if (!refusal_.isEmpty()) throw WorkstationInUse(refusal_);
    const QList<Server> servers = settings_.servers();
    for (qsizetype i = 0;; ++i) {
        try {
            connectTo(servers[i]);
            break;
        } catch (const DbError& e) {
            close();
            if (i + 1 == servers.size() || !(isConnectionLost(e.code()) || isUnreachable(e.code()))) throw;
        }
    }
    if (!workstation_.isEmpty()) claimOnServer();
}

void Connection::connectTo(const Server& server) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw DbError(QStringLiteral("Out of memory"), CR_OUT_OF_MEMORY, QString());
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "cp1250");
    mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
    const unsigned connectTimeout = unsigned(settings_.connectTimeout);
    const unsigned readTimeout = unsigned(settings_.readTimeout);
    const unsigned writeTimeout = unsigned(settings_.writeTimeout);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, allowedAuthentication(settings_.tls));
    const QByteArray tlsCa = QFile::encodeName(settings_.tlsCa);
    if (settings_.tls) {
        const my_bool on = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!tlsCa.isEmpty()) mysql_optionsv(m, MYSQL_OPT_SSL_CA, tlsCa.constData());
        else mysql_optionsv(m, MYSQL_OPT_SSL_CAPATH, "/etc/ssl/certs");
    }
    const QByteArray host = text::toCp1250(server.host);
    const QByteArray user = text::toCp1250(settings_.user);
    const QByteArray password = text::toCp1250(settings_.password);
    const QByteArray database = text::toCp1250(settings_.database);
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(), database.constData(),
                            unsigned(server.port), nullptr, CLIENT_MULTI_RESULTS | CLIENT_COMPRESS)) {
        const unsigned code = mysql_errno(m);
        QString text = text::fromCp1250(QByteArray(mysql_error(m)));
        if (code == CR_PLUGIN_NOT_ALLOWED || (settings_.tls && code == CR_SSL_CONNECTION_ERROR))
            text = securityRefusal(code, server, text);
        mysql_close(m);
        throw DbError(text, code, QString());
    }
    mysql_autocommit(m, 1);
    mysql_ = m;
    lastUsedMs_ = QDateTime::currentMSecsSinceEpoch();
    const ResultSet mode = query(QStringLiteral("SELECT @@GLOBAL.sql_mode"));
    execute(QStringLiteral("SET SESSION sql_mode = ") + sqlQuoted(sessionSqlMode(mode.text(0, 0))));
    if (query(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")).text(0, 1).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
        // A node cut off from the cluster's majority refuses to serve; the next server may.
        const ResultSet ready = query(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"));
        if (ready.rowCount() == 0 || ready.text(0, 1).compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("The cluster node %1:%2 is not ready").arg(server.host).arg(server.port),
                          NodeNotReady, QString());
        execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    }
    ensureSeriesTable(*this);
    if (server_ != server && !server_.host.isEmpty()) ++serverChanges_;
    server_ = server;
}

void Connection::close() {
    if (mysql_) mysql_close(mysql_);
    mysql_ = nullptr;
}

void Connection::claimWorkstation(const QString& workstation) {
    workstation_ = workstation;
    // The copies of this machine on one database meet in one file, whichever of a cluster's
    // servers their settings name first.
    const QList<Server> servers = settings_.servers();
    const Server named = *std::min_element(servers.begin(), servers.end(), [](const Server& a, const Server& b) {
        return std::tie(a.host, a.port) < std::tie(b.host, b.port);
    });
    QString host = named.host;
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    workstationFile_ = std::make_unique<MachineLock>(
        QStringLiteral("dorvik-%1-%2-%3.lock").arg(host).arg(named.port).arg(workstation));
    // Only a live copy holds the lock; one that crashed or lost power let go of it.
    bool locked = false;
    try {
        locked = workstationFile_->tryLock();
    } catch (const DbError& e) {
        throw WorkstationInUse(e.message()); // the copy cannot make sure the number is its own
    }
    if (!locked) throw WorkstationInUse(inUseText(workstation));
    if (mysql_) claimOnServer();
}

namespace {

enum class Holder { None, Leftover, Other };

// Who holds the workstation number on the server `c` is connected to. The holder is a leftover
// of this machine (this copy's own dropped connection, or a copy that crashed or lost power,
// which the server has not noticed yet) when it also holds this machine's lock: this machine
// has no other live copy, the lock file says so. A leftover is ended.
Holder numberHolder(Connection& c, const QString& number, const QString& machine) {
    const ResultSet holder = c.query(QStringLiteral("SELECT IS_USED_LOCK(%1), IS_USED_LOCK(%2)").arg(number, machine));
    if (holder.isNull(0, 0)) return Holder::None;
    if (holder.isNull(0, 1) || holder.integer(0, 0) != holder.integer(0, 1)) return Holder::Other;
    try {
        c.execute(QStringLiteral("KILL CONNECTION %1").arg(holder.integer(0, 0)));
    } catch (const DbError&) {
        // Not ours to end: it holds the number, and this copy stays off it.
    }
    return Holder::Leftover;
}

} // namespace

void Connection::claimOnServer() {
    const QStringList names = workstationLockNames(workstation_);
    const QString number = sqlQuoted(names[0]);
    const QString machine = sqlQuoted(names[1]);
    const auto granted = [this](const QString& name, int seconds) {
        const ResultSet r = query(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(name).arg(seconds));
        return !r.isNull(0, 0) && r.integer(0, 0) == 1;
    };
    if (!granted(number, 0) && (numberHolder(*this, number, machine) != Holder::Leftover || !granted(number, 5)))
        refuseWorkstation();
    granted(machine, 5);
    // Named locks are a server's own: on a cluster, a copy on another node holds the number
    // there. Taken here first and looked for there second, two copies starting at once on two
    // nodes cannot both miss each other.
    for (const Server& other : settings_.servers()) {
        if (other == server_) continue;
        Connection peer;
        ConnectionSettings peerSettings = settings_;
        peerSettings.host = other.host;
        peerSettings.port = other.port;
        peerSettings.fallbacks.clear();
        peer.setSettings(peerSettings);
        try {
            peer.open();
        } catch (const DbError&) {
            continue; // a server that is down holds no live copy's number
        }
        if (numberHolder(peer, number, machine) == Holder::Other) refuseWorkstation();
    }
    claimed_ = true;
}

void Connection::refuseWorkstation() {
    refusal_ = claimed_ ? takenMeanwhileText(workstation_) : inUseText(workstation_);
    close();
    throw WorkstationInUse(refusal_);
}

void SameServer::require() const {
    if (connection_->serverChanges() == changes_) return;
    const Server& now = connection_->server();
    throw ServerChanged(QStringLiteral("Spojení s databází bylo obnoveno na jiném serveru (%1:%2), kde rozpracovaná "
                                       "data tohoto okna nejsou. Nic nebylo zapsáno; zavřete okno a začněte znovu.")
                            .arg(now.host)
                            .arg(now.port));
}

bool Connection::inTransaction() const {
    return mysql_ && (mysql_->server_status & SERVER_STATUS_IN_TRANS);
}

unsigned long Connection::threadId() const {
    return mysql_ ? mysql_thread_id(mysql_) : 0;
}

// Between commands the server sends nothing; a socket that can be read is one the server
// has closed (a kill, a restart, its own timeout).
bool Connection::linkClosed() const {
    pollfd link{int(mysql_get_socket(mysql_)), POLLIN, 0};
    return poll(&link, 1, 0) > 0;
}

void Connection::ensureOpen() {
    if (!refusal_.isEmpty()) throw WorkstationInUse(refusal_);
    if (!mysql_) {
        if (batchDepth_ > 0)
            throw DbError(QStringLiteral("Lost connection to server during the batch"), CR_SERVER_LOST, QString());
        open();
        return;
    }
    if (batchDepth_ > 0 || inTransaction()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (linkClosed() || (now - lastUsedMs_ >= idleCheckMs && mysql_ping(mysql_) != 0)) open();
}

void Connection::fail(const QString& sql) {
    const unsigned code = mysql_errno(mysql_);
    const DbError error(text::fromCp1250(QByteArray(mysql_error(mysql_))), code, sql);
    // A lost connection is closed here so the next command opens it again.
    if (isConnectionLost(code)) close();
    throw error;
}

MYSQL* Connection::run(const QString& sql) {
    if (const QString foreign = text::charactersOutsideCp1250(sql); !foreign.isEmpty())
        throw DbError(text::outsideCp1250Message(foreign) + QStringLiteral(". Nic nebylo zapsáno."), 0, sql);
    const QByteArray bytes = text::toCp1250(sql);
    ensureOpen();
    const bool mayResend = batchDepth_ == 0 && !inTransaction();
    if (mysql_real_query(mysql_, bytes.constData(), (unsigned long)bytes.size()) != 0) {
        const unsigned code = mysql_errno(mysql_);
        // "Server has gone away": the statement never left. A lost answer to a read is harmless to repeat.
        if (!mayResend || !(code == CR_SERVER_GONE_ERROR || (code == CR_SERVER_LOST && onlyReads(sql)))) fail(sql);
        open();
        if (mysql_real_query(mysql_, bytes.constData(), (unsigned long)bytes.size()) != 0) fail(sql);
    }
    lastUsedMs_ = QDateTime::currentMSecsSinceEpoch();
    return mysql_;
}

void Connection::execute(const QString& sql) {
    query(sql);
}

ResultSet Connection::query(const QString& sql) {
    MYSQL* m = run(sql);
    ResultSet first;
    bool haveFirst = false;
    // A CALL answers with several results; the first one with rows is the statement's.
    for (;;) {
        MYSQL_RES* res = mysql_store_result(m);
        if (res) {
            if (!haveFirst) {
                first = ResultSet(res);
                haveFirst = true;
            } else {
                mysql_free_result(res);
            }
        } else if (mysql_field_count(m) != 0) {
            fail(sql);
        } else if (!haveFirst) {
            affectedRows_ = mysql_affected_rows(m);
            lastInsertId_ = mysql_insert_id(m);
        }
        const int next = mysql_next_result(m);
        if (next > 0) fail(sql);
        if (next < 0) break;
    }
    return first;
}

} // namespace dorvik::db
