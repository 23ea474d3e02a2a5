#include "data/Maintenance.h"

#include "app/Seams.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace qorvel::maintenance {

namespace {

// An engine handle of our own, closed on every path out.
class Handle {
public:
    Handle(const QString &file, int flags)
    {
        const QByteArray name = QFileInfo(file).absoluteFilePath().toUtf8();
        rc_ = sqlite3_open_v2(name.constData(), &h_, flags, nullptr);
        if (rc_ == SQLITE_OK)
            sqlite3_busy_timeout(h_, 5000);
    }
    ~Handle()
    {
        if (h_)
            sqlite3_close_v2(h_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3 *get() const { return h_; }
    QString message() const { return h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("无法打开文件"); }

    // Every first-column value of the statement's rows; false with the
    // engine's message when the statement fails.
    bool column(const char *sql, QStringList *rows, QString *error) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h_, sql, -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = message();
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(st, 0);
            rows->append(t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString());
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = message();
            return false;
        }
        return true;
    }

private:
    sqlite3 *h_ = nullptr;
    int rc_ = SQLITE_CANTOPEN;
};

QStringList integrityLines(const Handle &h, const char *pragma, QString *error)
{
    QStringList lines;
    if (!h.column(pragma, &lines, error))
        return {};
    return lines;
}

// Required tables that the file lacks (matched without regard to case, as
// the engine matches names).
QStringList missingTablesIn(const Handle &h, QString *error)
{
    QStringList present;
    if (!h.column("SELECT lower(name) FROM sqlite_master WHERE type='table'", &present, error))
        return requiredTables();
    QStringList missing;
    for (const QString &t : requiredTables()) {
        if (!present.contains(t.toLower()))
            missing << t;
    }
    return missing;
}

void removeJournals(const QString &dbFile)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(dbFile + QLatin1String(suffix));
}

// Puts a finished file in place of target (the platform's rename does not
// replace an existing file everywhere, so the old one goes first).
bool replaceFile(const QString &finished, const QString &target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::rename(finished, target);
}

} // namespace

const QStringList &requiredTables()
{
    static const QStringList t = {
        QStringLiteral("tb_sb"),     QStringLiteral("tb_sbpj"),     QStringLiteral("tb_pj"),
        QStringLiteral("tb_PJLog"),  QStringLiteral("tb_wx"),       QStringLiteral("tb_WxPj"),
        QStringLiteral("tb_wxjh"),   QStringLiteral("tb_sbdb"),     QStringLiteral("tb_File"),
        QStringLiteral("tb_nylx"),   QStringLiteral("tb_nhdjb"),    QStringLiteral("tb_nhtz"),
        QStringLiteral("tb_nhjh"),   QStringLiteral("tb_nhjhi"),    QStringLiteral("tb_jlsb"),
        QStringLiteral("tb_jncs"),   QStringLiteral("tb_dwTree"),   QStringLiteral("tb_conf"),
        QStringLiteral("tb_TJCS"),   QStringLiteral("tb_gly"),      QStringLiteral("tb_model"),
        QStringLiteral("tb_mitem"),  QStringLiteral("tb_custom_check"), QStringLiteral("tb_chart"),
    };
    return t;
}

const QStringList &dataTables()
{
    static const QStringList t = {
        QStringLiteral("tb_sb"),    QStringLiteral("tb_sbdb"),  QStringLiteral("tb_sbpj"),
        QStringLiteral("tb_file"),  QStringLiteral("tb_dwTree"), QStringLiteral("tb_pj"),
        QStringLiteral("tb_pjLog"), QStringLiteral("tb_wx"),    QStringLiteral("tb_wxjh"),
        QStringLiteral("tb_wxpj"),  QStringLiteral("tb_nhdjb"), QStringLiteral("tb_nhtz"),
        QStringLiteral("tb_jlsb"),  QStringLiteral("tb_jncs"),  QStringLiteral("tb_nhjh"),
        QStringLiteral("tb_nhjhi"),
    };
    return t;
}

bool BackupDatabase(const Database &db, const QString &target, QString *error, Progress *progress)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    sqlite3 *source = db.isOpen() ? db.sqliteHandle() : nullptr;
    if (!source)
        return fail(QStringLiteral("数据库未打开。"));
    const QString finalName = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(finalName) == QFileInfo(db.fileName()))
        return fail(QStringLiteral("备份文件不能是正在使用的数据库本身。"));
    const QString dir = QFileInfo(finalName).absolutePath();
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir)));
    const QString partial = finalName + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Handle dest(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!dest.ok())
            return fail(QStringLiteral("无法写入备份文件：%1\n%2").arg(QDir::toNativeSeparators(finalName), dest.message()));
        sqlite3_backup *b = sqlite3_backup_init(dest.get(), "main", source, "main");
        if (!b) {
            const QString why = dest.message();
            QFile::remove(partial);
            return fail(QStringLiteral("备份失败：%1").arg(why));
        }
        if (progress)
            progress->setMaximum(100);
        int rc;
        do {
            rc = sqlite3_backup_step(b, 256);
            const int total = sqlite3_backup_pagecount(b);
            if (progress && total > 0)
                progress->setValue(100 * (total - sqlite3_backup_remaining(b)) / total);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errstr(rc));
            QFile::remove(partial);
            return fail(QStringLiteral("备份失败：%1").arg(why));
        }
        QString why;
        const QStringList lines = integrityLines(dest, "PRAGMA integrity_check", &why);
        if (lines != QStringList{QStringLiteral("ok")}) {
            QFile::remove(partial);
            return fail(QStringLiteral("备份文件校验失败：%1").arg(why.isEmpty() ? lines.join(QLatin1Char('\n')) : why));
        }
    }
    if (!replaceFile(partial, finalName)) {
        QFile::remove(partial);
        return fail(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(finalName)));
    }
    return true;
}

