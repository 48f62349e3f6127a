/*
 * Turns the rich text of text objects, either a small HTML subset or RTF, into StyledText pieces
 * (text, style, shift up or down), and lays such pieces out into an item's lines. parseHtmlText
 * and the RTF reader both keep a stack of formatting that tags or groups push and pop. Both add
 * text to the last piece while its style and shift stay the same. layoutStyledText measures the
 * pieces through TextFace and wraps words, which may span pieces. It writes each line's text and
 * width into the item and its per-style runs into the item's extras. What the RTF reader cannot
 * print goes into RichText's leftOut list rather than stopping it.
 */
#include "reporting/layout/richtext.h"

#include "reporting/layout/fontmap.h"
#include "reporting/layout/textface.h"
#include "text/cp1250.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>

namespace dorvik::reporting {
namespace {

QColor htmlColor(QString value) {
    value = value.trimmed();
    // A Delphi colour name loses its cl prefix and the rest goes to QColor; anything QColor cannot
    // read prints black.
    if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) value = value.mid(2);
    const QColor c(value);
    return c.isValid() ? c : QColor(Qt::black);
}

QString decodeEntities(QString s) {
    if (!s.contains(QLatin1Char('&'))) return s;
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    // &amp; goes last, so "&amp;lt;" ends as the text "&lt;" rather than "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Sub- and superscripts print at two thirds of the size, raised or lowered by a third.
constexpr double ShiftedSize = 2.0 / 3.0;

} // namespace

QList<StyledText> parseHtmlText(const QString& text, const TextStyle& base) {
    // Only these tags are matched; any other tag, and any '<' that starts none, stays in the text
    // as written.
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u|s|sub|sup|font|br)\\b([^<>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("(color|size|face)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"), QRegularExpression::CaseInsensitiveOption);
    struct Open {
        QString tag;
        TextStyle style;
        int shift;
    };
    // The bottom entry holds the base style and is never popped, so text after a stray closing tag
    // keeps the base.
    QList<Open> stack{{QString(), base, 0}};
    QList<StyledText> out;
    const auto addText = [&](const QString& raw) {
        if (raw.isEmpty()) return;
        const Open& top = stack.last();
        const QString piece = decodeEntities(raw);
        // Text next to text of the same style and shift joins one piece, so tags that change
        // nothing add no pieces.
        if (!out.isEmpty() && out.last().shift == top.shift && out.last().style == top.style)
            out.last().text += piece;
        else
            out.append({piece, top.style, top.shift});
    };
    qsizetype at = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        addText(text.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        // Checked before the slash, so both <br> and </br> give a line break.
        if (name == QLatin1String("br")) {
            addText(QStringLiteral("\n"));
            continue;
        }
        if (!m.captured(1).isEmpty()) {
            // A closing tag closes the nearest open one of its name and whatever opened after it.
            for (qsizetype i = stack.size() - 1; i > 0; --i)
                if (stack[i].tag == name) {
                    // A closing tag with no open match changes nothing; one that matches also
                    // drops the tags opened after it, so in "<b><i>x</b>y" the y is plain.
                    stack.resize(i);
                    break;
                }
            continue;
        }
        // An opening tag starts from the current style, so tags nest: <b><i> is bold italic.
        Open next = stack.last();
        next.tag = name;
        TextStyle& s = next.style;
        if (name == QLatin1String("b")) s.bold = true;
        else if (name == QLatin1String("i")) s.italic = true;
        else if (name == QLatin1String("u")) s.underline = true;
        else if (name == QLatin1String("s")) s.strikeOut = true;
        else if (name == QLatin1String("sub") || name == QLatin1String("sup")) {
            // Shrinks only unshifted text: 12 pt becomes 8 pt, and a <sup> inside a <sub> flips
            // the shift at 8 pt rather than shrinking again.
            if (next.shift == 0) s.pointSize = std::max(1.0, std::round(s.pointSize * ShiftedSize));
            next.shift = name == QLatin1String("sup") ? 1 : -1;
        } else {
            for (auto a = attribute.globalMatch(m.captured(3)); a.hasNext();) {
                const QRegularExpressionMatch am = a.next();
                QString value = am.captured(2);
                if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) value = value.mid(1, value.size() - 2);
                const QString key = am.captured(1).toLower();
                if (key == QLatin1String("color")) s.color = htmlColor(value);
                else if (key == QLatin1String("face")) s.family = installedFamily(value);
                else if (const double size = value.toDouble(); size > 0 && size <= 400) s.pointSize = size;
            }
        }
        // Deeply nested tags of a hostile text stay bounded.
        if (stack.size() < 64) stack.append(next);
    }
    // The text after the last tag.
    addText(text.mid(at));
    return out;
}

