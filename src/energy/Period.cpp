#include "energy/Period.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace qorvel::energy {

PeriodRange PeriodRange::month(int year, int month)
{
    return {PeriodMode::Month, year, month, year, month};
}

PeriodRange PeriodRange::quarter(int year, int quarter)
{
    return {PeriodMode::Quarter, year, quarter * 3 - 2, year, quarter * 3};
}

PeriodRange PeriodRange::year(int year)
{
    return {PeriodMode::Year, year, 0, year, 0};
}

PeriodRange PeriodRange::custom(int fromYear, int fromMonth, int toYear, int toMonth)
{
    return {PeriodMode::Custom, fromYear, fromMonth, toYear, toMonth};
}

PeriodRange PeriodRange::yearEarlier() const
{
    PeriodRange r = *this;
    r.ys -= 1;
    r.ye -= 1;
    return r;
}

SqlCondition PeriodRange::condition(const QString &alias) const
{
    const QString y = alias + QStringLiteral("timey");
    const QString m = alias + QStringLiteral("timem");
    switch (mode) {
    case PeriodMode::Month:
        return {QStringLiteral("(%1=?) AND (%2=?)").arg(y, m), {ys, ms}};
    case PeriodMode::Quarter:
        return {QStringLiteral("(%1=?) AND (%2>=?) AND (%2<=?)").arg(y, m), {ys, ms, me}};
    case PeriodMode::Year:
        return {QStringLiteral("(%1=?)").arg(y), {ys}};
    case PeriodMode::Custom:
        // By month number yyyymm (timey*100+timem), which orders months as
        // year and month do (an annual plan's month 0 included) and which the
        // registrations index (ix_nhdjb_month): one index range, also across
        // a year boundary.
        return {QStringLiteral("(%1*100+%2 BETWEEN ? AND ?)").arg(y, m), {ys * 100 + ms, ye * 100 + me}};
    }
    return {};
}

QString PeriodRange::text() const
{
    switch (mode) {
    case PeriodMode::Month:
        return QStringLiteral("%1年%2月").arg(ys).arg(ms);
    case PeriodMode::Quarter:
        return QStringLiteral("%1年%2季度").arg(ys).arg(me / 3);
    case PeriodMode::Year:
        return QStringLiteral("%1年").arg(ys);
    case PeriodMode::Custom:
        return QStringLiteral("%1年%2月~%3年%4月").arg(ys).arg(ms).arg(ye).arg(me);
    }
    return {};
}

bool PeriodRange::contains(int y, int m) const
{
    switch (mode) {
    case PeriodMode::Month:
        return y == ys && m == ms;
    case PeriodMode::Quarter:
        return y == ys && m >= ms && m <= me;
    case PeriodMode::Year:
        return y == ys;
    case PeriodMode::Custom:
        return (y > ys || (y == ys && m >= ms)) && (y < ye || (y == ye && m <= me));
    }
    return false;
}

RangeDefaults rangeDefaults(const Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT max(timey), max(timem) FROM tb_nhdjb"));
    RangeDefaults d;
    if (q.next()) {
        d.year = q.value(0).toInt();
        d.month = q.value(1).toInt();
    }
    return d;
}

QList<PeriodYear> periodYears(const Database &db, const QString &table, const SqlCondition &condition,
                              bool withMonths)
{
    QList<PeriodYear> years;
    const QString group = withMonths ? QStringLiteral("timey, timem") : QStringLiteral("timey");
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1 FROM %2%3 GROUP BY %1 ORDER BY %1").arg(group, table, condition.where()),
        condition.binds);
    while (q.next()) {
        const int y = q.value(0).toInt();
        if (years.isEmpty() || years.last().year != y)
            years << PeriodYear{y, {}};
        if (withMonths && !years.last().months.contains(q.value(1).toInt()))
            years.last().months << q.value(1).toInt();
    }
    return years;
}

} // namespace qorvel::energy
