#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace qorvel::office {

// A caption spanning several adjacent columns in a row above the column
// captions ("上年实际" over the last year's columns of a plan grid).
struct XlsxBand {
    QString caption;
    int firstColumn = 0; // 0-based, inclusive
    int lastColumn = 0;  // 0-based, inclusive
};

// One table to write as the first worksheet of a new workbook.
//
// Cells: a QVariant holding a number (int, double, ...) is written as a
// number; any other non-null value as text; a null or empty value leaves the
// cell blank. NaN and infinities are left blank as well.
struct XlsxTable {
    QString sheetName;              // default "Sheet1"; cut to the 31 characters Excel allows
    QStringList captions;           // one per column; written in bold on the first row (below the bands)
    QList<QVariantList> rows;       // the body, one list per row
    QList<XlsxBand> bands;          // optional row of merged captions above the column captions
    QVariantList footer;            // optional last row (sums), written in bold; empty = none
    QStringList numberFormats;      // optional Excel number format per column ("0.00"); empty = General
    QStringList footerFormats;      // optional number format per footer cell; empty = that column's format
    QList<double> widths;           // optional width per column in character units; <= 0 = fit to content
};

// Writes the table to file (.xlsx, replaced when it exists). Returns true on
// success; otherwise false with a message naming the file in *error.
bool writeXlsx(const QString &file, const XlsxTable &table, QString *error = nullptr);

// Width in Excel character units that fits the text: CJK and other wide
// characters count two, the rest one; at least 4 and at most 80, plus padding.
double fitWidth(const QString &text);

} // namespace qorvel::office