QString BackupFileProblem(const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(file));
    if (fi.size() == 0)
        return QStringLiteral("所选文件是空文件，不是数据库备份。");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(file));
    const QByteArray header = f.read(16);
    f.close();
    if (header != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("所选文件不是数据库备份文件。");
    Handle h(file, SQLITE_OPEN_READONLY);
    if (!h.ok())
        return QStringLiteral("无法打开所选文件：%1").arg(h.message());
    QString why;
    const QStringList lines = integrityLines(h, "PRAGMA quick_check", &why);
    if (lines != QStringList{QStringLiteral("ok")})
        return QStringLiteral("所选文件已损坏：%1").arg(why.isEmpty() ? lines.join(QLatin1Char('\n')) : why);
    const QStringList missing = missingTablesIn(h, &why);
    if (!missing.isEmpty())
        return QStringLiteral("所选文件不是本软件的数据库（缺少数据表 %1）。").arg(missing.join(QStringLiteral("、")));
    return QString();
}

QString restoreKeepName(const QString &dbFile)
{
    return dbFile + QStringLiteral(".old");
}

bool RestoreDatabase(const QString &source, const QString &dbFile, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString problem = BackupFileProblem(source);
    if (!problem.isEmpty())
        return fail(problem);
    const QString partial = dbFile + QStringLiteral(".part");
    const QString keep = restoreKeepName(dbFile);
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        return fail(QStringLiteral("无法复制备份文件到：%1").arg(QDir::toNativeSeparators(dbFile)));
    }
    QFile(partial).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const bool hadOld = QFileInfo::exists(dbFile);
    if (hadOld) {
        QFile::remove(keep);
        if (!QFile::rename(dbFile, keep)) {
            QFile::remove(partial);
            return fail(QStringLiteral("无法替换数据库文件：%1").arg(QDir::toNativeSeparators(dbFile)));
        }
    }
    // Journals of the replaced file must never be applied to the restored one.
    removeJournals(dbFile);
    auto putBack = [&]() {
        QFile::remove(dbFile);
        if (hadOld)
            QFile::rename(keep, dbFile);
    };
    if (!QFile::rename(partial, dbFile)) {
        QFile::remove(partial);
        putBack();
        return fail(QStringLiteral("无法替换数据库文件：%1").arg(QDir::toNativeSeparators(dbFile)));
    }
    // The restored file must open as a database of this system before the old
    // one is let go.
    {
        Database check;
        QString why;
        if (!check.open(dbFile, &why)) {
            putBack();
            return fail(QStringLiteral("恢复后的数据库无法打开，已还原原数据库。\n%1").arg(why));
        }
    }
    const QString after = BackupFileProblem(dbFile);
    if (!after.isEmpty()) {
        putBack();
        return fail(QStringLiteral("恢复后的数据库无法使用，已还原原数据库。\n%1").arg(after));
    }
    if (hadOld)
        QFile::remove(keep);
    return true;
}

bool CompactDatabase(const QString &dbFile, QString *error)
{
    if (!QFileInfo(dbFile).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(dbFile));
        return false;
    }
    Handle h(dbFile, SQLITE_OPEN_READWRITE);
    if (!h.ok()) {
        if (error)
            *error = h.message();
        return false;
    }
    char *msg = nullptr;
    if (sqlite3_exec(h.get(), "VACUUM", nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(h.get()));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

CheckReport CheckDatabase(const QString &file)
{
    CheckReport r;
    if (!QFileInfo(file).isFile()) {
        r.error = QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(file));
        return r;
    }
    Handle h(file, SQLITE_OPEN_READONLY);
    if (!h.ok()) {
        r.error = h.message();
        return r;
    }
    QString why;
    r.integrity = integrityLines(h, "PRAGMA integrity_check", &why);
    if (r.integrity.isEmpty()) {
        r.error = why;
        return r;
    }
    r.opened = true;
    r.missingTables = missingTablesIn(h, &why);
    for (const QString &t : requiredTables()) {
        if (r.missingTables.contains(t))
            continue;
        QStringList rows;
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1").arg(t).toUtf8();
        if (h.column(sql.constData(), &rows, &why) && !rows.isEmpty())
            r.counts.append({t, rows.first().toLongLong()});
    }
    if (!r.missingTables.contains(QStringLiteral("tb_conf"))) {
        QStringList rows;
        if (h.column("SELECT ItemV FROM tb_conf WHERE GID='System' AND ItemID='Version' ORDER BY ord LIMIT 1",
                     &rows, &why)
            && !rows.isEmpty())
            r.version = rows.first();
    }
    return r;
}

void EmptyDataTables(const Database &db)
{
    for (const QString &t : dataTables())
        db.exec(QStringLiteral("DELETE FROM %1").arg(t));
}

bool DeleteDatabaseFile(const QString &dbFile, QString *error)
{
    QFile::remove(dbFile);
    if (QFileInfo::exists(dbFile)) {
        if (error)
            *error = QStringLiteral("无法删除数据库文件：%1").arg(QDir::toNativeSeparators(dbFile));
        return false;
    }
    removeJournals(dbFile);
    return true;
}

} // namespace qorvel::maintenance
