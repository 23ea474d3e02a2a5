// Kills command-line jobs with SIGKILL at several points and checks that the
// database is then either in its old or in its new state, intact, with every
// registration holding its lines.
#include "data/DbMaintenance.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qorvel;

namespace {

// Runs qorvel-cli to its end; returns how long it took in milliseconds (-1
// when it failed).
int timedRun(const QStringList &args)
{
    QElapsedTimer timer;
    timer.start();
    if (test::runCli(args) != 0)
        return -1;
    return int(timer.elapsed());
}

// Starts qorvel-cli and kills it after ms milliseconds when it is still
// running. Returns true when it was killed.
bool runAndKill(const QStringList &args, int ms)
{
    QProcess p;
    p.setProgram(test::appDir() + QStringLiteral("qorvel-cli"));
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(10000))
        return false;
    if (p.waitForFinished(ms))
        return false;
    p.kill(); // SIGKILL: no clean-up of any kind runs
    p.waitForFinished(10000);
    return true;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

qint64 scalar(const QString &file, const QString &sql)
{
    Database db;
    if (!db.open(file))
        return -1;
    return db.scalar(sql).toLongLong();
}

const QString kOrphans = QStringLiteral(
    "SELECT count(*) FROM tb_nhdjb h WHERE NOT EXISTS (SELECT 1 FROM tb_nhtz l WHERE l.djbid = h.id)");
const QString kRegistrations = QStringLiteral("SELECT count(*) FROM tb_nhdjb");
const QString kDepreciation = QStringLiteral("SELECT total(zj_jsm) + total(zj_lj) FROM tb_sb");

// The check of the command line passes (the journal of the killed job is
// rolled back first) and no registration lacks its lines.
void expectIntact(const QString &file, const std::string &what)
{
    const dbmaint::CheckReport r = dbmaint::CheckDatabase(file);
    EXPECT_TRUE(r.sound()) << what << ": " << r.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(file, kOrphans), 0) << what;
}

void copyOver(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    ASSERT_TRUE(QFile::copy(from, to));
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// Points in time after the start of a job, as fractions of the time the job
// takes when left alone: from before it has opened anything to its last
// steps. Measured on this machine, they fall into the work whatever its speed.
const double kKillAt[] = {0.05, 0.3, 0.55, 0.75, 0.9};

std::vector<int> killPoints(int fullRunMs)
{
    std::vector<int> ms;
    for (const double f : kKillAt)
        ms.push_back(int(fullRunMs * f));
    return ms;
}

} // namespace

