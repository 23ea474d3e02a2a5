#pragma once

#include "data/DisplayChecks.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QObject;

namespace qorvel {

class Database;
class Progress;

// The equipment column check items of the "定制显示" menu: object name and
// fixed caption, in menu order.
const QList<QPair<QString, QString>> &columnCheckItems();

// Creates the column check items (all ticked) in the menu, and the check item
// "N20" "启用二维统计" (unticked) in the statistics menu.
void createColumnItems(QMenu *columns);
QAction *createStatisticsItem(QMenu *statistics);

// The order in which the check items are stored: "N20", "N30", "N31", then
// the "SbDZN" items by ascending number.
QStringList storedItemOrder(const QList<QAction *> &items);

// Stores the tick of every item under its name in tb_custom_check (edits the
// first row of that name or appends one), in one transaction. Advances the
// progress by 10 for each column item.
void writeCheckStates(const Database &db, const QList<QAction *> &items, Progress *progress);

} // namespace qorvel
