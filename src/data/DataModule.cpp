#include "data/DataModule.h"

#include "data/DataRoutines.h"
#include "data/DbMaintenance.h"
#include "data/Upgrade.h"
#include "data/EnergyTypeRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qorvel {

namespace {
QString native(const QString &f) { return QDir::toNativeSeparators(f); }

QString damagedText(const QString &file)
{
    return QStringLiteral("数据库文件已损坏：%1\n为免损坏扩大，软件不会写入它。请用“系统”菜单的“数据恢复”从备份恢复"
                          "（命令行：qorvel-cli restore 备份文件 数据库）。")
        .arg(native(file));
}
} // namespace

DataModule::DataModule() = default;

DataModule::~DataModule()
{
    db_.close();
}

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
    // Copied under a temporary name first so that an interrupted copy never
    // leaves a half-written Ny.db that the next start would take for a
    // database.
    QString why;
    if (!dbmaint::InstallCopy(templateFile, target, &why)) {
        if (error)
            *error = QStringLiteral("无法由模板创建数据库：%1\n%2").arg(QDir::toNativeSeparators(target), why);
        return QString();
    }
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (created)
        *created = true;
    return target;
}

bool DataModule::start(const QString &appFolder, QString *error, const LeftoverChooser &chooseLeftover)
{
    setAppFolder(appFolder);
    startWarning_.clear();
    upgradeLogFile_.clear();
    const QString dbFile = databaseFolder() + QStringLiteral("Ny.db");
    dbmaint::removeLeftoverTemporaries(dbFile);

    // A restore of earlier versions, interrupted between its two renames,
    // left no Ny.db but the two databases beside it: a new database from the
    // template would hide them.
    if (!QFileInfo::exists(dbFile)) {
        const QStringList leftovers = dbmaint::interruptedRestoreLeftovers(dbFile);
        if (!leftovers.isEmpty()) {
            const int chosen = chooseLeftover ? chooseLeftover(leftovers) : -1;
            QString why;
            if (chosen < 0 || chosen >= leftovers.size() || !dbmaint::AdoptLeftover(leftovers.at(chosen), dbFile, &why)) {
                if (error) {
                    QStringList names;
                    for (const QString &l : leftovers)
                        names << native(l);
                    *error = QStringLiteral("未找到数据库文件 %1，未创建新数据库。\n上次数据恢复未完成留下的文件保持不变：\n%2")
                                 .arg(native(dbFile), names.join(QLatin1Char('\n')));
                    if (!why.isEmpty())
                        *error += QLatin1Char('\n') + why;
                }
                return false;
            }
        }
    }

    bool created = false;
    const QString file =
        ensureDatabase(appFolder_, databaseFolder() + QStringLiteral("Empty.db"), &created, error);
    newDatabase_ = created;
    if (file.isEmpty())
        return false;
    lock_ = std::make_unique<dbmaint::DatabaseLock>(file);
    // A restart after maintenance may find the old instance still ending.
    if (!lock_->tryLock(3000)) {
        lock_.reset();
        if (error)
            *error = QStringLiteral("数据库正在被另一个运行中的 Qorvel 使用：%1\n请先关闭它。").arg(native(file));
        return false;
    }
    if (!db_.open(file, error) || !checkOpened(file, true, error)) {
        db_.close();
        lock_.reset();
        return false;
    }
    try {
        reloadEnergyTypes();
        // The upgrade writes: not into a damaged or read-only file.
        if (startWarning_.isEmpty())
            upgradeLogFile_ = runUpgradeStep(*this);
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("无法打开数据库：%1\n%2").arg(native(file), e.message());
        db_.close();
        lock_.reset();
        return false;
    }
    return true;
}

bool DataModule::openFile(const QString &file, QString *error)
{
    startWarning_.clear();
    upgradeLogFile_.clear();
    if (!db_.open(file, error))
        return false;
    if (!checkOpened(file, false, error)) {
        db_.close();
        return false;
    }
    try {
        reloadEnergyTypes();
    } catch (const DbError &e) {
        if (error)
            *error = QStringLiteral("无法打开数据库：%1\n%2").arg(native(file), e.message());
        db_.close();
        return false;
    }
    return true;
}

bool DataModule::checkOpened(const QString &file, bool forProgram, QString *error)
{
    Database::setErrorLogFile(QFileInfo(file).absolutePath() + QStringLiteral("/数据库错误.log"));
    QStringList lines;
    bool damaged = false;
    try {
        QSqlQuery q = db_.exec(QStringLiteral("PRAGMA quick_check"));
        while (q.next())
            lines << q.value(0).toString();
        damaged = lines != QStringList{QStringLiteral("ok")};
    } catch (const DbError &e) {
        // An interrupted write that cannot be rolled back (a read-only
        // folder) is not damage; anything else the engine cannot read is.
        if ((e.engineCode() & 0xff) == 8 /* SQLITE_READONLY */) {
            if (error)
                *error = QStringLiteral("数据库有一次未完成的写入需要回滚，但文件或文件夹是只读的：%1\n%2")
                             .arg(native(file), e.message());
            return false;
        }
        damaged = true;
    }
    if (damaged) {
        if (!forProgram) {
            if (error)
                *error = damagedText(file);
            return false;
        }
        // The program still opens it, so that the user can look, export and
        // reach "数据恢复"; the connection refuses every write.
        startWarning_ = damagedText(file);
        db_.exec(QStringLiteral("PRAGMA query_only=1"));
        return true;
    }
    const QFileInfo fi(file);
    if (forProgram && (!fi.isWritable() || !QFileInfo(fi.absolutePath()).isWritable()))
        startWarning_ = QStringLiteral("数据库文件或其文件夹是只读的：%1\n可以查看数据，但修改无法保存。请检查文件的权限。")
                            .arg(native(file));
    return true;
}

void DataModule::closeDatabase()
{
    db_.close();
    if (lock_)
        lock_->unlock();
}

bool DataModule::reopenDatabase(QString *error)
{
    const QString file = db_.fileName();
    if (lock_ && !lock_->tryLock(3000)) {
        if (error)
            *error = dbmaint::inUseMessage(file);
        return false;
    }
    if (!db_.open(file, error))
        return false;
    return checkOpened(file, lock_ != nullptr, error);
}

QStringList DataModule::energyTypeNames() const
{
    QStringList names;
    for (const EnergyType &t : energyTypes_)
        names << t.name;
    return names;
}

void DataModule::reloadEnergyTypes()
{
    energyTypes_ = loadEnergyTypes(db_);
}

QList<EnergyType> loadEnergyTypes(const Database &db)
{
    QList<EnergyType> list;
    for (const data::EnergyTypeRow &r : data::readEnergyTypeRows(db))
        list << EnergyType{r.id, r.name, r.unit, data::NullToZero(r.price), data::NullToZero(r.factor)};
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
