#include "shell/NavTrees.h"

#include "admin/Dictionaries.h"
#include "data/Database.h"
#include "widgets/DepartmentTree.h"

#include <QTreeWidget>

namespace qorvel {

namespace {
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &caption)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    return item;
}

void ensureTopNodes(QTreeWidget *tree, const QStringList &captions)
{
    bool same = tree->topLevelItemCount() == captions.size();
    for (int i = 0; same && i < captions.size(); ++i)
        same = tree->topLevelItem(i)->text(0) == captions.at(i);
    if (same)
        return;
    tree->clear();
    for (const QString &c : captions) {
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, c);
    }
}

void replaceChildren(QTreeWidgetItem *parent, const QStringList &captions)
{
    qDeleteAll(parent->takeChildren());
    for (const QString &c : captions)
        node(parent, c);
}

QStringList dictionary(const Database &db, const QString &group, int limit = -1)
{
    const QStringList items = LoadDictionaryList(db, group);
    return limit < 0 ? items : items.mid(0, limit);
}

void selectFirst(QTreeWidget *tree)
{
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}
} // namespace

const QStringList &equipmentTreeNodes()
{
    static const QStringList n = {QStringLiteral("所有设备"),     QStringLiteral("按部门"),
                                  QStringLiteral("按使用状态"),   QStringLiteral("按设备类型"),
                                  QStringLiteral("按设备标识"),   QStringLiteral("主要能耗种类"),
                                  QStringLiteral("自定义搜索")};
    return n;
}

const QStringList &meterTreeNodes()
{
    static const QStringList n = {QStringLiteral("所有计量设备"), QStringLiteral("计量级别"),
                                  QStringLiteral("按部门"), QStringLiteral("对应能源类型"),
                                  QStringLiteral("需检定")};
    return n;
}

const QStringList &meterLevelNodes()
{
    static const QStringList n = {QStringLiteral("一级、对外结算"), QStringLiteral("二级、部门车间"),
                                  QStringLiteral("三级、重点耗能设备")};
    return n;
}

QTreeWidgetItem *topNode(QTreeWidget *tree, const QString &caption)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == caption)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void LoadEquipmentTree(QTreeWidget *tree, const Database &db, const QStringList &energyTypeNames)
{
    tree->setUpdatesEnabled(false);
    ensureTopNodes(tree, equipmentTreeNodes());
    LoadDepartmentNodes(tree, topNode(tree, QStringLiteral("按部门")), db);
    replaceChildren(topNode(tree, QStringLiteral("按使用状态")), dictionary(db, QStringLiteral("使用状况")));
    replaceChildren(topNode(tree, QStringLiteral("按设备类型")), dictionary(db, QStringLiteral("设备类型")));
    replaceChildren(topNode(tree, QStringLiteral("按设备标识")), dictionary(db, QStringLiteral("设备标识"), 4));
    replaceChildren(topNode(tree, QStringLiteral("主要能耗种类")), energyTypeNames);
    selectFirst(tree);
    tree->setUpdatesEnabled(true);
}

void LoadMeterTree(QTreeWidget *tree, const Database &db, const QStringList &energyTypeNames)
{
    tree->setUpdatesEnabled(false);
    if (tree->topLevelItemCount() != meterTreeNodes().size()) {
        tree->clear();
        for (const QString &c : meterTreeNodes()) {
            auto *item = new QTreeWidgetItem(tree);
            item->setText(0, c);
        }
        replaceChildren(topNode(tree, QStringLiteral("计量级别")), meterLevelNodes());
    }
    LoadDepartmentNodes(tree, topNode(tree, QStringLiteral("按部门")), db);
    replaceChildren(topNode(tree, QStringLiteral("对应能源类型")), energyTypeNames);
    selectFirst(tree);
    tree->setUpdatesEnabled(true);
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
    tree->expandAll();
    selectFirst(tree);
}

} // namespace qorvel
