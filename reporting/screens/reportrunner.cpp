/*
 * Drives one report from template to screen. loadTemplate resolves and reads the file, setVariable
 * and setDataset fill it in, and show either hands the template to the installed designer or
 * prepares it and opens the preview. The designer and the program's command line live in
 * function-local statics, so setProgramArguments and installDesigner must run before runners are
 * built or shown. The preview's relayout callback captures this runner, so the runner must outlive
 * the window; the modal exec inside show keeps it alive.
 */
#include "reporting/screens/reportrunner.h"

#include "common/installation.h"
#include "reporting/layout/engine.h"
#include "reporting/language/expression.h"
#include "reporting/format/fr3reader.h"
#include "reporting/screens/previewwindow.h"

#include <QFileInfo>

namespace dorvik::reporting {
namespace {

// Function-local static, so the designer exists whatever the order of static initialisation; an
// empty function means none is installed.
ReportRunner::Designer& designer() {
    static ReportRunner::Designer installed;
    return installed;
}

QStringList& programArguments() {
    static QStringList arguments;
    return arguments;
}

} // namespace

// Index 0 is the program itself, so arguments[1] is the first real argument; "/es" in another case
// does not match.
bool designerRequested(const QStringList& arguments) { return arguments.size() > 1 && arguments[1] == QLatin1String("/ES"); }

// Reads whatever setProgramArguments stored before this runner was built; a later call does not
// change this runner's mode.
ReportRunner::ReportRunner(QWidget* parent) : ReportRunner(parent, programArguments()) {}

ReportRunner::ReportRunner(QWidget* parent, const QStringList& arguments)
    : parent_(parent), designMode_(designerRequested(arguments)) {}

void ReportRunner::setProgramArguments(QStringList arguments) { programArguments() = std::move(arguments); }

void ReportRunner::installDesigner(Designer d) { designer() = std::move(d); }

// Title and exports are reset before the lookup, so nothing from a previous template carries over.
// Only the file name is kept: "fr3/vyd1.fr3" is looked up as "vyd1.fr3".
void ReportRunner::loadTemplate(const QString& relativePath) {
    template_ = Template();
    title_.clear();
    exports_.clear();
    const QString name = QFileInfo(relativePath).fileName();
    const common::TemplateFolders folders = common::templateFolders();
    savePath_ = folders.saving + name;
    path_ = common::findTemplate(name, folders, common::shippedTemplateFolder());
    // Found nowhere: the template stays empty and path_ points where the designer would save, so
    // source() and error messages still name a file.
    if (path_.isEmpty()) path_ = savePath_;
    else template_ = readTemplate(path_);
}

void ReportRunner::setVariable(const QString& name, const QString& text) { template_.setVariable(name, quotedLiteral(text)); }

ReportSource ReportRunner::source() const {
    // An empty title falls back to the name built from the template's report name and its text
    // variables.
    return {template_, data_, title_.isEmpty() ? reportTitle(template_) : title_, path_};
}

PreparedReport ReportRunner::prepare() const { return prepareNamed(template_); }

PreparedReport ReportRunner::prepare(const QPageLayout& paper) const {
    Template onPaper = template_;
    onPaper.setPageLayout(paper);
    return prepareNamed(onPaper);
}

PreparedReport ReportRunner::prepareNamed(const Template& report) const {
    try {
        // data_ is never null, because setDataset replaces null with empty data. Only expression
        // errors are rethrown with the file name prefixed; other exceptions pass through
        // unchanged.
        return prepareReport(report, *data_);
    } catch (const ExpressionError& e) {
        // Whoever mends it needs to know which of the shipped or edited templates to open.
        throw ExpressionError(
            QStringLiteral("Šablona %1: %2").arg(QFileInfo(path_).fileName(), QString::fromUtf8(e.what())).toStdString());
    }
}

void ReportRunner::show() {
    if (designMode_) {
        // A shipped template is never written: the designer saves the shop's own copy.
        if (designer()) designer()(savePath_, template_, data_, parent_);
        return;
    }
    // Prepared before the preview is chosen, so an engine error leaves show whichever preview is
    // installed.
    const PreparedReport prepared = prepare();
    if (preview_) {
        preview_(prepared, parent_);
        return;
    }
    PreviewWindow window(prepared, parent_);
    window.setSource(source());
    for (const DataExport& format : exports_) window.addDataExport(format);
    // Page setup calls back into prepare(paper), which works on a copy, so the loaded template
    // keeps its own page layout.
    window.setRelayout(template_.pageLayout(), [this](const QPageLayout& paper) { return prepare(paper); });
    window.exec();
}

} // namespace dorvik::reporting
