#include "data/SqlCondition.h"

#include <QStringList>

namespace qorvel {

QString SqlCondition::where() const
{
    return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql;
}

SqlCondition operator&&(const SqlCondition &a, const SqlCondition &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {QStringLiteral("(%1) AND (%2)").arg(a.sql, b.sql), a.binds + b.binds};
}

SqlCondition operator||(const SqlCondition &a, const SqlCondition &b)
{
    if (a.isEmpty() || b.isEmpty())
        return {};
    return {QStringLiteral("(%1) OR (%2)").arg(a.sql, b.sql), a.binds + b.binds};
}

SqlCondition columnEquals(const QString &column, const QVariant &value)
{
    return {QStringLiteral("(%1=?)").arg(column), {value}};
}

SqlCondition columnIn(const QString &column, const QList<qint64> &values)
{
    if (values.isEmpty())
        return {QStringLiteral("0"), {}};
    QStringList marks;
    QVariantList binds;
    for (qint64 v : values) {
        marks << QStringLiteral("?");
        binds << v;
    }
    return {QStringLiteral("%1 IN (%2)").arg(column, marks.join(QLatin1Char(','))), binds};
}

QString escapeLike(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return s;
}

SqlCondition departmentSubtree(const QString &column, const QString &code)
{
    // Bound as text even when empty: a NULL prefix would select nothing.
    return {QStringLiteral("(%1 IN (SELECT ID FROM tb_dwTree WHERE dwIndex LIKE ? || '%' ESCAPE '\\'))").arg(column),
            {escapeLike(code.isNull() ? QStringLiteral("") : code)}};
}

} // namespace qorvel