// A word and the space before it go on the current line or, when wrapping and they would pass
// width, the line ends and the space is dropped. A word wider than width alone on a line is never
// split.
void layoutStyledText(const QList<StyledText>& pieces, double width, bool wordWrap, double lineSpacing, PreparedItem& item) {
    // One line height and ascent for the whole item, from its tallest piece, so mixed sizes share
    // evenly spaced lines.
    double height = 0, ascent = 0;
    for (const StyledText& p : pieces) {
        const QFontMetricsF& m = TextFace::of(p.style).metrics();
        height = std::max(height, m.height());
        ascent = std::max(ascent, m.ascent());
    }
    // Without pieces the item gets no lines and its look is left unchanged.
    if (pieces.isEmpty()) return;
    ItemLook& look = item.changeLook();
    look.lineHeight = height + lineSpacing;
    look.ascent = ascent;
    // One list of runs per line, kept in step with the item's lines by finishLine.
    QList<QList<TextRun>>& runs = item.changeExtras().runs;

    QList<TextRun> line;
    QString plain;
    double x = 0;
    const auto finishLine = [&] {
        // x, summed run by run in put, becomes the line's measured width.
        item.addLine(plain, x);
        runs << line;
        line.clear();
        plain.clear();
        x = 0;
    };
    const auto put = [&](const QString& text, const StyledText& p, double w) {
        // A shifted piece moves by half its own, already reduced, ascent: up for shift 1, down for
        // −1.
        const double rise = p.shift == 0 ? 0 : p.shift * TextFace::of(p.style).metrics().ascent() / 2;
        if (!line.isEmpty() && line.last().rise == rise && line.last().style == p.style)
            line.last().text += text;
        else
            line.append({text, p.style, x, rise});
        plain += text;
        x += w;
    };
    // Words across pieces: a word may change style inside it ("<b>Cel</b>kem").
    struct Fragment {
        QString text;
        const StyledText* piece;
    };
    QList<Fragment> word;
    double wordWidth = 0;
    // The style of the space before the pending word; null when no space is pending.
    const StyledText* spaceStyle = nullptr;
    const auto flushWord = [&] {
        if (word.isEmpty() && !spaceStyle) return;
        const double space = spaceStyle ? TextFace::of(spaceStyle->style).width(QStringLiteral(" ")) : 0;
        // Example: width 100, x 90, space 3, word 10: 103 > 100.01, so the line ends and the word
        // starts the next at 0 without its space. A line with nothing on it never breaks, so an
        // overlong word still gets placed.
        if (wordWrap && !plain.isEmpty() && x + space + wordWidth > width + 0.01) finishLine();
        else if (spaceStyle) put(QStringLiteral(" "), *spaceStyle, space);
        for (const Fragment& f : word) put(f.text, *f.piece, TextFace::of(f.piece->style).width(f.text));
        word.clear();
        wordWidth = 0;
        spaceStyle = nullptr;
    };
    for (const StyledText& p : pieces) {
        TextFace& face = TextFace::of(p.style);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= p.text.size(); ++i) {
            const bool end = i == p.text.size();
            const QChar c = end ? QChar() : p.text[i];
            // Only spaces and newlines end a word; the end of a piece does not, so a word runs on
            // into the next piece.
            if (!end && c != QLatin1Char(' ') && c != QLatin1Char('\n')) continue;
            if (i > start) {
                const QString t = p.text.mid(start, i - start);
                // The fragment points into pieces, which stay unchanged for the whole call.
                word.append({t, &p});
                wordWidth += face.width(t);
            }
            start = i + 1;
            if (end) break;
            flushWord();
            // A newline ends the line even without wrapping; consecutive spaces each keep a space,
            // as each arrives with an empty word.
            if (c == QLatin1Char('\n')) finishLine();
            else spaceStyle = &p;
        }
    }
    flushWord();
    // Always ends one more line: "a\n" gives the lines "a" and an empty one, and text of only
    // spaces still gets a line.
    finishLine();
}

namespace {

// Reads RTF group by group: formatting lives on a stack of groups, text goes out in pieces.
class RtfReader {
public:
    // The base group holds the base style; no closing brace pops it.
    RtfReader(const QByteArray& rtf, const TextStyle& base) : rtf_(rtf), base_(base) { stack_.append({base, false, Destination::Text, 0, 1}); }

