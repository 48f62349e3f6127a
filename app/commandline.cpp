/*
 * Runs report windows and the receipt write-off from the command line without showing any window.
 * Both public entry points catch a Refusal thrown anywhere below them and turn it into a message
 * on err and an exit status. A report run finds its kind in the table that kinds() builds and
 * reads the options against that kind's fields and radio choices into Inputs. It then reads the
 * settings, opens the session, builds and runs the plan with a progress line, drops the scratch
 * tables, binds the rows to the template and writes each output asked for. Every option is checked
 * before any settings file or database is touched.
 */
#include "app/commandline.h"

#include "common/dateedit.h"
#include "common/installation.h"
#include "common/startupsettings.h"
#include "db/connection.h"
#include "db/scratchtable.h"
#include "receipts/receiptsql.h"
#include "receipts/revenuesql.h"
#include "receipts/writeoff.h"
#include "reporting/screens/reportrunner.h"
#include "reporting/screens/spreadsheetexport.h"
#include "reporting/windows/reportrun.h"
#include "reports/documentsql.h"
#include "reports/inventorysql.h"
#include "reports/invoicesql.h"
#include "reports/warehousesql.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <exception>
#include <functional>
#include <optional>

namespace dorvik::app {
namespace {

using reporting::ReportPlan;

// A refusal of the command line: its message and exit status.
struct Refusal {
    QString message;
    // A Refusal built from a message alone counts as a bad command line; database and template
    // failures pass their status explicitly.
    int status = WrongArguments;
};

// The fields of the report windows, by their options: what the help says and how long a text the field takes.
struct Field {
    const char* option;
    const char* help;
    // A zero routes the option to parsedDate instead of a length check; reportCommand raises the
    // limit of stredisko to 100 for neodepsane.
    int maxLength; // 0: a date
};
// reportHelpText walks this array, so this order is the order of the fields in the help of every
// kind.
const Field fields[] = {
    {"od", "DATUM  začátek období (d.m.rrrr nebo rrrr-mm-dd; bez volby dnes)", 0},
    {"do", "DATUM  konec období (bez volby dnes)", 0},
    {"stredisko", "S      středisko (bez volby všechna, mimo režim centrum jen vlastní)", 10},
    {"skupina", "SK     skupina zboží", 10},
    {"jkp", "JKP    kód zboží", 20},
    {"zakazka", "Z      zakázka", 15},
};

// A group of radio buttons of the window: the option and the items by their captions.
struct Choice {
    QString option;
    QStringList items;
};

// What the command line typed for one report.
struct Inputs {
    // With both dates defaulting to today, giving only --od yields the period from that day to
    // today.
    QDate from = QDate::currentDate();
    QDate to = QDate::currentDate();
    QString centre, group, code, order;
    QHash<QString, int> chosen; // option -> item, the first when not given
    bool sumsOnly = false;
    // QHash::value gives 0 for a missing key, so an option that was not typed selects the first
    // item.
    int choice(const QString& option) const { return chosen.value(option); }
};

// One report window as the command line runs it.
struct Kind {
    QString name;
    QString caption;
    // Options from the fields array that a kind does not list here are refused as unknown for that
    // kind.
    QStringList fields;
    // The plan lambdas turn an item's position straight into their enum, so the order of items is
    // the value passed on.
    QList<Choice> choices;
    bool sumsOnly = false; // "pouze součty"
    // Suffixes joined with the workstation number by db::scratchTable and dropped after the run.
    QStringList scratch;   // the scratch tables the window drops on closing
    // Throws Refusal for inputs the window would refuse.
    std::function<ReportPlan(const Inputs&, const QString& workstation, db::Connection&)> plan;
};

const QStringList periodFields{QStringLiteral("od"), QStringLiteral("do"), QStringLiteral("stredisko")};

// Built anew on each call by reportCommand and reportHelpText; the order here is the order of the
// kinds in the help.
QList<Kind> kinds() {
    using namespace reports;
    using namespace receipts;
    return {
        {QStringLiteral("sklad"), QStringLiteral("Sestavy sklad"), periodFields + QStringList{QStringLiteral("skupina"), QStringLiteral("jkp")},
         {{QStringLiteral("typ"), warehouseKindItems()}, {QStringLiteral("soucet"), warehouseGroupingItems()}, {QStringLiteral("tridit"), warehouseSortItems()}},
         false, warehouseScratchSuffixes(),
         [](const Inputs& in, const QString& workstation, db::Connection& c) {
             const auto kind = WarehouseKind(in.choice(QStringLiteral("typ")));
             // The column test reads the open database's schema, which is why every plan is built
             // only after openSession.
             return warehousePlan({.workstation = workstation,
                                   .kind = kind,
                                   .from = in.from,
                                   .to = in.to,
                                   .centre = in.centre,
                                   .group = in.group,
                                   .codeFragment = in.code,
                                   // The card list has no group sums: the window clears the choice.
                                   .grouped = kind != WarehouseKind::CardList && in.choice(QStringLiteral("soucet")) == 1,
                                   .alphabetical = in.choice(QStringLiteral("tridit")) == 1,
                                   .salesLinesHaveId = db::hasColumn(c, QStringLiteral("uctenkynakl"), QStringLiteral("id"))});
         }},
        {QStringLiteral("inventura"), QStringLiteral("Sestava inventura - terminál"), {QStringLiteral("stredisko"), QStringLiteral("skupina")},
         {{QStringLiteral("tridit"), inventorySortItems()}},
         false, inventoryScratchSuffixes(),
         [](const Inputs& in, const QString& workstation, db::Connection& c) {
             // Like the warehouse kind, it asks the connection whether the counts table has an id
             // column.
             return inventoryPlan({.workstation = workstation,
                                   .centre = in.centre,
                                   .group = in.group,
                                   .sort = InventorySort(in.choice(QStringLiteral("tridit"))),
                                   .countsHaveId = db::hasColumn(c, QStringLiteral("sklinv"), QStringLiteral("id"))});
         }},
        {QStringLiteral("vydejky"), QStringLiteral("Sestavy výdej"), periodFields,
         {{QStringLiteral("typ"), issueReportItems()}, {QStringLiteral("doklady"), documentKindItems()}, {QStringLiteral("soucet"), perItemItems()}},
         false, {},
         [](const Inputs& in, const QString&, db::Connection&) {
             // Issue and order reports take no workstation and leave no scratch tables to drop.
             return issuePlan({.filter = {.from = in.from, .to = in.to, .centre = in.centre, .kind = DocumentKind(in.choice(QStringLiteral("doklady")))},
                               .report = IssueReport(in.choice(QStringLiteral("typ"))),
                               .perItem = in.choice(QStringLiteral("soucet")) == 1});
         }},
        {QStringLiteral("faktury"), QStringLiteral("Sestavy faktury"), periodFields,
         {{QStringLiteral("typ"), invoiceReportItems()}, {QStringLiteral("platba"), paymentMethodItems()}, {QStringLiteral("datumy"), invoiceDateItems()}},
         false, {},
         [](const Inputs& in, const QString& workstation, db::Connection&) {
             // The second item of datumy selects the supply date instead of the document date.
             return invoicePlan({.workstation = workstation,
                                 .report = InvoiceReport(in.choice(QStringLiteral("typ"))),
                                 .from = in.from,
                                 .to = in.to,
                                 .supplyDate = in.choice(QStringLiteral("datumy")) == 1,
                                 .centre = in.centre,
                                 .payment = PaymentMethod(in.choice(QStringLiteral("platba")))});
         }},
        {QStringLiteral("zakazky"), QStringLiteral("Sestavy zakázky"), periodFields + QStringList{QStringLiteral("zakazka")},
         {{QStringLiteral("typ"), orderReportItems()}, {QStringLiteral("doklady"), documentKindItems()}, {QStringLiteral("soucet"), perItemItems()}},
         false, {},
         [](const Inputs& in, const QString&, db::Connection&) {
             return orderPlan({.filter = {.from = in.from, .to = in.to, .centre = in.centre, .kind = DocumentKind(in.choice(QStringLiteral("doklady")))},
                               .order = in.order,
                               .report = OrderReport(in.choice(QStringLiteral("typ"))),
                               .perItem = in.choice(QStringLiteral("soucet")) == 1});
         }},
        {QStringLiteral("trzby"), QStringLiteral("Tržby za období"), periodFields + QStringList{QStringLiteral("jkp")},
         {{QStringLiteral("soucet"), revenueKindItems()}},
         false, revenueScratchSuffixes(),
         [](const Inputs& in, const QString& workstation, db::Connection&) {
             return revenuePlan({.workstation = workstation,
                                 .kind = RevenueKind(in.choice(QStringLiteral("soucet"))),
                                 .from = in.from,
                                 .to = in.to,
                                 .centre = in.centre,
                                 .code = in.code});
         }},
        {QStringLiteral("neodepsane"), QStringLiteral("Neodepsané položky účtenek"), {QStringLiteral("do"), QStringLiteral("stredisko")},
         {}, true, {},
         [](const Inputs& in, const QString&, db::Connection&) {
             // A Refusal thrown here passes through reportCommand's catch unchanged and keeps the
             // WrongArguments status.
             const std::optional<QString> list = costCentreList(in.centre);
             if (!list) throw Refusal{QStringLiteral("Středisko: zadejte kódy středisek oddělené čárkami, například 11,12.")};
             return unwrittenPlan(in.to, in.centre, *list, in.sumsOnly);
         }},
    };
}

// Linear search by option name; nullptr for options that are not fields, such as choices or
// outputs.
const Field* fieldOf(const QString& option) {
    for (const Field& f : fields)
        if (option == QLatin1String(f.option)) return &f;
    return nullptr;
}

// "5.12.2026", "05.12.2026" or "2026-12-05".
QDate parsedDate(const QString& text) {
    // "2026-12-05" gives QDate(2026, 12, 5); a match with an impossible day, such as "2026-02-31",
    // gives an invalid date that the caller refuses.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression czech(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    if (const auto m = iso.match(text); m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Day and month come first here, so "5.12.2026" gives QDate(2026, 12, 5).
    if (const auto m = czech.match(text); m.hasMatch()) return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return {};
}

// The options after the kind or command: "--name value" pairs and the flags named.
QList<QPair<QString, QString>> optionsOf(const QStringList& arguments, const QStringList& flags) {
    // ["--od", "1.1.2026", "--help"] gives (od, "1.1.2026") and (help, ""). A value is taken
    // whatever it looks like, so "--od --do" gives od the value "--do". Repeated options are kept
    // in order, and the later one wins in the caller.
    QList<QPair<QString, QString>> options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QLatin1String("--")) || a.size() == 2) throw Refusal{QStringLiteral("Nečekaný argument: %1").arg(a)};
        const QString name = a.mid(2);
        if (flags.contains(name)) {
            options << qMakePair(name, QString());
            continue;
        }
        if (i + 1 >= arguments.size()) throw Refusal{QStringLiteral("Volbě %1 chybí hodnota.").arg(a)};
        options << qMakePair(name, arguments[++i]);
    }
    return options;
}

