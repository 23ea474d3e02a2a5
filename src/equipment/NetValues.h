#pragma once

#include <QDate>
#include <QString>

namespace qorvel {

class Database;
class DataModule;
class Progress;

// File name of the log of equipment past its depreciation period, in the
// application folder.
inline const QString kNetValueLogName = QStringLiteral("资产净值更新.log");
// tb_conf group whose ItemV holds the date of the last bulk run (ISO text).
inline const QString kNetValueRunGroup = QStringLiteral("JZGX");

struct NetValueRunResult {
    int rows = 0;      // depreciating rows looked at
    int changed = 0;   // rows whose depreciation fields changed
    int outlived = 0;  // rows logged as past their depreciation period
    QString logFile;   // "资产净值更新.log" when it was written, else empty
    QString logError;  // why the log could not be written, else empty
};

struct NetValueRunOptions {
    // Open the written log with the associated program (the application
    // does; the command line does not).
    bool openLog = true;
    // Where the log goes; empty: "资产净值更新.log" in the application folder.
    QString logFile;
};

// The bulk net-value run over every depreciating equipment row, as of
// Clock::current().today(). All updates go in one transaction: a database
// error rolls them all back and is thrown as DbError. When rows are past their
// period (by calendar years) the log is written before the commit: the log
// and the changes are one job, so a log that cannot be written rolls the
// changes back (logError says why, changed is 0) and the log is opened only
// once the changes are in.
NetValueRunResult RefreshNetValues(DataModule &dm, Progress *progress);
NetValueRunResult RefreshNetValues(DataModule &dm, Progress *progress, const NetValueRunOptions &options);

// The stored date of the last bulk run. exists is false without a "JZGX"
// row; date is invalid when the row holds no readable date.
struct LastNetValueRun {
    bool exists = false;
    QDate date;
};
LastNetValueRun ReadLastNetValueRun(const Database &db);
// Records the date of a bulk run, editing the "JZGX" row or adding it.
void WriteLastNetValueRun(const Database &db, QDate date);

// Asks whether to update (with the number of days since the last run, or
// that it never ran) and runs RefreshNetValues on OK, then records today's
// date. Returns true when it ran. Errors are shown through the prompter.
bool UpdateNetValues(DataModule &dm, Progress *progress);

// Start-up reminder of the main window: calls UpdateNetValues when the last
// run is more than 30 whole days old.
void NetValueReminder(DataModule &dm, Progress *progress);

} // namespace qorvel
