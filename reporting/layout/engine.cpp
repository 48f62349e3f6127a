/*
 * Turns a parsed report template and one data source into prepared pages of positioned items. The
 * Engine first compiles each report page into bands, objects, a tree of sections and the
 * aggregates found in object texts, links subreports to the pages they name, and hands the script
 * pointers into what it compiled. run() then makes one pass, or two when any text or the script
 * reads the total page count, the first pass only counting pages. Each pass walks the pages'
 * sections row by row, lays out bands at the current row, breaks columns and pages, opens and
 * closes groups, and counts aggregates after the bands they name. Problems that do not stop
 * printing become notices, each kept once, and designItems reuses the same compilation to draw one
 * object as the designer shows it.
 */
#include "reporting/layout/engine.h"

#include "reporting/layout/barcode.h"
#include "reporting/layout/fontmap.h"
#include "reporting/format/propstream.h"
#include "reporting/language/expression.h"
#include "reporting/format/fr3reader.h"
#include "reporting/layout/highlight.h"
#include "reporting/layout/look.h"
#include "reporting/layout/picture.h"
#include "reporting/layout/richtext.h"
#include "reporting/layout/script.h"
#include "reporting/layout/textface.h"

#include <QHash>
#include <QSet>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace dorvik::reporting {
namespace {


// The kinds of band a template tag maps to; Other marks any child of a page that is not a band,
// and compilePage compiles such a child as an object on the page.
enum class BandType {
    ReportTitle, PageHeader, ColumnHeader, Header, MasterData, DetailData, SubdetailData, GroupHeader, GroupFooter,
    Footer, ReportSummary, PageFooter, ColumnFooter, Child, Other
};

// 1 for master data, 2 for detail, 3 for subdetail; 0 for bands that print no rows.
int dataLevel(BandType type) {
    switch (type) {
    case BandType::MasterData: return 1;
    case BandType::DetailData: return 2;
    case BandType::SubdetailData: return 3;
    // Every other band gets 0, and compileBand then reads no dataset, row count or record columns
    // for it.
    default: return 0;
    }
}

BandType bandType(const QString& tag) {
    // Built once on the first call; the lookup is exact, so a tag spelt in another case maps to
    // Other.
    static const QHash<QString, BandType> types = {
        {QStringLiteral("TfrxReportTitle"), BandType::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandType::PageHeader},
        {QStringLiteral("TfrxColumnHeader"), BandType::ColumnHeader},
        {QStringLiteral("TfrxHeader"), BandType::Header},
        {QStringLiteral("TfrxMasterData"), BandType::MasterData},
        {QStringLiteral("TfrxDetailData"), BandType::DetailData},
        {QStringLiteral("TfrxSubdetailData"), BandType::SubdetailData},
        {QStringLiteral("TfrxGroupHeader"), BandType::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), BandType::GroupFooter},
        {QStringLiteral("TfrxFooter"), BandType::Footer},
        {QStringLiteral("TfrxReportSummary"), BandType::ReportSummary},
        {QStringLiteral("TfrxPageFooter"), BandType::PageFooter},
        {QStringLiteral("TfrxColumnFooter"), BandType::ColumnFooter},
        {QStringLiteral("TfrxChild"), BandType::Child},
    };
    return types.value(tag, BandType::Other);
}

// One object as read from the template once, so that each row only evaluates expressions and lays
// out. Only the fields of its own kind are set by compileParts; the rest keep their defaults.
struct CompiledObject {
    enum class Kind { Memo, Line, Shape, Picture, Barcode, CheckBox, Rich };
    Kind kind = Kind::Memo;
    // The template node it came from, or a table cell copied into ownedNodes_; attachScript and
    // asBroken read it later, so the node must outlive the engine.
    const Node* node = nullptr;
    QString name;
    QRectF rect;
    bool visible = true;
    bool missingDataset = false; // bound to a dataset the program does not supply: prints nothing
    QString problem;             // an expression of it that cannot be read: it prints as broken
    Frame frame;
    Fill fill;
    QList<Highlight> highlights;
    // Memo
    QList<TextPart> parts;
    QString dataField;
    TextStyle style;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true, clipped = true, hideZeros = false;
    bool htmlTags = false; // the text carries <b>, <font ...> and the like
    bool autoWidth = false; // as wide as its longest line, never wrapped
    int rotation = 0;
    // Inner margins in pixels, taken twice from the width and the height, and extra pixels added
    // to each line's height.
    double gapX = 2, gapY = 1, lineSpacing = 2;
    // Actual grows the memo to fit its text in a stretched band; Max makes it reach the band's
    // final height.
    enum class Stretch { None, Actual, Max } stretch = Stretch::None;
    // 'n', 'd', 'b' or null for plain text; memoText uses it only for a part that carries no
    // format of its own.
    QChar formatKind;
    QString format;
    // Check box: ticked by its expression or field, else by Checked
    bool checked = false;
    // A null mark prints nothing for that state.
    QChar checkMark, uncheckMark;
    // Rich text, as the designer stored it
    QList<StyledText> rich;
    // Barcode
    ExprPtr barcodeExpression;
    // Printed when there is no barcode expression.
    QString barcodeText;
    BarcodeSettings barcode;
    // Picture: its own image, or one from the data field
    QImage image;
    PictureFit fit;
    QColor transparent; // pixels of this colour let what is under the picture show
    // Shape, line
    ShapeKind shape = ShapeKind::Rectangle;
    bool diagonal = false;
    // Script events attached in attachScript; beforePrint and afterPrint run around each print of
    // the object.
    ScriptHandlers handlers;
    // The look of the item printed last, for the next one to share when alike.
    mutable QExplicitlySharedDataPointer<ItemLook> lastLook;
};

// Declared ahead so a subreport can point at the page it prints.
struct CompiledPage;

// A subreport object: the page it names prints in its place.
struct CompiledSubreport {
    // name is the subreport object's own name, page the name of the page it prints.
    QString name, page;
    // Its place in the band: left is added to the horizontal offset, top to the band's top.
    double left = 0, top = 0;
    // Set by resolveSubreports; a null target prints nothing.
    CompiledPage* target = nullptr;
};

// A band as compiled from the template: its geometry, print flags, rows and record columns for
// data bands, condition for group headers, and its objects and subreports.
struct CompiledBand {
    BandType type = BandType::Other;
    const Node* node = nullptr;
    QString name;
    // width defaults to what compilePage passes: the printable width for title, page header, page
    // footer and summary, a page column's width for the rest.
    double top = 0, height = 0, width = 0;
    Fill fill;
    bool visible = true, stretched = false, startNewPage = false;
    // printOnFirst and printOnLast are read only for the page header and footer; reprint makes a
    // section header or group header print again at the top of each later page; keepTogether is
    // set only for group headers.
    bool printOnFirst = true, printOnLast = true, reprint = false, keepTogether = false;
    bool usesDataset = false;
    bool missingDataset = false; // bound to a dataset the program does not supply: no rows
    // Times a data band without a dataset prints, clamped to 0..MaxRowCount.
    int rowCount = 1;
    int columns = 1; // records side by side, each columnWidth wide with columnGap between
    double columnWidth = 0, columnGap = 0;
    // Group headers only: its text value splits the rows into groups; when null every row falls in
    // one group.
    ExprPtr condition;
    QString childName;
    // The Child band named by childName, linked in compilePage and printed right after this band.
    CompiledBand* child = nullptr;
    QList<CompiledObject> objects;
    QList<CompiledSubreport> subreports;
    ScriptHandlers handlers;
};

// One group level of a section; value holds the condition's text at the rows of the group now
// open.
struct Group {
    CompiledBand* header = nullptr;
    // Stays null when no group footer pairs with it, and printBand then prints nothing.
    CompiledBand* footer = nullptr;
    QString value;
};

// A data band with its header, footer and groups; the sections of the level below print in
// full after each of its rows.
struct Section {
    CompiledBand* header = nullptr;
    CompiledBand* data = nullptr;
    CompiledBand* footer = nullptr;
    QList<Group> groups;
    std::vector<Section> details;
};

// The section holding `band` as its header, data, footer or group band, searched through every level.
const Section* sectionOf(const std::vector<Section>& sections, const CompiledBand* band) {
    for (const Section& s : sections) {
        bool inSection = s.header == band || s.footer == band || s.data == band;
        for (const Group& g : s.groups) inSection = inSection || g.header == band || g.footer == band;
        if (inSection) return &s;
        // Depth first: each section's details are searched before its next sibling.
        if (const Section* inner = sectionOf(s.details, band)) return inner;
    }
    return nullptr;
}

// A report page as compiled: sheet, margins, columns and its bands, with the page furniture picked
// out and the data bands arranged into sections.
struct CompiledPage {
    const Node* node = nullptr;
    ScriptHandlers handlers;
    QSizeF size;
    double left = 0, top = 0, right = 0, bottom = 0;
    QColor background;
    bool titleBeforeHeader = true;
    bool printIfEmpty = true; // false: no page at all when none of its data bands has a row
    bool visible = true;
    bool subreport = false;   // printed only where a subreport object names it
    QList<double> columns;    // left edges of the page's columns; one column: {0}
    CompiledBand onPage;          // objects placed on the page outside every band
    // A deque, so the band pointers below, in sections and in children stay valid as bands are
    // appended.
    std::deque<CompiledBand> bands;
    CompiledBand* title = nullptr;
    CompiledBand* pageHeader = nullptr;
    CompiledBand* columnHeader = nullptr;
    CompiledBand* columnFooter = nullptr;
    CompiledBand* pageFooter = nullptr;
    CompiledBand* summary = nullptr;
    // Top-level sections in the order of their data bands' tops; a detail band with no master open
    // also lands here.
    std::vector<Section> sections;
};

// The running total of one aggregate call found in an object's text.
struct Aggregate {
    ExprPtr expr;
    // The band after whose print a row is counted; null matches no band, so nothing is counted.
    const CompiledBand* dataBand = nullptr;
    // The band that shows the total; after it prints, the total starts over unless flag 2 is set.
    const CompiledBand* owner = nullptr;
    QString object;  // that shows it
    // min and max hold meaning only once count is above 0.
    double sum = 0, min = 0, max = 0;
    int count = 0;
    QString problem; // why a row could not be counted: the total is not shown
};

// 96 pixels to the inch over 25.4 mm to the inch: about 3.78 px per mm.
constexpr double MillimetrePixels = 96.0 / 25.4;
// A band without a dataset prints RowCount times; far more than any layout asks for is a
// hostile or broken template, not a reason to print for hours.
constexpr int MaxRowCount = 10000;

// An object's edges kept within some 26 metres of the page: any real layout fits, and no
// number a template gives (Width="1E300") makes its edges overflow.
QRectF saneRect(const QRectF& r) {
    static constexpr double Reach = 1e6;
    const auto sane = [](double v) { return std::clamp(v, -Reach, Reach); };
    // Each edge is clamped on its own, so a huge width gives a rect that ends at the reach rather
    // than a shifted one.
    return QRectF(QPointF(sane(r.left()), sane(r.top())), QPointF(sane(r.right()), sane(r.bottom())));
}

