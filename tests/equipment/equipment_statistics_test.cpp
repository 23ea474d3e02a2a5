#include "equipment/EquipmentStatistics.h"

#include "data/DemoData.h"
#include "equipment/EquipmentList.h"
#include "support/Builders.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::equipment;

namespace {

const QDate kToday(2026, 12, 12);

struct EquipmentStatistics : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();

    void dictionary(const QString &group, const QStringList &items) { test::setDictionary(db, group, items); }
    void equipment(qint64 id, const QString &type, const QString &state, double cost = 0,
                   const QString &bought = QString())
    {
        db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sblb, sbzt, zcyz, gmsj) VALUES (?, 'x', ?, ?, ?, ?)"),
                {id, type, state, cost, bought.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : bought});
    }
    void repair(qint64 sb, const QString &level, const QString &sent)
    {
        db.exec(QStringLiteral("INSERT INTO tb_wx (sbid, wxjb, sxsj) VALUES (?, ?, ?)"), {sb, level, sent});
    }
    StatGrid counted(int main, int secondary, const SqlCondition &filter = {})
    {
        StatGrid g = buildStatGrid(db, main, secondary, kToday);
        countStatGrid(db, g, filter);
        return g;
    }
};

} // namespace

TEST_F(EquipmentStatistics, TypeByStateWithTotalsAndEmptyZeroCells)
{
    dictionary(QStringLiteral("设备类型"), {"A", "B'"}); // a quote is just a character
    dictionary(QStringLiteral("使用状况"), {"X", "Y"});
    equipment(1, "A", "X");
    equipment(2, "A", "X");
    equipment(3, "B'", "X");
    equipment(4, "A", "Y");
    equipment(5, "C", "Z");
    const StatGrid g = counted(DimType, DimState);
    EXPECT_EQ(statGridText(g), (QList<QStringList>{{"", "A", "B'", "合计"},
                                                   {"X", "2", "1", "3"},
                                                   {"Y", "1", "", "1"},
                                                   {"合计", "3", "1", "5"}}));
    // The list being counted narrows every cell.
    const StatGrid narrowed = counted(DimType, DimState, columnEquals(QStringLiteral("sbzt"), QStringLiteral("X")));
    EXPECT_EQ(narrowed.count(1, 1), 2);
    EXPECT_EQ(narrowed.count(2, 1), 0);
    EXPECT_EQ(narrowed.count(3, 3), 3);
}

TEST_F(EquipmentStatistics, BothMaintenanceDimensionsNeedOneRecordMeetingBoth)
{
    dictionary(QStringLiteral("维修级别"), {"大修", "小修"});
    db.exec(QStringLiteral("DELETE FROM tb_TJCS WHERE GName='WXSJ'"));
    savePeriodRanges(db, QStringLiteral("WXSJ"), {PeriodRange{2, "2026-01-01", "2026-07-01"}});
    equipment(1, "A", "X");
    equipment(2, "A", "X");
    equipment(3, "A", "X");
    repair(1, "大修", "2026-03-01");                                      // both at once
    repair(2, "大修", "2025-03-01");                                      // level only...
    repair(2, "小修", "2026-03-01");                                      // ...and period on another record
    const StatGrid g = counted(DimRepairLevel, DimRepairDate);
    ASSERT_EQ(g.columns.size(), 2);
    ASSERT_EQ(g.rows.size(), 1);
    EXPECT_EQ(g.rows[0].caption, QStringLiteral("2026-01-01~2026-07-01"));
    EXPECT_EQ(g.count(1, 1), 1); // 大修 in the period: equipment 1 only
    EXPECT_EQ(g.count(1, 2), 1); // 小修 in the period: equipment 2
    EXPECT_EQ(g.count(1, 3), 2); // any repair in the period
    EXPECT_EQ(g.count(2, 1), 2); // any 大修
    EXPECT_EQ(g.count(2, 3), 3); // the whole list, repaired or not
    // Maintenance level against the equipment type: equipment of the type
    // with a record of the level.
    dictionary(QStringLiteral("设备类型"), {"A"});
    const StatGrid mixed = counted(DimRepairLevel, DimType);
    EXPECT_EQ(mixed.count(1, 1), 2);
    EXPECT_EQ(mixed.count(1, 2), 1);
    EXPECT_EQ(mixed.count(1, 3), 3);
}

