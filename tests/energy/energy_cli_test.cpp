#include "energy/EnergyFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

struct EnergyCli : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override { test::addDepartments(db); }
    int headers() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhdjb")).toInt(); }
    int lines() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhtz")).toInt(); }
};

} // namespace

TEST_F(EnergyCli, RegisterSavesAsTheFormDoesAndPrintsTheId)
{
    QString out, err;
    ASSERT_EQ(test::runCli({QStringLiteral("register"), t.dbFile(), QStringLiteral("--dept"), QStringLiteral("2"),
                            QStringLiteral("--period"), QStringLiteral("2009-12"), QStringLiteral("--output"),
                            QStringLiteral("4"), QStringLiteral("--note"), QStringLiteral("抄表 'A'"),
                            QStringLiteral("电=12000"), QStringLiteral("煤=3.5@900"), QStringLiteral("水=-20")},
                           &out, &err),
              0)
        << err.toStdString();
    const qint64 id = out.trimmed().toLongLong();
    ASSERT_GT(id, 0);
    const int types = db.scalar(QStringLiteral("SELECT count(*) FROM tb_nylx")).toInt();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=?"), {id}).toInt(), types);
    struct Line {
        const char *energy;
        double nhl, nhdj, nhfy;
    } expected[] = {{"电", 12000, 0.65, 0.78}, {"煤", 3.5, 900, 0.315}, {"水", -20, 3.5, -0.007}, {"汽油", 0, 9000, 0}};
    for (const Line &l : expected) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT nhl, nhdj, nhfy FROM tb_nhtz WHERE djbid=? AND nylx=?"),
                              {id, QString::fromUtf8(l.energy)});
        ASSERT_TRUE(q.next()) << l.energy;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), l.nhl) << l.energy;
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), l.nhdj) << l.energy;
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), l.nhfy) << l.energy;
    }
    QSqlQuery h = db.exec(QStringLiteral("SELECT timeDesc, dwName, zycp1, zycpdw1, zycpcl1, note FROM tb_nhdjb WHERE id=?"),
                          {id});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), QStringLiteral("2009年12月"));
    EXPECT_EQ(h.value(1).toString(), QStringLiteral("一车间"));
    EXPECT_EQ(h.value(2).toString(), QStringLiteral("钢坯")); // the department's product
    EXPECT_EQ(h.value(3).toString(), QStringLiteral("吨"));
    EXPECT_EQ(h.value(4).toDouble(), 4);
    EXPECT_EQ(h.value(5).toString(), QStringLiteral("抄表 'A'"));
}

TEST_F(EnergyCli, RegisterRefusesBadInputAndWritesNothing)
{
    const QStringList base{QStringLiteral("register"), t.dbFile()};
    struct Case {
        const char *name;
        QStringList args;
        const char *message;
    } cases[] = {
        {"unknown department", {"--dept", "99", "--period", "2009-01"}, "单位不存在"},
        {"department not a number", {"--dept", "x", "--period", "2009-01"}, "单位编号无效"},
        {"unknown energy", {"--dept", "2", "--period", "2009-01", "电=1", "核能=5"}, "未知能源: 核能"},
        {"malformed quantity", {"--dept", "2", "--period", "2009-01", "电=12,5"}, "不是数字"},
        {"malformed price", {"--dept", "2", "--period", "2009-01", "电=1@abc"}, "单价不是数字"},
        {"malformed output", {"--dept", "2", "--period", "2009-01", "--output", "lots"}, "--output"},
        {"month 13", {"--dept", "2", "--period", "2009-13"}, "YYYY-MM"},
        {"period missing", {"--dept", "2"}, "用法"},
        {"energy twice", {"--dept", "2", "--period", "2009-01", "电=1", "电=2"}, "重复"},
        {"unknown option", {"--dept", "2", "--period", "2009-01", "--colour", "red"}, "--colour"},
        {"absurd quantity and price", {"--dept", "2", "--period", "2009-01", "电=1e308@1e308"}, "超出范围"},
        {"quantity beyond the range", {"--dept", "2", "--period", "2009-01", "电=1e13"}, "超出范围"},
        {"output beyond the range", {"--dept", "2", "--period", "2009-01", "--zcz", "-1e300"}, "超出范围"},
        {"tiny output makes the unit consumption infinite",
         {"--dept", "2", "--period", "2009-01", "--output", "1e-320", "电=1000"}, "单位产品能耗"},
        {"option without its value", {"--dept", "2", "--period", "2009-01", "--note"}, "选项 --note 缺少值"},
    };
    for (const Case &c : cases) {
        QString out, err;
        EXPECT_EQ(test::runCli(base + c.args, &out, &err), 2) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << c.name << ": " << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(lines(), 0);
}

TEST_F(EnergyCli, LedgerPrintsTheListOfATreeNode)
{
    test::addRegistration(db, 4, 2010, 2);
    test::addRegistration(db, 2, 2010, 1);
    test::addRegistration(db, 5, 2010, 1);
    db.exec(QStringLiteral("UPDATE tb_nhdjb SET note='a\tb' WHERE dwid=5"));
    struct Case {
        QStringList args;
        QStringList names; // dwName of the rows, in order
    } cases[] = {
        {{}, {"一车间", "动力厂", "机修班"}},
        {{"--dept", "2"}, {"一车间", "机修班"}},
        {{"--dept", "4"}, {"机修班"}},
        {{"--year", "2010", "--month", "1"}, {"一车间", "动力厂"}},
        {{"--year", "2011"}, {}},
    };
    for (const Case &c : cases) {
        QString out, err;
        ASSERT_EQ(test::runCli(QStringList{QStringLiteral("ledger"), t.dbFile()} + c.args, &out, &err), 0)
            << err.toStdString();
        QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.takeFirst().startsWith(QStringLiteral("序号\t时间\t单位/部门名称\t")));
        QStringList names;
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList cells = rows[i].split(QLatin1Char('\t'));
            ASSERT_EQ(cells.size(), 11) << rows[i].toStdString();
            EXPECT_EQ(cells[0], QString::number(i + 1));
            names << cells[2];
        }
        EXPECT_EQ(names, c.names) << c.args.join(' ').toStdString();
    }
    QString err;
    EXPECT_EQ(test::runCli({QStringLiteral("ledger"), t.dbFile(), QStringLiteral("--dept"), QStringLiteral("42")},
                           nullptr, &err),
              2);
    EXPECT_EQ(test::runCli({QStringLiteral("ledger"), t.dbFile(), QStringLiteral("--month"), QStringLiteral("3")},
                           nullptr, &err),
              2);
}
