#pragma once

#include "data/SqlCondition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace qorvel {
class Database;
class Progress;
}
namespace qorvel::office {
class FormGrid;
}

namespace qorvel::equipment {

// The nine dimensions of the two-dimensional equipment statistics, by their
// position in the lists of "统计方式".
enum StatDimension {
    DimType = 0,        // "设备类型"  dictionary, sblb
    DimMark = 1,        // "设备标识"  dictionary, bits of sblbM
    DimCost = 2,        // "资产原值"  ranges "ZCJZ" on zcyz
    DimNet = 3,         // "资产净值"  ranges "ZCJZ" on zj_jz
    DimBought = 4,      // "购置时间"  periods "GZSJ" on gmsj
    DimPower = 5,       // "总功率"    ranges "SBGL" on scgl
    DimState = 6,       // "使用状况"  dictionary, sbzt
    DimRepairLevel = 7, // "维修级别"  dictionary, tb_wx.wxjb
    DimRepairDate = 8,  // "送修时间"  periods "WXSJ" on tb_wx.sxsj
};
inline constexpr int StatDimensionCount = 9;
const QStringList &statDimensionNames();
// Dimensions whose conditions are on the maintenance records (tb_wx).
bool isMaintenanceDimension(int dimension);

// One row of a numeric range group ("ZCJZ", "SBGL") of tb_TJCS.
struct NumericRange {
    QString op1, value1, op2, value2; // TJP1, TJV1, TJP2, TJV2
};
// One row of a period group ("GZSJ", "WXSJ"): the kind (-1 none, 0..13) and
// the dates of kinds 0 to 2 (ISO text).
struct PeriodRange {
    int kind = -1;     // THVI1
    QString from, to;  // TJV1, TJV2
};

// The operators a numeric range may use: ">", ">=", "=", "<", "<=".
const QStringList &rangeOperators();
// The fourteen period kinds as the range dialog lists them ("早于...", ...).
const QStringList &periodKindEntries();

// Caption and condition of a range row. A part whose operator is not one of
// rangeOperators() or whose amount is not a number counts as absent.
QString rangeCaption(const NumericRange &r);
SqlCondition rangeCondition(const QString &field, const NumericRange &r);
// Caption and condition of a period on a date field, as of today. "本月"
// spans the whole current month.
QString periodCaption(const PeriodRange &p);
SqlCondition periodCondition(const QString &field, const PeriodRange &p, QDate today);

// The rows of a range group in ord order.
QList<NumericRange> loadNumericRanges(const Database &db, const QString &group);
QList<PeriodRange> loadPeriodRanges(const Database &db, const QString &group);
// Checks the rows as the range dialog would store them: returns an empty text
// when they are sound, otherwise a message naming the first wrong row.
QString checkNumericRanges(const QList<NumericRange> &rows);
QString checkPeriodRanges(const QList<PeriodRange> &rows);
// Stores exactly eight rows (ord 1..8) of a group, editing or adding rows,
// in one transaction. Missing rows are stored empty. Throws DbError.
void saveNumericRanges(const Database &db, const QString &group, const QList<NumericRange> &rows);
void savePeriodRanges(const Database &db, const QString &group, const QList<PeriodRange> &rows);
// Several groups stored together, in one transaction: either every group is
// stored or none (the statistics settings dialog saves its four tabs so).
// Throws DbError.
struct StatRangeGroups {
    QList<std::pair<QString, QList<NumericRange>>> numeric;
    QList<std::pair<QString, QList<PeriodRange>>> periods;
};
void saveStatRangeGroups(const Database &db, const StatRangeGroups &groups);

// The condition of a category on its dimension's field, in a form the
// grouped count can also test in the program on a stored value. The SQL
// condition is made from it (statTestCondition), so both select the same rows.
struct StatTest {
    enum Kind {
        Always,  // no condition
        Never,   // selects nothing (a period whose dates cannot be read)
        Compare, // every part holds: field <op> operand
        OneOf,   // the field is one of the integers
    };
    struct Part {
        QString op;       // one of rangeOperators()
        QVariant operand; // a number (double) or a text
    };
    Kind kind = Always;
    QList<Part> parts;
    QList<qint64> values;
};
SqlCondition statTestCondition(const QString &field, const StatTest &test);

// A category of an axis: its caption and the condition it sets (on tb_sb, or
// on tb_wx for a maintenance dimension; empty: no condition), also as a test.
struct StatCategory {
    QString caption;
    SqlCondition condition;
    StatTest test;
};
// The categories of a dimension laid out as columns (asRows false) or rows:
// a numeric range without any condition gives a blank column but no row.
QList<StatCategory> statCategories(const Database &db, int dimension, bool asRows, QDate today);

// The cross table: column categories from the main dimension, row categories
// from the secondary one, and counts including the totals. Cell (i, j) is
// counted for i in 1..rows.size()+1 and j in 1..columns.size()+1, the last
// row and column being "合计".
struct StatGrid {
    int mainDimension = -1;
    int secondaryDimension = -1;
    QList<StatCategory> columns;
    QList<StatCategory> rows;
    QList<QList<qint64>> counts; // [i-1][j-1]

    bool isEmpty() const { return mainDimension < 0; }
    int rowCount() const { return int(rows.size()) + 1; }    // with the total row
    int columnCount() const { return int(columns.size()) + 1; } // with the total column
    qint64 count(int i, int j) const;
};

StatGrid buildStatGrid(const Database &db, int mainDimension, int secondaryDimension, QDate today);
// The condition on tb_sb of cell (i, j), i, j from 1; the totals have none on
// their own axis. A maintenance condition becomes "id IN (SELECT sbid FROM
// tb_wx WHERE ...)"; with both dimensions on maintenance records one record
// must meet both conditions at once.
SqlCondition cellCondition(const StatGrid &grid, int i, int j);

// Counts every cell over the equipment of the filter in one pass over the
// equipment (and one over the maintenance records when a dimension is on
// them), testing the categories in the program.
void countStatGrid(const Database &db, StatGrid &grid, const SqlCondition &filter);
// The same by one count statement per cell (for comparison and measurement).
void countStatGridPerCell(const Database &db, StatGrid &grid, const SqlCondition &filter,
                          Progress *progress = nullptr);

// The grid as shown: row 0 an empty cell, the column captions and "合计";
// then each row caption with its counts and the "合计" row; 0 is empty.
QList<QStringList> statGridText(const StatGrid &grid);
// The same as a printed sheet: a title line above the grid when a title is
// given, every grid cell bordered, captions bold, counts right-aligned, the
// count columns 80 pixels wide. Without a title it is also what the command
// line writes as CSV.
office::FormGrid statGridForm(const StatGrid &grid, const QString &title = QString());

} // namespace qorvel::equipment
