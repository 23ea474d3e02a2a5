#include "data/LazyTableModel.h"

#include "data/Database.h"
#include "support/TestDb.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qorvel;

// Over any table: every column when none are named, the given order, and the
// appended rows joining the list's condition for sums.
TEST(LazyTableModel, ListsAnyTableByConditionAndOrder)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex) VALUES "
                           "(1,'c',0,0,3,'03'), (2,'a',0,0,1,'01'), (3,'b',0,0,2,'02'), (4,'d',1,1,1,'0301')"));
    LazyTableModel m(db, {.table = QStringLiteral("tb_dwTree"), .key = QStringLiteral("ID"),
                          .order = QStringLiteral("dwIndex, ID")});
    EXPECT_GE(m.fieldIndex(QStringLiteral("dwindex")), 0);
    EXPECT_EQ(m.columnCount(), db.handle().record(QStringLiteral("tb_dwTree")).count());
    m.setCondition(columnEquals(QStringLiteral("PID"), 0));
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.idAt(0), 2);
    EXPECT_EQ(m.value(2, QStringLiteral("NAME")).toString(), QStringLiteral("c"));
    EXPECT_EQ(m.headerData(m.fieldIndex(QStringLiteral("Name")), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Name"));

    m.appendIds({4, 2});
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.rowOfId(4), 3);
    const SqlCondition listed = m.listCondition();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_dwTree") + listed.where(), listed.binds).toInt(), 4);

    m.removeListRow(0);
    EXPECT_EQ(m.idAt(0), 3);
    // A row deleted behind the list's back shows empty, then leaves on refresh.
    db.exec(QStringLiteral("DELETE FROM tb_dwTree WHERE ID=3"));
    m.requery();
    ASSERT_EQ(m.rowCount(), 2);
    db.exec(QStringLiteral("DELETE FROM tb_dwTree WHERE ID=2"));
    EXPECT_FALSE(m.value(0, QStringLiteral("Name")).isValid());
    m.refreshRow(0);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.idAt(0), 1);
}
