#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>

namespace qorvel {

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
    DataModule() = default;

    // The folder of the executable, with a trailing "/".
    static QString defaultAppFolder();

    // Finds or creates Db/Ny.db under appFolder, opens it, loads the energy
    // types and runs the upgrade step. Returns false with a message naming the
    // file when the template is missing or the database cannot be opened.
    bool start(const QString &appFolder, QString *error = nullptr);

    // Opens an existing database file directly (command line, tests). Runs no
    // upgrade and creates nothing.
    bool openFile(const QString &file, QString *error = nullptr);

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
    void reloadEnergyTypes();

private:
    Database db_;
    QString appFolder_;
    bool newDatabase_ = false;
    QList<EnergyType> energyTypes_;
};

// Reads the energy types "select * from tb_nylx order by id": the one reader of
// tb_nylx (the data module keeps its result; code without the module calls it).
QList<EnergyType> loadEnergyTypes(const Database &db);
// The first energy type of that name, or null.
const EnergyType *findEnergyType(const QList<EnergyType> &types, const QString &name);

} // namespace qorvel