// The program's settings with the workstation number of the command line, the cost centre
// under the register's rule, and the connection opened and holding the workstation number.
struct Session {
    common::StartupSettings settings;
    db::Connection connection;
    QString centre; // the cost centre asked for, under the rule
};

// Must run before openSession because it fills the settings the connection is built from. Outside
// centrum mode with cost centre 11: no --stredisko gives 11, 11 is accepted and 12 is refused. In
// centrum mode no --stredisko gives an empty centre, meaning all.
void prepareSession(Session& s, const QString& workstation, const std::optional<QString>& centre) {
    const QString path = common::startupSettingsPath();
    s.settings = common::readStartupSettings(path);
    // Only an absent --stanice keeps the settings file's number; a given one is then checked by
    // workstationNumberRefusal.
    if (!workstation.isNull()) s.settings.workstation = workstation;
    if (const QString refusal = common::workstationNumberRefusal(s.settings, path); !refusal.isEmpty()) throw Refusal{refusal};
    // Outside centrum mode a workstation reports and writes off its own cost centre only.
    const bool centrum = s.settings.centrumMode == QLatin1String("A");
    if (!centrum && centre && *centre != s.settings.costCentre)
        throw Refusal{QStringLiteral("Středisko %1: tato stanice pracuje jen se střediskem %2 (jiná dovolí centrum=A v %3).")
                          .arg(*centre, s.settings.costCentre, QDir::toNativeSeparators(path))};
    s.centre = centre ? *centre : centrum ? QString() : s.settings.costCentre;
}

