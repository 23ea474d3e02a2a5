#include "energy/Period.h"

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

} // namespace qorvel::energy
