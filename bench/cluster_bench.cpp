// Many workstations saving new documents of one series at once: 8 workstations, 50 documents
// each, on one server (127.0.0.1:DORVIK_TEST_PORT) and, when DORVIK_GALERA_PORTS names a
// cluster's nodes, spread over them. Prints, for each, the documents stored, whether their
// numbers are distinct and consecutive, documents per second and the conflicts the saves met
// and ran again. Uses cost centre 9 and leaves other data alone.
#include "db/connection.h"
#include "db/scriptrunner.h"
#include "issue/documentsave.h"
#include "issue/issuesql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <barrier>
#include <cstdio>
#include <thread>
#include <vector>

using namespace dorvik;

namespace {

// Together these give the 400 saves the final check expects in the dl table.
constexpr int workstations = 8;
constexpr int documentsEach = 50;

db::ConnectionSettings server(int port) {
    db::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    return s;
}

// Creates the workstation's scratch tables tmp<pc>dl and tmp<pc>dlrad, then one header and three
// lines (seq_1_to_3) in cost centre 9. This is why run expects lines to equal three times the
// stored documents.
void prepare(db::Connection& c, const QString& pc) {
    for (const QString& sql : issue::newHeaderStatements(pc) + issue::newLinesStatements(pc)) c.execute(sql);
    c.execute(QStringLiteral("insert into tmp%1dl (STREDISKO, DATUM) values ('9', '2024-06-01 08:00:00')").arg(pc));
    c.execute(QStringLiteral("insert into tmp%1dlrad (STREDISKO, JKPOV, NAZEV, MNOZ, PC, PCR, DPH)"
                             " select '9', concat('J', seq), 'Zboží', 1, 10, 10, 21 from seq_1_to_3")
                  .arg(pc));
}

// Commits the servers turned back for a conflict: a deadlock, or on a cluster node a failed
// certification or a local transaction aborted by another node's write.
qint64 conflicts(const QList<int>& ports) {
    // The counters are summed over every node, because a conflict is counted on the node where it
    // happened.
    qint64 sum = 0;
    for (const int port : ports) {
        db::Connection c;
        c.setSettings(server(port));
        c.open();
        const db::ResultSet r = c.query(QStringLiteral(
            "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_local_cert_failures', 'wsrep_local_bf_aborts', "
            "'Innodb_deadlocks')"));
        // Column 1 is the counter's value, and column 0 its name.
        for (int i = 0; i < r.rowCount(); ++i) sum += r.integer(i, 1);
    }
    return sum;
}

bool run(const char* name, const QList<int>& ports) {
    db::Connection c;
    c.setSettings(server(ports.first()));
    c.open();
    c.execute("delete from dlrad where STREDISKO='9'");
    c.execute("delete from dl where STREDISKO='9'");
    // The server counters are cumulative, so only the difference from this reading is reported.
    const qint64 conflictsBefore = conflicts(ports);

    // Each thread writes only its own element of numbers and failures, so no locking is needed.
    // The main thread reads them only after join.
    std::vector<std::vector<qint64>> numbers(workstations);
    std::vector<QString> failures(workstations);
    // The count is workstations + 1 because the main thread also waits, so timing starts only once
    // every workstation has prepared.
    std::barrier start(workstations + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < workstations; ++i)
        threads.emplace_back([&, i] {
            // Workstations "91" to "98", each with its own scratch tables.
            const QString pc = QStringLiteral("9%1").arg(i + 1);
            db::Connection own;
            // Round-robin over the ports. With a single port, all eight share one server.
            own.setSettings(server(ports[i % ports.size()]));
            bool started = false;
            try {
                own.open();
                prepare(own, pc);
                start.arrive_and_wait();
                started = true;
                // The same scratch document again: each save numbers it anew.
                for (int d = 0; d < documentsEach; ++d)
                    numbers[size_t(i)].push_back(issue::saveDocument(own, {pc, "9", u'N', 0, false, {}, {}}).number);
                db::runScript(own, issue::closeBatch(pc));
            } catch (const std::exception& e) {
                failures[size_t(i)] = QString::fromUtf8(e.what());
                // A thread that fails before the barrier drops out, so the others and the main
                // thread are not left waiting forever. One that fails after it has already
                // arrived.
                if (!started) start.arrive_and_drop();
            }
        });
    start.arrive_and_wait();
    QElapsedTimer t;
    t.start();
    // Elapsed time includes the joins, so it covers the slowest workstation.
    for (std::thread& th : threads) th.join();
    const double seconds = double(t.nsecsElapsed()) / 1e9;

    std::vector<qint64> all;
    for (const auto& n : numbers) all.insert(all.end(), n.begin(), n.end());
    std::sort(all.begin(), all.end());
    const bool distinct = std::adjacent_find(all.begin(), all.end()) == all.end();
    // Together with distinct, this means no gaps. For example, 400 numbers from 1001 to 1400 give
    // 1400 − 1001 + 1 = 400.
    const bool consecutive = !all.empty() && all.back() - all.front() + 1 == qint64(all.size());
    // Counted through the first node's connection.
    const qint64 stored = c.query("select count(*) from dl where STREDISKO='9'").integer(0, 0);
    const qint64 lines = c.query("select count(*) from dlrad where STREDISKO='9'").integer(0, 0);
    const qint64 met = conflicts(ports) - conflictsBefore;
    for (const QString& f : failures)
        if (!f.isEmpty()) std::printf("%s_failure %s\n", name, qPrintable(f));
    std::printf("%s_servers %lld\n%s_documents_saved %zu\n%s_documents_stored %lld\n%s_lines_stored %lld\n"
                "%s_numbers_distinct %d\n%s_numbers_consecutive %d\n%s_documents_per_second %.1f\n"
                "%s_conflicts_run_again %lld\n",
                name, qint64(ports.size()), name, all.size(), name, stored, name, lines, name, distinct, name,
                consecutive, name, double(all.size()) / seconds, name, met);
    std::fflush(stdout);
    c.execute("delete from dlrad where STREDISKO='9'");
    c.execute("delete from dl where STREDISKO='9'");
    const bool whole = std::all_of(failures.begin(), failures.end(), [](const QString& f) { return f.isEmpty(); });
    // Passes only with no failures, 400 stored documents and 1200 stored lines.
    return whole && distinct && consecutive && stored == workstations * documentsEach && lines == 3 * stored;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool ok = true;
    if (const int port = qEnvironmentVariableIntValue("DORVIK_TEST_PORT"); port != 0)
        ok = run("save_8x50_one_server", {port}) && ok;
    QList<int> nodes;
    // A comma-separated port list with empty parts skipped. A non-numeric part becomes port 0.
    for (const QString& p : qEnvironmentVariable("DORVIK_GALERA_PORTS").split(u',', Qt::SkipEmptyParts)) nodes << p.toInt();
    if (!nodes.isEmpty()) ok = run("save_8x50_cluster", nodes) && ok;
    return ok ? 0 : 1;
}
