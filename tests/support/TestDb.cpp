#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qorvel::test {

QString emptyDbTemplate() { return QStringLiteral(QORVEL_TEST_EMPTY_DB); }
QString appDir() { return QStringLiteral(QORVEL_TEST_APP_DIR); }
QString sourceDir() { return QStringLiteral(QORVEL_SOURCE_DIR); }

TestDb::TestDb(bool withSample)
{
    Prompter::install(&prompter);
    FileDialogs::install(&files);
    Clock::install(&clock);
    QDir().mkpath(dir_.path() + QStringLiteral("/Db"));
    const QString file = dir_.path() + QStringLiteral("/Db/Ny.db");
    if (!QFile::copy(emptyDbTemplate(), file))
        ADD_FAILURE() << "cannot copy template " << emptyDbTemplate().toStdString();
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    dm_ = std::make_unique<DataModule>();
    QString error;
    if (!dm_->openFile(file, &error))
        ADD_FAILURE() << error.toStdString();
    dm_->setAppFolder(dir_.path());
    if (!withSample)
        emptySampleData(dm_->db());
}

TestDb::~TestDb()
{
    dm_.reset();
    Prompter::install(nullptr);
    FileDialogs::install(nullptr);
    Clock::install(nullptr);
}

void TestDb::emptySampleData(Database &db)
{
    static const char *tables[] = {"tb_sb", "tb_sbdb", "tb_sbpj", "tb_File", "tb_dwTree", "tb_pj", "tb_PJLog",
                                   "tb_wx", "tb_wxjh", "tb_WxPj", "tb_jlsb", "tb_jncs", "tb_nhdjb", "tb_nhtz",
                                   "tb_nhjh", "tb_nhjhi", "tb_gly"};
    for (const char *t : tables)
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
}

int runCli(const QStringList &args, QString *out, QString *err)
{
    QProcess p;
    p.setProgram(appDir() + QStringLiteral("qorvel-cli"));
    p.setArguments(args);
    p.start();
    if (!p.waitForFinished(120000)) {
        p.kill();
        return -1;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace qorvel::test
