#pragma once

namespace qorvel {

class DataModule;

// The upgrade step that runs at every start, right after the database has
// been opened: brings an older database up to the current version.
void runUpgradeStep(DataModule &dm);

} // namespace qorvel
