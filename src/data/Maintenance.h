#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qorvel {

class Database;
class Progress;

// Maintenance of the one database file: backup, restore, compaction, checks
// and the emptying of the data tables. The menu commands of the main window
// and the command line call these same routines.
namespace maintenance {

// The tables every database of this system holds (names as the schema spells
// them). A file lacking one of them is not a database of this system.
const QStringList &requiredTables();

// The data tables emptied when a blank database is chosen on first run, in
// the order they are emptied. Besides the fifteen tables of the first-run
// wizard it holds the plan lines tb_nhjhi, which would be orphans once their
// plan headers are gone.
const QStringList &dataTables();

// Copies the open database into target with SQLite's online backup API (the
// copy is consistent while the connection stays open), checks the copy with
// PRAGMA integrity_check and only then puts it in place of target. On any
// failure target is left as it was and error says why.
bool BackupDatabase(const Database &db, const QString &target, QString *error, Progress *progress = nullptr);

// Why a file cannot be restored: empty when it is a readable SQLite database
// holding the tables of this system, otherwise a sentence for the user.
QString BackupFileProblem(const QString &file);

// Puts the backup file in place of the (closed) database file. The file is
// checked first and refused with a reason when it is not a database of this
// system. The replaced database stays beside it as dbFile + ".old" until the
// restored file has been opened and found sound; when it cannot be opened,
// the old database is put back. Returns false with the reason on failure.
bool RestoreDatabase(const QString &source, const QString &dbFile, QString *error);

// The name of the copy kept beside the database while a restore runs.
QString restoreKeepName(const QString &dbFile);

// Compacts the closed database file in place (SQLite VACUUM). On failure the
// file is unchanged and error says why.
bool CompactDatabase(const QString &dbFile, QString *error);

struct CheckReport {
    bool opened = false;          // the file is a SQLite database that could be read
    QStringList integrity;        // lines of PRAGMA integrity_check ("ok" when sound)
    QString version;              // ItemV of System/Version, empty when missing
    QStringList missingTables;    // required tables the file lacks
    QList<QPair<QString, qint64>> counts; // rows per required table present
    QString error;                // why the file could not be read
    bool sound() const
    {
        return opened && integrity == QStringList{QStringLiteral("ok")} && missingTables.isEmpty();
    }
};

// Integrity, stored version and row counts of a database file (read only).
CheckReport CheckDatabase(const QString &file);

// Deletes every row of the data tables (dataTables()); the dictionaries,
// energy types, ranges, templates, display settings and accounts stay. The
// caller wraps it in a transaction.
void EmptyDataTables(const Database &db);

// Deletes the (closed) database file with its journal files; false with the
// reason when it is still there afterwards.
bool DeleteDatabaseFile(const QString &dbFile, QString *error);

} // namespace maintenance
} // namespace qorvel
