/*
 * Implements the prompt and file-dialog seams with real Qt message boxes and dialogs. Each is
 * parented to whichever window is active at the moment of the call. toQtFilter converts
 * pipe-separated filters before any dialog receives them.
 */
#include "shell/QtSeams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace qorvel {

void QtPrompter::inform(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), kPromptCaption, text, QMessageBox::Ok);
}

bool QtPrompter::confirm(const QString &text)
{
    // Returns true only for Ok. Cancel, or any other way of closing the box, gives false.
    return QMessageBox::question(QApplication::activeWindow(), kPromptCaption, text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

QString toQtFilter(const QString &filter)
{
    // A filter without a pipe is taken to be Qt-style already.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs: description, then patterns. A trailing odd part is dropped.
    // "备份文件|*.nydb" becomes "备份文件 (*.nydb)", semicolons between patterns become the spaces Qt
    // expects, and several pairs are joined with ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

QString QtFileDialogs::openFileName(const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(), toQtFilter(filter));
}

QString QtFileDialogs::saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix,
                                    const QString &suggested)
{
    QFileDialog dlg(QApplication::activeWindow(), caption, QString(), toQtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the user types a name without one.
    dlg.setDefaultSuffix(defaultSuffix);
    if (!suggested.isEmpty())
        dlg.selectFile(suggested);
    // A cancelled dialog yields an empty string, which callers treat as "nothing chosen".
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString QtFileDialogs::existingDirectory(const QString &caption)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption);
}

bool QtFileDialogs::openWithAssociatedProgram(const QString &file)
{
    // The path is made absolute, so the file URL does not depend on the working folder. The result
    // tells whether the desktop could open the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

} // namespace qorvel
