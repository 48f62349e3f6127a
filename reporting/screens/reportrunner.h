#pragma once

#include "reporting/layout/datasource.h"
#include "reporting/layout/preparedreport.h"
#include "reporting/screens/spreadsheetexport.h"
#include "reporting/format/template.h"

#include <QStringList>
#include <functional>

class QWidget;

namespace dorvik::reporting {

// A window's report object: a template loaded from beside the program, the window's result
// set bound as frxDBDataset1, text variables, then the designer (program started with "/ES")
// or the prepared report in the modal preview.
class ReportRunner {
public:
    // The designer gets the template path (to save over), the loaded template with the
    // variables set, and the data.
    using Designer = std::function<void(const QString& path, Template& report, const std::shared_ptr<const DataSource>& data, QWidget* parent)>;
    // What showing a prepared report means; by default the modal preview window, whose page
    // setup prepares the report again on the chosen paper.
    using Preview = std::function<void(const PreparedReport& report, QWidget* parent)>;

    // A runner of the program: "/ES" as the program's command line set at start-up has it.
    explicit ReportRunner(QWidget* parent = nullptr);
    ReportRunner(QWidget* parent, const QStringList& arguments);
    // The program's command line, as the program was started with it.
    static void setProgramArguments(QStringList arguments);

    // What "/ES" opens: the program installs the designer window at start-up, so a program
    // that only previews does not carry it. None installed shows nothing.
    static void installDesigner(Designer designer);

    // Clears the report and loads the template named by `relativePath` ("fr3/vyd1.fr3"): the
    // shop's own when it has one, else ours (common/installation.h); a template found nowhere
    // leaves the report empty without a message.
    void loadTemplate(const QString& relativePath);
    // The rows bound as frxDBDataset1; none binds no rows.
    void setDataset(std::shared_ptr<const DataSource> data) { data_ = data ? std::move(data) : std::make_shared<MemoryData>(); }
    // The text becomes a quoted literal; a variable the template lacks is added.
    void setVariable(const QString& name, const QString& text);
    // What suggested export file names call the report when its name and variables do not
    // tell it ("Faktura 6261001"); loading a template clears it.
    void setTitle(const QString& title) { title_ = title; }
    // An export of the data the preview offers besides the spreadsheets; loading a template
    // clears them.
    void addExport(DataExport format) { exports_ << std::move(format); }
    // The template, data and title the preview exports from.
    ReportSource source() const;

    // Designer on "/ES", else prepare (the engine's error propagates, naming the template)
    // and preview.
    void show();
    PreparedReport prepare() const;
    // The same on other paper; the loaded template stays as it is.
    PreparedReport prepare(const QPageLayout& paper) const;

    void setPreview(Preview preview) { preview_ = std::move(preview); }
    const Template& report() const { return template_; }
    // The file the template was read from (or would be saved to, when it was found nowhere).
    const QString& templatePath() const { return path_; }

private:
    PreparedReport prepareNamed(const Template& report) const;

    QWidget* parent_;
    bool designMode_;
    QString path_;
    QString savePath_;
    QString title_;
    QList<DataExport> exports_;
    Template template_;
    std::shared_ptr<const DataSource> data_ = std::make_shared<MemoryData>();
    Preview preview_;
};

// Whether the arguments ask for the designer: exactly "/ES" as the first one.
bool designerRequested(const QStringList& arguments);

} // namespace dorvik::reporting
