#pragma once

#include "data/SqlCondition.h"

#include <QString>
#include <QVariantList>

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

} // namespace qorvel::energy
