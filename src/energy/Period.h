#pragma once

#include "data/SqlCondition.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace qorvel {
class Database;
}

namespace qorvel::energy {

// How a statistics range was chosen in the range dialogs.
enum class PeriodMode { Month = 0, Quarter = 1, Year = 2, Custom = 3 };

// A range of months used by the statistics tables and the charts: start year
// and month, end year and month. A year range keeps its months at 0.
struct PeriodRange {
    PeriodMode mode = PeriodMode::Year;
    int ys = 0, ms = 0, ye = 0, me = 0;

    static PeriodRange month(int year, int month);
    static PeriodRange quarter(int year, int quarter);
    static PeriodRange year(int year);
    static PeriodRange custom(int fromYear, int fromMonth, int toYear, int toMonth);

    // The same months one year earlier (both years minus one).
    PeriodRange yearEarlier() const;

    // The condition on the columns timey/timem (optionally qualified by a
    // table alias such as "b."), without a leading WHERE.
    SqlCondition condition(const QString &alias = QString()) const;

    // The text of the range for titles: "2009年3月", "2009年3季度", "2009年",
    // "2009年11月~2010年2月" (months are not padded).
    QString text() const;

    // Whether a registration of year y, month m falls in the range.
    bool contains(int y, int m) const;

    bool operator==(const PeriodRange &) const = default;
};

// What the range dialogs preset: the largest registered year and the largest
// registered month of any year; 0 for an empty ledger.
struct RangeDefaults {
    int year = 0;
    int month = 0;
};
RangeDefaults rangeDefaults(const Database &db);

// A year of the "按时间" branch of a page tree, with its months (empty when
// the rows have none, as annual plans).
struct PeriodYear {
    int year = 0;
    QList<int> months;
    bool operator==(const PeriodYear &) const = default;
};

// The years, and with months the months of each year, of the rows of a table
// (columns timey, timem) that match the condition, ascending.
QList<PeriodYear> periodYears(const Database &db, const QString &table, const SqlCondition &condition,
                              bool withMonths);

} // namespace qorvel::energy
