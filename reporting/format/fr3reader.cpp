#include "reporting/format/fr3reader.h"

#include "text/cp1250.h"
#include "reporting/format/inheritance.h"
#include "reporting/format/propstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace dorvik::reporting {
namespace {

[[noreturn]] void fail(const QString& message) { throw TemplateError(message.toStdString()); }

// The old format (no "standalone" in the header) keeps Text in UTF-8 and every other
// attribute in the ANSI code page; the file is read as Latin-1 so each byte survives.
bool isOldFormat(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("?>");
    if (!bytes.startsWith("<?xml") || end < 0) return false;
    return !bytes.left(end).contains("standalone");
}

QString attributeValue(const QString& name, const QString& raw, bool old) {
    if (!old) return raw;
    const QByteArray bytes = raw.toLatin1();
    if (name == QLatin1String("Text")) return QString::fromUtf8(bytes);
    return text::fromCp1250(bytes);
}

// Far deeper than any designer nests; a hostile file stops here instead of exhausting the stack.
constexpr int MaxDepth = 64;

Node readElement(QXmlStreamReader& xml, bool old, int depth = 0) {
    if (depth > MaxDepth) fail(QStringLiteral("Šablona nelze načíst: prvky vnořené hlouběji než %1 (řádek %2)").arg(MaxDepth).arg(xml.lineNumber()));
    Node node;
    node.tag = xml.name().toString();
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        const QString name = a.qualifiedName().toString();
        node.attributes.append({name, attributeValue(name, a.value().toString(), old)});
    }
    while (xml.readNextStartElement()) node.children.append(readElement(xml, old, depth + 1));
    return node;
}

// Items of a Datasets or Variables list: ' DataSet="x" DataSetName="y"' or ' Name="a" Value="b"'.
QList<Attribute> itemAttributes(const QString& item) {
    static const QRegularExpression pair(QStringLiteral("(\\w+)=\"((?:[^\"]|\"\")*)\""));
    QList<Attribute> out;
    for (auto it = pair.globalMatch(item); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1), m.captured(2).replace(QLatin1String("\"\""), QLatin1String("\""))});
    }
    return out;
}

void addItem(const QString& list, const QList<Attribute>& attrs, Template& t) {
    auto value = [&](const char* name) {
        for (const Attribute& a : attrs)
            if (a.name == QLatin1String(name)) return a.value;
        return QString();
    };
    if (list == QLatin1String("Datasets"))
        t.datasets.append({value("DataSet"), value("DataSetName")});
    else if (list == QLatin1String("Variables"))
        t.variables.append({value("Name"), value("Value")});
}

} // namespace

void readPropData(const QString& hex, Template& into) {
    PropStream s(QByteArray::fromHex(hex.toLatin1()));
    while (!s.atEnd()) {
        const qsizetype start = s.position();
        const QString name = s.shortString();
        if (name.isEmpty()) break;
        const QStringList items = s.value().texts;
        if (name == QLatin1String("Datasets") || name == QLatin1String("Variables")) {
            into.dataInPropData = true;
            for (const QString& item : items) addItem(name, itemAttributes(item), into);
        } else {
            into.propDataRest += s.since(start);
        }
    }
}

namespace {

Node readXml(const QByteArray& bytes) {
    const bool old = isOldFormat(bytes);
    QByteArray data = bytes;
    if (old) data.replace(0, data.indexOf("?>") + 2, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    QXmlStreamReader xml(data);
    const auto failHere = [&xml] {
        fail(QStringLiteral("Šablona nelze načíst: %1 (řádek %2, sloupec %3)")
                 .arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber()));
    };
    if (!xml.readNextStartElement() || xml.hasError()) failHere();
    Node root = readElement(xml, old);
    if (xml.hasError()) failHere();
    // A file joined from two, or with a tail of garbage, is not prepared as if it ended here.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            fail(QStringLiteral("Šablona nelze načíst: za kořenovým prvkem %1 následuje další obsah (řádek %2)").arg(root.tag).arg(xml.lineNumber()));
    }
    return root;
}

