// The "part" and "repair" subcommands of qorvel-cli.
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;

namespace {

struct PartsCli : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh) VALUES (1, '空压机', 'SB-1'), (2, '锅炉', 'SB-2')"));
    }
    int count(const QString &sql) { return db.scalar(sql).toInt(); }
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        QStringList a = args;
        a.insert(2, t.dbFile()); // after the two words
        return test::runCli(a, out, err);
    }
};

} // namespace

TEST_F(PartsCli, PartAddLinkUnlinkAndList)
{
    QString out, err;
    ASSERT_EQ(run({"part", "add", "PJNAME=深沟球轴承", "pjBm=PJ-1", "pjkcsl=2", "pjJhkcl=10"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("1"));
    EXPECT_EQ(db.scalar("SELECT pjpy FROM tb_pj WHERE id = 1").toString(), QStringLiteral("SGQZC"));
    ASSERT_EQ(run({"part", "add", "pjName=O'Neil 阀门", "pjxh=PJ-1x", "pjkcsl=5", "pjJhkcl=5"}, &out), 0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("2"));

    EXPECT_EQ(run({"part", "link", "2", "1"}), 0);
    EXPECT_EQ(run({"part", "link", "2", "1"}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = 2 AND sbid = 1"), 2);

    const struct {
        QStringList args;
        QString expected;
    } lists[] = {
        {{"--ids"}, "1\n2\n"},
        {{"--ids", "--search", "PJ-1"}, "1\n2\n"},
        {{"--ids", "--search", "O'Neil"}, "2\n"},
        {{"--ids", "--search", "sgq"}, "1\n"},
        {{"--ids", "--equipment", "1"}, "2\n"},
        {{"--ids", "--below-plan"}, "1\n"},
    };
    for (const auto &l : lists) {
        ASSERT_EQ(run(QStringList{"part", "list"} + l.args, &out, &err), 0) << err.toStdString();
        EXPECT_EQ(out, l.expected) << l.args.join(' ').toStdString();
    }
    ASSERT_EQ(run({"part", "list", "--search", "轴承"}, &out), 0);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("id\tpjName\t"));
    EXPECT_TRUE(lines[1].startsWith("1\t深沟球轴承\tPJ-1\t"));

    EXPECT_EQ(run({"part", "unlink", "2", "1"}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj"), 0);
}

TEST_F(PartsCli, PartBadInputWritesNothing)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"part", "add", "pjBm=X"}, "请输入配件名称"},
        {{"part", "add", "pjName=a", "color=red"}, "color"},
        {{"part", "add", "pjName=a", "pjdj=12元"}, "pjdj"},
        {{"part", "link", "1", "1"}, "配件不存在"},
        {{"part", "list", "--equipment", "x"}, "用法"},
    };
    for (const auto &c : cases) {
        QString err;
        EXPECT_EQ(run(c.args, nullptr, &err), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 0);
}

TEST_F(PartsCli, RepairAddAndList)
{
    QString out, err;
    ASSERT_EQ(run({"repair", "add", "--equipment", "2", "sqr=张三", "sxsj=2026-04-01", "WXFY=300"}, &out, &err), 0)
        << err.toStdString();
    const QString first = out.trimmed();
    ASSERT_EQ(run({"repair", "add", "--equipment", "1", "sxsj=2026-04-30", "wxend=1"}, &out), 0);
    const QString second = out.trimmed();
    ASSERT_EQ(run({"repair", "add", "--equipment", "1"}, &out), 0);
    const QString third = out.trimmed();
    EXPECT_EQ(db.scalar("SELECT wxfy FROM tb_wx WHERE id = ?", {first.toLongLong()}).toDouble(), 300);

    const struct {
        QStringList args;
        QStringList expected;
    } lists[] = {
        {{"--from", "2026-04-01", "--to", "2026-04-30"}, {first, second}},
        {{"--open"}, {third, first}},
        {{"--done"}, {second}},
        {{"--equipment", "1"}, {third, second}},
    };
    for (const auto &l : lists) {
        ASSERT_EQ(run(QStringList{"repair", "list", "--ids"} + l.args, &out, &err), 0) << err.toStdString();
        EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts), l.expected) << l.args.join(' ').toStdString();
    }
    ASSERT_EQ(run({"repair", "list", "--equipment", "2"}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("\t锅炉\tSB-2\t2026-04-01\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("维修中")));
}

TEST_F(PartsCli, RepairBadInputWritesNothing)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"repair", "add"}, "请选择维修设备对象!"},
        {{"repair", "add", "--equipment", "9"}, "请选择维修设备对象!"},
        {{"repair", "add", "--equipment", "1", "sxsj=2026-02-30"}, "sxsj"},
        {{"repair", "add", "--equipment", "1", "sbid=2"}, "sbid"},
        {{"repair", "add", "--equipment", "1", "wxfy=abc"}, "wxfy"},
        {{"repair", "list", "--open", "--done"}, "用法"},
        {{"repair", "list", "--from", "2026/1/1"}, "用法"},
    };
    for (const auto &c : cases) {
        QString err;
        EXPECT_EQ(run(c.args, nullptr, &err), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 0);
}