// The workstation is claimed before the connection opens; WorkstationInUse is caught first so its
// own message is passed on without the connection prefix.
void openSession(Session& s) {
    s.connection.setSettings(s.settings.connectionSettings());
    try {
        s.connection.claimWorkstation(s.settings.workstation);
        s.connection.open();
    } catch (const db::WorkstationInUse& inUse) {
        throw Refusal{inUse.message(), DatabaseError};
    } catch (const db::DbError& e) {
        throw Refusal{QStringLiteral("Připojení k databázi selhalo: %1").arg(e.message()), DatabaseError};
    }
}

// A progress line on a terminal, redrawn in place; nothing elsewhere.
class ProgressLine {
public:
    // Draws only when terminal is true, so redirected stderr gets no carriage returns.
    ProgressLine(QTextStream& err, bool terminal, QString caption) : err_(err), terminal_(terminal), caption_(std::move(caption)) {}
    ~ProgressLine() { finish(); }
    void show(int percent) {
        // Negative percents and repeats of the shown value are skipped, so a repeated callback
        // does not redraw.
        if (!terminal_ || percent < 0 || percent == shown_) return;
        shown_ = percent;
        // The bar is 30 characters: 50 % gives 15 '#' and 15 '.', and 100 % gives 30 '#'.
        const int filled = percent * 30 / 100;
        err_ << '\r' << caption_ << " [" << QString(filled, u'#') << QString(30 - filled, u'.') << "] " << percent << " %" << Qt::flush;
    }
    void finish() {
        // Ends the line only if something was drawn, so the messages after it start on a fresh
        // line; the destructor calls this too.
        if (shown_ >= 0) err_ << '\n' << Qt::flush;
        shown_ = -1;
    }

private:
    QTextStream& err_;
    bool terminal_;
    QString caption_;
    int shown_ = -1;
};