// Left edges of a page's `count` columns: ColumnPositions (millimetres, one a line) or equal
// steps of `width`.
QList<double> pageColumns(const Node& page, int count, double width) {
    // A single column needs no positions: it starts at the printable area's left edge.
    if (count == 1) return {0};
    QList<double> out;
    // ColumnPositions.Text is preferred, then ColumnPositions.
    const QString positions = page.text(QStringLiteral("ColumnPositions.Text"), page.text(QStringLiteral("ColumnPositions")));
    for (const QString& line : positions.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        // A decimal comma is accepted: "12,5" reads as 12.5 mm, about 47.2 px.
        const double mm = QString(line).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        // A line that is not a number is skipped, so later positions move up one place.
        if (ok) out << mm * MillimetrePixels;
    }
    // Missing positions take equal steps from the left: with count 3, width 200 and one position
    // given, the list is {that position, 200, 400}.
    for (int i = int(out.size()); i < count; ++i) out << i * width;
    // Positions beyond count are dropped.
    out.resize(count);
    return out;
}

// Compiles the template in its constructor; run() and designItems then use what it compiled. It is
// also the expressions' context, answering fields, variables, script calls and aggregates at the
// current row.
class Engine : public ScriptHost {
public:
    // The engine keeps a reference to data and pointers into the template's nodes, so both must
    // outlive it.
    Engine(const Template& t, const DataSource& data, const QString& datasetName, BrokenExpressions broken = BrokenExpressions::Empty)
        : data_(data), datasetName_(datasetName), script_(t.root) {
        broken_ = broken;
        // A name with a leading space is a category heading, not a variable.
        for (const Variable& v : t.variables)
            if (!v.name.startsWith(QLatin1Char(' '))) variables_.insert(v.name.toLower(), v.value);
        // Only report pages compile; a dialog page is named in a notice and any other child of the
        // root is ignored.
        for (const Node& n : t.root.children)
            if (n.tag == QLatin1String("TfrxReportPage")) compilePage(n);
            else if (n.tag == QLatin1String("TfrxDialogPage")) notice(QStringLiteral("%1 se nezobrazuje: dialogy program nezná").arg(n.text(QStringLiteral("Name"), n.tag)));
        // Subreports resolve once every page exists, since one may name a page that comes later in
        // the template.
        resolveSubreports();
        // The script gets pointers into pages_, their bands and objects, so it is attached only
        // when compilation is done.
        attachScript();
        // The script's own reads of the page total count alongside those found in memo texts.
        mentionsTotalPages_ = mentionsTotalPages_ || script_.readsTotalPages();
    }

    PreparedReport run() {
        // The total page count is known only after a full layout, so a first pass with sizing_ set
        // counts the pages; in it memos that cannot grow keep their size without evaluating text.
        if (mentionsTotalPages_) {
            sizing_ = true;
            totalPages_ = int(pass().pages.size());
            sizing_ = false;
        }
        // The pass whose pages are returned, now able to show the total.
        PreparedReport report = pass();
        // Notices gathered in both passes, each kept once.
        report.notices = notices_;
        return report;
    }

    // Draws one object as the designer shows it: a data field becomes its bracketed reference
    // shown as text, and no expression is evaluated.
    QList<PreparedItem> designItems(const Node& object, const Node& band) {
        // designing_ stays set for this engine, so AutoWidth is ignored and table cells keep their
        // text as written.
        designing_ = true;
        Node shown = object;
        // For DataField Name on dataset D the text becomes [D."Name"]; with no DataSetName the
        // engine's dataset name is used.
        if (object.has(QStringLiteral("DataField")))
            shown.set(QStringLiteral("Text"), QStringLiteral("[%1.\"%2\"]").arg(object.text(QStringLiteral("DataSetName"), datasetName_),
                                                                               object.text(QStringLiteral("DataField"))));
        shown.remove(QStringLiteral("DataField"));
        shown.remove(QStringLiteral("Expression"));
        // With expressions off, that bracketed text prints literally.
        shown.set(QStringLiteral("AllowExpressions"), QStringLiteral("False"));
        // A scratch band collects what compileObject makes; a table yields several memos, a
        // subreport none but an entry in subreports.
        CompiledBand b;
        compileObject(shown, band, b);
        QList<PreparedItem> items;
        for (const CompiledObject& o : b.objects) items << makeItem(o);
        // A subreport shows as a framed box naming its page.
        for (const CompiledSubreport& sub : b.subreports) {
            Node box{QStringLiteral("TfrxMemoView"), {}, {}};
            // The box takes the object's place and size, a missing coordinate taken as 0.
            for (const char* a : {"Left", "Top", "Width", "Height"}) box.set(QLatin1String(a), object.text(QLatin1String(a), QStringLiteral("0")));
            box.set(QStringLiteral("Frame.Typ"), QStringLiteral("15"));
            box.set(QStringLiteral("Text"), QStringLiteral("Podsestava %1").arg(sub.page));
            CompiledBand shownBox;
            compileObject(box, band, shownBox);
            // A memo always compiles to exactly one object, so first() is the box.
            items << makeItem(shownBox.objects.first());
        }
        return items;
    }

    // EvalContext
    Value field(const QString& dataset, const QString& name) override {
        if (dataset.compare(datasetName_, Qt::CaseInsensitive) != 0) {
            missingDataset(printing_ ? printing_->name : QStringLiteral("Výraz"), dataset);
            readMissingDataset_ = true;
            return {};
        }
        // Keyed as written: a field read on every row costs no folded copy of its name.
        auto it = columns_.find(name);
        // The column index is cached for each name as written, -1 included, so data_ is searched
        // once per name.
        if (it == columns_.end()) it = columns_.insert(name, data_.columnIndex(name));
        const int col = *it;
        if (col < 0)
            throw MissingFieldError(QStringLiteral("Pole %1.\"%2\" v datech není").arg(dataset, name).toStdString());
        // Rows outside the data and null cells read as empty.
        if (row_ < 0 || row_ >= data_.rowCount() || data_.isNull(row_, col)) return {};
        switch (data_.kind(col)) {
        case DataSource::Kind::Number: return Value::ofNumber(data_.number(row_, col));
        case DataSource::Kind::Date: case DataSource::Kind::DateTime: {
            const QDateTime d = data_.dateTime(row_, col);
            // A zero date reads invalid, and so empty.
            return d.isValid() ? Value::ofDate(d) : Value();
        }
        case DataSource::Kind::Text: break;
        }
        // Text columns read as text.
        return Value::ofText(data_.text(row_, col));
    }

    // Resolves a name without regard to case: counters and clock values first, then a value the
    // script set, the template's variables, Value, the script's globals and last a script function
    // called without arguments.
    Value variable(const QString& name) override {
        const QString key = name.toLower();
        // Each counter answers with and without the trailing #.
        if (key == QLatin1String("page#") || key == QLatin1String("page")) return Value::ofNumber(pageNumber_);
        if (key == QLatin1String("totalpages#") || key == QLatin1String("totalpages")) return Value::ofNumber(totalPages_);
        if (key == QLatin1String("line#") || key == QLatin1String("line")) return Value::ofNumber(line_);
        // date is today at midnight; time is the current time on the DelphiEpoch date.
        if (key == QLatin1String("date")) return Value::ofDate(QDateTime(QDate::currentDate(), QTime(0, 0)));
        if (key == QLatin1String("now")) return Value::ofDate(QDateTime::currentDateTime());
        if (key == QLatin1String("time")) return Value::ofDate(QDateTime(DelphiEpoch, QTime::currentTime()));
        // A value the script set wins over the template's; the script's own variables come last.
        const Expr* expression = script_.variable(key);
        if (!expression) {
            const auto it = variables_.constFind(key);
            if (it == variables_.constEnd()) {
                // Value is the memo value a highlight's condition sees, reached only when no
                // script value or template variable has that name.
                if (key == QLatin1String("value")) return value_;
                if (const Value* v = script_.global(key)) return *v;
                // A function of the script named without brackets: [Celkem]
                if (std::optional<Value> v = script_.call(name.toUpper(), {}, *this)) return *v;
                throw ExpressionError(QStringLiteral("Neznámá proměnná %1").arg(name).toStdString());
            }
            // A variable declared with only blanks evaluates to empty without being parsed.
            if (it->trimmed().isEmpty()) return {}; // declared without a value: empty
            auto parsed = parsedVariables_.find(key);
            // Each variable is parsed once and kept, so later reads only evaluate.
            if (parsed == parsedVariables_.end()) parsed = parsedVariables_.insert(key, parseExpression(*it));
            expression = parsed->get();
        }
        // 32 nested variable reads are taken as a variable reaching itself, as with a = [b] and b
        // = [a], and throw instead of recursing without end.
        if (variableDepth_ >= 32) throw ExpressionError(QStringLiteral("Proměnná %1 odkazuje sama na sebe").arg(name).toStdString());
        // A script goes on after an error, so the depth comes back however evaluation ends.
        struct Nested {
            int& depth;
            ~Nested() { --depth; }
        } nested{++variableDepth_};
        return evaluate(*expression, *this);
    }

    // Every function call goes to the script by its name; an empty result is left to the caller.
    std::optional<Value> call(const Expr& call, const QList<Value>& args) override { return script_.call(call.name, args, *this); }

    Value engineValue(EngineValue which) override {
        switch (which) {
        case EngineValue::CurLine: return Value::ofNumber(line_);
        case EngineValue::PageNo: return Value::ofNumber(pageNumber_);
        case EngineValue::TotalPages: return Value::ofNumber(totalPages_);
        // FinalPass is false only during the page-counting pass.
        case EngineValue::FinalPass: return Value::ofBool(!sizing_);
        }
        return {};
    }