TEST_F(EquipmentStatistics, RangesGiveCategoriesAndABlankColumnButNoRow)
{
    db.exec(QStringLiteral("DELETE FROM tb_TJCS WHERE GName IN ('GZSJ','ZCJZ')"));
    // A row the dialog cannot show is dropped when the group is stored.
    db.exec(QStringLiteral("INSERT INTO tb_TJCS (GName, ord, THVI1) VALUES ('GZSJ', 9, 4)"));
    savePeriodRanges(db, QStringLiteral("GZSJ"),
                     {PeriodRange{1, "2020-01-01", ""}, PeriodRange{}, PeriodRange{3, "", ""}});
    saveNumericRanges(db, QStringLiteral("ZCJZ"),
                      {NumericRange{">=", "1000", "<", "5000"}, NumericRange{}, NumericRange{"<", "1000", "", ""}});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_TJCS WHERE GName='GZSJ'")).toInt(), 8);
    equipment(1, "A", "X", 500, "2019-05-01");
    equipment(2, "A", "X", 2000, "2026-12-01");
    equipment(3, "A", "X", 4000, "2021-01-01");
    const StatGrid g = counted(DimBought, DimCost);
    ASSERT_EQ(g.columns.size(), 2);
    EXPECT_EQ(g.columns[0].caption, QStringLiteral("晚于2020-01-01"));
    EXPECT_EQ(g.columns[1].caption, QStringLiteral("本月"));
    ASSERT_EQ(g.rows.size(), 2); // the empty range gives no row
    EXPECT_EQ(g.rows[0].caption, QStringLiteral(">=1000 并且 <5000"));
    EXPECT_EQ(g.count(1, 1), 2);
    EXPECT_EQ(g.count(1, 2), 1); // "本月" spans the whole month
    EXPECT_EQ(g.count(2, 3), 1);
    // As columns the empty range is a blank column counting like the total.
    const StatGrid cols = counted(DimCost, DimBought);
    // Every stored row is a column: the eight rows, five of them empty.
    ASSERT_EQ(cols.columns.size(), 8);
    EXPECT_EQ(cols.columns[1].caption, QString());
    EXPECT_EQ(cols.count(1, 2), 2); // bought after 2020: equipment 2 and 3
    EXPECT_EQ(cols.count(1, 2), cols.count(1, cols.columnCount()));
    // A period whose date cannot be read counts nothing instead of everything.
    db.exec(QStringLiteral("UPDATE tb_TJCS SET TJV1='2020-02-30' WHERE GName='GZSJ' AND ord=1"));
    const StatGrid broken = counted(DimBought, DimCost);
    EXPECT_EQ(broken.count(3, 1), 0);
    EXPECT_EQ(broken.count(3, 3), 3);
}

TEST_F(EquipmentStatistics, PeriodKindsAsOfToday)
{
    struct Case {
        int kind;
        QString from, to, caption;
        QStringList dates; // bound: the first day, and the day after the last
    };
    const Case cases[] = {
        {0, "", "2020-05-01", "早于2020-05-01", {"2020-05-01"}},
        {1, "2020-05-01", "", "晚于2020-05-01", {"2020-05-01"}},
        {2, "2020-05-01", "2021-01-01", "2020-05-01~2021-01-01", {"2020-05-01", "2021-01-01"}},
        {3, "", "", "本月", {"2026-12-01", "2027-01-01"}},
        {4, "", "", "上月", {"2026-11-01", "2026-12-01"}},
        {5, "", "", "近2月", {"2026-10-12", "2026-12-13"}},
        {7, "", "", "近半年", {"2026-06-12", "2026-12-13"}},
        {8, "", "", "近一年", {"2025-12-12", "2026-12-13"}},
        {11, "", "", "近5年", {"2021-12-12", "2026-12-13"}},
        {12, "", "", "3年前", {"2023-12-12"}},
        {13, "", "", "5年前", {"2021-12-12"}},
    };
    for (const Case &c : cases) {
        const PeriodRange p{c.kind, c.from, c.to};
        EXPECT_EQ(periodCaption(p), c.caption) << c.kind;
        QStringList dates;
        for (const QVariant &v : periodCondition(QStringLiteral("gmsj"), p, kToday).binds)
            dates << v.toString();
        EXPECT_EQ(dates, c.dates) << c.kind;
    }
    // "上月" of January is December of the year before; months are clipped.
    const SqlCondition january = periodCondition(QStringLiteral("gmsj"), PeriodRange{4, "", ""}, QDate(2027, 1, 5));
    EXPECT_EQ(january.binds, (QVariantList{"2026-12-01", "2027-01-01"}));
    const SqlCondition clipped = periodCondition(QStringLiteral("gmsj"), PeriodRange{6, "", ""}, QDate(2026, 5, 31));
    EXPECT_EQ(clipped.binds.value(0).toString(), QStringLiteral("2026-02-28"));
}