    // Reads the whole input in one pass and moves the result out, so it is called once per reader.
    RichText read() {
        // Deeper than any editor nests: the rest is read flat rather than exhausting anything.
        constexpr qsizetype MaxDepth = 200;
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_++];
            if (c == '{') {
                // Each brace copies the enclosing group, so formatting and destination carry in
                // and the matching brace undoes them; past MaxDepth no group is pushed and changes
                // go to the current one.
                if (stack_.size() < MaxDepth) stack_.append(stack_.last());
            } else if (c == '}') {
                if (stack_.size() > 1) {
                    const Group closed = stack_.takeLast();
                    // A font-table entry's name is complete when its group closes: {\f1 Arial;}
                    // stores Arial under 1.
                    if (closed.destination == Destination::FontName && closed.font >= 0) fonts_.insert(closed.font, fontName_.trimmed());
                }
            } else if (c == '\\') {
                control();
            } else if (c != '\r' && c != '\n') {
                text(QChar::fromLatin1(c));
            }
        }
        // Trailing paragraph marks are trimmed, so "Total\par" prints one line with no empty one
        // after it.
        while (!out_.pieces.isEmpty() && out_.pieces.last().text.endsWith(QLatin1Char('\n'))) {
            out_.pieces.last().text.chop(1);
            if (out_.pieces.last().text.isEmpty()) out_.pieces.removeLast();
        }
        return std::move(out_);
    }

