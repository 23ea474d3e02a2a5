#include "data/DataRoutines.h"
#include "data/DemoData.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

QByteArray digest(const Database &db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char *t : {"tb_dwTree", "tb_nhdjb", "tb_nhtz", "tb_nhjh", "tb_nhjhi", "tb_sb", "tb_wx", "tb_jlsb"}) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                h.addData(q.value(i).toString().toUtf8() + '\x1f');
    }
    return h.result();
}

DemoOptions small(quint64 seed)
{
    DemoOptions o;
    o.departments = 12;
    o.years = 2;
    o.lastYear = 2010;
    o.equipment = 40;
    o.seed = seed;
    return o;
}

} // namespace

TEST(DemoData, SameSeedSameData)
{
    test::TestDb a(false), b(false), c(false);
    generateDemoData(a.db(), small(5));
    generateDemoData(b.db(), small(5));
    generateDemoData(c.db(), small(6));
    EXPECT_EQ(digest(a.db()), digest(b.db()));
    EXPECT_NE(digest(a.db()), digest(c.db()));
}

TEST(DemoData, FollowsTheRegistrationRules)
{
    test::TestDb t(false);
    const DemoCounts n = generateDemoData(t.db(), small(3));
    EXPECT_EQ(n.departments, 12);
    EXPECT_EQ(n.registrations, 12 * 2 * 12);
    EXPECT_EQ(n.registrationLines, n.registrations * 8);
    EXPECT_GT(n.plans, 0);
    EXPECT_EQ(n.equipment, 40);
    EXPECT_GT(n.meters, 0);

    QSqlQuery q = t.db().exec(QStringLiteral("SELECT nhl, nhdj, nhfy, zbxs, zbl FROM tb_nhtz"));
    while (q.next()) {
        const double nhl = q.value(0).toDouble();
        ASSERT_EQ(q.value(2).toDouble(), data::RoundDecimals(4, nhl * q.value(1).toDouble() / 10000));
        ASSERT_EQ(q.value(4).toDouble(), data::RoundDecimals(4, nhl * q.value(3).toDouble()));
    }
    q = t.db().exec(QStringLiteral("SELECT h.znh, h.zfy, h.zycpcl1, h.dwnh, h.timey, h.timem, h.timeDesc, "
                                   "(SELECT sum(zbl) FROM tb_nhtz WHERE djbid=h.id), "
                                   "(SELECT sum(nhfy) FROM tb_nhtz WHERE djbid=h.id), "
                                   "(SELECT count(*) FROM tb_nhtz WHERE djbid=h.id AND dwid=h.dwid) FROM tb_nhdjb h"));
    while (q.next()) {
        ASSERT_NEAR(q.value(0).toDouble(), q.value(7).toDouble(), 1e-6);
        ASSERT_NEAR(q.value(1).toDouble(), q.value(8).toDouble(), 1e-6);
        const double output = q.value(2).toDouble();
        if (output == 0)
            ASSERT_TRUE(q.value(3).isNull());
        else
            ASSERT_EQ(q.value(3).toDouble(), data::RoundDecimals(4, q.value(0).toDouble() / output));
        ASSERT_EQ(q.value(6).toString(), data::MonthPeriodText(q.value(4).toInt(), q.value(5).toInt()));
        ASSERT_EQ(q.value(9).toInt(), 8);
    }
    // Path codes follow the parent's code and the order.
    q = t.db().exec(QStringLiteral("SELECT d.dwIndex, d.dwOrder, coalesce(p.dwIndex, ''), d.dwLevel, "
                                   "coalesce(p.dwLevel, -1) FROM tb_dwTree d LEFT JOIN tb_dwTree p ON p.ID=d.PID"));
    while (q.next()) {
        EXPECT_EQ(q.value(0).toString(), data::PathCode(q.value(2).toString(), q.value(1).toInt()));
        EXPECT_EQ(q.value(3).toInt(), q.value(4).toInt() + 1);
    }
    // Equipment is ready for depreciation: method, period, residual rate, cost.
    EXPECT_EQ(t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_sb WHERE zj_ff BETWEEN 0 AND 3 AND zj_nx > 0 "
                                           "AND zcyz > 0 AND gmsj IS NOT NULL AND zj_jz = zcyz")).toInt(),
              40);
}

TEST(DemoData, CommandRefusesADatabaseWithDataUnlessReplacing)
{
    test::TestDb t(false);
    const QString file = t.folder() + QStringLiteral("demo.db");
    const QStringList args{QStringLiteral("demo"), file, QStringLiteral("--departments"), QStringLiteral("5"),
                           QStringLiteral("--years"), QStringLiteral("1"), QStringLiteral("--equipment"),
                           QStringLiteral("3"), QStringLiteral("--last-year"), QStringLiteral("2010")};
    QString out, err;
    ASSERT_EQ(test::runCli(args, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("部门 5")));
    EXPECT_EQ(test::runCli(args, &out, &err), 2);
    EXPECT_EQ(test::runCli(QStringList(args) << QStringLiteral("--replace"), &out, &err), 0) << err.toStdString();
    EXPECT_EQ(test::runCli({QStringLiteral("demo"), file, QStringLiteral("--years"), QStringLiteral("x")}), 2);
}
