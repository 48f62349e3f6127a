// Every shipped template and every fixture template, prepared over a fixed set of rows, must give
// the pages recorded in tests/reporting/pagedumps item for item: a change to the engine that moves,
// restyles or rewords anything on any page shows here. DORVIK_WRITE_PAGE_DUMPS=1 records them anew
// (only when a change of the pages is meant; the diff of the dumps is then the review).
#include "reportfixture.h"

#include "invoicing/paymentfunction.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace dorvik::reporting {
namespace {

// DORVIK_SOURCE_DIR is a string literal joined to the path at compile time.
const QString Dumps = QStringLiteral(DORVIK_SOURCE_DIR "/tests/reporting/pagedumps");

// Ten significant digits fix the text of each number while still showing any layout shift. For
// example, 37.795275590551 prints as 37.79527559.
QString num(double v) { return QString::number(v, 'g', 10); }
// Prints a rectangle as "x,y wxh", for example "0,37.79527559 200x10".
QString rect(const QRectF& r) { return QStringLiteral("%1,%2 %3x%4").arg(num(r.x()), num(r.y()), num(r.width()), num(r.height())); }
// HexArgb gives red as "#ffff0000". An invalid colour prints "none", so a missing colour never
// reads as black.
QString color(const QColor& c) { return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("none"); }

// Prints family, size, the run-together flags b, i, u and s, and then the colour, for example
// "Arial 10 bi #ff000000". With no flags the line has two spaces.
QString style(const TextStyle& s) {
    return QStringLiteral("%1 %2%3%4%5%6 %7")
        .arg(s.family, num(s.pointSize), s.bold ? "b" : "", s.italic ? "i" : "", s.underline ? "u" : "", s.strikeOut ? "s" : "", color(s.color));
}

// Everything a painting of the item uses, one line per item plus its text lines and runs.
QStringList dump(const PreparedItem& i) {
    // The header line prints kind, rect, fill and frame, with enums written as integers.
    // Reordering any of these enums therefore changes every dump.
    const ItemLook& k = i.look();
    const ItemExtras& x = i.extras();
    const QStringList lines = i.lines();
    QStringList out;
    out << QStringLiteral("item %1 %2 fill %3 %4 %5 %6 %7 %8 %9 frame %10 %11 %12 %13 %14")
               .arg(int(i.kind)).arg(rect(i.rect))
               .arg(int(k.fill.kind)).arg(color(k.fill.color), color(k.fill.second)).arg(int(k.fill.hatch)).arg(int(k.fill.gradient))
               .arg(int(k.fill.glass)).arg(num(k.fill.blend))
               .arg(k.frame.lines).arg(num(k.frame.width)).arg(color(k.frame.color)).arg(int(k.frame.style)).arg(k.frame.isDouble);
    // Each kind adds its own details under the header. Lines add nothing.
    switch (i.kind) {
    case PreparedItem::Kind::Text:
        out << QStringLiteral("  text %1 height %2 ascent %3 gap %4,%5 align %6,%7 clipped %8")
                   .arg(style(k.style), num(k.lineHeight), num(k.ascent), num(k.gapX), num(k.gapY))
                   .arg(int(k.hAlign)).arg(int(k.vAlign)).arg(k.clipped);
        // Each text line gets its measured width, or "-" when there are fewer widths than lines.
        // Its runs are listed only if runs exist for that line.
        for (qsizetype l = 0; l < lines.size(); ++l) {
            out << QStringLiteral("  | %1 (%2)").arg(lines[l], l < i.lineWidths.size() ? num(i.lineWidths[l]) : QStringLiteral("-"));
            if (l < x.runs.size())
                for (const TextRun& r : x.runs[l])
                    out << QStringLiteral("    run '%1' %2 x %3 rise %4").arg(r.text, style(r.style), num(r.x), num(r.rise));
        }
        break;
    case PreparedItem::Kind::Shape: out << QStringLiteral("  shape %1").arg(int(k.shape)); break;
    case PreparedItem::Kind::Picture: {
        // Converting to ARGB32 means the hash depends on the pixels, not on the format the image
        // was stored in.
        const QImage image = x.image.convertToFormat(QImage::Format_ARGB32);
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // The size, the MD5 of the raw pixel bytes and the area the image is placed in stand for
        // the whole picture.
        out << QStringLiteral("  picture %1x%2 %3 in %4")
                   .arg(image.width()).arg(image.height())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex()), rect(x.imageArea));
        break;
    }
    // A barcode prints its caption, its bar count and every bar's rectangle.
    case PreparedItem::Kind::Barcode: {
        QStringList bars;
        for (const QRectF& b : x.bars) bars << rect(b);
        out << QStringLiteral("  barcode '%1' %2 bars: %3").arg(x.caption).arg(x.bars.size()).arg(bars.join(QLatin1Char(' ')));
        break;
    }
    case PreparedItem::Kind::Line: break;
    }
    return out;
}