struct Output {
    QString format; // "pdf", "xlsx", "csv"
    QString path;
};

// arguments[0] names the kind and the rest are its options.
int reportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal) {
    const QList<Kind> all = kinds();
    const QString name = arguments.value(0);
    const auto kind = std::find_if(all.begin(), all.end(), [&](const Kind& k) { return k.name == name; });
    if (kind == all.end())
        throw Refusal{name.isEmpty() ? QStringLiteral("Chybí druh sestavy.")
                                     : QStringLiteral("Neznámá sestava: %1.").arg(name)};

    QStringList flags{QStringLiteral("help")};
    // --soucty is a flag only for kinds with sumsOnly; elsewhere it would take the next argument
    // as its value and then be refused as unknown.
    if (kind->sumsOnly) flags << QStringLiteral("soucty");
    Inputs in;
    QString workstation;
    std::optional<QString> centre;
    QList<Output> outputs;
    // --help anywhere among the options prints the help before the output and period checks run.
    for (const auto& [option, value] : optionsOf(arguments.mid(1), flags)) {
        if (option == QLatin1String("help")) {
            out << reportHelpText();
            return Done;
        }
        if (option == QLatin1String("soucty")) {
            in.sumsOnly = true;
        } else if (option == QLatin1String("pdf") || option == QLatin1String("xlsx") || option == QLatin1String("csv")) {
            outputs << Output{option, value};
        } else if (option == QLatin1String("stanice")) {
            workstation = value;
        } else if (const Field* field = fieldOf(option); field && kind->fields.contains(option)) {
            // Each date option overwrites from or to, so the last one given wins.
            if (field->maxLength == 0) {
                const QDate date = parsedDate(value);
                if (!date.isValid())
                    throw Refusal{QStringLiteral("Neplatné datum --%1 %2: zadejte d.m.rrrr nebo rrrr-mm-dd.").arg(option, value)};
                (option == QLatin1String("od") ? in.from : in.to) = date;
                continue;
            }
            // A list of cost centres ("11,12") is longer than one code.
            const int maxLength = kind->name == QLatin1String("neodepsane") && option == QLatin1String("stredisko") ? 100 : field->maxLength;
            // A list of cost centres such as "11,12" needs the raised limit of neodepsane; other
            // kinds take one code of at most 10 characters.
            if (value.size() > maxLength) throw Refusal{QStringLiteral("Volba --%1: nejvýše %2 znaků.").arg(option).arg(maxLength)};
            // The centre stays an optional so prepareSession can tell an absent option from a
            // given one; zakazka is the only field left for the last branch.
            if (option == QLatin1String("stredisko")) centre = value;
            else if (option == QLatin1String("skupina")) in.group = value;
            else if (option == QLatin1String("jkp")) in.code = value;
            else in.order = value;
        } else if (const auto choice = std::find_if(kind->choices.begin(), kind->choices.end(), [&](const Choice& c) { return c.option == option; });
                   choice != kind->choices.end()) {
            // Caption and value are both trimmed and compared without case, so padded captions
            // still match what is typed.
            const auto item = std::find_if(choice->items.begin(), choice->items.end(),
                                           [&](const QString& i) { return i.trimmed().compare(value.trimmed(), Qt::CaseInsensitive) == 0; });
            if (item == choice->items.end())
                throw Refusal{QStringLiteral("Volba --%1 nezná „%2“; možné: %3.").arg(option, value, choice->items.join(QStringLiteral(", ")))};
            // The index is stored, not the caption; Inputs::choice reads it back.
            in.chosen.insert(option, int(item - choice->items.begin()));
        } else {
            throw Refusal{QStringLiteral("Sestava %1 nezná volbu --%2.").arg(kind->name, option)};
        }
    }
    // neodepsane has no od field, so only its do date is used and no period order is checked.
    if (outputs.isEmpty()) throw Refusal{QStringLiteral("Chybí výstup: zadejte --pdf, --xlsx nebo --csv SOUBOR.")};
    if (kind->fields.contains(QStringLiteral("od")) && in.from > in.to)
        throw Refusal{QStringLiteral("Začátek období %1 je až po jeho konci %2. Opravte data.")
                          .arg(common::dateFieldText(in.from), common::dateFieldText(in.to))};

    Session session;
    prepareSession(session, workstation, centre);
    // in.centre is known only after prepareSession applies the centrum rule.
    in.centre = session.centre;
    // The connection must be open before kind->plan runs, since some plans query the schema.
    openSession(session);
    db::Connection& connection = session.connection;
    const QString pc = session.settings.workstation;

    ReportPlan plan;
    db::ResultSet rows;
    {
        // Scoped so its destructor ends the progress line before the scratch tables are dropped
        // and the output messages are written.
        ProgressLine progress(err, terminal, kind->caption);
        reporting::ReportRun run(connection);
        run.progress = [&](int position) { progress.show(position); };
        try {
            // Plan and run share the try, so a Refusal from the plan keeps its status while
            // database and other failures become DatabaseError.
            plan = kind->plan(in, pc, connection);
            run.run([&] { rows = run.runPlan(plan); });
        } catch (const Refusal&) {
            throw;
        } catch (const db::DbError& e) {
            progress.finish();
            throw Refusal{QStringLiteral("Chyba databáze: %1").arg(e.message()), DatabaseError};
        } catch (const std::exception& e) {
            progress.finish();
            throw Refusal{QString::fromUtf8(e.what()), DatabaseError};
        }
    }
    // What the window drops on closing: the run's scratch tables.
    for (const QString& suffix : kind->scratch) {
        try {
            // A failed drop is ignored, because a later run of the same workstation recreates
            // these tables.
            connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + db::scratchTable(pc, suffix));
        } catch (const db::DbError&) {
            // Left behind, the next run of the workstation makes them anew.
        }
    }

    reporting::ReportRunner runner(nullptr, {});
    // An empty report after binding means the plan's template file was not found.
    reporting::bindPlan(runner, plan, rows);
    if (runner.report().isEmpty()) throw Refusal{QStringLiteral("Šablona %1 nebyla nalezena.").arg(plan.templateName), TemplateError};
    std::optional<reporting::PreparedReport> prepared;
    // Only PDF needs the prepared pages; XLSX and CSV are written from runner.source(), the bound
    // data.
    if (std::any_of(outputs.begin(), outputs.end(), [](const Output& o) { return o.format == QLatin1String("pdf"); })) {
        try {
            prepared = runner.prepare();
        } catch (const std::exception& e) {
            throw Refusal{QStringLiteral("Sestavu nelze připravit: %1").arg(QString::fromUtf8(e.what())), TemplateError};
        }
    }
    int status = Done;
    // Every output is attempted even after one fails, and one failure makes the whole run return
    // OutputNotWritten.
    for (const Output& o : outputs) {
        try {
            if (o.format == QLatin1String("pdf")) reporting::writePdf(*prepared, o.path);
            else if (o.format == QLatin1String("xlsx")) reporting::writeXlsx(runner.source(), o.path);
            else reporting::writeCsv(runner.source(), o.path);
            out << QStringLiteral("Zapsáno: %1\n").arg(QDir::toNativeSeparators(o.path));
        } catch (const std::exception& e) {
            err << QStringLiteral("Soubor %1 nelze zapsat: %2\n").arg(QDir::toNativeSeparators(o.path), QString::fromUtf8(e.what()));
            status = OutputNotWritten;
        }
    }
    return status;
}

