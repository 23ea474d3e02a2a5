#pragma once

#include "data/LazyTableModel.h"
#include "data/SqlCondition.h"
#include "office/GridText.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace qorvel {
class Database;
}

namespace qorvel::equipment {

// The seven fixed top-level nodes of the equipment tree, in their order.
enum class TreeBranch { All, Department, State, Type, Mark, Energy, CustomSearch };
// Their captions: "所有设备", "按部门", "按使用状态", "按设备类型", "按设备标识",
// "主要能耗种类", "自定义搜索".
const QStringList &equipmentTreeCaptions();

// A node of the equipment tree, as the list filter sees it.
struct EquipmentNode {
    TreeBranch branch = TreeBranch::All;
    bool top = true;          // the branch node itself (not one of its children)
    qint64 departmentId = 0;  // Department child
    QString dwIndex;          // Department child: its path code
    QString caption;          // State, Type and Energy children
    int position = 0;         // Mark child: its position among its siblings, from 0
};

// ApplyEquipmentTreeFilter's condition on tb_sb: a branch node itself lists
// everything; a department lists its whole subtree (by the department tree);
// a state, type or energy node the rows carrying its caption; the k-th mark
// node the rows whose sblbM has bit k set (among 1..15). The custom search
// node gives no condition here: its filter comes from the search dialog.
SqlCondition equipmentTreeFilter(const EquipmentNode &node);
// FilterDepartmentId after a click on the node: the department of a
// department node, 0 for every other node.
qint64 nodeDepartmentId(const EquipmentNode &node);

// Rows whose sblbM is one of the values 1..15 sharing a bit with the mask
// (MatchingFlagValues); an empty mask gives no condition.
SqlCondition markFilter(int mask);

// The quick search: name, model, number or pinyin initials (sbpy) contain the
// text, taken literally (LIKE's wildcards escaped; Latin letters match in any
// case). An empty text gives no condition (all equipment).
SqlCondition quickSearchFilter(const QString &text);

// The criteria of the search dialog "查找设备".
enum class AmountCompare { None, Greater, Equal, Less }; // "大于", "等于", "小于"
struct EquipmentSearch {
    QString name;            // "设备名称：" contained in sbName
    QString number;          // "设备编号：" contained in sbbh
    QString category;        // "设备类别：" equal to sblb
    int marks = 0;           // "设备标识：" bit k = k-th mark ticked
    qint64 departmentId = 0; // "所在部门：" its subtree (0: any)
    QString departmentCode;  // that department's dwIndex
    AmountCompare costCompare = AmountCompare::None; // "资产原值：" on zcyz
    double cost = 0;
    AmountCompare netCompare = AmountCompare::None;  // "资产净值：" on zj_jz
    double net = 0;
    QDate boughtFrom;        // "购置时间：" gmsj on or after (invalid: none)
    QDate boughtTo;          // gmsj on or before (invalid: none)
};
// All given criteria together; none given: all equipment. Empty amounts
// count as 0.
SqlCondition equipmentSearchFilter(const EquipmentSearch &search);

// The columns of the equipment grid (keys are tb_sb fields; "序号" has key
// "id" and counts the rows in its footer).
QList<GridColumn> equipmentColumns();
// The "定制显示" check items and the column key each one shows or hides.
const QList<QPair<QString, QString>> &columnItemKeys();

// Deletes one piece of equipment with everything that belongs to it, in one
// transaction: its spare part links (the parts stay), transfers, documents,
// maintenance records with their used parts, maintenance plans, and the row;
// a meter that measured it keeps its text but no longer points at the id
// (the next new equipment may get the same id). Throws DbError.
void deleteEquipment(Database &db, qint64 id);
// What may hang on an equipment id before its row is ever saved: its spare
// part links, transfers, documents and maintenance records with their used
// parts. Deleted in the caller's transaction; the tb_sb row is not touched.
void deleteEquipmentAttachments(Database &db, qint64 id);
// Whether a tb_sb row has the id.
bool equipmentExists(const Database &db, qint64 id);

// The path code of a department ("" when it does not exist).
QString departmentCode(const Database &db, qint64 departmentId);

// The equipment list of the page and the picker: tb_sb with the fields
// below, ordered by id, read lazily (LazyTableModel).
const QStringList &equipmentListFields();
LazyTableModel::Source equipmentListSource();
// The ORDER BY text of a column sort: the field (one of
// equipmentListFields(), any case), then id; an empty field gives the order
// of ids. Empty for an unknown field.
QString equipmentOrder(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);

// The footer of the grid for a filter, from SQL: number of rows and the sums
// of zcyz and zj_jz (keys "id", "zcyz", "zj_jz").
QVariantMap equipmentSums(const Database &db, const SqlCondition &filter);

// The list as the page shows it for a filter: the captions of the given
// columns (all columns when empty) that are visible, then one line per row
// with the cells' texts (command line "equipment list").
QList<QStringList> equipmentText(const Database &db, const SqlCondition &filter,
                                 const QList<GridColumn> &columns = {});
// The ids of a filter in list order.
QList<qint64> equipmentIds(const Database &db, const SqlCondition &filter);

} // namespace qorvel::equipment
