// Every window driven from the keyboard: Alt+letter reaches one control, and every menu
// item has a letter of its own within its menu.
#include "app/costcentredialog.h"
#include "app/tform1.h"
#include "invoicing/tfvytfakt.h"
#include "issue/tfterm.h"
#include "issue/tfvydej.h"
#include "masterdata/tfadre.h"
#include "masterdata/tfzakarty.h"
#include "masterdata/tfzakazky.h"
#include "pickers/tfhistorie.h"
#include "pickers/tfnabadres.h"
#include "pickers/tfnabzakaz.h"
#include "pickers/tfnabzbozi.h"
#include "receipts/tfneouct.h"
#include "receipts/tfodpis.h"
#include "receipts/tftrzby1.h"
#include "reports/tfsest1.h"
#include "reports/tfsest3.h"
#include "reports/tfsest4.h"
#include "reports/tfsest5.h"
#include "reports/tfsest6.h"
#include "support/dbfixture.h"
#include "support/files.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace dorvik;

namespace {

// The letter after a single "&", upper case; empty without one.
QString mnemonic(const QString& caption) {
    // A doubled && is a literal ampersand and is skipped together with its pair. The loop ends
    // before the last character, so a trailing & yields nothing. For example, Datum &od gives O,
    // A&&B gives empty and &&&x gives X.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// What is wrong with a window's accelerators: a letter two controls share, a labelled
// field or a menu or menu item without one.
QStringList acceleratorFaults(QWidget& window) {
    // Menu bar titles, labels with buddies, buttons other than tool buttons and group titles all
    // share one window-wide key map. Each menu checks its items in a map of its own, and nested
    // menus are checked separately.
    QStringList faults;
    QMap<QString, QString> altKeys;
    // A missing letter is a fault only when required: menus always require one, labels only for
    // fields that typedInto accepts, and buttons and groups never.
    const auto take = [&](QMap<QString, QString>& keys, const QString& caption, bool required, const QString& where) {
        const QString key = mnemonic(caption);
        if (key.isEmpty()) {
            if (required) faults << QStringLiteral("%1 \"%2\" has no accelerator").arg(where, caption);
            return;
        }
        // insert replaces the stored caption, so a letter used three times is reported twice, the
        // second time against the second caption.
        if (keys.contains(key)) faults << QStringLiteral("%1: Alt+%2 is both \"%3\" and \"%4\"").arg(where, key, keys[key], caption);
        keys.insert(key, caption);
    };
    // A std::function rather than a bare lambda, so that the lambda can call itself for submenus.
    const std::function<void(QMenu*)> menu = [&](QMenu* m) {
        QMap<QString, QString> items;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            take(items, a->text(), true, QStringLiteral("menu \"%1\"").arg(m->title()));
            if (a->menu()) menu(a->menu());
        }
    };
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (QAction* a : bar->actions()) {
            take(altKeys, a->text(), true, QStringLiteral("menu bar"));
            if (a->menu()) menu(a->menu());
        }
    // A field the keyboard can reach and change needs its label's letter; a shown figure does not.
    const auto typedInto = [](const QWidget* field) {
        const auto* edit = qobject_cast<const QLineEdit*>(field);
        // For example, a read-only QLineEdit or a field without tab focus needs no letter, though
        // any letter it does have still counts toward duplicates.
        return (field->focusPolicy() & Qt::TabFocus) && !(edit && edit->isReadOnly());
    };
    // Labels without a buddy are not checked at all.
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy()) take(altKeys, l->text(), typedInto(l->buddy()), QStringLiteral("label"));
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (!b->inherits("QToolButton")) take(altKeys, b->text(), false, QStringLiteral("button"));
    for (QGroupBox* g : window.findChildren<QGroupBox*>()) take(altKeys, g->title(), false, QStringLiteral("group"));
    return faults;
}

class Accelerators : public test::DbTest {};

TEST_F(Accelerators, EveryWindowHasOneControlPerAltKeyAndEveryMenuItemALetter) {
    // The temporary directory, removed when the test ends, holds the ini file and is set in
    // DORVIK_STATE_DIR before any window is made.
    QTemporaryDir dir;
    qputenv("DORVIK_STATE_DIR", dir.path().toUtf8());
    // The ini uses CRLF line ends and takes the SQL port from the test server settings; TForm1 and
    // TFvytfakt are given its path.
    test::writeAll(dir.filePath("velmo.ini"), QStringLiteral("[LogON]\r\nIP=127.0.0.1\r\nSQLport=%1\r\nCisloPC=01\r\nStredisko=1\r\n"
                                                             "centrum=A\r\nTerminal=1\r\ntestovatVerzi=X\r\n")
                                                  .arg(test::testServerSettings().port)
                                                  .toUtf8());
    common::StartupSettings settings;
    settings.workstation = QStringLiteral("01");
    const common::RegisterContext context{db(), settings, "1", "12345679", true, {}, -1};
    // One set of pickers is built before the table and referenced by the windows that take them.
    pickers::TFnabadres addresses(db());
    pickers::TFnabzakaz orders(db());
    pickers::TFnabzbozi goods(db());
    // Each window is made only when its turn comes, through its factory.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"TForm1", [&] { return std::make_unique<app::TForm1>(dir.filePath("velmo.ini")); }},
        {"CostCentreDialog", [&] { return std::make_unique<app::CostCentreDialog>(QStringList{"1", "11"}, "1"); }},
        {"TFvydej", [&] { return std::make_unique<issue::TFvydej>(context, QChar('N'), 0, false, true, issue::EditorPickers{goods, addresses, orders}); }},
        {"TFterm", [&] { return std::make_unique<issue::TFterm>(db(), "1"); }},
        {"TFvytfakt", [&] { return std::make_unique<invoicing::TFvytfakt>(context, 0, nullptr, dir.filePath("velmo.ini")); }},
        {"TFnabadres", [&] { return std::make_unique<pickers::TFnabadres>(db()); }},
        {"TFnabzakaz", [&] { return std::make_unique<pickers::TFnabzakaz>(db()); }},
        {"TFnabzbozi", [&] { return std::make_unique<pickers::TFnabzbozi>(db()); }},
        {"TFhistorie", [&] { return std::make_unique<pickers::TFhistorie>(db(), "01", "A1", "Hřebík", "1"); }},
        {"TFadre", [&] { return std::make_unique<masterdata::TFadre>(db(), "01"); }},
        {"TFzakazky", [&] { return std::make_unique<masterdata::TFzakazky>(db(), "01", addresses); }},
        {"TFzakarty", [&] { return std::make_unique<masterdata::TFzakarty>(db(), "01", addresses); }},
        {"TFodpis", [&] { return std::make_unique<receipts::TFodpis>(context); }},
        {"TFneouct", [&] { return std::make_unique<receipts::TFneouct>(context); }},
        {"TFtrzby1", [&] { return std::make_unique<receipts::TFtrzby1>(context); }},
        {"TFsest1", [&] { return std::make_unique<reports::TFsest1>(context); }},
        {"TFsest3", [&] { return std::make_unique<reports::TFsest3>(context); }},
        {"TFsest4", [&] { return std::make_unique<reports::TFsest4>(context); }},
        {"TFsest5", [&] { return std::make_unique<reports::TFsest5>(context); }},
        {"TFsest6", [&] { return std::make_unique<reports::TFsest6>(context); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // The window is destroyed at the end of each iteration, before the next one is made.
        const std::unique_ptr<QWidget> window = w.make();
        const QStringList faults = acceleratorFaults(*window);
        // EXPECT rather than ASSERT, so every window is checked and each shows all its faults, one
        // per line.
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

} // namespace
