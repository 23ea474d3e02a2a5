/*
 * Builds the check items the equipment page persists and writes their ticks to the database in a
 * fixed order. columnCheckItems supplies name and caption pairs, which createColumnItems turns
 * into ticked checkable actions. storedItemOrder ranks any list of actions by object name: "N20",
 * "N30" and "N31" first when present, then "SbDZN" items by their numeric suffix. writeCheckStates
 * looks up each ranked name and hands the name and tick pairs to storeCheckStates.
 */
#include "shell/DisplaySettings.h"

#include "app/Seams.h"
#include "data/Database.h"

#include <QAction>
#include <QHash>
#include <algorithm>
#include <QMenu>

namespace qorvel {

const QList<QPair<QString, QString>> &columnCheckItems()
{
    // Built once on the first call and returned by reference. Captions repeat ("文本型1" belongs to
    // both SbDZN110 and SbDZN111), so only the object names tell the items apart.
    static const QList<QPair<QString, QString>> items = {
        {QStringLiteral("SbDZN1"), QStringLiteral("序号")},
        {QStringLiteral("SbDZN2"), QStringLiteral("设备编码")},
        {QStringLiteral("SbDZN3"), QStringLiteral("设备名称")},
        {QStringLiteral("SbDZN4"), QStringLiteral("规格型号")},
        {QStringLiteral("SbDZN5"), QStringLiteral("制造厂商")},
        {QStringLiteral("SbDZN6"), QStringLiteral("资产原值")},
        {QStringLiteral("SbDZN7"), QStringLiteral("资产净值")},
        {QStringLiteral("SbDZN8"), QStringLiteral("所在部门")},
        {QStringLiteral("SbDZN9"), QStringLiteral("安装地点")},
        {QStringLiteral("SbDZN10"), QStringLiteral("使用状况")},
        {QStringLiteral("SbDZN11"), QStringLiteral("操作人员")},
        {QStringLiteral("SbDZN12"), QStringLiteral("购置时间")},
        {QStringLiteral("SbDZN44"), QStringLiteral("功率")},
        {QStringLiteral("SbDZN110"), QStringLiteral("文本型1")},
        {QStringLiteral("SbDZN210"), QStringLiteral("文本型2")},
        {QStringLiteral("SbDZN310"), QStringLiteral("文本型3")},
        {QStringLiteral("SbDZN111"), QStringLiteral("文本型1")},
        {QStringLiteral("SbDZN211"), QStringLiteral("文本型2")},
        {QStringLiteral("SbDZN311"), QStringLiteral("文本型3")},
        {QStringLiteral("SbDZN112"), QStringLiteral("日期型1")},
        {QStringLiteral("SbDZN212"), QStringLiteral("日期型2")},
        {QStringLiteral("SbDZN312"), QStringLiteral("日期型3")},
    };
    return items;
}

void createColumnItems(QMenu *columns)
{
    for (const auto &item : columnCheckItems()) {
        QAction *a = columns->addAction(item.second);
        // The object name, not the caption, is what storedItemOrder ranks and what the stored rows
        // are matched against.
        a->setObjectName(item.first);
        a->setCheckable(true);
        a->setChecked(true);
    }
}

QAction *createStatisticsItem(QMenu *statistics)
{
    QAction *a = statistics->addAction(QStringLiteral("启用二维统计"));
    // Because "N20" is in storedItemOrder's fixed list, this item is stored ahead of every column
    // item.
    a->setObjectName(QStringLiteral("N20"));
    a->setCheckable(true);
    a->setChecked(false);
    return a;
}

QStringList storedItemOrder(const QList<QAction *> &items)
{
    // Each fixed name goes into the order only if some action carries it.
    QStringList fixed = {QStringLiteral("N20"), QStringLiteral("N30"), QStringLiteral("N31")};
    QList<QPair<int, QString>> columns;
    QStringList present;
    for (const QAction *a : items) {
        const QString name = a->objectName();
        present << name;
        // The text after the five-letter prefix must parse as an integer from 0 to 400, or the
        // item is left out of the order and never stored. Names that are neither fixed nor "SbDZN"
        // are left out as well.
        if (name.startsWith(QStringLiteral("SbDZN"))) {
            bool ok = false;
            const int n = name.mid(5).toInt(&ok);
            if (ok && n >= 0 && n <= 400)
                columns.append({n, name});
        }
    }
    // Pairs sort by number first. So SbDZN12, SbDZN44 and SbDZN110 keep numeric order, where
    // string order would put "SbDZN110" before "SbDZN12".
    std::sort(columns.begin(), columns.end());
    QStringList order;
    for (const QString &f : fixed)
        if (present.contains(f))
            order << f;
    for (const auto &c : columns)
        order << c.second;
    return order;
}

void writeCheckStates(const Database &db, const QList<QAction *> &items, Progress *progress)
{
    // With duplicate object names, the later action replaces the earlier one in the map.
    QHash<QString, QAction *> byName;
    for (QAction *a : items)
        byName.insert(a->objectName(), a);
    QList<QPair<QString, bool>> states;
    // Every ranked name was taken from an action in items, so the lookup always finds one.
    for (const QString &name : storedItemOrder(items))
        states.append({name, byName.value(name)->isChecked()});
    storeCheckStates(db, states, progress);
}

} // namespace qorvel
