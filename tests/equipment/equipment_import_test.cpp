#include "equipment/EquipmentImport.h"
#include "office/SheetReader.h"

#include "energy/EnergyFixture.h"

#include "text/Pinyin.h"

#include <QSqlQuery>

using namespace qorvel;
using namespace qorvel::equipment;

namespace {

struct Import : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    office::SheetData sheet;

    // Cells by worksheet row (from 1) and column letter.
    void put(int row, const char *column, const QString &text)
    {
        sheet.setCell(row - 1, office::columnNumber(QString::fromLatin1(column)), text);
    }
    // Mapping over the default block A..K from "B=设备名称"-like pairs.
    static QList<int> map(std::initializer_list<std::pair<const char *, const char *>> pairs, int columns = 11)
    {
        QList<int> m(columns, 0);
        for (const auto &[col, caption] : pairs)
            m[office::columnNumber(QString::fromLatin1(col))] = attributeNumber(QString::fromUtf8(caption));
        return m;
    }
    QVariant field(qint64 id, const char *name)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM tb_sb WHERE id=?").arg(QString::fromLatin1(name)), {id});
    }
    int count() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toInt(); }
};

} // namespace

TEST_F(Import, TenNamedRowsWithOnlyTheNameMappedGetConsecutiveIds)
{
    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName) VALUES (41, '旧设备')"));
    for (int r = 2; r <= 11; ++r)
        put(r, "B", QStringLiteral("水泵%1").arg(r));
    put(12, "C", QStringLiteral("unmapped only"));
    put(13, "B", QStringLiteral("最后"));
    put(1, "B", QStringLiteral("设备名称"));
    const ImportResult r = importEquipment(db, sheet, ImportBlock{}, map({{"B", "设备名称"}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.imported, 11);
    EXPECT_EQ(importMessage(r), QStringLiteral("共导入11个设备。"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(field(42 + i, "sbName").toString(), QStringLiteral("水泵%1").arg(i + 2));
    // The unmapped row used no id.
    EXPECT_EQ(field(52, "sbName").toString(), QStringLiteral("最后"));
    EXPECT_EQ(field(42, "sbpy").toString(), PinyinInitials(QStringLiteral("水泵2")));
    EXPECT_EQ(count(), 12);
}

TEST_F(Import, FieldsAreTrimmedAndConvertedByKind)
{
    test::addDepartments(db);
    put(2, "A", QStringLiteral("  SB-9  "));
    put(2, "B", QStringLiteral(" 空压机 "));
    put(2, "C", QStringLiteral("2008.5"));
    put(2, "D", QStringLiteral("abc"));        // 资产原值: no number
    put(2, "E", QStringLiteral("37.5"));
    put(2, "F", QStringLiteral("总厂\\一车间"));
    put(2, "G", QStringLiteral("2009-03-04"));
    put(2, "H", QStringLiteral("后面的名称"));   // a second 设备名称 column: the later wins
    put(3, "B", QStringLiteral("锅炉"));
    put(3, "C", QStringLiteral("明年"));        // no date
    put(3, "F", QStringLiteral("不存在的部门"));
    put(3, "G", QStringLiteral("2009-03-04 10:11:12"));
    put(4, "B", QStringLiteral("风机"));
    put(4, "F", QStringLiteral("二车间"));
    const QList<int> m = map({{"A", "设备编码"}, {"B", "设备名称"}, {"C", "购置日期"}, {"D", "资产原值"},
                              {"E", "功率"}, {"F", "所在部门"}, {"G", "自定义日期1"}, {"H", "设备名称"}});
    const ImportResult r = importEquipment(db, sheet, {.firstRow = 2, .lastRow = 4}, m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.imported, 3);
    EXPECT_EQ(field(1, "sbbh").toString(), QStringLiteral("SB-9"));
    EXPECT_EQ(field(1, "sbName").toString(), QStringLiteral("后面的名称"));
    EXPECT_EQ(field(1, "gmsj").toString(), QStringLiteral("2008-05-01"));
    EXPECT_TRUE(field(1, "zcyz").isNull());
    EXPECT_DOUBLE_EQ(field(1, "scgl").toDouble(), 37.5);
    EXPECT_EQ(field(1, "sydwName").toString(), QStringLiteral("总厂\\一车间"));
    EXPECT_EQ(field(1, "sydwId").toInt(), 2);
    EXPECT_EQ(field(1, "sydwIndex").toString(), QStringLiteral("0101"));
    EXPECT_EQ(field(1, "resDt1").toString(), QStringLiteral("2009-03-04"));
    EXPECT_TRUE(field(2, "gmsj").isNull());
    EXPECT_TRUE(field(2, "sydwId").isNull());
    EXPECT_EQ(field(2, "sydwName").toString(), QStringLiteral("不存在的部门"));
    EXPECT_EQ(field(2, "resDt1").toString(), QStringLiteral("2009-03-04"));
    EXPECT_EQ(field(3, "sydwId").toInt(), 3);
}

TEST_F(Import, ChecksEmptyBlocksDuplicatesAndAllOrNothing)
{
    EXPECT_EQ(checkImport({.firstRow = 0}), QStringLiteral("查找的记录范围不能小于1!"));
    EXPECT_EQ(checkImport({.lastRow = 0}), QStringLiteral("查找的记录范围不能小于1!"));
    EXPECT_EQ(checkImport({.firstColumn = 5, .lastColumn = 4}), QStringLiteral("请设置Excel列对应的设备属性!"));
    EXPECT_TRUE(checkImport({}).isEmpty());

    put(2, "A", QStringLiteral("SB-1"));
    put(2, "B", QStringLiteral("甲"));
    // A last row before the first imports nothing.
    ImportResult r = importEquipment(db, sheet, {.firstRow = 5, .lastRow = 3}, map({{"B", "设备名称"}}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(importMessage(r), QStringLiteral("共导入0个设备。"));

    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbbh, sbName) VALUES (1, 'SB-1', '已有')"));
    put(3, "A", QStringLiteral("SB-2"));
    put(4, "A", QStringLiteral("SB-2"));
    r = importEquipment(db, sheet, {}, map({{"A", "设备编码"}, {"B", "设备名称"}}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.duplicateNumbers, 2);
    EXPECT_EQ(importMessage(r), QStringLiteral("共导入3个设备。其中2个设备编号与已有设备重复。"));

    // The engine refuses the third row: nothing of this run stays.
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_sb WHEN NEW.sbName='坏' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    put(4, "B", QStringLiteral("坏"));
    const int before = count();
    r = importEquipment(db, sheet, {}, map({{"A", "设备编码"}, {"B", "设备名称"}}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.imported, 0);
    EXPECT_TRUE(r.error.contains(QStringLiteral("第4行"))) << r.error.toStdString();
    EXPECT_EQ(count(), before);
}

TEST(ImportDates, TheShortFormatThenMonthStart)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{"2008-05-06", "2008-05-06"}, {"2008.5", "2008-05-01"}, {"2008-5", "2008-05-01"},
                 {"2008-05-06 10:00:00", "2008-05-06"}, {"明年", ""}, {"2008-13", ""}, {"", ""}, {"2008-02-30", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(importDateText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
