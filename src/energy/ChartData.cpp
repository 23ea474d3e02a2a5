#include "energy/ChartData.h"

#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace qorvel::energy {

using data::NullToZero;
using data::RoundDecimals;

namespace {

QString departmentCode(const Database &db, qint64 id)
{
    return data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("ID"), QStringLiteral("dwIndex"), id);
}

QVariant optionalValue(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> readOptional(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// The condition of a time-chart series: period, department subtree and, for
// one energy type, the lines of that type (tables aliased a and b).
SqlCondition seriesCondition(const PeriodRange &range, const QString &code, const QString &energy)
{
    if (energy.isEmpty()) {
        SqlCondition c = range.condition();
        const SqlCondition subtree = departmentSubtree(QStringLiteral("dwid"), code);
        c.sql += QStringLiteral(" AND ") + subtree.sql;
        c.binds << subtree.binds;
        return c;
    }
    SqlCondition c = range.condition(QStringLiteral("b."));
    const SqlCondition subtree = departmentSubtree(QStringLiteral("b.dwid"), code);
    c.sql += QStringLiteral(" AND ") + subtree.sql + QStringLiteral(" AND (a.nylx=?)");
    c.binds << subtree.binds << energy;
    return c;
}

QString axisTitle(const Database &db, ChartMeasure measure, const QString &energy)
{
    switch (measure) {
    case ChartMeasure::StandardCoal: {
        if (energy.isEmpty())
            return QStringLiteral("能耗量（吨标准煤）");
        const QList<EnergyType> types = loadEnergyTypes(db);
        const EnergyType *type = findEnergyType(types, energy);
        if (!type)
            return QStringLiteral("能耗量");
        return QStringLiteral("能耗量（") + type->unit + QStringLiteral("）");
    }
    case ChartMeasure::Cost:
        return QStringLiteral("能耗量（万元）");
    case ChartMeasure::PerUnitOfProduct:
        return QStringLiteral("单位产品能耗");
    }
    return {};
}

std::optional<double> measureValue(ChartMeasure m, double coalOrQuantity, double cost, double output)
{
    switch (m) {
    case ChartMeasure::StandardCoal: return coalOrQuantity;
    case ChartMeasure::Cost: return cost;
    case ChartMeasure::PerUnitOfProduct:
        if (output == 0)
            return std::nullopt;
        return RoundDecimals(4, coalOrQuantity / output);
    }
    return std::nullopt;
}

} // namespace

QString chartLabel(const QString &timeDesc, bool shiftYear)
{
    QString t = timeDesc;
    if (shiftYear) {
        const QString year = t.left(4);
        bool ok = false;
        const int y = year.toInt(&ok);
        if (ok && !year.isEmpty())
            t.replace(year, QString::number(y + 1));
    }
    t.replace(QStringLiteral("年"), QStringLiteral("-"));
    t.remove(QStringLiteral("月"));
    return t;
}

QList<ChartRow> readChartTable(const Database &db)
{
    QList<ChartRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT s1, f1, f2, f3 FROM tb_chart ORDER BY id"));
    while (q.next())
        rows << ChartRow{q.value(0).toString(), readOptional(q.value(1)), readOptional(q.value(2)),
                         readOptional(q.value(3))};
    return rows;
}

ChartData buildStructureChart(const Database &db, const PeriodRange &range, qint64 departmentId,
                              ChartMeasure measure)
{
    ChartData chart;
    const QString name =
        data::LookupText(db, QStringLiteral("tb_dwTree"), QStringLiteral("ID"), QStringLiteral("Name"), departmentId);
    chart.title = range.text() + name + QStringLiteral("能源消费结构图");
    SqlCondition c = range.condition();
    const SqlCondition subtree = departmentSubtree(QStringLiteral("dwid"), departmentCode(db, departmentId));
    c.sql += QStringLiteral(" AND ") + subtree.sql;
    c.binds << subtree.binds;
    const QString value = measure == ChartMeasure::StandardCoal ? QStringLiteral("zbl") : QStringLiteral("nhfy");
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("DELETE FROM tb_chart"));
        db.exec(QStringLiteral("INSERT INTO tb_chart (s1, f1) SELECT s1, f1 FROM (SELECT nylx AS s1, sum(%1) AS f1 "
                               "FROM tb_nhtz WHERE djbid IN (SELECT id FROM tb_nhdjb WHERE %2) GROUP BY nylx) "
                               "ORDER BY f1 DESC")
                    .arg(value, c.sql),
                c.binds);
        tx.commit();
    }
    chart.rows = readChartTable(db);
    chart.series << ChartSeriesDef{1, QStringLiteral("本期能耗")};
    return chart;
}

