#include "data/Upgrade.h"

#include "data/DataModule.h"

namespace qorvel {

void runUpgradeStep(DataModule &)
{
    // The version check and the schema changes of older databases live here.
}

} // namespace qorvel
