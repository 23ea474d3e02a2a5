#include "equipment/NetValues.h"

#include "data/DataModule.h"

namespace qorvel {

NetValueRunResult RefreshNetValues(DataModule &, Progress *) { return {}; }
bool UpdateNetValues(DataModule &, Progress *) { return false; }
void NetValueReminder(DataModule &, Progress *) {}

} // namespace qorvel