ChartData buildTimeChart(const Database &db, const PeriodRange &range, qint64 departmentId,
                         const TimeChartOptions &o)
{
    ChartData chart;
    const QString code = departmentCode(db, departmentId);
    const bool withEnergy = !o.energy.isEmpty();
    chart.axisTitle = axisTitle(db, o.measure, o.energy);
    chart.title = range.text() + QStringLiteral("能源消耗图");

    ScopedTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tb_chart"));

    auto consumption = [&](const PeriodRange &r, int column) {
        const SqlCondition c = seriesCondition(r, code, o.energy);
        const QString sql =
            withEnergy
                ? QStringLiteral("SELECT b.timeDesc, sum(a.nhl), sum(a.nhfy), sum(b.zycpcl1) FROM tb_nhtz AS a "
                                 "LEFT OUTER JOIN tb_nhdjb AS b ON a.djbid = b.id WHERE %1 GROUP BY b.timeDesc "
                                 "ORDER BY b.timeDesc")
                : QStringLiteral("SELECT timeDesc, sum(znh), sum(zfy), sum(zycpcl1) FROM tb_nhdjb WHERE %1 "
                                 "GROUP BY timeDesc ORDER BY timeDesc");
        QSqlQuery q = db.exec(sql.arg(c.sql), c.binds);
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO tb_chart (s1, f1) VALUES (?, ?)"));
        QSqlQuery update = db.prepare(QStringLiteral("UPDATE tb_chart SET f2=? WHERE id=?"));
        while (q.next()) {
            const QString label = chartLabel(q.value(0).toString(), column == 2);
            const std::optional<double> v = measureValue(o.measure, NullToZero(q.value(1)), NullToZero(q.value(2)),
                                                         NullToZero(q.value(3)));
            if (column == 1) {
                Database::run(insert, {label, optionalValue(v)});
            } else {
                const QVariant id = db.scalar(QStringLiteral("SELECT id FROM tb_chart WHERE s1=? ORDER BY id LIMIT 1"),
                                              {label});
                if (id.isValid())
                    Database::run(update, {optionalValue(v), id});
            }
        }
    };

    if (o.current)
        consumption(range, 1);
    if (o.lastYear)
        consumption(range.yearEarlier(), 2);
    if (o.plan) {
        const SqlCondition c = seriesCondition(range, code, o.energy);
        const QString sql =
            withEnergy
                ? QStringLiteral("SELECT b.timedesc, sum(b.tgzl), sum(a.tnhfy), sum(a.tnhl) FROM tb_nhjhi AS a "
                                 "LEFT OUTER JOIN tb_nhjh AS b ON a.jhid = b.id WHERE %1 GROUP BY b.timedesc "
                                 "ORDER BY b.timedesc")
                : QStringLiteral("SELECT timedesc, sum(tgzl), sum(tnhfy), sum(tnhl) FROM tb_nhjh WHERE %1 "
                                 "GROUP BY timedesc ORDER BY timedesc");
        QSqlQuery q = db.exec(sql.arg(c.sql), c.binds);
        QSqlQuery update = db.prepare(QStringLiteral("UPDATE tb_chart SET f3=? WHERE id=?"));
        while (q.next()) {
            const QString label = chartLabel(q.value(0).toString(), false);
            const double output = NullToZero(q.value(1)), cost = NullToZero(q.value(2)),
                         quantity = NullToZero(q.value(3));
            const std::optional<double> v = measureValue(o.measure, quantity, cost, output);
            const QVariant id =
                db.scalar(QStringLiteral("SELECT id FROM tb_chart WHERE s1=? ORDER BY id LIMIT 1"), {label});
            if (id.isValid())
                Database::run(update, {optionalValue(v), id});
        }
    }
    tx.commit();

    chart.rows = readChartTable(db);
    if (o.current)
        chart.series << ChartSeriesDef{1, QStringLiteral("本期能耗")};
    if (o.lastYear)
        chart.series << ChartSeriesDef{2, QStringLiteral("上年同期")};
    if (o.plan)
        chart.series << ChartSeriesDef{3, QStringLiteral("本期计划")};
    return chart;
}

} // namespace qorvel::energy
