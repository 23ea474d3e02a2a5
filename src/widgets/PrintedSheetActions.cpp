#include "widgets/PrintedSheetActions.h"

#include "app/Seams.h"
#include "app/SeamsErrors.h"
#include "office/FormXlsx.h"
#include "widgets/FormGridView.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

#include <functional>

namespace qorvel::widgets {

namespace {

bool haveRows(const office::FormGrid &sheet, const QString &emptyMessage)
{
    // Row 0 is the sheet's hidden fixed row.
    if (sheet.rowCount() > 1)
        return true;
    Prompter::current().inform(emptyMessage);
    return false;
}

const QString kPdfCaption = QStringLiteral("输出PDF");
const QString kPdfFilter = QStringLiteral("PDF文件 (*.pdf)");

// The file a sheet is written to, named after its title; empty when the
// sheet has no rows or the user cancels.
QString sheetOutputFile(const office::FormGrid &sheet, const QString &emptyMessage, const QString &caption,
                        const QString &filter, const QString &suffix)
{
    if (!haveRows(sheet, emptyMessage))
        return QString();
    return FileDialogs::current().saveFileName(caption, filter, suffix,
                                               sheetFileName(sheet.title, QStringLiteral("报表"), suffix));
}

// After an output: the failure is shown, or the file opened with the
// user's program.
bool finishOutput(bool written, const QString &file, const QString &error)
{
    if (!written) {
        Prompter::current().inform(error);
        return false;
    }
    FileDialogs::current().openWithAssociatedProgram(file);
    return true;
}

QPageLayout::Orientation orientationOf(const office::FormGrid &sheet)
{
    return sheet.columnCount() > 10 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout htmlPageLayout(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void printHtmlOn(const QString &html, QPagedPaintDevice *device)
{
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(device);
}

// The print preview of both kinds of document; addActions may add buttons
// to the preview's tool bar.
void runPreview(QPrinter &printer, QWidget *parent, const QString &objectName, const QString &title,
                const std::function<void(QPrinter *)> &paint,
                const std::function<void(QPrintPreviewDialog &, QToolBar *)> &addActions = {})
{
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(objectName);
    dlg.setWindowTitle(title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, paint);
    if (addActions)
        if (auto *bar = dlg.findChild<QToolBar *>())
            addActions(dlg, bar);
    dlg.exec();
}

} // namespace

QString sheetFileName(const QString &title, const QString &fallback, const QString &suffix)
{
    QString name = title.trimmed();
    for (QChar &ch : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 32)
            ch = QLatin1Char('_');
    return (name.isEmpty() ? fallback : name) + QLatin1Char('.') + suffix;
}

bool exportSheetXlsx(const office::FormGrid &sheet, const QString &emptyMessage)
{
    const QString file = sheetOutputFile(sheet, emptyMessage, QStringLiteral("输出Excel"),
                                         QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    QString error;
    const bool written = office::writeFormXlsx(sheet, file, &error);
    return finishOutput(written, file, error);
}

void previewSheet(const office::FormGrid &sheet, const QString &emptyMessage, QWidget *parent)
{
    if (!haveRows(sheet, emptyMessage))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientationOf(sheet));
    runPreview(printer, parent, QStringLiteral("previewForm"),
               sheet.title.isEmpty() ? QStringLiteral("打印预览") : sheet.title,
               [&sheet](QPrinter *p) { printForm(sheet, p); });
}

bool exportSheetPdf(const office::FormGrid &sheet, const QString &emptyMessage)
{
    const QString file = sheetOutputFile(sheet, emptyMessage, kPdfCaption, kPdfFilter, QStringLiteral("pdf"));
    if (file.isEmpty())
        return false;
    // The user agreed to replace the file; a file still there afterwards
    // could hide a failed write.
    QFile::remove(file);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientationOf(sheet));
    printer.setDocName(sheet.title);
    printForm(sheet, &printer);
    // QPrinter reports nothing; a file that is not there was not written.
    const bool written = QFileInfo(file).exists() && QFileInfo(file).size() > 0;
    return finishOutput(written, file, QStringLiteral("无法写入文件：%1").arg(file));
}

void printHtml(const QString &html, QPrinter *printer) { printHtmlOn(html, printer); }

bool writeHtmlPdf(const QString &html, bool landscape, const QString &file, QString *error)
{
    // Written beside the target first, so that a failure leaves no half file.
    const QString part = file + QStringLiteral(".part");
    {
        QPdfWriter writer(part);
        writer.setPageLayout(htmlPageLayout(landscape));
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Qorvel"));
        printHtmlOn(html, &writer);
    }
    QFile::remove(file);
    if (!QFileInfo(part).isFile() || QFileInfo(part).size() == 0 || !QFile::rename(part, file)) {
        QFile::remove(part);
        setError(error, QStringLiteral("无法写入文件：%1").arg(file));
        return false;
    }
    return true;
}

void previewHtml(QWidget *parent, const QString &title, const QString &html, bool landscape,
                 const QString &suggestedPdfName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(htmlPageLayout(landscape));
    printer.setDocName(title);
    runPreview(
        printer, parent, QStringLiteral("TPrintPreview"), title, [&html](QPrinter *p) { printHtml(html, p); },
        [&](QPrintPreviewDialog &dlg, QToolBar *bar) {
            QAction *pdf = bar->addAction(QStringLiteral("输出PDF"));
            pdf->setObjectName(QStringLiteral("actPreviewPdf"));
            QObject::connect(pdf, &QAction::triggered, &dlg, [&] {
                const QString file = FileDialogs::current().saveFileName(kPdfCaption, kPdfFilter,
                                                                         QStringLiteral("pdf"), suggestedPdfName);
                if (file.isEmpty())
                    return;
                QString error;
                const bool written = writeHtmlPdf(html, landscape, file, &error);
                finishOutput(written, file, error);
            });
        });
}

} // namespace qorvel::widgets
