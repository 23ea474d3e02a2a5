#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace qorvel::office {

// One value to place in a template: row and column from 1.
struct TemplateCell {
    int row = 0;
    int column = 0;
    QVariant value; // a number type is written as a number in a workbook; anything else as its text
};

// Fills cells of the first worksheet of an .xlsx template and writes the
// result to outFile. Each cell keeps its style; numbers are written as
// numbers, other values as text; a formula in a filled cell is replaced.
// False with a message (and no file) when the template is not a readable
// workbook or the file cannot be written.
bool fillXlsxTemplate(const QByteArray &templateBytes, const QList<TemplateCell> &cells, const QString &outFile,
                      QString *error = nullptr);

// Fills cells of the first table of a .docx template: row `row`, and the
// row's `column`-th cell as Word counts them. The cell's text is replaced,
// keeping its paragraph and the first run's formatting. A placement outside
// the table stops with a message naming it, and no file is written.
bool fillDocxTemplate(const QByteArray &templateBytes, const QList<TemplateCell> &cells, const QString &outFile,
                      QString *error = nullptr);

} // namespace qorvel::office