TEST(CrashTest, KilledJobsLeaveTheOldOrTheNewState)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    const QStringList demoArgs = {QStringLiteral("--departments"), QStringLiteral("20"), QStringLiteral("--years"),
                                  QStringLiteral("2"), QStringLiteral("--equipment"), QStringLiteral("1500"),
                                  QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--last-year"),
                                  QStringLiteral("2020")};

    // The states the jobs go between, made without interruption.
    const QString full = folder + QStringLiteral("full.db");
    const int demoMs = timedRun(QStringList{QStringLiteral("demo"), full} + demoArgs);
    ASSERT_GT(demoMs, 0);
    const qint64 fullRegistrations = scalar(full, kRegistrations);
    ASSERT_GT(fullRegistrations, 0);
    {
        // Stored documents make the file large enough for copies to take a
        // while.
        Database h;
        ASSERT_TRUE(h.open(full));
        h.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                              "INSERT INTO tb_File (fileName, Binfile) SELECT 'doc' || i, randomblob(200000) FROM n"));
    }
    const QString other = folder + QStringLiteral("other.db");
    copyOver(test::emptyDbTemplate(), other);

    const QString db = folder + QStringLiteral("Db/Ny.db");
    QDir().mkpath(folder + QStringLiteral("Db"));

    // Demo data: one transaction into a new file made from the template.
    for (const int ms : killPoints(demoMs)) {
        QFile::remove(db);
        QFile::remove(db + QStringLiteral("-journal"));
        runAndKill(QStringList{QStringLiteral("demo"), db} + demoArgs, ms);
        if (!QFileInfo::exists(db))
            continue; // killed before the template copy was in place
        const std::string what = "demo killed after " + std::to_string(ms) + " ms";
        expectIntact(db, what);
        const qint64 n = scalar(db, kRegistrations);
        EXPECT_TRUE(n == fullRegistrations || n == scalar(test::emptyDbTemplate(), kRegistrations)) << what << ": " << n;
    }

    // The net-value run: every row or none.
    copyOver(full, db);
    const qint64 before = scalar(db, kDepreciation);
    const int netMs = timedRun({QStringLiteral("net-values"), db});
    ASSERT_GT(netMs, 0);
    const qint64 after = scalar(db, kDepreciation);
    ASSERT_NE(before, after);
    for (const int ms : killPoints(netMs)) {
        copyOver(full, db);
        runAndKill({QStringLiteral("net-values"), db}, ms);
        const std::string what = "net-values killed after " + std::to_string(ms) + " ms";
        expectIntact(db, what);
        const qint64 now = scalar(db, kDepreciation);
        EXPECT_TRUE(now == before || now == after) << what;
    }

    // Backup over an older backup: the old one or a sound new one, and the
    // next backup clears what the killed one left.
    copyOver(full, db);
    const QString backup = folder + QStringLiteral("b/backup.nydb");
    QDir().mkpath(folder + QStringLiteral("b"));
    const int backupMs = timedRun({QStringLiteral("backup"), db, backup});
    ASSERT_GT(backupMs, 0);
    for (const int ms : killPoints(backupMs)) {
        copyOver(other, backup);
        const QByteArray old = digest(backup);
        runAndKill({QStringLiteral("backup"), db, backup}, ms);
        const std::string what = "backup killed after " + std::to_string(ms) + " ms";
        if (digest(backup) != old) {
            expectIntact(backup, what);
            EXPECT_EQ(scalar(backup, kRegistrations), fullRegistrations) << what;
        }
        expectIntact(db, what);
    }
    ASSERT_EQ(test::runCli({QStringLiteral("backup"), db, backup}), 0);
    EXPECT_EQ(QDir(folder + QStringLiteral("b")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("backup.nydb")});

    // Restore: the database is byte for byte the old one or the backup.
    copyOver(other, db);
    const int restoreMs = timedRun({QStringLiteral("restore"), full, db});
    ASSERT_GT(restoreMs, 0);
    for (const int ms : killPoints(restoreMs)) {
        copyOver(other, db);
        const QByteArray old = digest(db);
        runAndKill({QStringLiteral("restore"), full, db}, ms);
        const std::string what = "restore killed after " + std::to_string(ms) + " ms";
        ASSERT_TRUE(QFileInfo::exists(db)) << what;
        const QByteArray now = digest(db);
        EXPECT_TRUE(now == old || now == digest(full)) << what;
        expectIntact(db, what);
    }

    // Compaction: the same rows, whenever it stops.
    const auto thinned = [&] {
        copyOver(full, db);
        Database h;
        ASSERT_TRUE(h.open(db));
        h.exec(QStringLiteral("DELETE FROM tb_sb WHERE id % 2 = 0"));
        h.exec(QStringLiteral("DELETE FROM tb_File WHERE id % 2 = 0"));
    };
    thinned();
    const int compactMs = timedRun({QStringLiteral("compact"), db});
    ASSERT_GT(compactMs, 0);
    for (const int ms : killPoints(compactMs)) {
        thinned();
        const qint64 rows = scalar(db, QStringLiteral("SELECT count(*) FROM tb_sb"));
        runAndKill({QStringLiteral("compact"), db}, ms);
        const std::string what = "compact killed after " + std::to_string(ms) + " ms";
        expectIntact(db, what);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM tb_sb")), rows) << what;
        EXPECT_EQ(scalar(db, kRegistrations), fullRegistrations) << what;
    }
}
