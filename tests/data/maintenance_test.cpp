#include "admin/Operators.h"
#include "data/Maintenance.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qorvel;

namespace {
QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void makeForeignSqlite(const QString &file)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE tb_sb(id INTEGER); CREATE TABLE photos(id INTEGER, data BLOB);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(h);
}

int operatorCount(const QString &dbFile)
{
    Database db;
    if (!db.open(dbFile))
        return -1;
    return db.scalar(QStringLiteral("SELECT count(*) FROM tb_gly")).toInt();
}
} // namespace

TEST(Maintenance, BackupAndRestoreRoundTrip)
{
    test::TestDb t;
    addOperator(t.db(), QStringLiteral("备份前"), QStringLiteral("pw"));
    // The target folder does not exist yet: it is created.
    const QString backup = t.folder() + QStringLiteral("备份/2026-12-12.nydb");
    QString error;
    ASSERT_TRUE(maintenance::BackupDatabase(t.db(), backup, &error)) << error.toStdString();
    EXPECT_TRUE(maintenance::BackupFileProblem(backup).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".part")));

    // Changes after the backup are undone by the restore.
    t.db().exec(QStringLiteral("DELETE FROM tb_gly"));
    t.db().exec(QStringLiteral("DELETE FROM tb_sb"));
    t.db().close();
    ASSERT_TRUE(maintenance::RestoreDatabase(backup, t.dbFile(), &error)) << error.toStdString();
    EXPECT_EQ(operatorCount(t.dbFile()), 1);
    EXPECT_FALSE(QFileInfo::exists(maintenance::restoreKeepName(t.dbFile())));
    const maintenance::CheckReport r = maintenance::CheckDatabase(t.dbFile());
    EXPECT_TRUE(r.sound());
    EXPECT_EQ(r.version, QStringLiteral("2.06"));
}

