#pragma once

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace qorvel {

class Database;

// Fixed nodes of the navigation trees, in their order.
const QStringList &meterTreeNodes();     // "所有计量设备" ... "需检定"
const QStringList &meterLevelNodes();    // children of "计量级别"

// The top-level node with that caption, or nullptr.
QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption);

// The metering tree: fixed nodes (made when missing), departments under
// "按部门" and one child per energy type under "对应能源类型". Selects the
// first node ("所有计量设备").
void LoadMeterTree(QTreeWidget *tree, const Database &db, const QStringList &energyTypeNames);

// The fixed nodes of the ledger, plan and report trees, for use while their
// pages are not there to build them (departments under "按单位").
void BuildLedgerTreeNodes(QTreeWidget *tree, const Database &db);
void BuildPlanTreeNodes(QTreeWidget *tree);
void BuildReportTreeNodes(QTreeWidget *tree);

} // namespace qorvel
