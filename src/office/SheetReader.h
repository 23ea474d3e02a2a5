#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qorvel::office {

// Worksheets read as the texts a user sees in the cells: numbers as the
// shortest plain decimal (no exponent, no trailing zeros), dates as
// "yyyy-MM-dd" (with " HH:mm:ss" when the value has a time of day), times as
// "HH:mm:ss", booleans as "TRUE"/"FALSE", formulas as their cached values.
// Reads .xlsx (zip + XML), .xls (FreeXL) and .csv (UTF-8 with or without
// byte-order mark, else GBK; comma, semicolon or tab).
//
// Every file is treated as hostile: sizes are bounded, and a damaged file is
// an error with a message, never a crash.

// One worksheet. Rows and columns count from 0 (row 0 is worksheet row 1,
// column 0 is column "A").
struct SheetData {
    QString name;
    int rows = 0;     // one past the last row holding a cell
    int columns = 0;  // one past the last column holding a cell
    // Cells whose formula has no value the reader could take (.xls).
    QSet<qint64> formulaWithoutValue;

    QString cell(int row, int column) const { return cells_.value(key(row, column)); }
    void setCell(int row, int column, const QString &text);
    bool formulaMissing(int row, int column) const { return formulaWithoutValue.contains(key(row, column)); }
    static qint64 key(int row, int column) { return qint64(row) * kMaxColumns + column; }

    static constexpr int kMaxColumns = 16384;   // "XFD"
    static constexpr int kMaxRows = 1048576;

private:
    QHash<qint64, QString> cells_;
};

class WorkbookReader {
public:
    enum class Format { Unknown, Xlsx, Xls, Csv };

    // Opens the file; the format comes from its first bytes (zip, OLE
    // compound file) and otherwise from the extension (.csv, .txt). False
    // with a message when it is no workbook or is damaged or encrypted.
    // FreeXL yields no value for formula cells of a .xls: when LibreOffice
    // is installed, a .xls is converted to .xlsx first and that is read.
    bool open(const QString &file, QString *error = nullptr);
    Format format() const { return format_; }
    QStringList sheetNames() const { return names_; }

    // Reads one worksheet (index from 0).
    bool readSheet(int index, SheetData *sheet, QString *error = nullptr) const;
    // The index of a sheet given as a number from 1 or a name; -1 if none.
    int sheetIndex(const QString &numberOrName) const;

    // True when a .xls was read through LibreOffice's conversion.
    bool converted() const { return converted_ != nullptr; }

private:
    // Forgets the workbook read before.
    void reset(const QString &file, Format format);
    bool convertXls(const QString &file);

    std::shared_ptr<QTemporaryDir> converted_;
    QString file_;
    Format format_ = Format::Unknown;
    QStringList names_;
    // .xlsx: part names of the sheets, date system, styles, shared strings.
    QStringList parts_;
    bool date1904_ = false;
    QList<int> dateStyles_;  // per cellXfs index: 0 number, 1 date, 2 date-time, 3 time
    QStringList shared_;
};

// "A" for 0, "Z" for 25, "AA" for 26; the inverse returns -1 for a text that
// is no column name.
QString columnName(int column);
int columnNumber(const QString &letters);

// An Excel serial day number as text (kind: 1 date, 2 date and time, 3 time;
// a date-time whose time is midnight shows as the date).
QString serialText(double serial, bool date1904, int kind);

// Whether a number format shows a date or time: 0 number, 1 date, 2 date and
// time, 3 time. Built-in ids and custom format codes.
int dateKindOfFormat(int numFmtId, const QString &code);

// Splits CSV text (RFC 4180 quotes; the delimiter chosen from comma,
// semicolon and tab by the first line) into rows of fields.
QList<QStringList> parseCsv(const QString &text);
// Decodes CSV bytes: UTF-8 (byte-order mark or valid UTF-8), else GBK.
QString decodeText(const QByteArray &bytes);

} // namespace qorvel::office
