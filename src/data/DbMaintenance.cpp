/*
 * Runs maintenance jobs on the program's SQLite database file: checking it, backing it up,
 * restoring a backup, compacting it, reinitialising it and adopting files left by an interrupted
 * restore. Each job works through a private engine Handle rather than the QtSql connection, except
 * BackupDatabase, which reads from the open Database, and EmptyDataTables, which deletes through
 * it. Every file is first written under a temporary name beside its target, flushed to disk and
 * then renamed over the target, so the target holds either the old bytes or the new ones. Jobs
 * that replace or delete the database first take the program's lock file and an exclusive engine
 * lock through ExclusiveUse, and they keep a dated copy in the automatic-backup folder. Checks
 * that could roll back a journal run on a copy, never on the file the user chose.
 */
#include "data/DbMaintenance.h"

#include "app/Seams.h"
#include "data/Database.h"
#include "data/Upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qorvel::dbmaint {

namespace {

// The 16-byte header that opens every SQLite database file; comparing the first 16 bytes of a file
// with it tells a database from any other file without opening it.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
// Marks temporary files: it is appended to the target's full name, so removeLeftoverTemporaries
// can find them beside that target.
const QString kTempTag = QStringLiteral(".~qv");

// An engine handle of our own, closed on every path out.
class Handle {
public:
    // Opens by absolute UTF-8 path, as sqlite3_open_v2 expects. The 5000 ms busy timeout makes
    // statements wait for another connection's lock instead of failing at once with SQLITE_BUSY.
    Handle(const QString &file, int flags)
    {
        const QByteArray name = QFileInfo(file).absoluteFilePath().toUtf8();
        rc_ = sqlite3_open_v2(name.constData(), &h_, flags, nullptr);
        if (rc_ == SQLITE_OK)
            sqlite3_busy_timeout(h_, 5000);
    }
    // sqlite3_open_v2 can hand back a handle even when opening fails, so the handle is closed
    // whenever it is non-null, not only when ok().
    ~Handle()
    {
        if (h_)
            sqlite3_close_v2(h_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3 *get() const { return h_; }
    // Without a handle there is no engine text, so a fixed sentence is used.
    QString message() const { return h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("无法打开文件"); }
    // The extended code keeps the primary code in its low byte; callers mask with 0xff to compare
    // with SQLITE_BUSY, SQLITE_CORRUPT and so on.
    int code() const { return h_ ? sqlite3_extended_errcode(h_) : rc_; }

    // Every first-column value of the statement's rows; false with the
    // engine's message when the statement fails.
    bool column(const QString &sql, QStringList *rows, QString *error) const
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(h_, utf8.constData(), -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = message();
            return false;
        }
        int rc;
        // A NULL text value becomes a null QString, so each row still adds one entry and row
        // positions stay aligned. Rows read before a failing step remain in *rows.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(st, 0);
            rows->append(t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString());
        }
        sqlite3_finalize(st);
        // Any end other than SQLITE_DONE (corruption, I/O, busy after the timeout) counts as
        // failure even when rows were read.
        if (rc != SQLITE_DONE) {
            if (error)
                *error = message();
            return false;
        }
        return true;
    }

    // Runs one or more statements without reading any rows. The engine's own error string is
    // preferred, and the connection's last message is used when it gives none; the string is freed
    // on every failure path.
    bool exec(const char *sql, QString *error = nullptr) const
    {
        char *msg = nullptr;
        if (sqlite3_exec(h_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(h_));
            sqlite3_free(msg);
            return false;
        }
        return true;
    }

private:
    // Stays null until sqlite3_open_v2 fills it; message() and code() test it to know whether the
    // engine can be asked.
    sqlite3 *h_ = nullptr;
    // Starts as a failure code, so a Handle whose open never succeeded reports ok() false.
    int rc_ = SQLITE_CANTOPEN;
};

QString native(const QString &file) { return QDir::toNativeSeparators(file); }

bool hasSqliteHeader(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == kSqliteMagic;
}

// Whether the file and its folder can be written: an interrupted write can
// only be rolled back (and a journal only be made) when both can.
bool writable(const QString &file)
{
    const QFileInfo fi(file);
    return fi.isWritable() && QFileInfo(fi.absolutePath()).isWritable();
}

// Removes the rollback journal and the WAL files that the engine keeps beside a database, so a
// later opening cannot apply them to a different file.
void removeJournals(const QString &dbFile)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(dbFile + QLatin1String(suffix));
}