    // Answers an aggregate call from the running total compilePage set up for that expression
    // node.
    Value aggregate(const Expr& node) override {
        const auto it = aggregates_.find(&node);
        // A call not found in an object's text parts when its page compiled, such as one in a
        // barcode expression or on the page outside every band, reads 0.
        if (it == aggregates_.end()) return Value::ofNumber(0);
        const Aggregate& a = it->second;
        // A row that could not be counted makes the showing object print as broken.
        if (!a.problem.isEmpty()) throw ExpressionError(a.problem.toStdString());
        if (node.name == QLatin1String("COUNT")) return Value::ofNumber(a.count);
        // AVG over no rows is 0 rather than a division by zero.
        if (node.name == QLatin1String("AVG")) return Value::ofNumber(a.count ? a.sum / a.count : 0);
        if (node.name == QLatin1String("MIN")) return Value::ofNumber(a.min);
        if (node.name == QLatin1String("MAX")) return Value::ofNumber(a.max);
        // Any other name, SUM included, gives the sum.
        return Value::ofNumber(a.sum);
    }

private:
    // Compiles one report page in steps that each need the one before: geometry and columns, bands
    // and the objects outside them, child links, the section tree, and last the aggregates found
    // in the bands' objects.
    void compilePage(const Node& n) {
        // pages_ is a deque, so this reference and the pointers to earlier pages stay valid.
        CompiledPage& page = pages_.emplace_back();
        page.node = &n;
        page.size = sheetSize(n);
        const QMarginsF margins = sheetMargins(n);
        page.left = margins.left();
        page.top = margins.top();
        page.right = margins.right();
        page.bottom = margins.bottom();
        page.background = delphiColor(n, QStringLiteral("Color"), QColor());
        page.titleBeforeHeader = n.boolean(QStringLiteral("TitleBeforeHeader"), true);
        page.printIfEmpty = n.boolean(QStringLiteral("PrintIfEmpty"), true);
        page.visible = n.boolean(QStringLiteral("Visible"), true);
        const double printableWidth = page.size.width() - page.left - page.right;
        // The page's column count is clamped to 1..100.
        const int columnCount = n.integer(QStringLiteral("Columns"), 1, 1, 100);
        // ColumnWidth is in millimetres and defaults to an even share: 2 columns over 718 px
        // printable get 359 px each.
        const double columnWidth = columnCount > 1
            ? n.number(QStringLiteral("ColumnWidth"), printableWidth / columnCount / MillimetrePixels) * MillimetrePixels
            : printableWidth;
        page.columns = pageColumns(n, columnCount, columnWidth);

        // Objects placed outside every band collect on this pseudo-band, printed first on each
        // page.
        page.onPage.type = BandType::Other;
        page.onPage.name = n.text(QStringLiteral("Name"));
        for (const Node& b : n.children) {
            const BandType type = bandType(b.tag);
            if (type == BandType::Other) {
                compileObject(b, n, page.onPage);
                continue;
            }
            // Title, page header, page footer and summary span the printable width; every other
            // band gets a column's width.
            const bool fullWidth = type == BandType::ReportTitle || type == BandType::PageHeader || type == BandType::PageFooter
                                || type == BandType::ReportSummary;
            page.bands.push_back(compileBand(b, type, fullWidth ? printableWidth : columnWidth));
        }
        std::vector<CompiledBand*> ordered;
        for (CompiledBand& b : page.bands) ordered.push_back(&b);
        // Bands are taken in order of their tops, stable so equal tops keep template order; the
        // section tree below is built from this order.
        std::stable_sort(ordered.begin(), ordered.end(), [](const CompiledBand* a, const CompiledBand* b) { return a->top < b->top; });
        // When several Child bands share the name, the last in top order wins.
        for (CompiledBand* b : ordered)
            if (!b->childName.isEmpty())
                for (CompiledBand* c : ordered)
                    if (c->type == BandType::Child && c->name == b->childName) b->child = c;

        // Headers and group headers wait for the next data band; a data band opens a section
        // inside the open one of the level above; footers pair with the innermost open section
        // that has none and close the sections inside it.
        CompiledBand* pendingHeader = nullptr;
        QList<Group> pendingGroups;
        std::vector<Section*> open;
        for (CompiledBand* b : ordered) {
            switch (b->type) {
            case BandType::ReportTitle: page.title = b; break;
            case BandType::PageHeader: page.pageHeader = b; break;
            case BandType::ColumnHeader: page.columnHeader = b; break;
            case BandType::ColumnFooter: page.columnFooter = b; break;
            case BandType::PageFooter: page.pageFooter = b; break;
            case BandType::ReportSummary: page.summary = b; break;
            case BandType::Header: pendingHeader = b; break;
            // A group header waits, in order, for the next data band.
            case BandType::GroupHeader: pendingGroups.append({b, nullptr, {}}); break;
            case BandType::MasterData: case BandType::DetailData: case BandType::SubdetailData: {
                const size_t level = size_t(dataLevel(b->type));
                // A data band closes the open sections at its level and deeper: with a master and
                // a detail open, a new detail leaves only the master open and joins its details.
                if (open.size() >= level) open.resize(level - 1);
                std::vector<Section>& into = open.empty() ? page.sections : open.back()->details;
                // Only the newest section of each level is in open, and its vector is not pushed
                // to again until that section has left open.
                into.push_back({pendingHeader, b, nullptr, pendingGroups, {}});
                open.push_back(&into.back());
                // A header or group header seen before a data band belongs to that band alone.
                pendingHeader = nullptr;
                pendingGroups.clear();
                break;
            }
            // A group footer goes to the innermost open section that still has a group without a
            // footer, to its last such group; with none, it is dropped.
            case BandType::GroupFooter:
                for (auto s = open.rbegin(); s != open.rend(); ++s) {
                    const auto g = std::find_if((*s)->groups.rbegin(), (*s)->groups.rend(), [](const Group& g) { return !g.footer; });
                    if (g == (*s)->groups.rend()) continue;
                    g->footer = b;
                    break;
                }
                break;
            case BandType::Footer:
                // A footer pairs with the innermost open section lacking one and closes every
                // section inside it; with none to pair, it is dropped.
                for (size_t i = open.size(); i-- > 0;)
                    if (!open[i]->footer) {
                        open[i]->footer = b;
                        open.resize(i + 1);
                        break;
                    }
                break;
            default: break;
            }
        }
        // Aggregates: counted on the data band they name (or their section's), reset after
        // the band that shows them.
        const CompiledBand* firstData = page.sections.empty() ? nullptr : page.sections.front().data;
        // An aggregate in a band's object counts on its section's data band; a band outside every
        // section, such as the summary, uses the page's first data band.
        for (CompiledBand* b : ordered) {
            const Section* section = sectionOf(page.sections, b);
            const CompiledBand* sectionData = section ? section->data : firstData;
            for (CompiledObject& o : b->objects) {
                QList<ExprPtr> found;
                for (const TextPart& p : o.parts)
                    if (p.expression) collectAggregates(p.expression, found);
                for (const ExprPtr& e : found) {
                    Aggregate a;
                    a.expr = e;
                    a.owner = b;
                    a.dataBand = sectionData;
                    // A band named in the call overrides that: the last band of that name, case
                    // ignored, is used, and an unknown name breaks the object once.
                    if (!e->band.isEmpty()) {
                        a.dataBand = nullptr;
                        for (const CompiledBand* d : ordered)
                            if (d->name.compare(e->band, Qt::CaseInsensitive) == 0) a.dataBand = d;
                        if (!a.dataBand && o.problem.isEmpty()) {
                            o.problem = QStringLiteral("Souhrn odkazuje na neznámý pás %1").arg(e->band);
                            broken(o.name, o.problem);
                        }
                    }
                    a.object = o.name;
                    // Keyed by the expression node, so the same call reads its total when
                    // evaluated.
                    aggregates_.emplace(e.get(), a);
                }
            }
        }
    }

    // Each subreport finds the page it prints; that page prints nowhere else.
    // Page furniture prints without breaking the page, so a subreport there is named instead.
    void resolveSubreports() {
        for (CompiledPage& page : pages_) {
            const auto resolve = [&](CompiledBand& band) {
                const bool furniture = &band == &page.onPage || band.type == BandType::PageHeader || band.type == BandType::PageFooter
                                    || band.type == BandType::ColumnHeader || band.type == BandType::ColumnFooter;
                for (CompiledSubreport& sub : band.subreports) {
                    CompiledPage* named = nullptr;
                    for (CompiledPage& other : pages_)
                        if (&other != &page && other.node->text(QStringLiteral("Name")) == sub.page) named = &other;
                    if (!named) notice(QStringLiteral("%1 se netiskne: stránka %2 v šabloně není").arg(sub.name, sub.page));
                    else if (furniture) notice(QStringLiteral("%1 se netiskne: podsestava v pásu stránky").arg(sub.name));
                    else sub.target = named;
                    // A named page is marked even when furniture keeps it from printing here, so
                    // it never prints as a page of its own.
                    if (named) named->subreport = true;
                }
            };
            resolve(page.onPage);
            for (CompiledBand& band : page.bands) resolve(band);
        }
    }

    // Lends the script every page, band and object, now that they stand where they stay.
    void attachScript() {
        // Each object hands the script its visibility, rect, style and fill; only memos expose
        // their text parts, with AllowExpressions passed along.
        const auto attachObjects = [this](CompiledBand& band) {
            for (CompiledObject& o : band.objects)
                o.handlers = script_.attach(*o.node, {.visible = &o.visible, .rect = &o.rect, .style = &o.style, .fill = &o.fill,
                                                      .text = o.kind == CompiledObject::Kind::Memo ? &o.parts : nullptr,
                                                      .textExpressions = o.node->boolean(QStringLiteral("AllowExpressions"), true)});
        };
        for (CompiledPage& page : pages_) {
            // A page exposes only its visibility; a band exposes visibility, height and fill.
            page.handlers = script_.attach(*page.node, {.visible = &page.visible});
            attachObjects(page.onPage);
            for (CompiledBand& band : page.bands) {
                band.handlers = script_.attach(*band.node, {.visible = &band.visible, .height = &band.height, .fill = &band.fill});
                attachObjects(band);
            }
        }
    }

