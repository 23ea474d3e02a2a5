#include "data/DataModule.h"
#include "data/Database.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qorvel;

TEST(Startup, CreatesNyDbOnFirstStartOnly)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/Db"));
    ASSERT_TRUE(QFile::copy(test::emptyDbTemplate(), dir.path() + QStringLiteral("/Db/Empty.db")));
    {
        DataModule dm;
        QString error;
        ASSERT_TRUE(dm.start(dir.path(), &error)) << error.toStdString();
        EXPECT_TRUE(dm.newDatabase());
        EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Db/Ny.db")));
        EXPECT_EQ(dm.energyTypes().size(), 8);
        EXPECT_EQ(dm.energyTypes().first().name, QStringLiteral("电"));
        dm.db().exec(QStringLiteral("INSERT INTO tb_gly (gly, pwd) VALUES (?, ?)"), {QStringLiteral("x"), QString()});
    }
    {
        DataModule dm;
        ASSERT_TRUE(dm.start(dir.path()));
        EXPECT_FALSE(dm.newDatabase());
        // The existing database was kept, not copied again.
        EXPECT_EQ(dm.db().scalar(QStringLiteral("SELECT count(*) FROM tb_gly")).toInt(), 1);
    }
}

TEST(Startup, MissingTemplateIsReportedWithItsName)
{
    QTemporaryDir dir;
    DataModule dm;
    QString error;
    EXPECT_FALSE(dm.start(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Empty.db"))) << error.toStdString();
}

TEST(Startup, DatabaseThatCannotBeOpenedIsReported)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/Db"));
    QFile f(dir.path() + QStringLiteral("/Db/Ny.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, just some text that is long enough to be a header");
    f.close();
    DataModule dm;
    QString error;
    EXPECT_FALSE(dm.start(dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Ny.db"))) << error.toStdString();
}

TEST(Template, HoldsEveryTableAndField)
{
    test::TestDb t;
    const QMap<QString, QStringList> expected{
        {"tb_sb", {"id", "sbbh", "sbName", "sbpy", "ggxh", "sccs", "gys", "sydwId", "sydwName", "sydwIndex",
                   "azdd", "sbzt", "gly", "sblb", "sblbM", "nhType", "scgl", "fzxsJF", "fzxsDf", "zldesc", "gmsj",
                   "cssj", "sbsl", "sbdj", "zcyz", "zj_ff", "zj_nx", "zj_jcl", "zj_jsm", "zj_by", "zj_lj", "zj_jz",
                   "resS1", "resS6", "resDt1", "resDt3", "resF1", "resF3", "res4", "res5", "res6", "bz"}},
        {"tb_sbpj", {"sbid", "pjid"}},
        {"tb_pj", {"id", "pjName", "pjpy", "pjBm", "pjxh", "pjtype", "pjdw", "pjJhkcl", "pjkcsl", "pjdj", "sccs",
                   "pjWz", "pjRes1", "pjRes2", "pjRes3", "pjNote"}},
        {"tb_PJLog", {"id", "pjid"}},
        {"tb_wx", {"id", "sbid", "sqr", "pzr", "sxsj", "xfsj", "wxjb", "wxry", "wtyy", "wxend", "wxfy"}},
        {"tb_WxPj", {"wxid"}},
        {"tb_wxjh", {"id", "sbid"}},
        {"tb_sbdb", {"id", "sbid"}},
        {"tb_File", {"id", "fileName", "fExt", "text1", "creatTime", "sbid", "fLx", "Binfile"}},
        {"tb_nylx", {"id", "nymc", "nydw", "nydj", "zbxs"}},
        {"tb_nhdjb", {"id", "timeType", "timey", "timem", "timeDesc", "dwid", "dwName", "zycp1", "zycpcl1",
                      "zycpdw1", "zcz", "zjz", "znh", "zfy", "dwnh", "note"}},
        {"tb_nhtz", {"id", "djbid", "dwid", "nylx", "nhdw", "nhl", "nhdj", "nhfy", "zbxs", "zbl"}},
        {"tb_nhjh", {"id", "jhlx", "timey", "timem", "timedesc", "dwid", "dwName", "zycp", "zycpdw", "lgzl", "tgzl",
                     "lzcz", "tzcz", "lzjz", "tzjz", "lnhl", "tnhl", "lnhfy", "tnhfy", "ldh", "tdh", "offgzl",
                     "offzcz", "offzjz", "offnhl", "offnhfy", "offdh", "note"}},
        {"tb_nhjhi", {"id", "jhid", "dwid", "nylx", "nydw", "lnhl", "lnhfy", "tnhl", "tnhfy", "offnhl", "offnhfy"}},
        {"tb_jlsb", {"id", "jlsbName", "sbbm", "jlxh", "sccs", "nylx", "jljb", "jldx", "dwid", "jldxid", "azdd",
                     "scjd", "jdzq", "jdry", "lxfs"}},
        {"tb_jncs", {"id"}},
        {"tb_dwTree", {"ID", "Name", "PID", "dwLevel", "dwOrder", "dwIndex", "zycp", "zycpdw"}},
        {"tb_conf", {"GID", "ItemID", "ItemV", "ord"}},
        {"tb_TJCS", {"GName", "ord", "TJP1", "TJP2", "TJV1", "TJV2", "THVI1"}},
        {"tb_gly", {"id", "gly", "pwd"}},
        {"tb_model", {"id", "mName", "mType", "Binfile", "oneline", "hmin", "hmax"}},
        {"tb_mitem", {"mid", "ord", "h", "v", "desc", "fName", "tName"}},
        {"tb_custom_check", {"name", "down"}},
        {"tb_chart", {"s1", "f1", "f2", "f3"}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QSqlQuery q = t.db().exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {it.key()});
        QSet<QString> have;
        while (q.next())
            have.insert(q.value(0).toString().toLower());
        EXPECT_FALSE(have.isEmpty()) << "missing table " << it.key().toStdString();
        for (const QString &f : it.value())
            EXPECT_TRUE(have.contains(f.toLower())) << it.key().toStdString() << "." << f.toStdString();
    }
}

TEST(Template, SeedsSettingsAndDictionaries)
{
    test::TestDb t;
    Database &db = t.db();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='System' AND ItemID='Version'")).toString(),
              QStringLiteral("2.06"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='自定义'")).toInt(), 11);
    for (const char *g : {"设备类型", "设备标识", "计量单位", "使用状况", "维修原因", "维修级别", "调拨原因", "配件类型", "能源用途"})
        EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID=?"), {QString::fromUtf8(g)}).toInt(), 0)
            << g;
    EXPECT_GE(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='设备标识'")).toInt(), 4);
    for (const char *g : {"ZCJZ", "SBGL", "GZSJ", "WXSJ"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_TJCS WHERE GName=?"), {QString::fromLatin1(g)}).toInt(), 8);
    for (const char *n : {"电", "水", "煤", "柴油", "汽油"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_nylx WHERE nymc=?"), {QString::fromUtf8(n)}).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_gly")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT down FROM tb_custom_check WHERE name='N30'")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT down FROM tb_custom_check WHERE name='N20'")).toInt(), 0);
}

TEST(Transaction, RollsBackUnlessCommitted)
{
    test::TestDb t(false);
    Database &db = t.db();
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('a')"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_gly")).toInt(), 0);
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('a')"));
        tx.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_gly")).toInt(), 1);
    EXPECT_THROW(db.exec(QStringLiteral("SELECT nosuchfield FROM tb_gly")), DbError);
}

// A save that opens its own transaction, called from a bulk job that holds
// one, runs in a savepoint: it undoes only itself, and nothing is kept unless
// the outer job commits.
TEST(Transaction, NestedOneIsASavepoint)
{
    struct Case {
        bool innerCommits, outerCommits;
        QStringList kept;
    };
    const QList<Case> cases = {
        {true, true, {QStringLiteral("inner"), QStringLiteral("outer")}},
        {false, true, {QStringLiteral("outer")}},
        {true, false, {}},
        {false, false, {}},
    };
    for (const Case &c : cases) {
        test::TestDb t(false);
        Database &db = t.db();
        {
            ScopedTransaction outer(db);
            EXPECT_FALSE(outer.nested());
            db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('outer')"));
            {
                ScopedTransaction inner(db);
                EXPECT_TRUE(inner.nested());
                db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('inner')"));
                if (c.innerCommits)
                    inner.commit();
            }
            EXPECT_TRUE(inTransaction(db));
            if (c.outerCommits)
                outer.commit();
        }
        EXPECT_FALSE(inTransaction(db));
        QStringList kept;
        QSqlQuery q = db.exec(QStringLiteral("SELECT gly FROM tb_gly ORDER BY gly"));
        while (q.next())
            kept << q.value(0).toString();
        EXPECT_EQ(kept, c.kept) << c.innerCommits << c.outerCommits;
    }
}

// A savepoint inside a savepoint: an inner failure leaves both outer levels usable.
TEST(Transaction, SavepointsNest)
{
    test::TestDb t(false);
    Database &db = t.db();
    ScopedTransaction a(db);
    db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('a')"));
    {
        ScopedTransaction b(db);
        db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('b')"));
        {
            ScopedTransaction c(db);
            db.exec(QStringLiteral("INSERT INTO tb_gly (gly) VALUES ('c')"));
            EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO nosuchtable VALUES (1)")), DbError);
        }
        b.commit();
    }
    a.commit();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(gly, '') FROM (SELECT gly FROM tb_gly ORDER BY gly)")).toString(),
              QStringLiteral("ab"));
}

TEST(Cli, InitCreatesTheDatabaseOnce)
{
    QTemporaryDir dir;
    QString out, err;
    EXPECT_EQ(test::runCli({QStringLiteral("init"), dir.path()}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("Ny.db")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Db/Ny.db")));
    EXPECT_EQ(test::runCli({QStringLiteral("init"), dir.path()}, &out, &err), 0);
    EXPECT_EQ(test::runCli({QStringLiteral("init")}, &out, &err), 2);
    EXPECT_EQ(test::runCli({QStringLiteral("--help")}, &out, &err), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("init")));
}
