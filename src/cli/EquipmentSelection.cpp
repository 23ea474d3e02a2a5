#include "cli/EquipmentSelection.h"

#include <QDate>
#include <QRegularExpression>

namespace qorvel::cli {

const char *kSelectionUsage =
    "  SELECTION: --dept ID | --state TEXT | --type TEXT | --mark K | --energy NAME | --search TEXT |\n"
    "         [--name T] [--number T] [--category T] [--marks MASK] [--bought-from DATE]\n"
    "         [--bought-to DATE] [--cost OPVALUE] [--net OPVALUE] [--in-dept ID]（不给则为全部设备）\n"
    "  K 为 1..4；MASK 为 1..15；DATE 为 YYYY-MM-DD；OPVALUE 为 >、= 或 < 后接金额，如 \">10000\"。\n";

namespace {

bool parseDate(const QString &text, QDate *date)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!iso.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, Qt::ISODate);
    return date->isValid();
}

bool parseAmount(const QString &text, equipment::AmountCompare *op, double *amount)
{
    if (text.size() < 2)
        return false;
    switch (text.at(0).unicode()) {
    case '>':
        *op = equipment::AmountCompare::Greater;
        break;
    case '=':
        *op = equipment::AmountCompare::Equal;
        break;
    case '<':
        *op = equipment::AmountCompare::Less;
        break;
    default:
        return false;
    }
    bool ok = false;
    *amount = text.mid(1).trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool takeEquipmentSelection(Args &args, EquipmentSelection *sel, QTextStream &err)
{
    QString dept, state, type, mark, energy, search;
    const bool hasDept = args.take(QStringLiteral("--dept"), &dept);
    const bool hasState = args.take(QStringLiteral("--state"), &state);
    const bool hasType = args.take(QStringLiteral("--type"), &type);
    const bool hasMark = args.take(QStringLiteral("--mark"), &mark);
    const bool hasEnergy = args.take(QStringLiteral("--energy"), &energy);
    const bool hasSearch = args.take(QStringLiteral("--search"), &search);
    QString name, number, category, marks, from, to, cost, net, inDept;
    int criteria = 0;
    criteria += args.take(QStringLiteral("--name"), &name);
    criteria += args.take(QStringLiteral("--number"), &number);
    criteria += args.take(QStringLiteral("--category"), &category);
    const bool hasMarks = args.take(QStringLiteral("--marks"), &marks);
    const bool hasFrom = args.take(QStringLiteral("--bought-from"), &from);
    const bool hasTo = args.take(QStringLiteral("--bought-to"), &to);
    const bool hasCost = args.take(QStringLiteral("--cost"), &cost);
    const bool hasNet = args.take(QStringLiteral("--net"), &net);
    const bool hasInDept = args.take(QStringLiteral("--in-dept"), &inDept);
    criteria += hasMarks + hasFrom + hasTo + hasCost + hasNet + hasInDept;
    const int selections = hasDept + hasState + hasType + hasMark + hasEnergy + hasSearch + (criteria > 0);
    if (selections > 1) {
        err << "只能给出一种设备选择。\n";
        return false;
    }

    equipment::EquipmentNode &node = sel->node;
    equipment::EquipmentSearch &s = sel->search;
    if (hasDept && !parseId(dept, &sel->departmentId)) {
        err << "--dept 应为单位编号。\n";
        return false;
    }
    if (hasMark) {
        bool ok = false;
        node.position = mark.toInt(&ok) - 1;
        if (!ok || node.position < 0 || node.position > 3) {
            err << "--mark 应为 1..4。\n";
            return false;
        }
    }
    if (hasMarks) {
        bool ok = false;
        s.marks = marks.toInt(&ok);
        if (!ok || s.marks < 1 || s.marks > 15) {
            err << "--marks 应为 1..15。\n";
            return false;
        }
    }
    if ((hasFrom && !parseDate(from, &s.boughtFrom)) || (hasTo && !parseDate(to, &s.boughtTo))) {
        err << "日期应为 YYYY-MM-DD。\n";
        return false;
    }
    if ((hasCost && !parseAmount(cost, &s.costCompare, &s.cost)) ||
        (hasNet && !parseAmount(net, &s.netCompare, &s.net))) {
        err << "金额条件应为 >、= 或 < 后接数字。\n";
        return false;
    }
    if (hasInDept && !parseId(inDept, &s.departmentId)) {
        err << "--in-dept 应为单位编号。\n";
        return false;
    }
    s.name = name;
    s.number = number;
    s.category = category;

    node.top = false;
    if (hasDept) {
        node.branch = equipment::TreeBranch::Department;
        node.departmentId = sel->departmentId;
    } else if (hasState || hasType || hasEnergy) {
        node.branch = hasState ? equipment::TreeBranch::State
                               : hasType ? equipment::TreeBranch::Type : equipment::TreeBranch::Energy;
        node.caption = hasState ? state : hasType ? type : energy;
    } else if (hasMark) {
        node.branch = equipment::TreeBranch::Mark;
    } else {
        node.top = true;
    }
    sel->quickSearch = hasSearch;
    sel->searchText = search;
    sel->criteria = criteria > 0;
    return true;
}

bool selectionFilter(const Database &db, const EquipmentSelection &sel, SqlCondition *filter, QTextStream &err)
{
    equipment::EquipmentNode node = sel.node;
    equipment::EquipmentSearch s = sel.search;
    // The path code of a chosen department (id 0: none chosen).
    const auto codeOf = [&](qint64 id, QString *code) {
        if (id == 0)
            return true;
        *code = equipment::departmentCode(db, id);
        if (code->isEmpty()) {
            err << "单位不存在: " << id << "\n";
            return false;
        }
        return true;
    };
    if (!codeOf(sel.departmentId, &node.dwIndex) || !codeOf(s.departmentId, &s.departmentCode))
        return false;
    if (sel.quickSearch)
        *filter = equipment::quickSearchFilter(sel.searchText);
    else if (sel.criteria)
        *filter = equipment::equipmentSearchFilter(s);
    else
        *filter = equipment::equipmentTreeFilter(node);
    return true;
}

} // namespace qorvel::cli