    CompiledBand compileBand(const Node& n, BandType type, double printableWidth) {
        CompiledBand b;
        b.type = type;
        b.node = &n;
        b.name = n.text(QStringLiteral("Name"));
        b.top = n.number(QStringLiteral("Top"), 0);
        b.height = n.number(QStringLiteral("Height"), 0);
        // Width defaults to the width compilePage passes.
        b.width = n.number(QStringLiteral("Width"), printableWidth);
        b.fill = fillOf(n);
        b.visible = n.boolean(QStringLiteral("Visible"), true);
        b.stretched = n.boolean(QStringLiteral("Stretched"), false);
        b.startNewPage = n.boolean(QStringLiteral("StartNewPage"), false);
        b.printOnFirst = n.boolean(QStringLiteral("PrintOnFirstPage"), true);
        b.printOnLast = n.boolean(QStringLiteral("PrintOnLastPage"), true);
        b.reprint = n.boolean(QStringLiteral("ReprintOnNewPage"), false);
        // KeepTogether is read only for group headers.
        b.keepTogether = type == BandType::GroupHeader && n.boolean(QStringLiteral("KeepTogether"), false);
        b.childName = n.text(QStringLiteral("Child"));
        // Only data bands read a dataset, row count and record columns.
        if (dataLevel(type) > 0) {
            // DataSetName is preferred over DataSet.
            const QString ds = n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet")));
            b.usesDataset = !ds.isEmpty();
            // A dataset named but not the engine's leaves the band without rows; a data band
            // naming none prints rowCount times.
            if (b.usesDataset && ds.compare(datasetName_, Qt::CaseInsensitive) != 0) {
                b.missingDataset = true;
                missingDataset(b.name, ds);
            }
            // RowCount defaults to 1 and clamps to 0..MaxRowCount.
            b.rowCount = n.integer(QStringLiteral("RowCount"), 1, 0, MaxRowCount);
            b.columns = n.integer(QStringLiteral("Columns"), 1, 1, 100);
            b.columnWidth = n.number(QStringLiteral("ColumnWidth"), 0);
            b.columnGap = n.number(QStringLiteral("ColumnGap"), 0);
            // Without ColumnWidth the records share the width: 3 columns over 600 px with a gap of
            // 15 get (600 - 2 * 15) / 3 = 190 px each.
            if (b.columnWidth <= 0) b.columnWidth = (b.width - (b.columns - 1) * b.columnGap) / b.columns;
        }
        if (type == BandType::GroupHeader) {
            QString condition = n.text(QStringLiteral("Condition")).trimmed();
            // Brackets around the whole condition are stripped, so "[Total]" parses as Total.
            if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']'))) condition = condition.mid(1, condition.size() - 2);
            try {
                if (!condition.isEmpty()) b.condition = parseExpression(condition);
            } catch (const ExpressionError& e) {
                broken(b.name, QString::fromUtf8(e.what()));
            }
        }
        // The band's node is passed on for each object's style.
        for (const Node& o : n.children) compileObject(o, n, b);
        return b;
    }

    // Compiles one child of a band or page by its tag: tables expand into memos, subreports are
    // only recorded on the band, and an unknown tag is named and skipped.
    void compileObject(const Node& n, const Node& band, CompiledBand& b) {
        CompiledObject o;
        const QString& tag = n.tag;
        if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView")) o.kind = CompiledObject::Kind::Memo;
        else if (tag == QLatin1String("TfrxLineView")) o.kind = CompiledObject::Kind::Line;
        else if (tag == QLatin1String("TfrxShapeView") || tag == QLatin1String("TfrxGradientView")) o.kind = CompiledObject::Kind::Shape;
        else if (tag == QLatin1String("TfrxPictureView")) o.kind = CompiledObject::Kind::Picture;
        else if (isBarcodeTag(tag)) o.kind = CompiledObject::Kind::Barcode;
        else if (tag == QLatin1String("TfrxCheckBoxView")) o.kind = CompiledObject::Kind::CheckBox;
        else if (tag == QLatin1String("TfrxRichView")) o.kind = CompiledObject::Kind::Rich;
        else if (tag == QLatin1String("TfrxTableObject")) {
            compileTable(n, band, b);
            return;
        } else if (tag == QLatin1String("TfrxSubreport")) {
            b.subreports.append({n.text(QStringLiteral("Name"), tag), n.text(QStringLiteral("Page")), n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top"))});
            return;
        } else {
            notice(QStringLiteral("%1 se netiskne: druh %2 program nezná").arg(n.text(QStringLiteral("Name"), tag), tag));
            return;
        }
        o.node = &n;
        o.name = n.text(QStringLiteral("Name"), tag);
        // The rect is clamped so no template number makes its edges overflow.
        o.rect = saneRect(QRectF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top")),
                                 n.number(QStringLiteral("Width")), n.number(QStringLiteral("Height"))));
        o.visible = n.boolean(QStringLiteral("Visible"), true);
        o.frame = frameOf(n);
        o.fill = fillOf(n);
        o.style = styleOf(n, band);
        try {
            // An unreadable expression does not drop the object: it keeps the problem and prints
            // as broken at every row.
            compileParts(n, band, o);
        } catch (const ExpressionError& e) {
            o.problem = QString::fromUtf8(e.what());
            broken(o.name, o.problem);
        }
        b.objects.append(std::move(o));
    }

    // What of an object is read from expressions, and what depends on its kind.
    void compileParts(const Node& n, const Node& band, CompiledObject& o) {
        const QString& tag = n.tag;
        // Highlights are read against the object's own look, which they change when their
        // conditions hold.
        o.highlights = readHighlights(n, Look{o.style, o.fill, o.frame, true});
        switch (o.kind) {
        case CompiledObject::Kind::Memo: {
            o.hAlign = choice(o.name, n, "HAlign", {{"haLeft", HAlign::Left}, {"haRight", HAlign::Right}, {"haCenter", HAlign::Center}, {"haBlock", HAlign::Block}}, HAlign::Left);
            o.vAlign = choice(o.name, n, "VAlign", {{"vaTop", VAlign::Top}, {"vaBottom", VAlign::Bottom}, {"vaCenter", VAlign::Center}}, VAlign::Top);
            o.wordWrap = n.boolean(QStringLiteral("WordWrap"), true);
            o.clipped = n.boolean(QStringLiteral("Clipped"), true);
            o.hideZeros = n.boolean(QStringLiteral("HideZeros"), false);
            o.htmlTags = n.boolean(QStringLiteral("AllowHTMLTags"), false);
            o.autoWidth = !designing_ && n.boolean(QStringLiteral("AutoWidth"), false); // the designer shows the object's own box
            // Only quarter turns are accepted; any other value is named and prints unturned.
            o.rotation = choice(o.name, n, "Rotation", {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}}, 0);
            o.gapX = n.number(QStringLiteral("GapX"), 2);
            o.gapY = n.number(QStringLiteral("GapY"), 1);
            o.lineSpacing = n.number(QStringLiteral("LineSpacing"), 2);
            using Stretch = CompiledObject::Stretch;
            o.stretch = choice(o.name, n, "StretchMode", {{"smDontStretch", Stretch::None}, {"smActualHeight", Stretch::Actual}, {"smMaxHeight", Stretch::Max}}, Stretch::None);
            o.formatKind = choice(o.name, n, "DisplayFormat.Kind", {{"fkText", QChar()}, {"fkNumeric", QChar('n')}, {"fkDateTime", QChar('d')}, {"fkBoolean", QChar('b')}}, QChar());
            o.format = n.text(QStringLiteral("DisplayFormat.FormatStr"));
            const QString ds = n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet")));
            o.dataField = n.text(QStringLiteral("DataField"));
            // A bound field of a dataset the program does not supply prints nothing.
            if (!o.dataField.isEmpty() && !ds.isEmpty() && ds.compare(datasetName_, Qt::CaseInsensitive) != 0) {
                o.missingDataset = true;
                missingDataset(o.name, ds);
            }
            if (!o.dataField.isEmpty()) {
                // A DataField replaces the text entirely.
                o.parts.append(fieldPart(ds, o.dataField));
            } else {
                // Carriage returns go, so lines split on line feeds alone.
                const QString text = QString(n.text(QStringLiteral("Text"))).remove(QLatin1Char('\r'));
                // With expressions off the whole text is one literal part; an empty text then
                // gives no parts.
                if (n.boolean(QStringLiteral("AllowExpressions"), true)) o.parts = splitMemoText(text);
                else if (!text.isEmpty()) o.parts.append({text, nullptr, QChar(), QString()});
            }
            // Any part reading the page total makes run() add its counting pass.
            for (const TextPart& p : o.parts)
                if (p.expression && mentionsTotalPages(*p.expression)) mentionsTotalPages_ = true;
            break;
        }
        case CompiledObject::Kind::Line:
            o.diagonal = n.boolean(QStringLiteral("Diagonal"), false);
            break;
        case CompiledObject::Kind::Shape: {
            o.shape = choice(o.name, n, "Shape", {{"skRectangle", ShapeKind::Rectangle}, {"skRoundRectangle", ShapeKind::RoundRectangle}, {"skEllipse", ShapeKind::Ellipse},
                                                  {"skTriangle", ShapeKind::Triangle}, {"skDiamond", ShapeKind::Diamond}}, ShapeKind::Rectangle);
            // A shape with no Frame.Width gets a 1 px outline.
            if (!n.has(QStringLiteral("Frame.Width"))) o.frame.width = 1;
            if (tag == QLatin1String("TfrxGradientView")) {
                o.fill = gradientViewFill(n);
                if (!o.frame.lines) o.frame.width = 0; // its outline only where a frame is set
            }
            break;
        }
        case CompiledObject::Kind::Picture:
            compilePicture(n, o);
            break;
        case CompiledObject::Kind::CheckBox:
            compileCheckBox(n, o);
            break;
        case CompiledObject::Kind::Rich: {
            o.gapX = n.number(QStringLiteral("GapX"), 2);
            o.gapY = n.number(QStringLiteral("GapY"), 1);
            // PropData holds the property stream as hex; a stream whose RichEdit cannot be read is
            // named and leaves the text empty.
            const QByteArray stream = QByteArray::fromHex(n.text(QStringLiteral("PropData")).toLatin1());
            QByteArray rtf;
            try {
                rtf = binaryProperty(stream, QStringLiteral("RichEdit"));
            } catch (const TemplateError& e) {
                notice(o.name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            }
            // hAlign takes the alignment the RTF sets.
            o.rich = richText(o, rtf, o.hAlign);
            // A bound value, when present, replaces the stored text at each row.
            if (std::optional<TextPart> bound = boundValue(n)) o.parts.append(std::move(*bound));
            break;
        }
        case CompiledObject::Kind::Barcode: {
            o.barcode = BarcodeSettings::of(n);
            QString expression = n.text(QStringLiteral("Expression")).trimmed();
            // Brackets around the whole expression are stripped.
            if (expression.startsWith(QLatin1Char('[')) && expression.endsWith(QLatin1Char(']'))) expression = expression.mid(1, expression.size() - 2);
            // A parse error here reaches compileObject, which marks the object broken.
            if (!expression.isEmpty()) o.barcodeExpression = parseExpression(expression);
            o.barcodeText = n.text(QStringLiteral("Text"));
            break;
        }
        }
    }

    void compileCheckBox(const Node& n, CompiledObject& o) {
        // Checked defaults to true when absent.
        o.checked = n.boolean(QStringLiteral("Checked"), true);
        o.style.family = installedFamily(QStringLiteral("DejaVu Sans"));
        o.style.bold = false;
        o.style.color = delphiColor(n, QStringLiteral("CheckColor"), Qt::black);
        // The mark is 0.6 of the box's shorter side taken as points, kept within 1..1000: a 20 by
        // 30 px box gets 12 pt.
        o.style.pointSize = std::clamp(std::min(o.rect.width(), o.rect.height()) * 0.6, 1.0, 1000.0); // points of 1/72", from 96-dpi px
        const QChar cross(0x2716), tick(0x2714), plus(0x271A), minus(0x2212), lineCross(0x2715);
        // Unknown styles fall back to a cross when checked and to no mark when unchecked.
        o.checkMark = choice(o.name, n, "CheckStyle", {{"csCross", cross}, {"csCheck", tick}, {"csLineCross", lineCross}, {"csPlus", plus}}, cross);
        o.uncheckMark = choice(o.name, n, "UncheckStyle", {{"usEmpty", QChar()}, {"usCross", cross}, {"usLineCross", lineCross}, {"usMinus", minus}}, QChar());
        if (std::optional<TextPart> bound = boundValue(n)) o.parts.append(std::move(*bound));
    }

    // The value of a data field, as a part of a text.
    TextPart fieldPart(const QString& dataset, const QString& field) const {
        Expr e;
        e.type = Expr::Type::Field;
        // An empty dataset means the engine's own.
        e.dataset = dataset.isEmpty() ? datasetName_ : dataset;
        e.name = field;
        return {QString(), std::make_shared<const Expr>(e), QChar(), QString()};
    }

    // What a check box or rich text shows from the data: its DataField, else its Expression.
    std::optional<TextPart> boundValue(const Node& n) const {
        const QString field = n.text(QStringLiteral("DataField"));
        // A field wins over an expression.
        if (!field.isEmpty()) return fieldPart(n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet"))), field);
        QString expression = n.text(QStringLiteral("Expression")).trimmed();
        if (expression.startsWith(QLatin1Char('[')) && expression.endsWith(QLatin1Char(']'))) expression = expression.mid(1, expression.size() - 2);
        if (expression.isEmpty()) return std::nullopt;
        return TextPart{QString(), parseExpression(expression), QChar(), QString()};
    }

    // A table's cells print as memos at their places: columns side by side, rows one under another.
    void compileTable(const Node& n, const Node& band, CompiledBand& b) {
        QList<double> widths;
        for (const Node& c : n.children)
            if (c.tag == QLatin1String("TfrxTableColumn")) widths << c.number(QStringLiteral("Width"), 0);
        QList<const Node*> rows;
        for (const Node& c : n.children)
            if (c.tag == QLatin1String("TfrxTableRow")) rows << &c;
        double top = n.number(QStringLiteral("Top"));
        // coveredUntilRow[c] is the first row below any cell that spans down through column c.
        QList<int> coveredUntilRow(widths.size(), 0); // rows below a cell spanning several
        for (int row = 0; row < rows.size(); ++row) {
            const Node& rowNode = *rows[row];
            const double height = rowNode.number(QStringLiteral("Height"), 0);
            double left = n.number(QStringLiteral("Left"));
            int column = 0;
            for (const Node& cell : rowNode.children) {
                if (cell.tag != QLatin1String("TfrxTableCell")) continue;
                while (column < widths.size() && coveredUntilRow[column] > row) left += widths[column++];
                // Cells beyond the last column are ignored.
                if (column >= widths.size()) break;
                // Spans are clamped to what remains: a ColSpan of 5 starting in column 2 of 4
                // becomes 2.
                const int colSpan = cell.integer(QStringLiteral("ColSpan"), 1, 1, int(widths.size()) - column);
                const int rowSpan = cell.integer(QStringLiteral("RowSpan"), 1, 1, int(rows.size()) - row);
                double width = 0, spanHeight = 0;
                for (int c = column; c < column + colSpan; ++c) width += widths[c];
                // A cell spanning rows is as tall as those rows together.
                for (int k = 0; k < rowSpan; ++k) spanHeight += rows[row + k]->number(QStringLiteral("Height"), 0);
                // The cell is copied into ownedNodes_, a deque, so the memo's node pointer stays
                // valid for the engine's life.
                Node& memo = ownedNodes_.emplace_back(cell);
                memo.tag = QStringLiteral("TfrxMemoView");
                // Its place is written back as text with 12 significant digits, for compileObject
                // to read like any memo's.
                memo.set(QStringLiteral("Left"), QString::number(left, 'g', 12));
                memo.set(QStringLiteral("Top"), QString::number(top, 'g', 12));
                memo.set(QStringLiteral("Width"), QString::number(width, 'g', 12));
                memo.set(QStringLiteral("Height"), QString::number(spanHeight, 'g', 12));
                if (designing_) memo.set(QStringLiteral("AllowExpressions"), QStringLiteral("False"));
                compileObject(memo, band, b);
                // The columns this cell spans stay covered through its last row.
                for (int c = column; c < column + colSpan; ++c) coveredUntilRow[c] = row + rowSpan;
                left += width;
                column += colSpan;
            }
            // The next row starts below this one's own height, whatever its cells span.
            top += height;
        }
    }

    // An enumerated property's value; one the engine does not know is named and the default used.
    template <class T>
    T choice(const QString& owner, const Node& n, const char* property, std::initializer_list<std::pair<const char*, T>> values, T fallback) {
        const QString name = QString::fromLatin1(property);
        // An absent property gives the fallback without a notice.
        if (!n.has(name)) return fallback;
        const QString value = n.text(name);
        // Values match exactly, case included.
        for (const auto& [text, v] : values)
            if (value == QLatin1String(text)) return v;
        notice(QStringLiteral("%1: %2=\"%3\" program nezná, platí výchozí").arg(owner, name, value));
        return fallback;
    }

    void compilePicture(const Node& n, CompiledObject& o) {
        o.fit = PictureFit::of(n);
        // Only a transparent picture gets a see-through colour, white by default.
        if (n.boolean(QStringLiteral("Transparent"), false)) o.transparent = delphiColor(n, QStringLiteral("TransparentColor"), Qt::white);
        o.dataField = n.text(QStringLiteral("DataField"));
        const QString ds = n.text(QStringLiteral("DataSetName"), n.text(QStringLiteral("DataSet")));
        if (!o.dataField.isEmpty() && !ds.isEmpty() && ds.compare(datasetName_, Qt::CaseInsensitive) != 0) {
            o.missingDataset = true;
            missingDataset(o.name, ds);
        }
        // A picture bound to a field is read per row in fieldPicture; only an unbound one loads
        // its own image here.
        if (!o.dataField.isEmpty()) return;
        text::Outcome<QImage> picture = pictureOf(n);
        o.image = withoutColor(picture.value, o.transparent);
        if (!picture.problem.isEmpty()) notice(o.name + QStringLiteral(": ") + picture.problem);
    }

    // The picture in the current row's BLOB field; rows that repeat a picture decode it once.
    QImage fieldPicture(const CompiledObject& o) {
        if (o.missingDataset) return {};
        const int col = data_.columnIndex(o.dataField);
        // A field name not in the data throws, while a dataset the program does not supply prints
        // nothing.
        if (col < 0) throw ExpressionError(QStringLiteral("Pole %1.\"%2\" v datech není").arg(datasetName_, o.dataField).toStdString());
        if (row_ < 0 || row_ >= data_.rowCount() || data_.isNull(row_, col)) return {};
        const QByteArray bytes = data_.bytes(row_, col);
        if (bytes != lastFieldPicture_.first) {
            text::Outcome<QImage> picture = decodePicture(bytes);
            if (!picture.problem.isEmpty()) notice(o.name + QStringLiteral(": ") + picture.problem);
            // A deep copy of the bytes is kept, so the cache does not rest on storage the data
            // source holds.
            lastFieldPicture_ = {QByteArray(bytes.constData(), bytes.size()), withoutColor(picture.value, o.transparent)};
        }
        return lastFieldPicture_.second;
    }

    // Layout of one band at the current row: items relative to the band, and its height.
    double layoutBand(const CompiledBand& b, QList<PreparedItem>& items) {
        // An object with its item for this row, and how much taller than its template height it
        // grew.
        struct Placed {
            const CompiledObject* object;
            PreparedItem item;
            double grow = 0;
        };
        QList<Placed> placed;
        placed.reserve(b.objects.size());
        for (const CompiledObject& o : b.objects) {
            if (!o.visible) continue;
            // Only memos with Actual stretch in a stretched band grow with their text.
            const bool grows = o.kind == CompiledObject::Kind::Memo && b.stretched && o.stretch == CompiledObject::Stretch::Actual;
            Placed p{&o, {}, 0};
            try {
                // A compile-time problem is rethrown so it takes the broken path below.
                if (!o.problem.isEmpty()) throw ExpressionError(o.problem.toStdString());
                const std::optional<CompiledObject> lit = highlighted(o);
                // A highlight may hide the object at this row.
                if (lit && !lit->visible) continue;
                // Counting pages needs only the sizes: a memo that cannot grow keeps its own.
                if (sizing_ && o.kind == CompiledObject::Kind::Memo && !grows) p.item.rect = o.rect;
                else p.item = makeItem(lit ? *lit : o);
            } catch (const MissingFieldError&) {
                // A missing field is passed on to the caller rather than making the object broken.
                throw;
            } catch (const ExpressionError& e) {
                // printing_ is cleared, since makeItem did not reach its end.
                printing_ = nullptr;
                // Broken objects are named only in the final pass.
                if (!sizing_) broken(o.name, QString::fromUtf8(e.what()));
                p.item = makeItem(asBroken(o));
            }
            if (grows) {
                // With 3 lines of 18 px and gapY 1 a memo needs 56 px, so a 40 px memo grows by
                // 16.
                const double needed = p.item.lineCount() * p.item.look().lineHeight + 2 * o.gapY;
                p.grow = std::max(0.0, needed - o.rect.height());
                p.item.rect.setHeight(o.rect.height() + p.grow);
            }
            placed.append(std::move(p));
        }
        double height = b.height;
        if (b.stretched) {
            // Objects below a grown memo (and overlapping it across) move down by its growth.
            QList<int> order(placed.size());
            std::iota(order.begin(), order.end(), 0);
            // Objects are visited from top to bottom, stable so equal tops keep band order.
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return placed[x].object->rect.top() < placed[y].object->rect.top(); });
            QList<double> shift(placed.size(), 0.0);
            for (qsizetype i = 0; i < order.size(); ++i) {
                const QRectF& r = placed[order[i]].object->rect;
                for (qsizetype j = 0; j < i; ++j) {
                    const Placed& above = placed[order[j]];
                    const QRectF& a = above.object->rect;
                    const double moved = shift[order[j]] + above.grow;
                    // An object moves down by the most any object above it moved, where that one
                    // ends at or above its top (within 0.01 px) and they overlap across.
                    if (moved > 0 && a.bottom() <= r.top() + 0.01 && a.left() < r.right() && r.left() < a.right())
                        shift[order[i]] = std::max(shift[order[i]], moved);
                }
                placed[order[i]].item.rect.translate(0, shift[order[i]]);
                // The band ends at its lowest item, never above its own height.
                height = std::max(height, placed[order[i]].item.rect.bottom());
            }
            // Max memos reach the band's final bottom.
            for (Placed& p : placed)
                if (p.object->kind == CompiledObject::Kind::Memo && p.object->stretch == CompiledObject::Stretch::Max)
                    p.item.rect.setBottom(height);
        }
        // The fill is added first, so it lies under the items.
        if (b.fill.isVisible()) items.append(bandBackground(b, height));
        for (Placed& p : placed) items.append(std::move(p.item));
        return height;
    }

    // A frameless shape filling the band's width and final height.
    static PreparedItem bandBackground(const CompiledBand& b, double height) {
        PreparedItem item;
        item.kind = PreparedItem::Kind::Shape;
        item.rect = QRectF(0, 0, b.width, height);
        ItemLook& look = item.changeLook();
        look.fill = b.fill;
        look.frame.width = 0;
        return item;
    }

    // The object as the current row shows it where one of its highlights holds; their
    // conditions see the memo's value as Value.
    std::optional<CompiledObject> highlighted(const CompiledObject& o) {
        if (o.highlights.isEmpty()) return std::nullopt;
        // Value is the last expression part's value; literal parts do not count, and a memo with
        // none sees an empty Value.
        value_ = Value();
        if (o.kind == CompiledObject::Kind::Memo)
            for (const TextPart& p : o.parts)
                if (p.expression) value_ = evaluate(*p.expression, *this);
        Look look{o.style, o.fill, o.frame, true};
        // When no highlight holds, the object prints as compiled.
        if (!applyHighlights(o.highlights, *this, look)) return std::nullopt;
        CompiledObject lit = o;
        lit.style = look.style;
        lit.fill = look.fill;
        lit.frame = look.frame;
        lit.visible = look.visible;
        return lit;
    }

    // Joins literal parts with evaluated ones; a part's own format wins over the memo's, and with
    // HideZeros a numeric zero part adds nothing.
    QString memoText(const CompiledObject& o) {
        QString text;
        for (const TextPart& p : o.parts) {
            if (!p.expression) {
                text += p.literal;
                continue;
            }
            const Value v = evaluate(*p.expression, *this);
            if (o.hideZeros && v.kind == Value::Kind::Number && v.number == 0) continue;
            if (!p.formatKind.isNull()) text += formatValue(v, p.formatKind, p.format);
            else if (!o.formatKind.isNull()) text += formatValue(v, o.formatKind, o.format);
            else text += v.toText();
        }
        return text;
    }

    // Breaks the text into the item's lines and keeps each line's measured width, so painting
    // needs no second measurement.
    static void wrap(const QString& text, TextFace& face, double width, bool wordWrap, PreparedItem& item) {
        const auto add = [&](const QString& line, double lineWidth) { item.addLine(line, lineWidth); };
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            // A paragraph that fits, or any paragraph when wrapping is off, is one line.
            const double whole = face.width(paragraph);
            if (!wordWrap || whole <= width) {
                add(paragraph, whole);
                continue;
            }
            QString line;
            double lineWidth = 0;
            // Words split on single spaces, so a run of spaces leaves empty words that keep the
            // spaces between them.
            const QStringList words = paragraph.split(QLatin1Char(' '));
            for (const QString& word : words) {
                const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                const double candidateWidth = face.width(candidate);
                // The first word of a line is taken even when too wide, to be broken below.
                if (candidateWidth <= width || line.isEmpty()) {
                    line = candidate;
                    lineWidth = candidateWidth;
                } else {
                    add(line, lineWidth);
                    line = word;
                    lineWidth = face.width(word);
                }
                // A word wider than the memo breaks between characters.
                while (lineWidth > width && line.size() > 1) {
                    qsizetype n = line.size() - 1;
                    // The head shrinks one character at a time until it fits or only one character
                    // is left.
                    double headWidth = face.width(line.left(n));
                    while (n > 1 && headWidth > width) headWidth = face.width(line.left(--n));
                    add(line.left(n), headWidth);
                    line = line.mid(n);
                    lineWidth = face.width(line);
                }
            }
            // The remainder always ends the paragraph's lines.
            add(line, lineWidth);
        }
    }

    // RTF as the object's styled text; what it leaves out is named.
    QList<StyledText> richText(const CompiledObject& o, const QByteArray& rtf, HAlign& align) {
        RichText text = parseRtf(rtf, o.style);
        // The caller's alignment takes the one the RTF sets.
        align = text.align;
        for (const QString& what : text.leftOut) notice(QStringLiteral("%1: %2 se netiskne").arg(o.name, what));
        return std::move(text.pieces);
    }

    // An AutoWidth memo as wide as its longest line; a right-aligned one keeps its right edge,
    // a centred one its centre.
    static void fitWidth(const CompiledObject& o, PreparedItem& item) {
        const double widest = item.lineWidths.isEmpty() ? 0 : *std::max_element(item.lineWidths.begin(), item.lineWidths.end());
        // The gaps on both sides are added to the widest line.
        const double width = widest + 2 * o.gapX;
        const bool turned = o.rotation == 90 || o.rotation == 270;
        // A quarter-turned memo fits its height instead, keeping its top.
        if (turned) {
            item.rect.setHeight(width);
            return;
        }
        // With text 80 px wide and gapX 2 the width is 84, so a 100 px right-aligned memo moves
        // its left edge 16 px right.
        const double grow = width - item.rect.width();
        if (o.hAlign == HAlign::Right) item.rect.setLeft(item.rect.left() - grow);
        else if (o.hAlign == HAlign::Center) item.rect.adjust(-grow / 2, 0, grow / 2, 0);
        else item.rect.setWidth(width);
    }

    // Makes one item for the object at the current row. printing_ names the object for
    // missing-dataset notices, and readMissingDataset_ tells whether any of its reads hit a
    // dataset the program does not supply, in which case its content is left out.
    PreparedItem makeItem(const CompiledObject& o) {
        printing_ = &o;
        readMissingDataset_ = false;
        PreparedItem item;
        item.rect = o.rect;
        ItemLook& look = item.changeLook();
        look.fill = o.fill;
        look.frame = o.frame;
        look.style = o.style;
        switch (o.kind) {
        case CompiledObject::Kind::Memo: {
            item.kind = PreparedItem::Kind::Text;
            look.hAlign = o.hAlign;
            look.vAlign = o.vAlign;
            look.clipped = o.clipped;
            look.gapX = o.gapX;
            look.gapY = o.gapY;
            TextFace& face = TextFace::of(o.style);
            // A line is the font's height plus the memo's line spacing.
            look.lineHeight = face.metrics().height() + o.lineSpacing;
            look.ascent = face.metrics().ascent();
            look.rotation = o.rotation;
            // A bound dataset the program does not supply gives no text without evaluating.
            const QString text = o.missingDataset ? QString() : memoText(o);
            // An empty text, or one that read a missing dataset, leaves the item framed and filled
            // but with no lines.
            if (text.isEmpty() || readMissingDataset_) break;
            // Turned a quarter, the text runs along the object's height.
            const double along = o.rotation == 90 || o.rotation == 270 ? o.rect.height() : o.rect.width();
            // An AutoWidth memo never wraps.
            const bool wraps = o.wordWrap && !o.autoWidth;
            if (o.htmlTags) layoutStyledText(parseHtmlText(text, o.style), along - 2 * o.gapX, wraps, o.lineSpacing, item);
            else wrap(text, face, along - 2 * o.gapX, wraps, item);
            if (o.autoWidth) fitWidth(o, item);
            break;
        }
        case CompiledObject::Kind::Rich:
            item.kind = PreparedItem::Kind::Text;
            look.gapX = o.gapX;
            look.gapY = o.gapY;
            // Without a bound value the RTF stored in the template is laid out, wrapping always.
            if (o.parts.isEmpty()) {
                look.hAlign = o.hAlign;
                layoutStyledText(o.rich, o.rect.width() - 2 * o.gapX, true, 0, item);
            } else {
                // A field holds RTF, or plain text shown in the object's style.
                const QString text = evaluate(*o.parts.first().expression, *this).toText();
                if (readMissingDataset_) break;
                // A value starting with {\rtf is parsed as RTF, its alignment replacing the
                // look's; any other text keeps the object's style.
                layoutStyledText(text.startsWith(QLatin1String("{\\rtf")) ? richText(o, text.toLatin1(), look.hAlign) : QList<StyledText>{{text, o.style, 0}},
                                 o.rect.width() - 2 * o.gapX, true, 0, item);
            }
            break;
        case CompiledObject::Kind::CheckBox: {
            item.kind = PreparedItem::Kind::Text;
            look.hAlign = HAlign::Center;
            look.vAlign = VAlign::Center;
            look.gapX = look.gapY = 0;
            bool checked = o.checked;
            // A bound value decides the mark by its truth, overriding Checked.
            if (!o.parts.isEmpty()) checked = evaluate(*o.parts.first().expression, *this).toBool();
            const QChar mark = checked ? o.checkMark : o.uncheckMark;
            TextFace& face = TextFace::of(o.style);
            look.lineHeight = face.metrics().height();
            look.ascent = face.metrics().ascent();
            // A mark read from a missing dataset is left out.
            if (!mark.isNull() && !readMissingDataset_) {
                item.addLine(QString(mark), face.width(QString(mark)));
            }
            break;
        }
        case CompiledObject::Kind::Line:
            item.kind = PreparedItem::Kind::Line;
            // A line without a frame colour draws black.
            if (look.frame.color.isValid() == false) look.frame.color = Qt::black;
            if (!o.diagonal) {
                if (std::fabs(o.rect.width()) < std::fabs(o.rect.height())) item.rect.setWidth(0);
                else item.rect.setHeight(0);
            }
            break;
        case CompiledObject::Kind::Shape:
            item.kind = PreparedItem::Kind::Shape;
            look.shape = o.shape;
            break;
        case CompiledObject::Kind::Picture: {
            item.kind = PreparedItem::Kind::Picture;
            QImage image = o.dataField.isEmpty() ? o.image : fieldPicture(o);
            if (image.isNull()) break;
            ItemExtras& extras = item.changeExtras();
            // Where the image goes in the object's box is worked out once, here.
            extras.imageArea = pictureArea(image.size(), o.rect.size(), o.fit);
            extras.image = std::move(image);
            break;
        }
        case CompiledObject::Kind::Barcode: {
            item.kind = PreparedItem::Kind::Barcode;
            const QString text = o.barcodeExpression ? evaluate(*o.barcodeExpression, *this).toText() : o.barcodeText;
            // Room is kept for the caption only when it is shown.
            look.lineHeight = o.barcode.showText ? TextFace::of(o.style).metrics().height() : 0;
            if (!readMissingDataset_) barcode(o, text, item);
            break;
        }
        }
        printing_ = nullptr;
        // The finished look is offered to the object's last item, so alike rows can share one
        // look.
        item.shareLook(o.lastLook);
        return item;
    }

    void barcode(const CompiledObject& o, const QString& text, PreparedItem& item) {
        if (text.isEmpty()) return;
        ItemLook& look = item.changeLook();
        // The bars take the height left under the caption, at least 1 px.
        const QSizeF bars(item.rect.width(), std::max(1.0, item.rect.height() - look.lineHeight));
        text::Outcome<BarcodeSymbol> symbol = encodeBarcode(o.barcode, text, bars);
        ItemExtras& extras = item.changeExtras();
        extras.bars = std::move(symbol.value.bars);
        extras.caption = std::move(symbol.value.caption);
        if (symbol.ok()) return;
        notice(o.name + QStringLiteral(": ") + symbol.problem);
        extras.caption = text; // data the symbology cannot carry shows as text
        // The caption then fills the whole item.
        look.lineHeight = item.rect.height();
    }

    // What the report could not print as its author meant, said once.
    void notice(const QString& text) override {
        // Exact duplicates are dropped; the list keeps first-seen order.
        if (!notices_.contains(text)) notices_.append(text);
    }

    // An object with an expression that cannot be read or evaluated is named once; the rest prints.
    void broken(const QString& object, const QString& problem) {
        // Keyed by the object's name, so objects sharing a name are named once between them.
        if (brokenObjects_.contains(object)) return;
        brokenObjects_.insert(object);
        notice(QStringLiteral("%1: %2").arg(object, problem));
    }

    // The object without what it cannot evaluate: empty, or in the designer's preview its text as written.
    CompiledObject asBroken(const CompiledObject& o) const {
        CompiledObject shown = o;
        shown.highlights.clear();
        shown.barcodeExpression.reset();
        shown.parts.clear();
        shown.barcodeText.clear();
        shown.dataField.clear();
        shown.image = QImage();
        if (broken_ == BrokenExpressions::AsWritten) {
            const QString written = o.node->text(QStringLiteral("Text"));
            if (!written.isEmpty()) shown.parts.append({written, nullptr, QChar(), QString()});
            // A barcode shows its Expression as written, else the memo's text.
            shown.barcodeText = o.node->text(QStringLiteral("Expression"), written);
        }
        return shown;
    }

    void missingDataset(const QString& what, const QString& dataset) {
        // Goes through notice, so the same object and dataset are named once.
        notice(QStringLiteral("%1 se netiskne: datová sada %2 není k dispozici").arg(what, dataset));
    }

    int rowsOf(const CompiledBand& data) const {
        // Rows a data band prints: none for a dataset the program does not supply, the source's
        // row count when bound, else RowCount.
        return data.missingDataset ? 0 : data.usesDataset ? data_.rowCount() : data.rowCount;
    }

    // ---- paging

    double freeBottom() const {
        // Lowest y a band may reach: the page's height less its bottom margin and the visible page
        // and column footers.
        const CompiledPage& p = *compiledPage_;
        double bottom = p.size.height() - p.bottom;
        if (p.pageFooter && p.pageFooter->visible) bottom -= p.pageFooter->height;
        if (p.columnFooter && p.columnFooter->visible) bottom -= p.columnFooter->height;
        return bottom;
    }

    void place(QList<PreparedItem>& items, double y, double dx = 0) {
        // Items move from band coordinates onto the page: left margin, the current column's left
        // edge, the record column's offset and the subreport's offset across, y down; a column
        // index out of range adds 0.
        const double x = compiledPage_->left + compiledPage_->columns.value(column_) + dx + subreportX_;
        for (PreparedItem& item : items) {
            item.rect.translate(x, y);
            page_.items.append(std::move(item));
        }
    }

    // The page's objects outside the bands, at their place under everything else.
    void printOnPage() {
        beforePrint(compiledPage_->onPage);
        QList<PreparedItem> items;
        // Its height is not used, so these objects do not move the cursor.
        layoutBand(compiledPage_->onPage, items);
        place(items, compiledPage_->top);
        printed(compiledPage_->onPage);
    }

    // A column that is full moves on to the next one of the page; the last one to a new page.
    void nextColumnOrPage() {
        // From the last column the page breaks; newPage starts again at the first column.
        if (column_ + 1 >= compiledPage_->columns.size()) {
            newPage();
            return;
        }
        printFixed(compiledPage_->columnFooter);
        ++column_;
        // Each column starts where the first did, below the page header.
        y_ = columnTop_;
        printFixed(compiledPage_->columnHeader);
        // The next band then prints in the fresh column even when taller than it, instead of
        // moving on again.
        pageHasBody_ = false;
    }

    // Page furniture: no page-break check.
    void printFixed(const CompiledBand* b) {
        if (!b || !beforePrint(*b)) return;
        QList<PreparedItem> items;
        const double h = layoutBand(*b, items);
        place(items, y_);
        y_ += h;
        // Subreports start from the band's top.
        if (!b->subreports.isEmpty()) printSubreports(*b, y_ - h);
        afterPrint(b);
        printed(*b);
        // Its child prints right after, also without a break check.
        printFixed(b->child);
    }

    // The band's OnBeforePrint, then its objects' when it is to print; whether it is.
    bool beforePrint(const CompiledBand& b) {
        // The band's handler runs first so it can hide the band; the objects' handlers run only
        // when it stays visible.
        script_.run(b.handlers.beforePrint, *this);
        if (!b.visible) return false;
        for (const CompiledObject& o : b.objects) script_.run(o.handlers.beforePrint, *this);
        return true;
    }

    // OnAfterPrint of the band's printed objects and of the band.
    void printed(const CompiledBand& b) {
        for (const CompiledObject& o : b.objects)
            if (o.visible) script_.run(o.handlers.afterPrint, *this);
        script_.run(b.handlers.afterPrint, *this);
    }

    void printBand(const CompiledBand* b) {
        if (!b) return;
        if (!beforePrint(*b)) {
            // An aggregate with flag 1 counts the rows its band hid, too.
            for (auto& [node, a] : aggregates_)
                if (a.dataBand == b && node->flags & 1) count(a);
            return;
        }
        QList<PreparedItem> items;
        // Laid out before the break check, since its height decides whether it fits.
        double h = layoutBand(*b, items);
        // A record beside the previous one stays on its row.
        const bool besideLast = b->columns > 1 && recordColumn_ > 0 && lastBand_ == b;
        if (!besideLast) recordColumn_ = 0;
        // StartNewPage breaks only when the page already holds a body band, so the first band does
        // not leave a blank page.
        if (b->startNewPage && pageHasBody_) {
            newPage();
            items.clear();
            // Laid out again after the break, since values such as Page# have changed.
            h = layoutBand(*b, items);
        } else if (!besideLast && y_ + h > freeBottom() + 0.01 && pageHasBody_) {
            nextColumnOrPage();
            items.clear();
            h = layoutBand(*b, items);
        }
        lastBand_ = b;
        if (b->columns > 1) {
            // The first record of a row fixes the row's top and starts its height over.
            if (recordColumn_ == 0) {
                rowTop_ = y_;
                rowHeight_ = 0;
            }
            // Records step by columnWidth + columnGap: with 190 and 15 the third is 410 px in.
            place(items, rowTop_, recordColumn_ * (b->columnWidth + b->columnGap));
            rowHeight_ = std::max(rowHeight_, h);
            // The cursor stays below the tallest record of the row so far.
            y_ = rowTop_ + rowHeight_;
            // After the last column the next record starts a new row.
            recordColumn_ = (recordColumn_ + 1) % b->columns;
        } else {
            place(items, y_);
            y_ += h;
        }
        pageHasBody_ = true;
        // Subreports start from the band's top, the row's top for records side by side.
        if (!b->subreports.isEmpty()) printSubreports(*b, b->columns > 1 ? rowTop_ : y_ - h);
        // Aggregates that count on this band count this row, and those it shows start over.
        afterPrint(b);
        printed(*b);
        // Its child prints with the break check.
        if (b->child) printBand(b->child);
    }

    // The subreports' pages flow from their places in the band, side by side, and may break
    // the page; what follows the band goes below the longest of them.
    void printSubreports(const CompiledBand& b, double bandTop) {
        // The page count tells whether a subreport broke the page.
        const qsizetype page = out_.pages.size();
        double bottom = y_;
        for (const CompiledSubreport& sub : b.subreports) {
            if (!sub.target) continue;
            // Subreports are nested at most 8 deep; a deeper one is named and skipped.
            if (subreportDepth_ >= 8) {
                notice(QStringLiteral("%1 se netiskne: podsestavy vnořené hlouběji než 8").arg(sub.name));
                continue;
            }
            // While still on the band's page each subreport starts at its own place; once one
            // broke the page, the next goes on from the cursor.
            if (out_.pages.size() == page) y_ = bandTop + sub.top;
            const double x = subreportX_;
            // The offset is added so nested subreports shift further across, and restored after.
            subreportX_ += sub.left;
            ++subreportDepth_;
            printBand(sub.target->title);
            for (Section& s : sub.target->sections) runSection(s);
            printBand(sub.target->summary);
            --subreportDepth_;
            subreportX_ = x;
            // The cursor ends below the longest subreport on the band's page; once the page broke,
            // where the last subreport ended.
            bottom = out_.pages.size() == page ? std::max(bottom, y_) : y_;
        }
        y_ = bottom;
    }

    void afterPrint(const CompiledBand* b) {
        for (auto& [node, a] : aggregates_) {
            // A row counts for every total that names this band.
            if (a.dataBand == b) count(a);
            // A total this band shows starts over after it prints, problem included, unless flag 2
            // keeps it running.
            if (a.owner == b && !(node->flags & 2)) a = Aggregate{a.expr, a.dataBand, a.owner, a.object};
        }
    }

    void count(Aggregate& a) {
        double v = 0;
        try {
            // A call without an argument counts the row with value 0.
            if (!a.expr->args.isEmpty()) v = evaluate(*a.expr->args[0], *this).toNumber();
        } catch (const MissingFieldError&) {
            throw;
        } catch (const ExpressionError& e) {
            // The problem stays until the total starts over; aggregate reports it each time the
            // total is read.
            a.problem = QString::fromUtf8(e.what());
            return;
        }
        // The first row sets min and max outright.
        a.min = a.count ? std::min(a.min, v) : v;
        a.max = a.count ? std::max(a.max, v) : v;
        a.sum += v;
        ++a.count;
    }

    void startPage() {
        const CompiledPage& p = *compiledPage_;
        // The page's size and background, with no items yet.
        page_ = PreparedPage{p.size, p.background, {}};
        // A page mostly holds as many items as the one before: room for them at once.
        if (!out_.pages.isEmpty()) page_.items.reserve(out_.pages.last().items.size());
        ++pageNumber_;
        // The page's before-print handler runs once for each sheet it prints.
        script_.run(p.handlers.beforePrint, *this);
        y_ = p.top;
        column_ = 0;
        lastBand_ = nullptr;
        // The page's own objects come first, under the rest.
        printOnPage();
        // The title prints only on the first sheet of this template page, before or after the page
        // header as the page says.
        const bool first = pagesOfThisPage_ == 0;
        if (first && p.titleBeforeHeader) printFixed(p.title);
        if (p.pageHeader && (!first || p.pageHeader->printOnFirst)) printFixed(p.pageHeader);
        if (first && !p.titleBeforeHeader) printFixed(p.title);
        // Later columns start at this height.
        columnTop_ = y_;
        printFixed(p.columnHeader);
        // Inside a section its header and the open group headers with reprint set print again at
        // the top.
        if (section_) {
            if (section_->header && section_->header->reprint) printFixed(section_->header);
            for (qsizetype i = 0; i < openGroups_; ++i)
                if (section_->groups[i].header->reprint) printFixed(section_->groups[i].header);
        }
        pageHasBody_ = false;
    }

    void finishPage(bool last) {
        const CompiledPage& p = *compiledPage_;
        // The column footer prints at the cursor, not at the page's bottom.
        printFixed(p.columnFooter);
        column_ = 0;
        const bool first = pagesOfThisPage_ == 0;
        // A page footer that prints sits on the bottom margin, whatever the cursor.
        if (p.pageFooter && p.pageFooter->visible && (!first || p.pageFooter->printOnFirst) && (!last || p.pageFooter->printOnLast)) {
            y_ = p.size.height() - p.bottom - p.pageFooter->height;
            printFixed(p.pageFooter);
        } else if (p.pageFooter) {
            // A footer that does not print still counts and resets the totals tied to it.
            afterPrint(p.pageFooter);
        }
        out_.pages.append(std::move(page_));
        ++pagesOfThisPage_;
    }

    void newPage() {
        // The page's own bands stand where the page puts them, not where a subreport does.
        const double x = std::exchange(subreportX_, 0.0);
        finishPage(false);
        startPage();
        subreportX_ = x;
    }

    QString groupValue(const Group& g) {
        // Without a condition every row makes one group.
        if (!g.header->condition) return {};
        try {
            return evaluate(*g.header->condition, *this).toText();
        } catch (const MissingFieldError&) {
            throw;
        } catch (const ExpressionError& e) { // the rows then make one group
            broken(g.header->name, QString::fromUtf8(e.what()));
            return {};
        }
    }

    // Where a group that keeps together began: enough of the pass's state to print it again
    // from the top of a new page when it did not fit on the page it began on.
    struct GroupStart {
        int row = 0;
        // Whether the page already held a body band; a group that began on a fresh page is never
        // started again.
        bool onUsedPage = false;
        qsizetype pages = 0;
        // A copy of the page so far, restored when the group starts again.
        PreparedPage page;
        int pageNumber = 0, pagesOfThisPage = 0, line = 0;
        double y = 0;
        int column = 0;
        std::map<const Expr*, Aggregate> aggregates;
        ScriptState script;
    };
    // Where runSection resumes after closeGroups took a group back: that group's first row and its
    // index.
    struct Restart {
        int row;
        qsizetype group;
    };

    // Prints one section: its header, then each row with the group headers opened at it, the data
    // band and its detail sections, closing groups when a value changes, and its footer. The
    // section, group, row and line state of an enclosing section is saved and restored around it.
    void runSection(Section& s) {
        const int rows = rowsOf(*s.data);
        // A section without rows prints nothing, not even its header or footer.
        if (rows <= 0) return;
        // A detail section runs inside a row of its master, which goes on where it was.
        Section* outer = section_;
        const qsizetype outerGroups = openGroups_;
        const int outerRow = row_, outerLine = line_;
        // A band without a dataset leaves the cursor where it is: on the first row at the top level.
        const int still = outer ? outerRow : 0;
        // A bound band moves through the rows; an unbound one stays on the row still names.
        const auto rowAt = [&](int r) { return s.data->usesDataset ? r : still; };
        section_ = &s;
        openGroups_ = 0;
        row_ = still;
        line_ = 0;
        // One optional start per group, filled only for groups that keep together.
        std::vector<std::optional<GroupStart>> starts(s.groups.size());
        printBand(s.header);
        qsizetype reopen = -1; // the group to open again at row r after it moved to a new page
        // r runs up to rows inclusive; the step at r == rows only closes the groups.
        for (int r = 0;;) {
            qsizetype changed = s.groups.size();
            // After a restart the taken-back group and those inside it open again at its first
            // row.
            if (reopen >= 0) {
                changed = reopen;
                reopen = -1;
            } else if (r == 0) {
                changed = 0;
            } else {
                // The first group whose value changed closes it and every group inside it,
                // with the cursor still on the group's last row.
                row_ = rowAt(std::min(r, rows - 1)); // past the data it stays on the last row
                // Past the last row every group closes.
                if (r == rows) changed = 0;
                // Each group's value at this row is compared with the one it opened with; the
                // outermost that differs closes.
                for (qsizetype g = 0; r < rows && g < s.groups.size(); ++g)
                    if (groupValue(s.groups[g]) != s.groups[g].value) {
                        changed = g;
                        break;
                    }
                if (changed < s.groups.size()) {
                    // Footers print with the cursor on the group's last row.
                    row_ = rowAt(r - 1);
                    // When a kept-together group is taken back, the loop goes back to its first
                    // row.
                    if (const std::optional<Restart> back = closeGroups(s, changed, starts)) {
                        r = back->row;
                        reopen = back->group;
                        continue;
                    }
                }
            }
            if (r == rows) break;
            row_ = rowAt(r);
            // Groups from the changed one inward open at this row: with 3 groups and group 1
            // changed, groups 1 and 2 open again.
            for (qsizetype g = changed; g < s.groups.size(); ++g) {
                s.groups[g].value = groupValue(s.groups[g]);
                if (s.groups[g].header->keepTogether)
                    starts[g] = GroupStart{r, pageHasBody_, out_.pages.size(), page_, pageNumber_, pagesOfThisPage_, line_, y_, column_, aggregates_, script_.state()};
                openGroups_ = g + 1;
                // Line# counts from 1 again in each newly opened group.
                line_ = 0;
                printBand(s.groups[g].header);
            }
            ++line_;
            // The data band's after-data handler runs at each row before the band prints.
            script_.run(s.data->handlers.afterData, *this);
            printBand(s.data);
            for (Section& detail : s.details) {
                runSection(detail);
                // The cursor is set back on this master row after each detail section.
                row_ = rowAt(r);
            }
            ++r;
        }
        printBand(s.footer);
        section_ = outer;
        openGroups_ = outerGroups;
        row_ = outerRow;
        line_ = outerLine;
    }

    // Prints the footers from the innermost group out to `from`. A group that keeps together
    // and ran onto another page is taken back and started again on a new page, once.
    std::optional<Restart> closeGroups(Section& s, qsizetype from, std::vector<std::optional<GroupStart>>& starts) {
        for (qsizetype g = s.groups.size() - 1; g >= from; --g) {
            // While a footer prints, the groups open count it and those outside it.
            openGroups_ = g + 1;
            printBand(s.groups[g].footer);
            std::optional<GroupStart>& start = starts[g];
            // A group is started again only when it began on a page with a body and has since run
            // onto a later page.
            if (start && start->onUsedPage && out_.pages.size() > start->pages) {
                // The pages printed since the group began are dropped, and the page, counters,
                // cursor, totals and script state go back to where it began.
                out_.pages.resize(start->pages);
                page_ = std::move(start->page);
                pageNumber_ = start->pageNumber;
                pagesOfThisPage_ = start->pagesOfThisPage;
                line_ = start->line;
                y_ = start->y;
                column_ = start->column;
                lastBand_ = nullptr;
                aggregates_ = std::move(start->aggregates);
                script_.setState(std::move(start->script));
                pageHasBody_ = true;
                // Only the groups outside it stay open, so the new page reprints only their
                // headers.
                openGroups_ = g;
                const Restart back{start->row, g};
                // This group and those inside it lose their starts; saved again on the fresh page,
                // the new start has no body before it, so each group is started again once.
                for (qsizetype inner = g; inner < qsizetype(starts.size()); ++inner) starts[inner].reset();
                newPage();
                return back;
            }
            start.reset();
        }
        // Groups outside from stay open.
        openGroups_ = from;
        return std::nullopt;
    }

    bool hasRows(const CompiledPage& p) const {
        // True when any top-level section's data band has a row to print.
        return std::any_of(p.sections.begin(), p.sections.end(), [this](const Section& s) {
            return rowsOf(*s.data) > 0;
        });
    }

    PreparedReport pass() {
        // Each pass starts from empty pages, page 1 and fresh totals and script state.
        out_ = PreparedReport();
        pageNumber_ = 0;
        script_.start(*this);
        for (auto& [node, a] : aggregates_) a = Aggregate{a.expr, a.dataBand, a.owner, a.object};
        for (CompiledPage& p : pages_) {
            // Hidden pages, pages printed by subreports, and pages that print only when they have
            // rows but have none are skipped.
            if (!p.visible || p.subreport || (!p.printIfEmpty && !hasRows(p))) continue;
            compiledPage_ = &p;
            pagesOfThisPage_ = 0;
            // Each page starts on the first row.
            row_ = 0;
            startPage();
            for (Section& s : p.sections) runSection(s);
            // The summary reads the data's last row, or row 0 when there is none.
            row_ = std::max(0, data_.rowCount() - 1);
            printBand(p.summary);
            // The last sheet of the page applies the footer's PrintOnLastPage.
            finishPage(true);
        }
        return std::move(out_);
    }

    const DataSource& data_;
    QString datasetName_;
    Script script_;
    std::deque<CompiledPage> pages_;
    std::deque<Node> ownedNodes_; // table cells as memos
    QHash<QString, QString> variables_;
    QHash<QString, ExprPtr> parsedVariables_;
    QHash<QString, int> columns_; // by the name as the template writes it
    // Keyed by expression node; reset at each pass and when their owner band prints.
    std::map<const Expr*, Aggregate> aggregates_;
    bool mentionsTotalPages_ = false;
    bool sizing_ = false; // a pass that only counts the pages
    int variableDepth_ = 0;
    QStringList notices_;
    QSet<QString> brokenObjects_; // named already
    BrokenExpressions broken_ = BrokenExpressions::Empty;
    // The bytes of the last decoded field picture and the image made from them.
    std::pair<QByteArray, QImage> lastFieldPicture_;
    const CompiledObject* printing_ = nullptr; // the object whose values are being read
    // Set by field when the object being made read a dataset the program does not supply.
    bool readMissingDataset_ = false;
    bool designing_ = false; // drawing objects for the designer: texts as written
    Value value_; // the memo value a highlight's condition reads

    // State of a pass
    PreparedReport out_;
    PreparedPage page_;
    CompiledPage* compiledPage_ = nullptr;
    // The section whose rows are printing; null outside every section.
    Section* section_ = nullptr;
    // How many of section_'s groups are open, outermost first.
    qsizetype openGroups_ = 0;
    // Sheets printed so far for the current template page; 0 while on its first.
    int pagesOfThisPage_ = 0;
    int pageNumber_ = 0;
    int totalPages_ = 0;
    // The data row expressions read.
    int row_ = 0;
    // The Line# counter within the innermost open group.
    int line_ = 0;
    // Where the next band goes down the page.
    double y_ = 0;
    // Whether a body band printed on the current page or column, which break checks need.
    bool pageHasBody_ = false;
    int column_ = 0;         // of the page's columns
    double columnTop_ = 0;   // where each column begins
    const CompiledBand* lastBand_ = nullptr;
    int recordColumn_ = 0;   // of a band printing records side by side
    // Top and tallest height of the current row of records side by side.
    double rowTop_ = 0, rowHeight_ = 0;
    double subreportX_ = 0;  // where the subreport being printed stands in its band
    // How deep subreports are nested now; at most 8.
    int subreportDepth_ = 0;
};

} // namespace

PreparedReport prepareReport(const Template& report, const DataSource& data, const QString& datasetName, BrokenExpressions broken) {
    // The engine lives only for this call.
    return Engine(report, data, datasetName, broken).run();
}

QList<PreparedItem> designItems(const Node& object, const Node& band) {
    // An empty template and data let any single object be drawn without a report.
    static const Template none;
    static const MemoryData noData;
    return Engine(none, noData, DatasetName).designItems(object, band);
}

} // namespace dorvik::reporting
