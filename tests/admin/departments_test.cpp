#include "admin/Departments.h"
#include "data/DataRoutines.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;

namespace {

Department row(Database &db, qint64 id)
{
    auto d = findDepartment(db, id);
    EXPECT_TRUE(d.has_value()) << "department " << id;
    return d.value_or(Department{});
}

qint64 add(Database &db, const DepartmentPlace &place, const QString &name)
{
    return addDepartment(db, place, {name, QString(), QString()});
}

int subtreeSize(Database &db, const QString &code)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM tb_dwTree WHERE dwIndex LIKE ? || '%'"), {code}).toInt();
}

} // namespace

struct CodeCase {
    const char *parent;
    int order;
    const char *code;
};

class PathCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PathCodeTest, AppendsTwoDigitsBelowTenAndPlainDecimalAbove)
{
    const CodeCase c = GetParam();
    DepartmentPlace p;
    p.parentCode = QString::fromUtf8(c.parent);
    p.order = c.order;
    EXPECT_EQ(p.code(), QString::fromUtf8(c.code));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathCodeTest,
                         ::testing::Values(CodeCase{"", 1, "01"}, CodeCase{"", 2, "02"}, CodeCase{"01", 1, "0101"},
                                           CodeCase{"01", 9, "0109"}, CodeCase{"01", 10, "0110"},
                                           CodeCase{"0103", 12, "010312"}, CodeCase{"01", 99, "0199"},
                                           CodeCase{"01", 100, "01100"}));

TEST(Departments, PlacesNumberNewRowsAfterTheLastSibling)
{
    test::TestDb t(false);
    Database &db = t.db();

    const DepartmentPlace first = topLevelPlace(db);
    EXPECT_EQ(first.order, 1);
    EXPECT_EQ(first.level, 0);
    const qint64 a = add(db, first, QStringLiteral("总厂"));
    const qint64 b = add(db, topLevelPlace(db), QStringLiteral("分厂"));
    const qint64 a1 = add(db, childPlace(db, a, row(db, a).index, 0), QStringLiteral("一车间"));

    EXPECT_EQ(row(db, a).index, QStringLiteral("01"));
    EXPECT_EQ(row(db, a).order, 1);
    EXPECT_EQ(row(db, b).index, QStringLiteral("02"));
    EXPECT_EQ(row(db, b).order, 2);
    const Department child = row(db, a1);
    EXPECT_EQ(child.index, QStringLiteral("0101"));
    EXPECT_EQ(child.pid, a);
    EXPECT_EQ(child.level, 1);
    EXPECT_EQ(child.order, 1);

    // A grandchild sits one level deeper under the child's code.
    const qint64 g = add(db, childPlace(db, a1, child.index, child.level), QStringLiteral("班组"));
    EXPECT_EQ(row(db, g).index, QStringLiteral("010101"));
    EXPECT_EQ(row(db, g).level, 2);
}

TEST(Departments, TenthAndHundredthChildGetWiderCodes)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = add(db, topLevelPlace(db), QStringLiteral("总厂"));
    QList<qint64> ids;
    for (int i = 1; i <= 100; ++i)
        ids << add(db, childPlace(db, top, QStringLiteral("01"), 0), QStringLiteral("车间%1").arg(i));
    EXPECT_EQ(row(db, ids.at(8)).index, QStringLiteral("0109"));
    EXPECT_EQ(row(db, ids.at(9)).index, QStringLiteral("0110"));
    EXPECT_EQ(row(db, ids.at(98)).index, QStringLiteral("0199"));
    EXPECT_EQ(row(db, ids.at(99)).index, QStringLiteral("01100"));
    EXPECT_EQ(row(db, ids.at(99)).order, 100);
}

