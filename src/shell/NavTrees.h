#pragma once

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace qorvel {

class Database;

// The top-level node with that caption, or nullptr.
QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption);

// The fixed nodes of the ledger, plan and report trees, for use while their
// pages are not there to build them (departments under "按单位").
void BuildLedgerTreeNodes(QTreeWidget *tree, const Database &db);
void BuildPlanTreeNodes(QTreeWidget *tree);
void BuildReportTreeNodes(QTreeWidget *tree);

} // namespace qorvel
