#include "data/SqlCondition.h"

#include "data/Database.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

QList<qint64> ids(const Database &db, const QString &table, const SqlCondition &c)
{
    QList<qint64> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID FROM %1%2 ORDER BY ID").arg(table, c.where()), c.binds);
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

} // namespace

TEST(SqlCondition, CombinesTextAndValuesInOrder)
{
    const SqlCondition a = columnEquals(QStringLiteral("x"), 1);
    const SqlCondition b = columnEquals(QStringLiteral("y"), 2);
    struct Case {
        const char *name;
        SqlCondition got;
        QString sql;
        QVariantList binds;
    } cases[] = {
        {"and", a && b, QStringLiteral("((x=?)) AND ((y=?))"), {1, 2}},
        {"or", a || b, QStringLiteral("((x=?)) OR ((y=?))"), {1, 2}},
        {"and with empty", SqlCondition{} && b, QStringLiteral("(y=?)"), {2}},
        {"or with empty selects all", a || SqlCondition{}, QString(), {}},
        {"in", columnIn(QStringLiteral("id"), {3, 4}), QStringLiteral("id IN (?,?)"), {3, 4}},
        {"empty in selects nothing", columnIn(QStringLiteral("id"), {}), QStringLiteral("0"), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.sql, c.sql) << c.name;
        EXPECT_EQ(c.got.binds, c.binds) << c.name;
    }
    EXPECT_EQ(SqlCondition{}.where(), QString());
    EXPECT_EQ(a.where(), QStringLiteral(" WHERE (x=?)"));
}

// The subtree of a department is matched by a literal prefix: a code with
// LIKE's wildcards (or the escape character) does not reach its neighbours.
TEST(SqlCondition, DepartmentSubtreeMatchesThePrefixLiterally)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex) VALUES "
                           "(1,'a',0,0,1,'01'), (2,'b',1,1,1,'0101'), (3,'c',0,0,2,'02'), "
                           "(4,'d',0,0,3,'0_'), (5,'e',0,0,4,'0X'), (6,'f',0,0,5,'1%'), (7,'g',0,0,6,'1\\'), "
                           "(8,'h',0,0,7,'1\\1')"));
    struct Case {
        QString code;
        QList<qint64> expected;
    } cases[] = {
        {QStringLiteral("01"), {1, 2}},
        {QStringLiteral("0101"), {2}},
        {QStringLiteral("0_"), {4}},
        {QStringLiteral("1%"), {6}},
        {QStringLiteral("1\\"), {7, 8}},
        {QStringLiteral(""), {1, 2, 3, 4, 5, 6, 7, 8}},
        {QString(), {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(db, QStringLiteral("tb_dwTree"), departmentSubtree(QStringLiteral("ID"), c.code)), c.expected)
            << c.code.toStdString();
}
