#include "reporting/layout/richtext.h"

#include "reporting/layout/fontmap.h"
#include "reporting/layout/textface.h"

#include <QRegularExpression>
#include <algorithm>

namespace dorvik::reporting {
namespace {

QColor htmlColor(QString value) {
    value = value.trimmed();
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
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Sub- and superscripts print at two thirds of the size, raised or lowered by a third.
constexpr double ShiftedSize = 2.0 / 3.0;

} // namespace

QList<StyledText> parseHtmlText(const QString& text, const TextStyle& base) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u|s|sub|sup|font|br)\\b([^<>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("(color|size|face)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"), QRegularExpression::CaseInsensitiveOption);
    struct Open {
        QString tag;
        TextStyle style;
        int shift;
    };
    QList<Open> stack{{QString(), base, 0}};
    QList<StyledText> out;
    const auto addText = [&](const QString& raw) {
        if (raw.isEmpty()) return;
        const Open& top = stack.last();
        const QString piece = decodeEntities(raw);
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
        if (name == QLatin1String("br")) {
            addText(QStringLiteral("\n"));
            continue;
        }
        if (!m.captured(1).isEmpty()) {
            // A closing tag closes the nearest open one of its name and whatever opened after it.
            for (qsizetype i = stack.size() - 1; i > 0; --i)
                if (stack[i].tag == name) {
                    stack.resize(i);
                    break;
                }
            continue;
        }
        Open next = stack.last();
        next.tag = name;
        TextStyle& s = next.style;
        if (name == QLatin1String("b")) s.bold = true;
        else if (name == QLatin1String("i")) s.italic = true;
        else if (name == QLatin1String("u")) s.underline = true;
        else if (name == QLatin1String("s")) s.strikeOut = true;
        else if (name == QLatin1String("sub") || name == QLatin1String("sup")) {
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
    addText(text.mid(at));
    return out;
}

void layoutStyledText(const QList<StyledText>& pieces, double width, bool wordWrap, double lineSpacing, PreparedItem& item) {
    double height = 0, ascent = 0;
    for (const StyledText& p : pieces) {
        const QFontMetricsF& m = TextFace::of(p.style).metrics();
        height = std::max(height, m.height());
        ascent = std::max(ascent, m.ascent());
    }
    if (pieces.isEmpty()) return;
    ItemLook& look = item.changeLook();
    look.lineHeight = height + lineSpacing;
    look.ascent = ascent;
    QList<QList<TextRun>>& runs = item.changeExtras().runs;

    QList<TextRun> line;
    QString plain;
    double x = 0;
    const auto finishLine = [&] {
        item.addLine(plain, x);
        runs << line;
        line.clear();
        plain.clear();
        x = 0;
    };
    const auto put = [&](const QString& text, const StyledText& p, double w) {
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
    const StyledText* spaceStyle = nullptr;
    const auto flushWord = [&] {
        if (word.isEmpty() && !spaceStyle) return;
        const double space = spaceStyle ? TextFace::of(spaceStyle->style).width(QStringLiteral(" ")) : 0;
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
            if (!end && c != QLatin1Char(' ') && c != QLatin1Char('\n')) continue;
            if (i > start) {
                const QString t = p.text.mid(start, i - start);
                word.append({t, &p});
                wordWidth += face.width(t);
            }
            start = i + 1;
            if (end) break;
            flushWord();
            if (c == QLatin1Char('\n')) finishLine();
            else spaceStyle = &p;
        }
    }
    flushWord();
    finishLine();
}

} // namespace dorvik::reporting
