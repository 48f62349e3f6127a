// The warehouse reports on the large data set: each of the four kinds for one cost centre
// and one month, and for every cost centre and a whole year, from "OK" to the prepared
// report, and the share of that time spent in the server (statements and the final select;
// the rest is preparing the report).
//   warehouse_<kind>_<scope>_s              seconds from "OK" to the prepared report
//   warehouse_<kind>_<scope>_server_share   part of it spent in the server
//   warehouse_<kind>_<scope>_totals_s      of it, the one statement that makes the movement totals
//   (each once without the movement indexes of sql/schema.sql, "_noindex", and once with them)
//   warehouse_peak_rss_mb                    the benchmark's peak memory
// Targets, movement kinds with the indexes: at most 5 s for one cost centre and a month, 20 s for
// all and a year; without them no slower than the line-by-line computation was (11-13 s, 59-82 s).
// When velmo lacks the large data set, scripts/gen-bench-data makes it (DORVIK_BENCH_SCALE, default 1).

#include "bench/benchsupport.h"
#include "reporting/layout/engine.h"
#include "reports/tfsest1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <sys/resource.h>

using namespace dorvik;

namespace {

// The covering indexes of sql/schema.sql the movement reports read from.
const char* const movementIndexes[][2] = {
    {"prijem", "STRDATCIS (STREDISKO, DATUM, CISLODOKLA)"},
    {"dl", "STRDATCIS (STREDISKO, DATUM, CISLODOKLA)"},
    {"prirad", "MOVEMENT (CISLODOKLA, JKPOV, MNOZ, CENAR)"},
    {"dlrad", "MOVEMENT (CISLODOKLA, JKPOV, MNOZ, CENAR, VOCASEK)"},
    {"uctenkynakl", "MOVEMENT (STREDISKO, JKPOV, DATUM, MNOZ, CENAR, VOCASEK, CISLODOKLA)"},
};

void setMovementIndexes(db::Connection& db, bool present) {
    for (const auto& [table, index] : movementIndexes) {
        const QString name = QString::fromLatin1(index).section(' ', 0, 0);
        db.execute(present ? QStringLiteral("ALTER TABLE %1 ADD INDEX IF NOT EXISTS %2").arg(QLatin1String(table), QLatin1String(index))
                           : QStringLiteral("ALTER TABLE %1 DROP INDEX IF EXISTS %2").arg(QLatin1String(table), name));
    }
}

struct Scope {
    const char* name;
    QString centre;
    QDate from, to;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench bench("warehouse bench");
    db::Connection& db = bench.db;
    try {
        db.open();
        bench::ensureLargeDataSet(db);
        const common::RegisterContext context = bench.context(QStringLiteral("1"), true);
        const Scope scopes[] = {{"centre_month", QStringLiteral("1"), QDate(2026, 6, 1), QDate(2026, 6, 30)},
                                {"all_year", QString(), QDate(2026, 1, 1), QDate(2026, 12, 31)}};
        const char* kinds[] = {"turnover", "valuation", "cardlist", "control"};
        for (const bool indexed : {false, true}) {
            setMovementIndexes(db, indexed);
            const char* suffix = indexed ? "" : "_noindex";
            for (const Scope& scope : scopes) {
                for (int kind = 0; kind < 4; ++kind) {
                    reports::TFsest1 w(context);
                    w.show();
                    w.findChild<QDateEdit*>("DateEdit1")->setDate(scope.from);
                    w.findChild<QDateEdit*>("DateEdit2")->setDate(scope.to);
                    w.findChild<QLineEdit*>("suiEdit2")->setText(scope.centre);
                    w.findChild<QGroupBox*>("RadioGroupTyp")->findChildren<QRadioButton*>().at(kind)->click();
                    QElapsedTimer clock, step;
                    double total = 0, prepare = 0, totals = 0;
                    w.afterStep = [&](const QString& sql) {
                        if (sql.startsWith(QLatin1String("INSERT INTO tmp97sest2"))) totals = double(step.nsecsElapsed()) / 1e9;
                        step.start();
                    };
                    reporting::ReportSource shown;
                    w.report().setPreview([&](const reporting::PreparedReport&, QWidget*) {
                        total = double(clock.nsecsElapsed()) / 1e9;
                        shown = w.report().source();
                    });
                    clock.start();
                    step.start();
                    w.findChild<QPushButton*>("Button1")->click();
                    if (total == 0) throw std::runtime_error("the report did not reach the preview");
                    // Prepared again once the preview's report is gone, so that two are never held at once.
                    prepare = bench::timed([&] { reporting::prepareReport(shown.report, *shown.data); }) / 1e3;
                    std::printf("warehouse_%s_%s%s_s %.2f\n", kinds[kind], scope.name, suffix, total);
                    std::printf("warehouse_%s_%s%s_server_share %.2f\n", kinds[kind], scope.name, suffix, (total - prepare) / total);
                    if (kind < 3) std::printf("warehouse_%s_%s%s_totals_s %.2f\n", kinds[kind], scope.name, suffix, totals);
                    std::fflush(stdout);
                    w.close();
                }
            }
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("warehouse_peak_rss_mb %.0f\n", double(usage.ru_maxrss) / 1024);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "warehouse bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
