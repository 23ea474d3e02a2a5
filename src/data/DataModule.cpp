#include "data/DataModule.h"

#include "data/DataRoutines.h"
#include "data/Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qorvel {

QString DataModule::defaultAppFolder()
{
    QString f = QCoreApplication::applicationDirPath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void DataModule::setAppFolder(const QString &folder)
{
    appFolder_ = QDir::fromNativeSeparators(folder);
    if (!appFolder_.endsWith(QLatin1Char('/')))
        appFolder_ += QLatin1Char('/');
}

QString DataModule::ensureDatabase(const QString &appFolder, const QString &templateFile, bool *created,
                                   QString *error)
{
    QString folder = QDir::fromNativeSeparators(appFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString dbFolder = folder + QStringLiteral("Db/");
    const QString target = dbFolder + QStringLiteral("Ny.db");
    if (created)
        *created = false;
    if (QFileInfo(target).isFile())
        return target;
    if (!QFileInfo(templateFile).isFile()) {
        if (error)
            *error = QStringLiteral("数据库模板文件丢失：%1\n请重新安装软件。").arg(QDir::toNativeSeparators(templateFile));
        return QString();
    }
    if (!QDir().mkpath(dbFolder)) {
        if (error)
            *error = QStringLiteral("无法创建数据库文件夹：%1").arg(QDir::toNativeSeparators(dbFolder));
        return QString();
    }
    // Copy to a temporary name first so that an interrupted copy never leaves
    // a half-written Ny.db that the next start would take for a database.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(templateFile, partial) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("无法由模板创建数据库：%1").arg(QDir::toNativeSeparators(target));
        return QString();
    }
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (created)
        *created = true;
    return target;
}

bool DataModule::start(const QString &appFolder, QString *error)
{
    setAppFolder(appFolder);
    bool created = false;
    const QString file =
        ensureDatabase(appFolder_, databaseFolder() + QStringLiteral("Empty.db"), &created, error);
    newDatabase_ = created;
    if (file.isEmpty())
        return false;
    if (!db_.open(file, error))
        return false;
    try {
        reloadEnergyTypes();
        runUpgradeStep(*this);
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("无法打开数据库：%1\n%2").arg(QDir::toNativeSeparators(file), e.message());
        db_.close();
        return false;
    }
    return true;
}

bool DataModule::openFile(const QString &file, QString *error)
{
    if (!db_.open(file, error))
        return false;
    try {
        reloadEnergyTypes();
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("无法打开数据库：%1\n%2").arg(QDir::toNativeSeparators(file), e.message());
        db_.close();
        return false;
    }
    return true;
}

void DataModule::reloadEnergyTypes()
{
    energyTypes_ = loadEnergyTypes(db_);
}

QList<EnergyType> loadEnergyTypes(const Database &db)
{
    QList<EnergyType> list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, nymc, nydw, nydj, zbxs FROM tb_nylx ORDER BY id"));
    while (q.next()) {
        EnergyType t;
        t.id = q.value(0).toLongLong();
        t.name = q.value(1).toString();
        t.unit = q.value(2).toString();
        t.price = data::NullToZero(q.value(3));
        t.factor = data::NullToZero(q.value(4));
        list << t;
    }
    return list;
}

const EnergyType *findEnergyType(const QList<EnergyType> &types, const QString &name)
{
    for (const EnergyType &t : types)
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace qorvel
