#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qorvel::test {

// The first worksheet of an .xlsx file as read back by tests: numbers come
// back as double, texts (shared or inline strings) as QString.
struct XlsxSheet {
    QMap<QPair<int, int>, QVariant> cells; // (row, column), both 0-based
    QStringList merges;                    // merged ranges as written ("A1:C1")
    QMap<int, double> widths;              // column (0-based) -> width
    QMap<QPair<int, int>, QString> formats; // number format code of a cell, when it has one
    int rows = 0;                          // 1 + the last row that holds a cell
    int columns = 0;

    QVariant cell(int row, int column) const { return cells.value({row, column}); }
    QString text(int row, int column) const { return cell(row, column).toString(); }
    // The values of one row, from column 0 to columns-1 (invalid for blanks).
    QVariantList row(int r) const;
};

// Reads the first worksheet; false with a message in *error when the file is
// not a readable workbook.
bool readXlsx(const QString &file, XlsxSheet *sheet, QString *error = nullptr);

// "B3" -> (2, 1).
QPair<int, int> cellRef(const QString &ref);

} // namespace qorvel::test
