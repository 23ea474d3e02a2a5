#pragma once

#include "app/Seams.h"
#include "data/DataModule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qorvel::test {

// The template database built by this build.
QString emptyDbTemplate();
// The application folder of this build (program and runtime files).
QString appDir();
// The source tree.
QString sourceDir();

// A test's own application folder holding a copy of the template as Db/Ny.db,
// opened in a DataModule. Seams are scripted for the duration of the test.
class TestDb {
public:
    // withSample=false empties the sample records as "新建空白数据库" does,
    // leaving dictionaries, energy types, ranges and display settings.
    explicit TestDb(bool withSample = true);
    ~TestDb();

    DataModule &dm() { return *dm_; }
    Database &db() { return dm_->db(); }
    QString folder() const { return dir_.path() + QStringLiteral("/"); }
    QString dbFile() const { return folder() + QStringLiteral("Db/Ny.db"); }

    ScriptedPrompter prompter;
    ScriptedFileDialogs files;
    FixedClock clock{QDate(2026, 12, 12)};

    // Deletes the rows of the sample tables (departments, registrations,
    // plans, equipment, spare parts, maintenance, meters, documents).
    static void emptySampleData(Database &db);

private:
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
};

// Runs qorvel-cli of this build with the arguments; returns the exit code and
// fills stdout/stderr (UTF-8).
int runCli(const QStringList &args, QString *out = nullptr, QString *err = nullptr);

} // namespace qorvel::test