TEST(Departments, MovingSwapsOrdersAndKeepsPathCodes)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = add(db, topLevelPlace(db), QStringLiteral("总厂"));
    const qint64 x = add(db, childPlace(db, top, QStringLiteral("01"), 0), QStringLiteral("甲"));
    const qint64 y = add(db, childPlace(db, top, QStringLiteral("01"), 0), QStringLiteral("乙"));
    const qint64 y1 = add(db, childPlace(db, y, QStringLiteral("0102"), 1), QStringLiteral("乙一"));

    swapDepartmentOrder(db, y, x); // "乙" up
    EXPECT_EQ(row(db, y).order, 1);
    EXPECT_EQ(row(db, x).order, 2);
    EXPECT_EQ(row(db, y).index, QStringLiteral("0102"));
    EXPECT_EQ(row(db, x).index, QStringLiteral("0101"));
    EXPECT_EQ(row(db, y1).index, QStringLiteral("010201"));
    // The tree order follows dwOrder; the subtree filter still finds the child.
    const QList<Department> all = loadDepartments(db);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.at(1).id, y);
    EXPECT_EQ(all.at(2).id, x);
    EXPECT_EQ(subtreeSize(db, row(db, y).index), 2);

    // A new sibling continues after the largest order, not after the count.
    swapDepartmentOrder(db, x, y); // back down
    EXPECT_EQ(row(db, x).order, 1);
    EXPECT_EQ(childPlace(db, top, QStringLiteral("01"), 0).order, 3);
}

TEST(Departments, DeleteRemovesOnlyThatRow)
{
    test::TestDb t(false);
    Database &db = t.db();
    const qint64 top = add(db, topLevelPlace(db), QStringLiteral("总厂"));
    const qint64 mid = add(db, childPlace(db, top, QStringLiteral("01"), 0), QStringLiteral("生产部"));
    const qint64 leaf = add(db, childPlace(db, mid, QStringLiteral("0101"), 1), QStringLiteral("车间"));
    db.exec(QStringLiteral("INSERT INTO tb_nhdjb (dwid, dwName, timey, timem) VALUES (?, '生产部', 2026, 1)"), {mid});

    deleteDepartment(db, mid);
    EXPECT_FALSE(findDepartment(db, mid).has_value());
    const Department child = row(db, leaf);
    EXPECT_EQ(child.pid, mid); // still points at the deleted parent
    EXPECT_EQ(child.index, QStringLiteral("010101"));
    EXPECT_TRUE(findDepartment(db, top).has_value());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhdjb WHERE dwid=?"), {mid}).toInt(), 1);
}

TEST(Departments, NamesAreStoredAsTypedAndBlankNamesIgnored)
{
    test::TestDb t(false);
    Database &db = t.db();
    const QStringList names = {QStringLiteral("O'Brien 车间"), QStringLiteral("a\\b\\"), QStringLiteral("\"引号\""),
                               QStringLiteral("炉子🔥"), QStringLiteral("x'); DELETE FROM tb_dwTree; --"),
                               QStringLiteral("%_")};
    for (const QString &name : names) {
        const qint64 id = addDepartment(db, topLevelPlace(db), {name, name + QStringLiteral("'"), QStringLiteral("吨\\")});
        ASSERT_GT(id, 0);
        const Department d = row(db, id);
        EXPECT_EQ(d.name, name);
        EXPECT_EQ(d.product, name + QStringLiteral("'"));
        EXPECT_EQ(d.productUnit, QStringLiteral("吨\\"));
    }
    EXPECT_EQ(loadDepartments(db).size(), names.size());

    EXPECT_EQ(addDepartment(db, topLevelPlace(db), {QString(), QStringLiteral("p"), QString()}), 0);
    EXPECT_EQ(addDepartment(db, topLevelPlace(db), {QStringLiteral("  "), QString(), QString()}), 0);
    EXPECT_EQ(loadDepartments(db).size(), names.size());

    const qint64 id = loadDepartments(db).first().id;
    EXPECT_FALSE(renameDepartment(db, id, {QString(), QStringLiteral("钢"), QStringLiteral("吨")}));
    EXPECT_EQ(row(db, id).name, names.first());
    ASSERT_TRUE(renameDepartment(db, id, {QStringLiteral("新'名"), QStringLiteral("钢"), QStringLiteral("吨")}));
    const Department d = row(db, id);
    EXPECT_EQ(d.name, QStringLiteral("新'名"));
    EXPECT_EQ(d.product, QStringLiteral("钢"));
    EXPECT_EQ(d.productUnit, QStringLiteral("吨"));
    EXPECT_EQ(d.index, QStringLiteral("01"));
}