// The write-off takes no kind, only --stredisko, --stanice and --help.
int writeOffCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal) {
    QString workstation;
    std::optional<QString> centre;
    for (const auto& [option, value] : optionsOf(arguments, {QStringLiteral("help")})) {
        if (option == QLatin1String("help")) {
            out << writeOffHelpText();
            return Done;
        }
        if (option == QLatin1String("stredisko")) centre = value;
        else if (option == QLatin1String("stanice")) workstation = value;
        else throw Refusal{QStringLiteral("Odpis nezná volbu --%1.").arg(option)};
    }
    Session session;
    prepareSession(session, workstation, centre);
    // Only centrum mode without --stredisko leaves the centre empty.
    if (session.centre.isEmpty()) throw Refusal{QStringLiteral("Odpis potřebuje středisko: zadejte --stredisko.")};
    openSession(session);
    int booked = 0;
    ProgressLine progress(err, terminal, QStringLiteral("Odpis účtenek"));
    try {
        booked = receipts::writeOff(session.connection, session.centre, [&](int line, int lines) {
            booked = line - 1;
            progress.show(line * 100 / lines);
        });
    } catch (const db::DbError& e) {
        progress.finish();
        throw Refusal{QStringLiteral("Odpis účtenek přerušen: %1\nOdepsáno položek: %2. Další odpis vezme zbytek.").arg(e.message()).arg(booked),
                      DatabaseError};
    }
    progress.finish();
    out << QStringLiteral("Odpis účtenek proveden. Odepsáno položek: %1.\n").arg(booked);
    return Done;
}

