#pragma once

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace qorvel {

class Database;

// Fixed nodes of the navigation trees, in their order.
const QStringList &equipmentTreeNodes(); // "所有设备" ... "自定义搜索"

// The top-level node with that caption, or nullptr.
QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption);

// The equipment tree: the seven fixed nodes (made when missing), departments
// under "按部门", one child per item of the dictionaries "使用状况",
// "设备类型" and (at most four) "设备标识", and one child per energy type
// under "主要能耗种类". Selects the first node ("所有设备").
void LoadEquipmentTree(QTreeWidget *tree, const Database &db, const QStringList &energyTypeNames);

// The fixed nodes of the ledger, plan and report trees, for use while their
// pages are not there to build them (departments under "按单位").
void BuildLedgerTreeNodes(QTreeWidget *tree, const Database &db);
void BuildPlanTreeNodes(QTreeWidget *tree);
void BuildReportTreeNodes(QTreeWidget *tree);

} // namespace qorvel