// Notices come first, then each page numbered from 1 with its size and background, then its items.
// The trailing newline makes the text end the same way as a recorded file.
QString dump(const PreparedReport& r) {
    QStringList out;
    for (const QString& n : r.notices) out << QStringLiteral("notice %1").arg(n);
    for (qsizetype p = 0; p < r.pages.size(); ++p) {
        const PreparedPage& page = r.pages[p];
        out << QStringLiteral("page %1 %2x%3 %4").arg(p + 1).arg(num(page.size.width()), num(page.size.height()), color(page.background));
        for (const PreparedItem& i : page.items) out << dump(i);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The fixed rows: one column for every field of the dataset the template names, its kind guessed
// from the name the way the program's queries name them, forty rows of values that vary by row.
struct Rows {
    // The kind picks both the values a column gets and its type in the dataset.
    enum class Kind { Text, Group, Number, Date };
    QStringList names;
    QList<Kind> kinds;
    static constexpr int Count = 40;

    // The fields of the template and of the template it inherits from.
    static Rows forTemplate(const QString& path) {
        // If the template names a ParentReport, only the file name is kept and read from the
        // template's own folder. That XML is appended so that fields used only by the parent are
        // found too.
        QByteArray xml = test::readAll(path);
        static const QRegularExpression parent(QStringLiteral("ParentReport=\"(?:[^\"]*[\\\\/])?([^\"\\\\/]+)\""));
        if (const auto m = parent.match(QString::fromUtf8(xml)); m.hasMatch()) xml += test::readAll(QFileInfo(path).dir().filePath(m.captured(1)));
        Rows rows;
        // Matches frxDBDataset1."Name" with the quotes written as &quot;, &#34; or plain, or
        // DataField='Name'. Exactly one of the two groups is filled.
        static const QRegularExpression field(QStringLiteral("frxDBDataset1\\.(?:&quot;|&#34;|\")(\\w+)(?:&quot;|&#34;|\")|DataField=[\"'](\\w+)[\"']"));
        for (auto m = field.globalMatch(QString::fromUtf8(xml)); m.hasNext();) {
            const auto match = m.next();
            const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            // Names that differ only in case are kept once, in their first spelling. Order of
            // first appearance sets the column order.
            if (!rows.names.contains(name, Qt::CaseInsensitive)) rows.names << name;
        }
        // A template that uses no field still gets one column N, so the dataset is never empty.
        if (rows.names.isEmpty()) rows.names << QStringLiteral("N");
        for (const QString& name : rows.names) rows.kinds << kindOf(name.toUpper());
        return rows;
    }

    // Exact matches on the upper-case name only; any name not in a list is a number.
    static Kind kindOf(const QString& n) {
        static const QStringList dates = {"DATUM", "DATUMU", "VYSTAVENI", "PLNENI", "SPLATNOST", "CAS"};
        static const QStringList groups = {"SKUPINA", "TYP", "STREDISKO", "POVAHA", "TYPPLATBY"};
        static const QStringList texts = {"NAZEV", "TEXT", "MJ", "SIDLO", "OBJEDNAVKA", "ZAKAZKA", "POSTA", "ICO", "UCET",
                                          "CFAKT", "KS", "JKPOV", "EAN", "UHRADA", "CISUCTENKY", "NAZEVPODNI", "CISLODOKLA",
                                          "CISLOFAKT", "CISLOKARTY"};
        if (dates.contains(n)) return Kind::Date;
        if (groups.contains(n)) return Kind::Group;
        if (texts.contains(n)) return Kind::Text;
        return Kind::Number;
    }

    // Values depend only on row and column, so every run prepares the same pages.
    QVariant value(int row, int col) const {
        const QString name = names[col].toUpper();
        switch (kinds[col]) {
        case Kind::Text:
            // Numbers as the barcodes and the payment code need them.
            if (name == "EAN") return QStringLiteral("859%1").arg(row + 1, 9, 10, QLatin1Char('0'));
            if (name == "UCET") return QStringLiteral("19-2000145399/0800");
            if (name == "KS") return QStringLiteral("0308");
            if (name == "UHRADA") return row % 2 ? QStringLiteral("Převodním příkazem") : QStringLiteral("Hotově");
            // Row 39 gives 26100040.
            if (name.startsWith("CISLO") || name == "CFAKT") return QString::number(26100001 + row);
            // Any other text is the field name, the row number and a fixed phrase with Czech
            // diacritics.
            return QStringLiteral("%1 %2 žluťoučký kůň").arg(names[col]).arg(row + 1);
        // row / 7 puts rows 0–6 in S0, 7–13 in S1 and so on up to S5 for rows 35–39, so groups
        // break every seven rows.
        case Kind::Group: return QStringLiteral("S%1").arg(row / 7);
        // Each row moves one day later and one second later from the fixed start.
        case Kind::Date: return QDateTime(QDate(1999, 1, 5).addDays(row), QTime(3, 7).addSecs(row));
        // For the name N (length 1) on row 2: (3 × 8) % 97 = 24, plus 0.25 × 2, gives 24.5.
        case Kind::Number: return ((row + 1) * (names[col].size() + 7)) % 97 + 0.25 * (row % 4);
        }
        // Only reached if kinds holds a value outside the enum.
        return {};
    }

    // Number maps to Number and Date to DateTime; Text and Group both become Text columns.
    MemoryData data() const {
        QList<DataSource::Kind> sourceKinds;
        for (Kind k : kinds)
            sourceKinds << (k == Kind::Number ? DataSource::Kind::Number : k == Kind::Date ? DataSource::Kind::DateTime : DataSource::Kind::Text);
        MemoryData out(names, sourceKinds);
        for (int r = 0; r < Count; ++r) {
            QVariantList row;
            for (int c = 0; c < names.size(); ++c) row << value(r, c);
            out.addRow(row);
        }
        return out;
    }
};

class PageDumps : public ::testing::Test {
protected:
    // The shipped invoice prints its QR payment code, as in the program.
    void SetUp() override { invoicing::registerPaymentFunction(); }

    // Records the clock before and after preparing. A std::exception becomes an "error" dump,
    // which is compared like any other instead of stopping the folder.
    QString prepared(const QString& path) {
        const QDateTime started = QDateTime::currentDateTime();
        try {
            const PreparedReport report = prepareReport(readTemplate(path), Rows::forTemplate(path).data());
            return withoutClock(dump(report), {started, QDateTime::currentDateTime()});
        } catch (const std::exception& e) {
            return QStringLiteral("error %1\n").arg(QString::fromUtf8(e.what()));
        }
    }

    // Templates print when they were printed: the day and time of the run (the clock may have
    // ticked while preparing) read as placeholders, and such a line's measured width as unknown
    // (a date of fewer digits is narrower).
    static QString withoutClock(const QString& dump, const QList<QDateTime>& clock) {
        // Each of the two recorded times is replaced in two date forms and three time forms. The
        // full forms come first, so "hh:mm:ss" is replaced before "hh:mm" could leave the seconds
        // behind.
        QStringList lines = dump.split(QLatin1Char('\n'));
        // Matches the trailing " (width)" that dump appends to each text line.
        static const QRegularExpression width(QStringLiteral(" \\([^()]*\\)$"));
        for (QString& line : lines) {
            const QString before = line;
            for (const QDateTime& t : clock) {
                for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) line.replace(t.toString(QLatin1String(format)), QStringLiteral("<datum>"));
                for (const char* format : {"hh:mm:ss", "hh:mm", "h:mm"}) line.replace(t.toString(QLatin1String(format)), QStringLiteral("<čas>"));
            }
            // The width is blanked only on text lines where a date or time was actually replaced.
            if (line != before && line.startsWith(QLatin1String("  | "))) line.replace(width, QStringLiteral(" (-)"));
        }
        return lines.join(QLatin1Char('\n'));
    }

    void compareFolder(const QString& folder, const QString& dumps) {
        // Only the value 1 turns on writing. The actual dump is written before it is read back, so
        // the check then passes and the files hold the new recording.
        const bool write = qEnvironmentVariableIntValue("DORVIK_WRITE_PAGE_DUMPS") == 1;
        // Sorting by name keeps the failure order stable.
        const QStringList templates = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(templates.isEmpty()) << folder.toStdString();
        // The folder is created so the first recording can be written.
        QDir().mkpath(dumps);
        for (const QString& name : templates) {
            SCOPED_TRACE(name.toStdString());
            const QString actual = prepared(QDir(folder).filePath(name));
            // Each dump has the template's name with .txt in place of .fr3.
            const QString dumpPath = QDir(dumps).filePath(QString(name).replace(QLatin1String(".fr3"), QLatin1String(".txt")));
            if (write) test::writeAll(dumpPath, actual.toUtf8());
            const QString expected = QString::fromUtf8(test::readAll(dumpPath));
            // A missing file reads as empty and fails here rather than passing on an empty
            // comparison.
            ASSERT_FALSE(expected.isEmpty()) << "no recorded pages: " << dumpPath.toStdString();
            if (actual == expected) continue;
            // Name the first line that differs rather than two whole dumps.
            const QStringList a = actual.split('\n'), e = expected.split('\n');
            qsizetype line = 0;
            while (line < a.size() && line < e.size() && a[line] == e[line]) ++line;
            ADD_FAILURE() << "line " << line + 1 << "\n expected: " << e.value(line).toStdString() << "\n   actual: " << a.value(line).toStdString();
        }
    }
};

TEST_F(PageDumps, ShippedTemplatesPrepareTheRecordedPages) {
    // The templates that ship with the program, checked against their own dump folder.
    compareFolder(QStringLiteral(DORVIK_SOURCE_DIR "/fr3"), Dumps + QStringLiteral("/fr3"));
}

TEST_F(PageDumps, FixtureTemplatesPrepareTheRecordedPages) {
    // The test fixture templates, checked against a separate dump folder.
    compareFolder(QStringLiteral(DORVIK_TEST_TEMPLATES), Dumps + QStringLiteral("/templates"));
}

} // namespace
} // namespace dorvik::reporting