private:
    // Where a group's text goes: the output, nowhere, or into the font or colour table.
    enum class Destination { Text, Skip, FontTable, FontName, ColorTable };
    struct Group {
        TextStyle style;
        bool ignorable = false; // after \*: an unknown destination is skipped
        Destination destination = Destination::Text;
        int font = -1;
        int unicodeSkip = 1;
        int shift = 0;
    };

    Group& group() { return stack_.last(); }

    void leaveOut(const QString& what) {
        if (!out_.leftOut.contains(what)) out_.leftOut << what;
    }

    void text(const QString& t) {
        Group& g = group();
        switch (g.destination) {
        case Destination::Skip: case Destination::FontTable: return;
        case Destination::FontName: fontName_ += t; if (fontName_.endsWith(QLatin1Char(';'))) fontName_.chop(1); return;
        case Destination::ColorTable:
            // A semicolon ends a colour entry; one with no red, green or blue words, such as the
            // leading "auto" entry, takes the base colour.
            if (t == QLatin1String(";")) {
                colors_ << (color_.isValid() ? color_ : base_.color);
                color_ = QColor();
            }
            return;
        case Destination::Text: break;
        }
        if (skipFallback_ > 0) {
            skipFallback_ -= int(t.size());
            return;
        }
        TextStyle style = g.style;
        // The reduced size is applied here, not stored in the group, so \super twice shrinks once
        // and \nosupersub restores the size.
        if (g.shift) style.pointSize *= ShiftedSize;
        if (!out_.pieces.isEmpty() && out_.pieces.last().style == style && out_.pieces.last().shift == g.shift) out_.pieces.last().text += t;
        else out_.pieces.append({t, style, g.shift});
    }

    void control() {
        if (at_ >= rtf_.size()) return;
        const char c = rtf_[at_];
        // A control symbol: one non-letter after the backslash.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++at_;
            switch (c) {
            case '\\': case '{': case '}': text(QChar::fromLatin1(c)); break;
            case '~': text(QString(QChar(0xA0))); break;
            case '_': text(QStringLiteral("-")); break;
            case '*': group().ignorable = true; break;
            case '\r': case '\n': paragraph(); break;
            case '\'': {
                const QByteArray hex = rtf_.mid(at_, 2);
                at_ += 2;
                bool ok = false;
                const char byte = char(hex.toInt(&ok, 16));
                // \'hh is a byte in the document's code page, CP1250 after \ansicpg1250 and
                // Latin-1 otherwise; a pair that is not hex is skipped.
                if (ok) text(cp1250_ ? text::fromCp1250(QByteArray(1, byte)) : QString(QChar::fromLatin1(byte)));
                break;
            }
            default: break;
            }
            return;
        }
        const qsizetype start = at_;
        while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_]))) ++at_;
        // A control word is its letters, an optional signed number and one space that belongs to
        // it: "\fs24 x" sets the size and leaves "x".
        const QByteArray word = rtf_.mid(start, at_ - start);
        const qsizetype digits = at_;
        if (at_ < rtf_.size() && (rtf_[at_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[at_])))) ++at_;
        while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_]))) ++at_;
        const bool hasNumber = at_ > digits;
        // Clamped so that any run of digits fits an int.
        const int number = hasNumber ? std::clamp(rtf_.mid(digits, at_ - digits).toLongLong(), -100000LL, 100000LL) : 0;
        if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;
        apply(word, hasNumber, number);
    }

    void paragraph() { text(QStringLiteral("\n")); }

    void apply(const QByteArray& w, bool hasNumber, int n) {
        Group& g = group();
        // A word without a number, or with a nonzero one, switches on: \b on, \b0 off.
        const bool on = !hasNumber || n != 0;
        // Destination words come first, so they act in any group; the formatting words further
        // down act only in text groups.
        if (w == "fonttbl") g.destination = Destination::FontTable;
        else if (w == "colortbl") g.destination = Destination::ColorTable;
        else if (g.destination == Destination::FontTable && w == "f") {
            g.destination = Destination::FontName;
            g.font = n;
            fontName_.clear();
        } else if (g.destination == Destination::ColorTable) {
            // The first colour word of an entry starts it from black, marking the entry as given.
            if (!color_.isValid()) color_ = QColor(0, 0, 0);
            if (w == "red") color_.setRed(std::clamp(n, 0, 255));
            else if (w == "green") color_.setGreen(std::clamp(n, 0, 255));
            else if (w == "blue") color_.setBlue(std::clamp(n, 0, 255));
        } else if (w == "ansicpg") cp1250_ = n == 1250;
        else if (w == "pict") { leaveOut(QStringLiteral("obrázek v textu")); g.destination = Destination::Skip; }
        else if (w == "object") { leaveOut(QStringLiteral("vložený objekt")); g.destination = Destination::Skip; }
        else if (w == "stylesheet" || w == "info" || w == "fldinst" || w == "header" || w == "footer" || w == "listtable"
                 || w == "listoverridetable" || w == "generator" || w == "themedata" || w == "colorschememapping"
                 || w == "latentstyles" || w == "datastore" || w == "rsidtbl" || w == "xmlnstbl")
            g.destination = Destination::Skip;
        else if (g.ignorable) g.destination = Destination::Skip;
        else if (g.destination != Destination::Text) return;
        else if (w == "par" || w == "line") paragraph();
        else if (w == "tab") text(QStringLiteral(" "));
        else if (w == "b") g.style.bold = on;
        else if (w == "i") g.style.italic = on;
        else if (w == "ul") g.style.underline = on;
        else if (w == "ulnone") g.style.underline = false;
        else if (w == "strike") g.style.strikeOut = on;
        else if (w == "fs" && n > 0) g.style.pointSize = n / 2.0;
        else if (w == "f") g.style.family = installedFamily(fonts_.value(n, base_.family));
        else if (w == "cf") g.style.color = colors_.value(n, base_.color); // entry 0 is "auto"
        else if (w == "plain") {
            // \plain returns to the caller's base style, not to RTF defaults.
            g.style = base_;
            g.shift = 0;
        } else if (w == "super") g.shift = 1;
        else if (w == "sub") g.shift = -1;
        else if (w == "nosupersub") g.shift = 0;
        else if (w == "uc") g.unicodeSkip = std::max(0, n);
        else if (w == "u") {
            text(QString(QChar(char16_t(n < 0 ? n + 65536 : n))));
            skipFallback_ = g.unicodeSkip;
        } else if (w == "qc" || w == "qr" || w == "qj" || w == "ql") align(w == "qc" ? HAlign::Center : w == "qr" ? HAlign::Right : w == "qj" ? HAlign::Block : HAlign::Left);
        else if (w == "pard") align(HAlign::Left, true);
        else if (w == "trowd" || w == "cell") leaveOut(QStringLiteral("tabulka v textu"));
        else if (w == "row") paragraph();
        else if ((w == "highlight" || w == "cb" || w == "chcbpat") && n > 0) leaveOut(QStringLiteral("barva pozadí textu"));
        else if ((w == "li" || w == "ri" || w == "fi") && n != 0) leaveOut(QStringLiteral("odsazení odstavců"));
    }

    // The object has one alignment: its first paragraph's.
    void align(HAlign a, bool reset = false) {
        // The first paragraph lasts until any newline has been written.
        const bool firstParagraph = std::none_of(out_.pieces.begin(), out_.pieces.end(), [](const StyledText& p) { return p.text.contains(QLatin1Char('\n')); });
        if (firstParagraph) out_.align = a;
        else if (!reset && a != out_.align) leaveOut(QStringLiteral("zarovnání jednotlivých odstavců"));
    }

    // The caller's bytes, read in place: the reader must not outlive them.
    const QByteArray& rtf_;
    TextStyle base_;
    qsizetype at_ = 0;
    QList<Group> stack_;
    // Font-table names by number, filled as entries close and looked up by \f.
    QHash<int, QString> fonts_;
    QString fontName_;
    // Colour-table entries in order, indexed by \cf.
    QList<QColor> colors_;
    // The colour entry being read; invalid until one of its colour words arrives.
    QColor color_;
    bool cp1250_ = false;
    int skipFallback_ = 0;
    RichText out_;
};

} // namespace

// A fresh reader per call, so no font or colour table carries over between texts.
RichText parseRtf(const QByteArray& rtf, const TextStyle& base) {
    return RtfReader(rtf, base).read();
}

} // namespace dorvik::reporting
