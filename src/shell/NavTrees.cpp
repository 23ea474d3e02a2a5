/*
 * Fills the fixed navigation trees of the ledger, plan and report groups, and finds a top-level
 * node by caption. Each builder clears its tree first, so calling it again replaces the nodes
 * instead of adding to them. Each then makes the first top-level node current. The ledger builder
 * passes its "按单位" node to LoadDepartmentNodes, which adds the departments from the database.
 */
#include "shell/NavTrees.h"

#include "admin/Dictionaries.h"
#include "data/Database.h"
#include "widgets/DepartmentTree.h"

#include <QTreeWidget>

namespace qorvel {

namespace {
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &caption)
{
    // Constructed with a parent, the child belongs to that node and is deleted with it.
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    return item;
}

void selectFirst(QTreeWidget *tree)
{
    // setCurrentItem only moves the selection. It raises no itemClicked, so no page reacts to it.
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}
} // namespace

QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption)
{
    // Exact, case-sensitive match on column 0. The first of several equal captions is returned,
    // and child nodes are never searched.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == caption)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void BuildLedgerTreeNodes(QTreeWidget *tree, const Database &db)
{
    tree->clear();
    auto *units = new QTreeWidgetItem(tree);
    units->setText(0, QStringLiteral("按单位"));
    auto *time = new QTreeWidgetItem(tree);
    time->setText(0, QStringLiteral("按时间"));
    LoadDepartmentNodes(tree, units, db);
    selectFirst(tree);
}

void BuildPlanTreeNodes(QTreeWidget *tree)
{
    tree->clear();
    // Both top nodes get the same two children. Only the top-level captions differ, which topNode
    // can tell apart.
    for (const QString &kind : {QStringLiteral("年计划"), QStringLiteral("月计划")}) {
        auto *top = new QTreeWidgetItem(tree);
        top->setText(0, kind);
        node(top, QStringLiteral("按单位"));
        node(top, QStringLiteral("按时间"));
    }
    selectFirst(tree);
}

void BuildReportTreeNodes(QTreeWidget *tree)
{
    tree->clear();
    auto *reports = new QTreeWidgetItem(tree);
    reports->setText(0, QStringLiteral("报表"));
    node(reports, QStringLiteral("部门能源消耗统计表"));
    node(reports, QStringLiteral("能耗消耗汇总表"));
    auto *charts = new QTreeWidgetItem(tree);
    charts->setText(0, QStringLiteral("图表"));
    node(charts, QStringLiteral("能源消费结构图"));
    node(charts, QStringLiteral("能源消费时间图"));
    // All four report and chart nodes are visible without the user opening a branch.
    tree->expandAll();
    selectFirst(tree);
}

} // namespace qorvel
