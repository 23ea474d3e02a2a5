#pragma once

#include "data/Database.h"
#include "data/SuggestionLists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qorvel {

namespace dbmaint {
class DatabaseLock;
}

struct EnergyType {
    qint64 id = 0;
    QString name;   // nymc
    QString unit;   // nydw
    double price = 0;   // nydj, yuan per unit
    double factor = 0;  // zbxs, tonnes of standard coal per unit
};

// The data module: owns the one connection to Db/Ny.db, knows the
// application folder and whether the database was created during this start,
// and keeps the energy types loaded.
class DataModule {
public:
    DataModule();
    ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    // Asked at start when Db/Ny.db is missing but an interrupted restore left
    // copies beside it: returns the index of the one to use, or -1 to change
    // nothing (the start then fails instead of making a new database).
    using LeftoverChooser = std::function<int(const QStringList &leftovers)>;

    // The folder of the executable, with a trailing "/".
    static QString defaultAppFolder();

    // Finds or creates Db/Ny.db under appFolder, takes the lock that marks it
    // in use by the program, opens it, runs a quick check, loads the energy
    // types and runs the upgrade step. Returns false with a message naming
    // the file when the template is missing, the database cannot be opened
    // or another running program has it open. A damaged or read-only
    // database opens without writes; startWarning() then says why.
    bool start(const QString &appFolder, QString *error = nullptr, const LeftoverChooser &chooseLeftover = {});

    // Opens an existing database file directly (command line, tests). Runs no
    // upgrade, creates nothing and takes no lock. Refuses a damaged file
    // (the quick check fails) with a message pointing to the restore.
    bool openFile(const QString &file, QString *error = nullptr);

    // A problem found at start that the user must hear about (damaged or
    // read-only database); empty when none.
    QString startWarning() const { return startWarning_; }
    // The log the upgrade at the last opening wrote; empty when it had
    // nothing to report.
    QString upgradeLogFile() const { return upgradeLogFile_; }

    // Maintenance closes the database and lets go of the lock (so that the
    // maintenance job can take it), and opens it again when the job did not
    // replace it.
    void closeDatabase();
    bool reopenDatabase(QString *error = nullptr);

    // Creates <folder>/Db/Ny.db from the template when it is missing, exactly
    // as start-up does; returns the path (empty on failure) and tells whether
    // it was created now.
    static QString ensureDatabase(const QString &appFolder, const QString &templateFile, bool *created,
                                  QString *error);

    QString appFolder() const { return appFolder_; }
    void setAppFolder(const QString &folder);
    QString databaseFolder() const { return appFolder_ + QStringLiteral("Db/"); }
    QString databaseFile() const { return db_.fileName(); }
    bool newDatabase() const { return newDatabase_; }
    void setNewDatabase(bool v) { newDatabase_ = v; }

    Database &db() { return db_; }
    const Database &db() const { return db_; }

    const QList<EnergyType> &energyTypes() const { return energyTypes_; }
    // Their names, in the same order (the energy boxes and tree nodes).
    QStringList energyTypeNames() const;
    // The shared suggestion lists of the record dialogs (filled in the show
    // sequence, see SuggestionLists).
    SuggestionLists &suggestions() { return suggestions_; }
    const SuggestionLists &suggestions() const { return suggestions_; }
    void reloadEnergyTypes();

private:
    // The quick check and the file's rights after opening: sets startWarning_
    // and makes the connection refuse writes when the file is damaged.
    bool checkOpened(const QString &file, bool forProgram, QString *error);

    Database db_;
    std::unique_ptr<dbmaint::DatabaseLock> lock_;
    QString startWarning_;
    QString upgradeLogFile_;
    QString appFolder_;
    bool newDatabase_ = false;
    QList<EnergyType> energyTypes_;
    SuggestionLists suggestions_;
};

// Reads the energy types "select * from tb_nylx order by id": the one reader of
// tb_nylx (the data module keeps its result; code without the module calls it).
QList<EnergyType> loadEnergyTypes(const Database &db);
// The first energy type of that name, or null.
const EnergyType *findEnergyType(const QList<EnergyType> &types, const QString &name);

} // namespace qorvel
