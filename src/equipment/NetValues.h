#pragma once

#include <QString>

namespace qorvel {

class DataModule;
class Progress;

struct NetValueRunResult {
    int changed = 0;   // rows whose depreciation fields changed
    int outlived = 0;  // rows logged as past their depreciation period
    QString logFile;   // "资产净值更新.log" when it was written, else empty
};

// The bulk net-value run over every depreciating equipment row.
NetValueRunResult RefreshNetValues(DataModule &dm, Progress *progress);

// Asks whether to update (with the number of days since the last run, or
// that it never ran) and runs RefreshNetValues on OK. Returns true when it ran.
bool UpdateNetValues(DataModule &dm, Progress *progress);

// Start-up reminder of the main window: calls UpdateNetValues when the last
// run is more than 30 whole days old.
void NetValueReminder(DataModule &dm, Progress *progress);

} // namespace qorvel