// Reports whether a process id is still alive, so that temporaries of a live process are left
// alone.
bool processRunning(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
#else
    // Signal 0 only tests for the process. EPERM means it exists but cannot be signalled, so it
    // counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

#ifndef Q_OS_WIN
// fsync on the folder makes a rename inside it durable, not only the file's contents.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// Copies the bytes of source into target (a new file), checking every write
// (a full disk is an error, not a short file), and flushes it to the disk.
bool copyBytes(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件：%1\n%2").arg(native(source), in.errorString());
        return false;
    }
    QFile out(target);
    // NewOnly fails when the target already exists, so callers pass a fresh name from
    // temporaryNameFor and never overwrite a file by accident.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("无法写入文件：%1\n%2").arg(native(target), out.errorString());
        return false;
    }
    QByteArray buffer;
    while (!in.atEnd()) {
        // Reads in 1 MiB chunks (1 << 20 bytes), so large databases are never held in memory
        // whole.
        buffer = in.read(1 << 20);
        // An empty read with an error ends the loop, and the error is reported below; an empty
        // read without an error is the end of the file.
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(buffer) != buffer.size()) {
            *error = QStringLiteral("无法写入文件：%1\n%2").arg(native(target), out.errorString());
            out.close();
            QFile::remove(target);
            return false;
        }
    }
    // Catches a read error that ended the loop and a flush that could not write its buffer,
    // removing the partial target in either case.
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *error = QStringLiteral("复制文件失败：%1\n%2").arg(native(source), in.errorString());
        out.close();
        QFile::remove(target);
        return false;
    }
    out.close();
    // The file is closed before syncing because syncFile opens it again by name.
    if (!syncFile(target)) {
        *error = QStringLiteral("无法写入文件：%1").arg(native(target));
        QFile::remove(target);
        return false;
    }
    return true;
}

// Copies a database file with its journal, if it has one, so that opening the
// copy rolls back what the journal undoes.
bool copyDatabaseBytes(const QString &source, const QString &target, QString *error)
{
    if (!copyBytes(source, target, error))
        return false;
    const QString journal = source + QStringLiteral("-journal");
    // Only a non-empty journal is copied: an empty one undoes nothing. When the journal cannot be
    // copied, the database copy is removed too, so a copy is never left without the journal that
    // rolls it back.
    if (QFileInfo(journal).isFile() && QFileInfo(journal).size() > 0
        && !copyBytes(journal, target + QStringLiteral("-journal"), error)) {
        QFile::remove(target);
        return false;
    }
    return true;
}

void removeDatabaseCopy(const QString &file)
{
    QFile::remove(file);
    removeJournals(file);
}

// ---------------------------------------------------------------------------
// The schema this program writes, read from the schema script it builds its
// template from: tables in the order of the script, columns per table.

struct Schema {
    // Table names in the order the script creates them (sqlite_master rowid order).
    QStringList tables;
    // Keys are lower-cased so lookups do not depend on how a caller spells the table name.
    QHash<QString, QStringList> columns; // lower-case table name -> column names
};

const Schema &schema()
{
    // Built once, on first use, by running the bundled schema script in an in-memory database and
    // reading back what it created. If the script cannot be read or run, the schema stays empty.
    static const Schema s = [] {
        Schema out;
        QFile f(QStringLiteral(":/data/schema.sql"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QByteArray script = f.readAll();
        Handle h(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
        if (!h.ok() || !h.exec(script.constData()))
            return out;
        QStringList tables;
        h.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"), &tables,
                 nullptr);
        for (const QString &t : std::as_const(tables)) {
            QStringList cols;
            h.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t), &cols, nullptr);
            out.tables << t;
            out.columns.insert(t.toLower(), cols);
        }
        return out;
    }();
    return s;
}

// Columns that the upgrade step adds to older databases: a database older
// than the version given need not have them yet.
struct LateColumn {
    const char *table;
    const char *column;
    // The first version whose databases must have the column. Versions are compared as decimal
    // numbers.
    double since;
};
constexpr LateColumn kLateColumns[] = {
    {"tb_sb", "res4", 2.049},
    {"tb_sb", "res5", 2.049},
    {"tb_sb", "res6", 2.049},
};

double versionNumber(const QString &text, bool *ok)
{
    // The C locale always reads '.' as the decimal point, so "2.049" parses the same whatever the
    // user's locale.
    return QLocale::c().toDouble(text.trimmed(), ok);
}

bool lateColumn(const QString &table, const QString &column, double version)
{
    for (const LateColumn &c : kLateColumns)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return version < c.since;
    return false;
}