TEST(Maintenance, BackupThatCannotBeWrittenIsReportedAndLeavesTargetAlone)
{
    test::TestDb t;
    QString error;
    // A folder in place of the file.
    QDir().mkpath(t.folder() + QStringLiteral("dir.nydb"));
    EXPECT_FALSE(maintenance::BackupDatabase(t.db(), t.folder() + QStringLiteral("dir.nydb"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The database itself is never its own backup.
    error.clear();
    EXPECT_FALSE(maintenance::BackupDatabase(t.db(), t.dbFile(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(maintenance::CheckDatabase(t.dbFile()).sound());
}

TEST(Maintenance, RestoreRefusesFilesThatAreNotOurDatabase)
{
    test::TestDb t;
    const QString dir = t.folder();
    writeFile(dir + QStringLiteral("text.nydb"), "这不是数据库，只是一段文字。 plain text\n");
    writeFile(dir + QStringLiteral("empty.nydb"), QByteArray());
    makeForeignSqlite(dir + QStringLiteral("foreign.nydb"));
    QByteArray truncated = [&] {
        QFile f(t.dbFile());
        f.open(QIODevice::ReadOnly);
        return f.read(4096);
    }();
    writeFile(dir + QStringLiteral("truncated.nydb"), truncated);
    t.db().close();
    const QByteArray before = fileDigest(t.dbFile());

    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {dir + QStringLiteral("text.nydb"), QStringLiteral("不是数据库备份文件")},
        {dir + QStringLiteral("empty.nydb"), QStringLiteral("空文件")},
        {dir + QStringLiteral("foreign.nydb"), QStringLiteral("不是本软件的数据库")},
        {dir + QStringLiteral("truncated.nydb"), QStringLiteral("所选文件")},
        {dir + QStringLiteral("missing.nydb"), QStringLiteral("文件不存在")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(maintenance::RestoreDatabase(c.file, t.dbFile(), &error)) << c.file.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_EQ(fileDigest(t.dbFile()), before) << c.file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(maintenance::restoreKeepName(t.dbFile())));
    }
    // The foreign file names what it lacks.
    EXPECT_TRUE(maintenance::BackupFileProblem(dir + QStringLiteral("foreign.nydb")).contains(QStringLiteral("tb_conf")));
}

TEST(Maintenance, CompactShrinksAndKeepsData)
{
    test::TestDb t;
    {
        ScopedTransaction tx(t.db());
        for (int i = 0; i < 3000; ++i)
            t.db().exec(QStringLiteral("INSERT INTO tb_chart (s1, f1) VALUES (?, ?)"),
                        {QString(200, QLatin1Char('x')), i});
        tx.commit();
    }
    t.db().exec(QStringLiteral("DELETE FROM tb_chart"));
    const qint64 gly = t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong();
    t.db().close();
    const qint64 before = QFileInfo(t.dbFile()).size();
    QString error;
    ASSERT_TRUE(maintenance::CompactDatabase(t.dbFile(), &error)) << error.toStdString();
    EXPECT_LT(QFileInfo(t.dbFile()).size(), before);
    Database db;
    ASSERT_TRUE(db.open(t.dbFile()));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong(), gly);

    writeFile(t.folder() + QStringLiteral("text.db"), "not a database at all, only text that is long enough");
    EXPECT_FALSE(maintenance::CompactDatabase(t.folder() + QStringLiteral("text.db"), &error));
    EXPECT_FALSE(maintenance::CompactDatabase(t.folder() + QStringLiteral("none.db"), &error));
}

TEST(Maintenance, CheckReportsVersionCountsAndMissingTables)
{
    test::TestDb t;
    const qint64 sb = t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toLongLong();
    maintenance::CheckReport r = maintenance::CheckDatabase(t.dbFile());
    ASSERT_TRUE(r.sound());
    EXPECT_EQ(r.counts.size(), maintenance::requiredTables().size());
    EXPECT_EQ(r.counts.first(), qMakePair(QStringLiteral("tb_sb"), sb));

    makeForeignSqlite(t.folder() + QStringLiteral("foreign.db"));
    r = maintenance::CheckDatabase(t.folder() + QStringLiteral("foreign.db"));
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.sound());
    EXPECT_TRUE(r.missingTables.contains(QStringLiteral("tb_conf")));
}

TEST(Maintenance, EmptyDataTablesKeepsSettingsAndAccounts)
{
    test::TestDb t;
    addOperator(t.db(), QStringLiteral("a"), QStringLiteral("b"));
    auto count = [&](const QString &table) {
        return t.db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    };
    const QStringList kept = {QStringLiteral("tb_conf"), QStringLiteral("tb_nylx"), QStringLiteral("tb_TJCS"),
                              QStringLiteral("tb_model"), QStringLiteral("tb_mitem"),
                              QStringLiteral("tb_custom_check"), QStringLiteral("tb_gly")};
    QHash<QString, int> before;
    for (const QString &k : kept)
        before[k] = count(k);
    // One row in every data table, whatever sample records the template has.
    for (const QString &d : maintenance::dataTables())
        t.db().exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d));
    maintenance::EmptyDataTables(t.db());
    for (const QString &d : maintenance::dataTables())
        EXPECT_EQ(count(d), 0) << d.toStdString();
    for (const QString &k : kept)
        EXPECT_EQ(count(k), before[k]) << k.toStdString();
}

TEST(MaintenanceCli, ExitCodesScriptsCanRelyOn)
{
    test::TestDb t;
    t.db().close();
    const QString db = t.dbFile();
    const QString backup = t.folder() + QStringLiteral("cli.nydb");
    writeFile(t.folder() + QStringLiteral("text.nydb"), "plain text");
    QString out, err;

    EXPECT_EQ(test::runCli({QStringLiteral("backup"), db, backup}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(maintenance::CheckDatabase(backup).sound());
    EXPECT_EQ(test::runCli({QStringLiteral("check"), db}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("version: 2.06")));
    EXPECT_TRUE(out.contains(QStringLiteral("integrity: ok")));
    EXPECT_EQ(test::runCli({QStringLiteral("compact"), db}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(test::runCli({QStringLiteral("restore"), backup, db}, &out, &err), 0) << err.toStdString();

    const QByteArray before = fileDigest(db);
    EXPECT_EQ(test::runCli({QStringLiteral("restore"), t.folder() + QStringLiteral("text.nydb"), db}, &out, &err), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("不是数据库备份文件"))) << err.toStdString();
    EXPECT_EQ(fileDigest(db), before);
    EXPECT_EQ(test::runCli({QStringLiteral("check"), t.folder() + QStringLiteral("text.nydb")}, &out, &err), 2);
    EXPECT_EQ(test::runCli({QStringLiteral("backup"), t.folder() + QStringLiteral("none.db"), backup}, &out, &err), 2);
    EXPECT_EQ(test::runCli({QStringLiteral("compact")}, &out, &err), 2);

    // A database lacking a table of the system fails the check.
    {
        Database h;
        ASSERT_TRUE(h.open(db));
        h.exec(QStringLiteral("DROP TABLE tb_chart"));
    }
    EXPECT_EQ(test::runCli({QStringLiteral("check"), db}, &out, &err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("tb_chart: missing")));
}
