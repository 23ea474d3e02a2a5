/*
 * Tests the meter command-line tool against the test database file. Each call runs "meter add",
 * "list" or "calibrate" and checks the exit code: 0 on success, 2 on refused input. The add checks
 * then read back the stored rows, and lists and calibration are compared with those rows. The
 * fixture adds the test departments and two pieces of equipment.
 */
#include "metering/MeterFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

struct MeterCli : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override
    {
        test::addDepartments(db);
        test::addEquipment(db);
    }
    int meters() { return db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb")).toInt(); }
    // Fails the test when the exit code differs, reporting the arguments and stderr, and returns
    // stdout split into non-empty lines.
    QStringList cli(const QStringList &args, int expected, QString *err = nullptr)
    {
        QString out, e;
        EXPECT_EQ(test::runCli(args, &out, &e), expected) << args.join(' ').toStdString() << e.toStdString();
        if (err)
            *err = e;
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(MeterCli, AddListAndCalibrateWorkOnTheSameCoreAsTheDialogs)
{
    const QString file = t.dbFile();
    // Field names match regardless of case, and a quote in the name is stored as typed. --dept 4
    // gives level 2 and takes jldx from that department's name, 机修班.
    const QStringList a = cli({"meter", "add", file, "--dept", "4", "JLSBNAME=机修电表 'B'", "scjd=2026-10-01",
                               "Jdzq=1", "nylx=电", "jdry=李明"},
                              0);
    ASSERT_EQ(a.size(), 1);
    const qint64 id = a.first().toLongLong();
    QSqlQuery q = db.exec(QStringLiteral("SELECT jlsbName, jljb, jldx, dwid, scjd, jdzq FROM tb_jlsb WHERE id=?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("机修电表 'B'"));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("机修班"));
    EXPECT_EQ(q.value(3).toInt(), 4);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2026-10-01"));
    q.finish(); // the next command writes to the file
    // --level 3 with --equipment 2 takes jldx from the equipment name.
    const qint64 other = cli({"meter", "add", file, "--level", "3", "--equipment", "2"}, 0).value(0).toLongLong();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT jldx FROM tb_jlsb WHERE id=?"), {other}).toString(),
              QStringLiteral("锅炉"));

    // Lists: the subtree of 一车间 holds 机修班's meter; the due list follows --today.
    EXPECT_EQ(cli({"meter", "list", file, "--dept", "2", "--ids"}, 0), QStringList{QString::number(id)});
    // Calibrated 2026-10-01 with a one-month period, the meter is next due 2026-11-01. It is not
    // due on that day and becomes due on 11-02.
    EXPECT_EQ(cli({"meter", "list", file, "--due", "--today", "2026-11-01", "--ids"}, 0), QStringList());
    EXPECT_EQ(cli({"meter", "list", file, "--due", "--today", "2026-11-02", "--ids"}, 0),
              QStringList{QString::number(id)});
    EXPECT_EQ(cli({"meter", "list", file, "--level", "3", "--ids"}, 0), QStringList{QString::number(other)});
    // Only the first meter has energy 电, so the output is a header line plus one row.
    const QStringList table = cli({"meter", "list", file, "--energy", "电"}, 0);
    ASSERT_EQ(table.size(), 2);
    const QStringList header = table[0].split('\t');
    EXPECT_EQ(header.first(), QStringLiteral("序号"));
    const QStringList row = table[1].split('\t');
    // Columns are found by header name, so the check does not depend on column order; 下次检定 shows
    // the computed next date.
    EXPECT_EQ(row.value(header.indexOf(QStringLiteral("下次检定"))), QStringLiteral("2026-11-01"));
    EXPECT_EQ(row.value(header.indexOf(QStringLiteral("设备名称"))), QStringLiteral("机修电表 'B'"));

    // The output is the number of meters given the new date.
    EXPECT_EQ(cli({"meter", "calibrate", file, "--date", "2026-12-01", QString::number(id), QString::number(other)}, 0),
              QStringList{"2"});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT scjd FROM tb_jlsb WHERE id=?"), {other}).toString(),
              QStringLiteral("2026-12-01"));
}

// Each refused call exits with 2 and leaves the database unchanged. This includes a calibrate
// whose id list contains a missing 999, which must not date the valid meter either.
TEST_F(MeterCli, BadInputWritesNothing)
{
    const QString file = t.dbFile();
    const qint64 id = test::addMeterRow(db, QStringLiteral("A"), 1, QVariant(), QStringLiteral("2020-01-01"), 12);
    const QList<QStringList> bad = {
        {"meter", "add", file, "colour=red"},
        {"meter", "add", file, "jdzq=1.5"},
        {"meter", "add", file, "jdzq=十二"},
        {"meter", "add", file, "scjd=2026-02-30"},
        {"meter", "add", file, "jldx=某车间"},
        {"meter", "add", file, "--level", "4"},
        {"meter", "add", file, "--level", "1", "--dept", "2"},
        {"meter", "add", file, "--dept", "99"},
        {"meter", "add", file, "--equipment", "99"},
        {"meter", "add", file, "--dept", "2", "--equipment", "1"},
        {"meter", "list", file, "--due", "--level", "2"},
        {"meter", "list", file, "--today", "12/12/2026"},
        {"meter", "list", file, "--dept", "99"},
        {"meter", "calibrate", file, "--date", "2026-13-01", QString::number(id)},
        {"meter", "calibrate", file, "--date", "2026-12-01", QString::number(id), "999"},
        {"meter", "calibrate", file, QString::number(id)},
    };
    for (const QStringList &args : bad)
        cli(args, 2);
    EXPECT_EQ(meters(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT scjd FROM tb_jlsb WHERE id=?"), {id}).toString(),
              QStringLiteral("2020-01-01"));
}
