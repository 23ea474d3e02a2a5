#pragma once

#include <QDate>
#include <QList>
#include <QLockFile>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace qorvel {

class Database;
class Progress;

// Maintenance of the one database file: backup, restore, compaction, checks,
// re-initialisation and the emptying of the data tables. The menu commands of
// the main window and the command line call these same routines.
//
// Nothing here ever leaves the user without a database: a replacement is
// written and checked under a temporary name in the database's own folder and
// then renamed over the target in one step, and the database it replaces is
// first kept as a copy in the automatic backup folder.
namespace dbmaint {

// ---------------------------------------------------------------------------
// The lock that tells "the program has this database open".

// The program holds this lock for as long as it has the database open.
// Restore, compaction and re-initialisation take it themselves and refuse
// while someone else holds it; backup and the other command-line commands do
// not need it. The lock is a file beside the database ("Ny.db.lock"); a lock
// left by a process that no longer runs is taken over.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString &dbFile);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const;

private:
    std::unique_ptr<QLockFile> lock_;
};

QString lockFileName(const QString &dbFile);
// "数据库正在被 Qorvel 使用…": the refusal of a job that needs the database closed.
QString inUseMessage(const QString &dbFile);

// ---------------------------------------------------------------------------
// Files.

// A new name for a temporary file beside target ("<target>.~qv<pid>-<random>.tmp");
// the file does not exist yet. The process id lets a later run recognise a
// leftover of a process that was killed.
QString temporaryNameFor(const QString &target);
// Removes the temporary files of target (and their journals) left by
// processes that no longer run. Never touches any other file.
void removeLeftoverTemporaries(const QString &target);
// Puts the finished file in place of target in one step (rename over it),
// so that target is always either the old or the new file.
bool replaceFile(const QString &finished, const QString &target, QString *error);
// Flushes a file's contents to the disk.
bool syncFile(const QString &file);
// Copies source to a temporary name beside target, flushes it and renames it
// over target: target is never a half-written file.
bool InstallCopy(const QString &source, const QString &target, QString *error);

// The automatic backup folder of a database: "自动备份" in the application
// folder when the database lies in its folder "Db", otherwise beside the
// database. Ends with "/".
QString autoBackupFolder(const QString &dbFile);
// A copy of the database kept before it is replaced:
// <autoBackupFolder>/<yyyy-MM-dd><what>.bak, numbered "(2)", "(3)", … when a
// file of that name exists.
QString keptCopyName(const QString &dbFile, const QDate &day, const QString &what);

// ---------------------------------------------------------------------------
// The schema.

// The tables every database of this system holds (names as the schema spells
// them). A file lacking one of them is not a database of this system.
const QStringList &requiredTables();

// The data tables emptied when a blank database is chosen on first run, in
// the order they are emptied. Besides the fifteen tables of the first-run
// wizard it holds the plan lines tb_nhjhi, which would be orphans once their
// plan headers are gone.
const QStringList &dataTables();

struct CheckReport {
    bool opened = false;          // the file is a SQLite database that could be read
    bool recovered = false;       // an interrupted write was rolled back on opening
    QStringList integrity;        // lines of PRAGMA integrity_check ("ok" when sound)
    QString version;              // ItemV of System/Version, empty when missing
    bool hasVersion = false;      // the System/Version row exists
    bool newerVersion = false;    // the version is above the one this program knows
    QStringList missingTables;    // required tables the file lacks
    QStringList missingColumns;   // "table.column" of present tables
    QList<QPair<QString, qint64>> counts; // rows per required table present
    QString error;                // why the file could not be read
    bool integrityOk() const { return integrity == QStringList{QStringLiteral("ok")}; }
    // Readable, intact, and holding every table and column of its version,
    // which this program knows.
    bool sound() const
    {
        return opened && integrityOk() && missingTables.isEmpty() && missingColumns.isEmpty() && !newerVersion;
    }
    // Sentences for the user, one per problem found; empty when sound.
    QStringList problems() const;
};

// Integrity, stored version, schema and row counts of a database file. An
// interrupted write (a journal left by a crash) is rolled back first, as any
// normal opening does: only integrity_check calls a file damaged.
CheckReport CheckDatabase(const QString &file);

// Why a file cannot be restored: empty when it is a sound database of this
// system with a version row of this or an older version, otherwise a sentence
// for the user. Checks a temporary copy: the file itself is not changed.
QString BackupFileProblem(const QString &file);

// ---------------------------------------------------------------------------
// The jobs.

struct Outcome {
    enum Status {
        Done,
        BadInput, // the file given is not usable (missing, not ours, damaged, newer)
        InUse,    // the program has the database open
        Failed,   // the job could not be done (disk, rights); nothing changed
    };
    Status status = Failed;
    QString message;   // why, for the user; empty when done
    QString keptCopy;  // the copy kept of the replaced or deleted database
    bool ok() const { return status == Done; }
};

// Copies the open database into target with SQLite's online backup API (the
// copy is consistent while the connection stays open), checks the copy with
// PRAGMA integrity_check and only then puts it in place of target. On any
// failure target is left as it was and error says why.
bool BackupDatabase(const Database &db, const QString &target, QString *error, Progress *progress = nullptr);

// Puts the backup file in place of the (closed) database file. The source is
// copied and checked (every table and column, not newer than this program,
// intact), the database it replaces is kept as
// 自动备份/<day>恢复前备份.bak, and the checked copy is renamed over the
// database in one step. The source is never changed or deleted. Refused while
// the program has the database open.
Outcome RestoreDatabase(const QString &source, const QString &dbFile, const QDate &day);

// Compacts the closed database file (SQLite VACUUM, which is itself atomic).
// Refused while the program has the database open or when it is damaged.
Outcome CompactDatabase(const QString &dbFile);

// Re-initialisation: checks the template first, keeps the database as
// 自动备份/<day>初始化前备份.bak, then deletes it with its journal so that
// the next start makes a new one from the template.
Outcome ReinitialiseDatabase(const QString &dbFile, const QString &templateFile, const QDate &day);

// A start that finds no database: files of an interrupted restore (of this
// or of earlier versions of the program) beside where it should be, that
// are sound databases of this system, most wanted first.
QStringList interruptedRestoreLeftovers(const QString &dbFile);
// Puts a copy of the chosen leftover in place of the missing database (the
// leftover itself stays).
bool AdoptLeftover(const QString &leftover, const QString &dbFile, QString *error);

// Deletes every row of the data tables (dataTables()); the dictionaries,
// energy types, ranges, templates, display settings and accounts stay. The
// caller wraps it in a transaction.
void EmptyDataTables(const Database &db);

} // namespace dbmaint
} // namespace qorvel