void checkSchema(const Handle &h, CheckReport &r)
{
    QStringList present;
    QString why;
    h.column(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='table'"), &present, &why);
    bool ok = false;
    // When there is no version record, or it does not parse, 0 is passed, which is below every
    // listed version, so late columns are never reported missing for such files.
    const double version = r.hasVersion ? versionNumber(r.version, &ok) : 0;
    // Expected tables and columns come from the schema script. A missing table is listed once and
    // its columns are not checked.
    for (const QString &t : requiredTables()) {
        if (!present.contains(t.toLower())) {
            r.missingTables << t;
            continue;
        }
        QStringList have;
        h.column(QStringLiteral("SELECT lower(name) FROM pragma_table_info('%1')").arg(t), &have, &why);
        // The lower-cased names on both sides make the comparison case-insensitive, as SQLite's
        // own identifier matching is.
        for (const QString &c : schema().columns.value(t.toLower())) {
            if (!have.contains(c.toLower()) && !lateColumn(t, c, ok ? version : 0))
                r.missingColumns << t + QLatin1Char('.') + c;
        }
    }
}

// Opens a database for a maintenance job that changes it; the journal of an
// interrupted write is rolled back by the first read.
QString damagedMessage()
{
    return QStringLiteral("数据库文件已损坏，请用“数据恢复”从备份恢复。");
}

// Keeps a copy of the database about to be replaced or deleted. The caller
// holds `old`, a handle with an exclusive lock on it when it could get one:
// then no other connection is writing and the file is consistent.
bool keepCopy(const QString &dbFile, const QString &kept, QString *error)
{
    // The folder for the kept copy is created if needed. The temporary file is made beside the
    // kept name, so the final steps are renames within one folder.
    if (!QDir().mkpath(QFileInfo(kept).absolutePath())) {
        *error = QStringLiteral("无法创建文件夹：%1").arg(native(QFileInfo(kept).absolutePath()));
        return false;
    }
    const QString temp = temporaryNameFor(kept);
    if (!copyDatabaseBytes(dbFile, temp, error)) {
        removeDatabaseCopy(temp);
        return false;
    }
    // The journal is moved into place before the database, so the kept file never appears without
    // the journal that rolls back its interrupted write.
    if (QFileInfo::exists(temp + QStringLiteral("-journal"))
        && !replaceFile(temp + QStringLiteral("-journal"), kept + QStringLiteral("-journal"), error)) {
        removeDatabaseCopy(temp);
        return false;
    }
    if (!replaceFile(temp, kept, error)) {
        removeDatabaseCopy(temp);
        return false;
    }
    return true;
}

// Takes the database for a job that replaces or deletes it: the program's
// lock, then an exclusive engine lock, so that neither the program nor a
// command-line write is in the middle of using it.
class ExclusiveUse {
public:
    // Combines the program's own lock file with an engine lock. The lock file stops other
    // instances of this program; the engine lock also stops any other SQLite writer.
    explicit ExclusiveUse(const QString &dbFile) : lock_(dbFile), file_(dbFile) {}

    // Empty when taken, otherwise the refusal.
    QString take()
    {
        // The program lock comes first: while another instance holds it, no engine handle is
        // opened at all.
        if (!lock_.tryLock())
            return inUseMessage(file_);
        // A missing file has nothing to protect; the program lock alone is enough.
        if (!QFileInfo::exists(file_))
            return QString();
        handle_ = std::make_unique<Handle>(file_, SQLITE_OPEN_READWRITE);
        if (!handle_->ok())
            return QString(); // not a database any more: nothing to protect
        // Waits at most 3 seconds for other writers before refusing.
        sqlite3_busy_timeout(handle_->get(), 3000);
        QString why;
        if (handle_->exec("BEGIN EXCLUSIVE", &why)) {
            exclusive_ = true;
            return QString();
        }
        // Only lock conflicts refuse the job. Other failures, such as corruption, let a restore or
        // reinitialisation go on, since those jobs are what repairs such a file.
        const int code = handle_->code() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return QStringLiteral("数据库正被其他程序写入，请稍后再试。");
        return QString(); // damaged: the job goes on, which is what it is for
    }
    bool exclusive() const { return exclusive_; }
    // Ends the engine lock. Called once the file has been replaced; the
    // transaction changed nothing, so ending it writes nothing.
    void release()
    {
        // ROLLBACK only when BEGIN EXCLUSIVE succeeded. Resetting the handle closes the
        // connection, and calling release again does nothing more.
        if (handle_ && exclusive_)
            handle_->exec("ROLLBACK");
        handle_.reset();
        exclusive_ = false;
    }
    ~ExclusiveUse() { release(); }

private:
    DatabaseLock lock_;
    QString file_;
    std::unique_ptr<Handle> handle_;
    bool exclusive_ = false;
};

// A finished job, with the path of the copy kept before it, or empty when none was kept.
Outcome done(const QString &kept = QString())
{
    Outcome o;
    o.status = Outcome::Done;
    o.keptCopy = kept;
    return o;
}

// A job that did not change the database: the status tells the caller why, and the message is for
// the user.
Outcome refused(Outcome::Status status, const QString &message)
{
    Outcome o;
    o.status = status;
    o.message = message;
    return o;
}

// Why a copy of a backup file is not one this program can use: empty when it
// can. `copy` is a file of our own (its journal is rolled back on checking).
QString candidateProblem(const QString &copy)
{
    // The checks are ordered so each message names the first real problem: without tables the
    // version row in tb_conf cannot be read, and a newer version explains missing columns better
    // than listing them would.
    const CheckReport r = CheckDatabase(copy);
    if (!r.opened)
        return QStringLiteral("无法打开所选文件：%1").arg(r.error);
    if (!r.integrityOk())
        return QStringLiteral("所选文件已损坏：%1").arg(r.integrity.join(QLatin1Char('\n')));
    if (!r.missingTables.isEmpty())
        return QStringLiteral("所选文件不是本软件的数据库（缺少数据表 %1）。").arg(r.missingTables.join(QStringLiteral("、")));
    if (!r.hasVersion)
        return QStringLiteral("所选文件没有版本记录，不是本软件的数据库备份。");
    if (r.newerVersion)
        return QStringLiteral("该备份来自更高版本的软件（版本 %1），本软件只能使用 %2 及以下版本的数据库。")
            .arg(r.version, kCurrentVersionText);
    if (!r.missingColumns.isEmpty())
        return QStringLiteral("所选文件缺少本软件的数据列：%1").arg(r.missingColumns.join(QStringLiteral("、")));
    return QString();
}

// Problems seen from the outside of a file, before anything is copied.
QString fileProblem(const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return QStringLiteral("文件不存在：%1").arg(native(file));
    // An empty file gets its own sentence, because a 0-byte file would otherwise only fail the
    // header test below.
    if (fi.size() == 0)
        return QStringLiteral("所选文件是空文件，不是数据库备份。");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件：%1").arg(native(file));
    if (f.read(16) != kSqliteMagic)
        return QStringLiteral("所选文件不是数据库备份文件。");
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------

DatabaseLock::DatabaseLock(const QString &dbFile) : lock_(std::make_unique<QLockFile>(lockFileName(dbFile)))
{
    // The program holds the lock for hours: only a lock whose process is
    // gone counts as stale, never an old one.
    lock_->setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() = default;

bool DatabaseLock::tryLock(int timeoutMs)
{
    // Holding the lock already counts as success, so one instance can call tryLock more than once.
    if (lock_->isLocked())
        return true;
    if (lock_->tryLock(timeoutMs))
        return true;
    // A lock file without a readable owner (its writer was killed while
    // writing it) never becomes stale by itself; after a while it is.
    qint64 pid = 0;
    QString host, app;
    const QFileInfo fi(lock_->fileName());
    // Only a LockFailedError whose owner cannot be read, and whose lock file is more than 10
    // seconds old, is taken over. A lock file written 3 seconds ago is left, since its writer may
    // still be filling it in.
    if (lock_->error() == QLockFile::LockFailedError && !lock_->getLockInfo(&pid, &host, &app) && fi.exists()
        && fi.lastModified().secsTo(QDateTime::currentDateTime()) > 10) {
        lock_->removeStaleLockFile();
        return lock_->tryLock(timeoutMs);
    }
    return false;
}

void DatabaseLock::unlock()
{
    if (lock_->isLocked())
        lock_->unlock();
}

bool DatabaseLock::isLocked() const { return lock_->isLocked(); }

// The lock file sits beside the database and is named after its absolute path, so every instance
// opening the same file uses the same lock.
QString lockFileName(const QString &dbFile) { return QFileInfo(dbFile).absoluteFilePath() + QStringLiteral(".lock"); }

QString inUseMessage(const QString &dbFile)
{
    return QStringLiteral("数据库正在被 Qorvel 使用：%1\n请先关闭软件再执行此操作（数据备份可以在软件运行时进行）。")
        .arg(native(QFileInfo(dbFile).absoluteFilePath()));
}

// Example: for /data/Db/x.db, process 4120 may get /data/Db/x.db.~qv4120-73315.tmp. The random
// part is below 1000000. A name is drawn again while it, or its journal, already exists.
QString temporaryNameFor(const QString &target)
{
    const QString base = QFileInfo(target).absoluteFilePath();
    for (;;) {
        const QString name = base + kTempTag + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                             + QString::number(QRandomGenerator::global()->generate() % 1000000u) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QStringLiteral("-journal")))
            return name;
    }
}

// Matches only files named after this target followed by the tag, the pid, a number, .tmp and an
// optional journal or WAL suffix, then removes those whose process is no longer running. Files of
// any running process, this one included, are kept.
void removeLeftoverTemporaries(const QString &target)
{
    const QFileInfo fi(target);
    const QDir dir = fi.absoluteDir();
    static const QRegularExpression re(QStringLiteral("^\\.~qv(\\d+)-\\d+\\.tmp(-journal|-wal|-shm)?$"));
    const QString prefix = fi.fileName() + kTempTag;
    const QStringList names = dir.entryList({fi.fileName() + QStringLiteral(".~qv*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // The regular expression is applied to the part after the target's own file name, so a
        // file name that contains regex characters cannot disturb the match.
        const QRegularExpressionMatch m = re.match(name.mid(fi.fileName().size()));
        if (!m.hasMatch() || !name.startsWith(prefix))
            continue;
        if (!processRunning(m.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}

// Replaces target by finished in one step, which only holds when both are on the same disk, hence
// the temporaries beside their targets. On Windows, write-through flushes the move; elsewhere the
// folder is synced after the rename.
bool replaceFile(const QString &finished, const QString &target, QString *error)
{
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(finished).utf16()),
                                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    const bool ok = ::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData()) == 0;
    if (ok)
        syncFolder(QFileInfo(target).absolutePath());
#endif
    if (!ok && error)
        *error = QStringLiteral("无法写入文件：%1").arg(native(target));
    return ok;
}

bool syncFile(const QString &file)
{
#ifdef Q_OS_WIN
    QFile f(file);
    // The file is opened for writing because FlushFileBuffers needs a handle with write access.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())));
#else
    // On POSIX a read-only descriptor is enough for fsync.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

// Copies source into a fresh temporary beside target and renames it over target, so target is
// never left half written. On failure the temporary is removed and target is left as it was.
bool InstallCopy(const QString &source, const QString &target, QString *error)
{
    const QString temp = temporaryNameFor(target);
    QString why;
    if (!copyBytes(source, temp, &why) || !replaceFile(temp, target, &why)) {
        QFile::remove(temp);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

QString autoBackupFolder(const QString &dbFile)
{
    QDir dir = QFileInfo(dbFile).absoluteDir();
    // A database kept in a folder named Db (any case) has its backups one level up, beside that
    // folder rather than inside it.
    if (dir.dirName().compare(QStringLiteral("Db"), Qt::CaseInsensitive) == 0)
        dir.cdUp();
    return dir.absolutePath() + QStringLiteral("/自动备份/");
}

QString keptCopyName(const QString &dbFile, const QDate &day, const QString &what)
{
    // The name is the day as yyyy-MM-dd followed by what, then ".bak". When that exists,
    // "(2).bak", "(3).bak" and so on are tried until a free name is found.
    const QString stem = autoBackupFolder(dbFile) + day.toString(QStringLiteral("yyyy-MM-dd")) + what;
    QString name = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("(%1).bak").arg(n);
    return name;
}

// ---------------------------------------------------------------------------

const QStringList &requiredTables()
{
    // The tables of the bundled schema script, in creation order. This list is empty when the
    // script cannot be loaded.
    return schema().tables;
}

// The tables whose rows are user data, the ones EmptyDataTables clears.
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

QStringList CheckReport::problems() const
{
    QStringList p;
    if (!opened)
        return {QStringLiteral("无法读取数据库：%1").arg(error)};
    if (!integrityOk())
        p << QStringLiteral("数据库完整性检查未通过：%1").arg(integrity.join(QStringLiteral("; ")));
    if (!missingTables.isEmpty())
        p << QStringLiteral("数据库缺少数据表：%1").arg(missingTables.join(QStringLiteral("、")));
    if (!missingColumns.isEmpty())
        p << QStringLiteral("数据库缺少数据列：%1").arg(missingColumns.join(QStringLiteral("、")));
    if (newerVersion)
        p << QStringLiteral("该数据库来自更高版本的软件（版本 %1），本软件的版本是 %2。").arg(version, kCurrentVersionText);
    return p;
}

CheckReport CheckDatabase(const QString &file)
{
    CheckReport r;
    if (!QFileInfo(file).isFile()) {
        r.error = QStringLiteral("数据库文件不存在：%1").arg(native(file));
        return r;
    }
    const QString journal = file + QStringLiteral("-journal");
    // The journal is noted before opening, because reading the file below can roll it back and
    // remove it.
    const bool hadJournal = QFileInfo(journal).isFile() && QFileInfo(journal).size() > 0;
    // Opened for writing when it can be, so that the journal of an
    // interrupted write is rolled back, as every normal opening does.
    Handle h(file, writable(file) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (!h.ok()) {
        r.error = h.message();
        return r;
    }
    QString why;
    r.integrity.clear();
    // Walks the whole file. A hot journal is rolled back on this first read.
    if (!h.column(QStringLiteral("PRAGMA integrity_check"), &r.integrity, &why)) {
        const int code = h.code() & 0xff;
        // SQLITE_READONLY here means a journal needs rolling back but the file or folder cannot be
        // written, which the user must fix before any check can run.
        if (code == SQLITE_READONLY)
            r.error = QStringLiteral("数据库有一次未完成的写入需要回滚，但文件或文件夹是只读的：%1").arg(why);
        else if (code == SQLITE_CORRUPT) {
            // The engine could not even walk the file: that is damage.
            r.opened = true;
            r.integrity = {why};
        } else
            r.error = why;
        if (!r.opened)
            return r;
    }
    r.opened = true;
    // Recovered when a non-empty journal was there before the check and is gone afterwards,
    // meaning an interrupted write was rolled back.
    r.recovered = hadJournal && !QFileInfo::exists(journal);
    QStringList rows;
    if (h.column(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='System' AND ItemID='Version' ORDER BY ord LIMIT 1"),
                 &rows, &why)
        && !rows.isEmpty()) {
        r.hasVersion = true;
        r.version = rows.first();
        bool ok = false;
        const double v = versionNumber(r.version, &ok);
        // The 1e-9 margin keeps a version equal to kCurrentVersion from being judged newer through
        // rounding of the parsed double.
        r.newerVersion = ok && v > kCurrentVersion + 1e-9;
    }
    checkSchema(h, r);
    // Row counts are gathered only for tables that exist; a count that fails is left out rather
    // than recorded as 0.
    for (const QString &t : requiredTables()) {
        if (r.missingTables.contains(t))
            continue;
        QStringList counts;
        if (h.column(QStringLiteral("SELECT count(*) FROM %1").arg(t), &counts, &why) && !counts.isEmpty())
            r.counts.append({t, counts.first().toLongLong()});
    }
    return r;
}

QString BackupFileProblem(const QString &file)
{
    const QString outside = fileProblem(file);
    if (!outside.isEmpty())
        return outside;
    // The check rolls back a journal: it runs on a copy, never on the file.
    const QString copy = temporaryNameFor(QDir::temp().filePath(QStringLiteral("qorvel-check.db")));
    QString why;
    if (!copyDatabaseBytes(file, copy, &why)) {
        removeDatabaseCopy(copy);
        return why;
    }
    const QString problem = candidateProblem(copy);
    removeDatabaseCopy(copy);
    return problem;
}

// ---------------------------------------------------------------------------

bool BackupDatabase(const Database &db, const QString &target, QString *error, Progress *progress)
{
    // Every failure sets *error when it is given, and the function returns false.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    sqlite3 *source = db.isOpen() ? db.sqliteHandle() : nullptr;
    if (!source)
        return fail(QStringLiteral("数据库未打开。"));
    const QString finalName = QFileInfo(target).absoluteFilePath();
    // Comparing QFileInfo objects compares the paths they resolve to, so a different spelling of
    // the open database's path is still refused.
    if (QFileInfo(finalName) == QFileInfo(db.fileName()))
        return fail(QStringLiteral("备份文件不能是正在使用的数据库本身。"));
    if (QFileInfo(finalName).isDir())
        return fail(QStringLiteral("备份文件名是一个文件夹：%1").arg(native(finalName)));
    const QString dir = QFileInfo(finalName).absolutePath();
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("无法创建文件夹：%1").arg(native(dir)));
    // Leftovers of backups killed earlier are removed before a new temporary is named beside the
    // target.
    removeLeftoverTemporaries(finalName);
    const QString partial = temporaryNameFor(finalName);
    {
        Handle dest(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!dest.ok()) {
            removeDatabaseCopy(partial);
            return fail(QStringLiteral("无法写入备份文件：%1\n%2").arg(native(finalName), dest.message()));
        }
        // The copy is all new: a journal would only be one more file for a
        // killed backup to leave behind.
        dest.exec("PRAGMA journal_mode=OFF");
        // The online backup API reads from the live connection, so the backup can run while the
        // program is using the database.
        sqlite3_backup *b = sqlite3_backup_init(dest.get(), "main", source, "main");
        if (!b) {
            const QString why = dest.message();
            removeDatabaseCopy(partial);
            return fail(QStringLiteral("备份失败：%1").arg(why));
        }
        if (progress)
            progress->setMaximum(100);
        int rc;
        do {
            // Copies 256 pages per step. For example, with 1000 pages in total and 744 remaining,
            // the progress shows 100*256/1000 = 25.
            rc = sqlite3_backup_step(b, 256);
            const int total = sqlite3_backup_pagecount(b);
            if (progress && total > 0)
                progress->setValue(100 * (total - sqlite3_backup_remaining(b)) / total);
            // A busy or locked source is not a failure: the loop waits 20 ms and steps again. The
            // loop ends on SQLITE_DONE or on any other code.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            const QString why = engineFailureMessage(rc, QString::fromUtf8(sqlite3_errstr(rc)));
            removeDatabaseCopy(partial);
            return fail(QStringLiteral("备份失败：%1").arg(why));
        }
        QString why;
        QStringList lines;
        dest.column(QStringLiteral("PRAGMA integrity_check"), &lines, &why);
        // Only a single "ok" line passes; any other output, or a failed check, rejects the backup.
        if (lines != QStringList{QStringLiteral("ok")}) {
            removeDatabaseCopy(partial);
            return fail(QStringLiteral("备份文件校验失败：%1").arg(why.isEmpty() ? lines.join(QLatin1Char('\n')) : why));
        }
    }
    // The destination handle has been closed at the end of the block above, so the file is
    // complete on disk before it is synced and renamed into place.
    QString why;
    if (!syncFile(partial) || !replaceFile(partial, finalName, &why)) {
        removeDatabaseCopy(partial);
        return fail(QStringLiteral("无法写入备份文件：%1").arg(native(finalName)));
    }
    return true;
}

Outcome RestoreDatabase(const QString &source, const QString &dbFile, const QDate &day)
{
    const QString target = QFileInfo(dbFile).absoluteFilePath();
    const QString problem = fileProblem(source);
    if (!problem.isEmpty())
        return refused(Outcome::BadInput, problem);
    if (QFileInfo(source) == QFileInfo(target))
        return refused(Outcome::BadInput, QStringLiteral("所选文件就是当前的数据库，无需恢复。"));

    // The program lock and the exclusive engine lock are held until the file has been replaced, so
    // no one writes to the old file in the meantime.
    ExclusiveUse use(target);
    const QString busy = use.take();
    if (!busy.isEmpty())
        return refused(Outcome::InUse, busy);
    removeLeftoverTemporaries(target);

    // The copy is made and checked in the database's own folder, so that the
    // final step is a rename on one disk.
    const QString copy = temporaryNameFor(target);
    QString why;
    if (!copyDatabaseBytes(source, copy, &why)) {
        removeDatabaseCopy(copy);
        return refused(Outcome::Failed, QStringLiteral("无法复制备份文件：%1").arg(why));
    }
    const QString bad = candidateProblem(copy);
    if (!bad.isEmpty()) {
        removeDatabaseCopy(copy);
        return refused(Outcome::BadInput, bad);
    }
    // The restored file gets owner read and write access and read access for everyone else, not
    // the permissions the backup file happened to carry.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!syncFile(copy)) {
        removeDatabaseCopy(copy);
        return refused(Outcome::Failed, QStringLiteral("无法写入文件：%1").arg(native(copy)));
    }

    QString kept;
    // The current database is copied aside before being replaced. When this fails, the restore
    // stops with the database unchanged.
    if (QFileInfo::exists(target)) {
        kept = keptCopyName(target, day, QStringLiteral("恢复前备份"));
        if (!keepCopy(target, kept, &why)) {
            removeDatabaseCopy(copy);
            return refused(Outcome::Failed,
                           QStringLiteral("无法保存原数据库的副本，未恢复，原数据库保持不变。\n%1").arg(why));
        }
    }
    // A journal of the replaced file must never be applied to the new one.
    // With the exclusive lock there is none; without it (a damaged file) it
    // went into the kept copy.
    if (!use.exclusive())
        removeJournals(target);
    if (!replaceFile(copy, target, &why)) {
        removeDatabaseCopy(copy);
        return refused(Outcome::Failed, QStringLiteral("无法替换数据库文件，原数据库保持不变。\n%1").arg(why));
    }
    // Removes whatever journal or WAL files are left under the temporary name, now that it has
    // been renamed.
    removeJournals(copy);
    // The engine lock is released only after the rename, so no other writer can reach the old file
    // between the check and the replacement.
    use.release();
    return done(kept);
}

Outcome CompactDatabase(const QString &dbFile)
{
    if (!QFileInfo(dbFile).isFile())
        return refused(Outcome::BadInput, QStringLiteral("数据库文件不存在：%1").arg(native(dbFile)));
    if (!hasSqliteHeader(dbFile))
        return refused(Outcome::BadInput, QStringLiteral("不是数据库文件：%1").arg(native(dbFile)));
    // Compacting takes only the program lock: VACUUM takes the engine's own locks and fails if
    // another writer is active.
    DatabaseLock lock(dbFile);
    if (!lock.tryLock())
        return refused(Outcome::InUse, inUseMessage(dbFile));
    Handle h(dbFile, SQLITE_OPEN_READWRITE);
    if (!h.ok())
        return refused(Outcome::Failed, engineFailureMessage(h.code(), h.message()));
    QStringList lines;
    QString why;
    // A quick check comes first, so a damaged file is reported as damaged instead of being
    // rewritten by VACUUM.
    if (!h.column(QStringLiteral("PRAGMA quick_check"), &lines, &why)) {
        const int code = h.code() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return refused(Outcome::BadInput, damagedMessage() + QStringLiteral("\n（详细信息：%1）").arg(why));
        return refused(Outcome::Failed, engineFailureMessage(h.code(), why));
    }
    if (lines != QStringList{QStringLiteral("ok")})
        return refused(Outcome::BadInput, damagedMessage());
    // VACUUM rebuilds the file inside a transaction, so when it fails the database stays as it
    // was.
    if (!h.exec("VACUUM", &why))
        return refused(Outcome::Failed,
                       QStringLiteral("优化未完成，数据库保持原样。\n") + engineFailureMessage(h.code(), why));
    return done();
}

Outcome ReinitialiseDatabase(const QString &dbFile, const QString &templateFile, const QDate &day)
{
    // The template is checked first, so the job is refused before the database is locked or
    // touched.
    if (!QFileInfo(templateFile).isFile() || !hasSqliteHeader(templateFile))
        return refused(Outcome::Failed, QStringLiteral("数据库模板文件丢失：%1\n请重新安装软件；数据库未作改动。")
                                            .arg(native(templateFile)));
    const QString target = QFileInfo(dbFile).absoluteFilePath();
    ExclusiveUse use(target);
    const QString busy = use.take();
    if (!busy.isEmpty())
        return refused(Outcome::InUse, busy);
    QString kept;
    QString why;
    if (QFileInfo::exists(target)) {
        kept = keptCopyName(target, day, QStringLiteral("初始化前备份"));
        if (!keepCopy(target, kept, &why))
            return refused(Outcome::Failed,
                           QStringLiteral("无法保存原数据库的副本，未初始化，数据库保持不变。\n%1").arg(why));
    }
    // The engine handle is closed before the file is removed, so the file is no longer open when
    // it is deleted.
    use.release();
    QFile::remove(target);
    // The file is checked again because QFile::remove can fail, for example when another process
    // still has the file open.
    if (QFileInfo::exists(target))
        return refused(Outcome::Failed, QStringLiteral("无法删除数据库文件：%1").arg(native(target)));
    // The journal and WAL files are removed after the database, so none of them can be applied to
    // the database created next.
    removeJournals(target);
    return done(kept);
}

QStringList interruptedRestoreLeftovers(const QString &dbFile)
{
    // The names an interrupted restore of earlier versions left: the checked
    // copy of the backup and the database it was replacing.
    QStringList found;
    for (const QString &name : {dbFile + QStringLiteral(".part"), dbFile + QStringLiteral(".old")}) {
        // Only leftovers that pass the same checks as a chosen backup are offered.
        if (QFileInfo(name).isFile() && hasSqliteHeader(name) && BackupFileProblem(name).isEmpty())
            found << name;
    }
    return found;
}

bool AdoptLeftover(const QString &leftover, const QString &dbFile, QString *error)
{
    QString why;
    if (QFileInfo::exists(dbFile)) {
        *error = QStringLiteral("数据库文件已存在：%1").arg(native(dbFile));
        return false;
    }
    const QString copy = temporaryNameFor(dbFile);
    // When candidateProblem refuses the copy, it leaves why empty, so the general sentence about
    // the leftover is reported instead.
    if (!copyDatabaseBytes(leftover, copy, &why) || !candidateProblem(copy).isEmpty()
        || !replaceFile(copy, dbFile, &why)) {
        removeDatabaseCopy(copy);
        *error = why.isEmpty() ? QStringLiteral("所选文件无法作为数据库使用：%1").arg(native(leftover)) : why;
        return false;
    }
    return true;
}

void EmptyDataTables(const Database &db)
{
    // exec throws DbError on the first refused DELETE, leaving later tables untouched; the deletes
    // run in whatever transaction the caller holds on db.
    for (const QString &t : dataTables())
        db.exec(QStringLiteral("DELETE FROM %1").arg(t));
}

} // namespace qorvel::dbmaint