TEST_F(EquipmentStatistics, GroupedCountEqualsOneStatementPerCell)
{
    DemoOptions o;
    o.departments = 6;
    o.years = 1;
    o.equipment = 400;
    o.replace = true;
    generateDemoData(db, o);
    // Values the forms must read alike: empty fields, a text where an amount
    // belongs, dates with a time or a number, marks out of range, an item
    // stored as a number, records of equipment that no longer exists.
    db.exec(QStringLiteral("UPDATE tb_sb SET zcyz=NULL, gmsj=NULL, sblb=NULL, sblbM=NULL WHERE id % 13 = 0"));
    db.exec(QStringLiteral("UPDATE tb_sb SET zcyz='未知', zj_jz='', scgl='x', sblbM='3' WHERE id % 17 = 0"));
    db.exec(QStringLiteral("UPDATE tb_sb SET gmsj=gmsj || ' 08:30:00', sblbM=2.5 WHERE id % 19 = 0"));
    db.exec(QStringLiteral("UPDATE tb_sb SET gmsj=20200101, sblbM=40, sbzt=7 WHERE id % 23 = 0"));
    db.exec(QStringLiteral("UPDATE tb_wx SET sxsj=sxsj || 'T10:00', wxjb=NULL WHERE id % 11 = 0"));
    db.exec(QStringLiteral("UPDATE tb_wx SET sbid=sbid + 100000 WHERE id % 29 = 0"));
    db.exec(QStringLiteral("INSERT INTO tb_wx (sbid, wxjb, sxsj) SELECT NULL, wxjb, sxsj FROM tb_wx LIMIT 3"));
    db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES ('使用状况', '7', 99)"));
    const SqlCondition filters[] = {SqlCondition{}, quickSearchFilter(QStringLiteral("泵"))};
    auto sameBothWays = [&](const char *register_, bool onlyMaintenance) {
        for (const SqlCondition &f : filters)
            for (int main = 0; main < StatDimensionCount; ++main)
                for (int secondary = 0; secondary < StatDimensionCount; ++secondary) {
                    if (onlyMaintenance && !isMaintenanceDimension(main) && !isMaintenanceDimension(secondary))
                        continue;
                    StatGrid grouped = buildStatGrid(db, main, secondary, kToday);
                    StatGrid perCell = grouped;
                    countStatGrid(db, grouped, f);
                    countStatGridPerCell(db, perCell, f);
                    ASSERT_EQ(grouped.counts, perCell.counts)
                        << register_ << ": " << main << " x " << secondary << " " << f.sql.toStdString();
                }
    };
    sameBothWays("every id of a span", false);
    // The maintenance records are matched to the equipment by id: a register
    // with gaps in its ids, then one with ids far apart.
    db.exec(QStringLiteral("DELETE FROM tb_sb WHERE id % 7 = 3"));
    sameBothWays("gaps", true);
    db.exec(QStringLiteral("UPDATE tb_sb SET id=id * 1000000000 WHERE id % 5 = 1"));
    db.exec(QStringLiteral("UPDATE tb_wx SET sbid=sbid * 1000000000 WHERE sbid % 5 = 1"));
    sameBothWays("ids far apart", true);
    // More categories than one 62-bit mask holds, on both axes.
    QStringList many;
    for (int k = 0; k < 70; ++k)
        many << QStringLiteral("类%1").arg(k);
    dictionary(QStringLiteral("设备类型"), many);
    dictionary(QStringLiteral("维修级别"), many);
    db.exec(QStringLiteral("UPDATE tb_sb SET sblb='类' || (id % 70)"));
    db.exec(QStringLiteral("UPDATE tb_wx SET wxjb='类' || ((id * 7) % 70)"));
    for (const auto &[main, secondary] : {std::pair{DimType, DimRepairLevel}, std::pair{DimRepairLevel, DimType},
                                          std::pair{DimRepairLevel, DimRepairLevel}}) {
        StatGrid grouped = buildStatGrid(db, main, secondary, kToday);
        ASSERT_EQ(grouped.columns.size(), 70);
        StatGrid perCell = grouped;
        countStatGrid(db, grouped, {});
        countStatGridPerCell(db, perCell, {});
        ASSERT_EQ(grouped.counts, perCell.counts) << main << " x " << secondary;
    }
    // No categories at all on either axis: only the totals.
    dictionary(QStringLiteral("设备类型"), {});
    dictionary(QStringLiteral("维修级别"), {});
    for (const auto &[main, secondary] : {std::pair{DimType, DimRepairLevel}, std::pair{DimRepairLevel, DimRepairLevel},
                                          std::pair{DimRepairLevel, DimState}}) {
        StatGrid grouped = buildStatGrid(db, main, secondary, kToday);
        StatGrid perCell = grouped;
        countStatGrid(db, grouped, {});
        countStatGridPerCell(db, perCell, {});
        ASSERT_EQ(grouped.counts, perCell.counts) << main << " x " << secondary;
    }
}