int refused(const Refusal& r, QTextStream& err) {
    err << "dorvik: " << r.message << '\n';
    // The pointer to the help is added only for argument errors.
    if (r.status == WrongArguments) err << QStringLiteral("Nápověda: dorvik sestava --help, dorvik odpis --help\n");
    return r.status;
}

} // namespace

// A leading --help is handled here because reportCommand would look it up as a kind name and
// refuse it.
int runReportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal) {
    if (arguments.value(0) == QLatin1String("--help")) {
        out << reportHelpText();
        return Done;
    }
    try {
        return reportCommand(arguments, out, err, terminal);
    } catch (const Refusal& r) {
        return refused(r, err);
    }
}

int runWriteOffCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal) {
    try {
        return writeOffCommand(arguments, out, err, terminal);
    } catch (const Refusal& r) {
        return refused(r, err);
    }
}

QString reportHelpText() {
    QString text = QStringLiteral(
        "Použití: dorvik sestava <sestava> [volby] --pdf SOUBOR | --xlsx SOUBOR | --csv SOUBOR ...\n"
        "\n"
        "Spustí sestavu jako její okno a zapíše ji do souborů (výstupů může být více).\n"
        "Společné volby:\n"
        "  --stanice NN   číslo stanice (bez volby CisloPC z velmo.ini)\n"
        "  --pdf SOUBOR   sestava ve formátu PDF\n"
        "  --xlsx SOUBOR  data sestavy jako tabulka XLSX\n"
        "  --csv SOUBOR   data sestavy jako CSV\n");
    for (const Kind& k : kinds()) {
        text += QStringLiteral("\n%1 – %2\n").arg(k.name, k.caption);
        for (const Field& f : fields)
            if (k.fields.contains(QLatin1String(f.option)))
                text += QStringLiteral("  --%1 %2\n").arg(QLatin1String(f.option), -10).arg(QString::fromUtf8(f.help));
        for (const Choice& c : k.choices) {
            QStringList items;
            // Items are shown trimmed and quoted, in the form the choice comparison accepts.
            for (const QString& i : c.items) items << QStringLiteral("\"%1\"").arg(i.trimmed());
            text += QStringLiteral("  --%1 %2\n").arg(c.option, -10).arg(items.join(QStringLiteral(" | ")));
        }
        if (k.sumsOnly) text += QStringLiteral("  --soucty     pouze součty\n");
    }
    text += QStringLiteral(
        "\nU voleb s výběrem platí bez volby první možnost.\n"
        "Návratový kód: 0 hotovo, 2 chybné argumenty, 3 chyba databáze, 4 chyba šablony,\n"
        "5 soubor nezapsán.\n");
    return text;
}

QString writeOffHelpText() {
    return QStringLiteral(
        "Použití: dorvik odpis [--stredisko S] [--stanice NN]\n"
        "\n"
        "Odepíše ze skladu položky účtenek střediska, které ještě nejsou odepsané, jako okno\n"
        "\"Odpis účtenek\". Bez --stredisko středisko z velmo.ini; jiné jen v režimu centrum.\n"
        "Přerušený odpis vezme při dalším spuštění zbytek.\n"
        "Návratový kód: 0 hotovo, 2 chybné argumenty, 3 chyba databáze.\n");
}

} // namespace dorvik::app
