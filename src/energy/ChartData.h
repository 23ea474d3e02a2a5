#pragma once

#include "energy/Period.h"

#include <QList>
#include <QString>
#include <optional>

namespace qorvel {
class Database;
}

namespace qorvel::energy {

// What the charts measure.
enum class ChartMeasure { StandardCoal = 1, Cost = 2, PerUnitOfProduct = 3 };

// One row of the scratch table tb_chart: a label and up to three values.
struct ChartRow {
    QString label;                 // s1
    std::optional<double> f1, f2, f3;
};

// A series of a chart: which value column it shows and its title.
struct ChartSeriesDef {
    int column = 1; // 1 = f1, 2 = f2, 3 = f3
    QString title;
};

struct ChartData {
    QString title;
    QString axisTitle;              // left axis (time chart)
    QList<ChartRow> rows;           // in tb_chart order
    QList<ChartSeriesDef> series;
};

// "能源消费结构图": one slice per energy name of the department subtree in the
// range, largest first; standard coal, or cost for either other measure.
// Refills tb_chart and returns what it holds.
ChartData buildStructureChart(const Database &db, const PeriodRange &range, qint64 departmentId,
                              ChartMeasure measure);

struct TimeChartOptions {
    ChartMeasure measure = ChartMeasure::StandardCoal;
    bool current = true;   // "本期"
    bool lastYear = true;  // "上年同期"
    bool plan = true;      // "本期计划"
    QString energy;        // empty: all energy types ("所有能源")
};

// "能源消费时间图": one category per month of the range that has
// registrations, with this period, the same months a year earlier (labelled
// with this period's months) and the monthly plans. Refills tb_chart.
ChartData buildTimeChart(const Database &db, const PeriodRange &range, qint64 departmentId,
                         const TimeChartOptions &options);

// "2009年03月" -> "2009-03"; with shiftYear the year is first increased by one.
QString chartLabel(const QString &timeDesc, bool shiftYear);

// Reads tb_chart in order.
QList<ChartRow> readChartTable(const Database &db);

} // namespace qorvel::energy