// Reads the file and hands its bytes and folder to `use`; what fails there names the file.
template <class Use>
auto fromFile(const QString& path, Use use) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("Nelze otevřít %1").arg(path));
    try {
        return use(f.readAll(), QFileInfo(path).absolutePath());
    } catch (const TemplateError& e) {
        if (QString::fromUtf8(e.what()).startsWith(path)) throw;
        throw TemplateError((path + QStringLiteral(": ")).toStdString() + e.what());
    }
}

// A child template's parent, looked for beside the child; parents of parents likewise.
Node resolvedRoot(const QString& path, int generation);

Node resolvedRoot(const QByteArray& bytes, const QString& folder, int generation) {
    Node root = readXml(bytes);
    if (!isInherited(root)) return root;
    // Saved on Windows, the path names another machine's folder: only the file's name counts.
    const QString parent = QFileInfo(QString(parentReportOf(root)).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (parent.isEmpty()) fail(QStringLiteral("Zděděná šablona neuvádí rodičovskou šablonu (ParentReport)"));
    if (folder.isNull()) fail(QStringLiteral("Zděděná šablona potřebuje rodičovskou šablonu %1 ze své složky").arg(parent));
    if (generation > 8) fail(QStringLiteral("Rodičovské šablony odkazují samy na sebe (%1)").arg(parent));
    const QString path = QDir(folder).filePath(parent);
    if (!QFileInfo::exists(path)) fail(QStringLiteral("Rodičovská šablona %1 není ve složce %2").arg(parent, folder));
    return applyInheritance(resolvedRoot(path, generation + 1), root);
}

Node resolvedRoot(const QString& path, int generation) {
    return fromFile(path, [generation](const QByteArray& bytes, const QString& folder) { return resolvedRoot(bytes, folder, generation); });
}

// A list an inherited template joined from its parent's and its own names an item once, where
// it first stood, with the last value given.
void withoutRepeats(Template& t) {
    QList<Variable> variables;
    for (const Variable& v : t.variables) {
        const auto same = std::find_if(variables.begin(), variables.end(), [&](const Variable& w) { return w.name == v.name; });
        if (same != variables.end()) *same = v;
        else variables << v;
    }
    t.variables = variables;
    QList<DatasetRef> datasets;
    for (const DatasetRef& d : t.datasets)
        if (std::none_of(datasets.begin(), datasets.end(), [&](const DatasetRef& e) { return e.dataSetName == d.dataSetName; })) datasets << d;
    t.datasets = datasets;
}

Template parsed(const QByteArray& bytes, const QString& folder) {
    Template t;
    t.oldFormat = isOldFormat(bytes);
    t.root = resolvedRoot(bytes, folder, 0);
    if (t.root.tag != QLatin1String("TfrxReport")) fail(QStringLiteral("Šablona nezačíná prvkem TfrxReport"));

    // Lists as child elements are lifted out; a writer puts them back from the fields.
    t.root.children.removeIf([&](const Node& child) {
        if (child.tag != QLatin1String("Datasets") && child.tag != QLatin1String("Variables")) return false;
        for (const Node& item : child.children) addItem(child.tag, item.attributes, t);
        return true;
    });
    if (t.root.has(QStringLiteral("PropData"))) {
        for (int i = 0; i < t.root.attributes.size(); ++i)
            if (t.root.attributes[i].name == QLatin1String("PropData")) t.propDataIndex = i;
        readPropData(t.root.text(QStringLiteral("PropData")), t);
        t.root.remove(QStringLiteral("PropData"));
    }
    withoutRepeats(t);
    return t;
}

} // namespace

Template parseTemplate(const QByteArray& bytes) { return parsed(bytes, QString()); }

Template readTemplate(const QString& path) { return fromFile(path, parsed); }

} // namespace dorvik::reporting