TEST_F(EquipmentStatistics, RangeChecksNameTheWrongRow)
{
    EXPECT_EQ(checkNumericRanges({NumericRange{">", "1", "", ""}, NumericRange{"<>", "5", "", ""}}),
              QStringLiteral("条件2：请选择运算符并填写数字金额。"));
    EXPECT_EQ(checkNumericRanges({NumericRange{">", "1'; drop", "", ""}}),
              QStringLiteral("条件1：请选择运算符并填写数字金额。"));
    EXPECT_EQ(checkNumericRanges({NumericRange{">", "1", "<=", "9.5"}, NumericRange{}}), QString());
    EXPECT_EQ(checkPeriodRanges({PeriodRange{0, "", "2020-13-01"}}), QStringLiteral("条件1：请填写有效的日期。"));
    EXPECT_EQ(checkPeriodRanges({PeriodRange{5, "", ""}, PeriodRange{2, "2020-01-01", "2021-01-01"}}), QString());
}

TEST_F(EquipmentStatistics, CommandPrintsTheGridAndTheReverseLookup)
{
    dictionary(QStringLiteral("设备类型"), {"A", "B"});
    dictionary(QStringLiteral("使用状况"), {"X", "Y"});
    equipment(1, "A", "X");
    equipment(2, "B", "X");
    equipment(3, "A", "Y");
    QString out, err;
    ASSERT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "0", "--secondary", "6"}, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(out, QStringLiteral(",A,B,合计\r\nX,1,1,2\r\nY,1,,1\r\n合计,2,1,3\r\n"));
    // The total row of column A lists the equipment of type A.
    ASSERT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "0", "--secondary", "6", "--cell", "3,1",
                            "--ids"},
                           &out),
              0);
    EXPECT_EQ(out, QStringLiteral("1\n3\n"));
    ASSERT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "0", "--secondary", "6", "--state", "X",
                            "--cell", "3,3", "--ids"},
                           &out),
              0);
    EXPECT_EQ(out, QStringLiteral("1\n2\n"));
    EXPECT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "9", "--secondary", "6"}), 2);
    EXPECT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "0"}), 2);
    EXPECT_EQ(test::runCli({"equipment", "stats", t.dbFile(), "--main", "0", "--secondary", "6", "--cell", "9,9",
                            "--ids"}),
              2);
}
