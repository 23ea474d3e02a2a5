#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace qorvel {

// A piece of SQL with its positional (?) values: the one way every list,
// filter and range hands a condition to a statement. The text never holds a
// value; values travel in binds, in the order of the ? marks. An empty
// condition selects every row.
struct SqlCondition {
    QString sql;        // without a leading WHERE
    QVariantList binds;

    bool isEmpty() const { return sql.isEmpty(); }
    // " WHERE <sql>", or "" for an empty condition.
    QString where() const;
};

// Both conditions ("(a) AND (b)"); an empty side drops out.
SqlCondition operator&&(const SqlCondition &a, const SqlCondition &b);
// Either condition ("(a) OR (b)"); an empty side selects everything, so the
// result is empty too.
SqlCondition operator||(const SqlCondition &a, const SqlCondition &b);

// "<column>=?" with the value bound.
SqlCondition columnEquals(const QString &column, const QVariant &value);

// "<column> IN (?,?,...)"; an empty list selects nothing ("0").
SqlCondition columnIn(const QString &column, const QList<qint64> &values);

// Escapes LIKE's wildcards (% and _) and the escape character itself with a
// backslash, for a pattern written with ESCAPE '\'.
QString escapeLike(const QString &text);

// The rows whose department (the id in <column>) lies in the subtree of the
// department with path code <code>: the department itself and everything
// below it, by path-code prefix ("dwIndex LIKE code%", the code matched
// literally). An empty code selects every department that has a path code.
SqlCondition departmentSubtree(const QString &column, const QString &code);

} // namespace qorvel
