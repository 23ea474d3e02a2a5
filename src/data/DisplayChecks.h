#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qorvel {

class Database;
class Progress;

// The persisted ticks of the check menu items, in tb_custom_check.

// Rows of tb_custom_check in table order: (name, down).
QList<QPair<QString, bool>> readCheckStates(const Database &db);

// Stores each (name, ticked) pair in the given order (edits the first row of
// that name, matched without regard to case, or appends one), in one
// transaction. Advances the progress by 10 for each "SbDZN" column item.
void storeCheckStates(const Database &db, const QList<QPair<QString, bool>> &states, Progress *progress);

} // namespace qorvel
