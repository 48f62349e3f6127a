// The goods picker on a cost centre with 100 000 active goods: opening it (statement, list,
// first screen) against the mariadb client fetching the same statement, and the search
// under F3 filtering the 100 000 names per keystroke.
//   pickers_cli_ms, pickers_cli_compress_ms   the client, plain and compressed (best of 5)
//   pickers_open_ms                           the picker's first showing with the list read (best of 5)
//   pickers_open_ratio_vs_cli                 target at most 1.5
//   pickers_open_ratio_vs_cli_compress        against the client compressing as we do
//   pickers_f3_open_ms                        F3 until "Hledat" is up (sort by name + values)
//   pickers_search_keystroke_median_ms, _max_ms  filtering per typed character; target under 50
// The goods go to a cost centre of their own ("997") and are removed afterwards.

#include "bench/benchsupport.h"
#include "common/columnsearchdialog.h"
#include "pickers/pickerqueries.h"
#include "pickers/tfnabzbozi.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace dorvik;

namespace {

constexpr int Goods = 100000;
const QString centre = QStringLiteral("997");

void createGoods(db::Connection& db) {
    db.execute("DELETE FROM seznam WHERE stredisko = '997'");
    db.execute(QString::fromUtf8(
                   "INSERT INTO seznam (STREDISKO, JKPOV, NAZEV, zkratka, POVAHA, MJ, PC, DPH, PCSD, NC, PNC, EAN,"
                   " FOFRCISLO, ZUSTATEK, STAV, SKUPINA, POPIS, AKTIVNI)"
                   " SELECT '997', LPAD(seq, 7, '0'),"
                   " CONCAT(ELT(1 + seq % 10, 'Šroub', 'Vrut', 'Hřebík', 'Matice', 'Podložka', 'Čep', 'Kolík',"
                   "   'Hmoždinka', 'Nýt', 'Závitová tyč'), ' ', seq * 7919 % 100000, ' pozink'),"
                   " CONCAT('Z', seq % 1000), '', ELT(1 + seq % 3, 'ks', 'kg', 'm'), seq % 500 + 0.5, 21,"
                   " ROUND((seq % 500 + 0.5) * 1.21, 2), seq % 400 + 0.25, seq % 400 + 0.25, LPAD(seq, 13, '8'),"
                   " 0, seq % 90, seq % 90, CONCAT('S', seq % 40), '', 'A'"
                   " FROM seq_1_to_%1")
                   .arg(Goods));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using bench::timed;
    bench::StopOnMessage stop("bench_pickers");
    common::Prompter::install(&stop);
    db::Connection db;
    db.setSettings(bench::serverSettings());
    try {
        db.open();
        createGoods(db);

        const QString statement = pickers::goodsQuery(centre);
        pickers::TFnabzbozi goods(db);
        const bench::ClientComparison open = bench::compareWithClient(
            statement,
            [&] {
                goods.hide();
                goods.setQuery(statement);
            },
            [&] {
                goods.show();
                QCoreApplication::processEvents(); // the first screen painted
            });
        goods.hide();
        if (goods.list().rowCount() != Goods) throw std::runtime_error("the list did not load");

        goods.show();
        QCoreApplication::processEvents();
        double f3Open = 0;
        std::vector<double> keystrokes;
        QElapsedTimer sinceF3;
        QTimer::singleShot(0, [&] {
            f3Open = double(sinceF3.nsecsElapsed()) / 1e6;
            QWidget* dialog = QApplication::activeModalWidget();
            auto* edit = dialog ? dialog->findChild<QLineEdit*>("EditHledat") : nullptr;
            if (!edit) return;
            for (const QChar c : QStringLiteral("vrut 12")) keystrokes.push_back(timed([&] { QTest::keyClicks(edit, c); }));
            dialog->close();
        });
        sinceF3.start();
        goods.F3Press();
        if (keystrokes.empty()) throw std::runtime_error("the search did not open");
        std::sort(keystrokes.begin(), keystrokes.end());

        bench::printComparison("pickers", "open", open);
        std::printf("pickers_f3_open_ms %.1f\n", f3Open);
        std::printf("pickers_search_keystroke_median_ms %.1f\n", keystrokes[keystrokes.size() / 2]);
        std::printf("pickers_search_keystroke_max_ms %.1f\n", keystrokes.back());
        db.execute("DELETE FROM seznam WHERE stredisko = '997'");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pickers: %s\n", e.what());
        return 1;
    }
    return 0;
}
