// qorvel-cli equipment list / equipment delete: the equipment page's list and
// delete on the same core as the page.
#include "cli/Command.h"
#include "cli/EquipmentSelection.h"

#include "data/DataModule.h"
#include "equipment/EquipmentList.h"

namespace qorvel::cli {

namespace {

const char *kListUsage =
    "用法: qorvel-cli equipment list DB [--dept ID | --state TEXT | --type TEXT | --mark K | --energy NAME |\n"
    "         --search TEXT | [--name T] [--number T] [--category T] [--marks MASK] [--bought-from DATE]\n"
    "         [--bought-to DATE] [--cost OPVALUE] [--net OPVALUE] [--in-dept ID]] [--ids]\n"
    "  K 为 1..4；MASK 为 1..15；DATE 为 YYYY-MM-DD；OPVALUE 为 >、= 或 < 后接金额，如 \">10000\"。\n";
const char *kDeleteUsage = "用法: qorvel-cli equipment delete DB ID\n";

int runList(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const bool idsOnly = args.takeFlag(QStringLiteral("--ids"));
    EquipmentSelection selection;
    if (!takeEquipmentSelection(args, &selection, err)) {
        err << kListUsage;
        return BadInput;
    }
    const QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1) {
        err << kListUsage;
        return BadInput;
    }
    return withDatabase(pos.first(), err, [&](DataModule &dm) -> int {
        SqlCondition filter;
        if (!selectionFilter(dm.db(), selection, &filter, err))
            return BadInput;
        if (idsOnly) {
            for (qint64 id : equipment::equipmentIds(dm.db(), filter))
                out << id << "\n";
            return Ok;
        }
        printTable(out, equipment::equipmentText(dm.db(), filter));
        return Ok;
    });
}

int runDelete(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    qint64 id = 0;
    if (!args.leftoverOption().isEmpty() || pos.size() != 2 || !parseId(pos.at(1), &id)) {
        err << kDeleteUsage;
        return BadInput;
    }
    return withDatabase(pos.first(), err, [&](DataModule &dm) -> int {
        if (!equipment::equipmentExists(dm.db(), id)) {
            err << "设备不存在: " << id << "\n";
            return BadInput;
        }
        equipment::deleteEquipment(dm.db(), id);
        out << "已删除设备 " << id << "\n";
        return Ok;
    });
}

} // namespace

static Registrar list({QStringLiteral("equipment list"),
                       QStringLiteral("DB [--dept ID|--state T|--type T|--mark K|--energy NAME|--search T|"
                                      "search criteria] [--ids]"),
                       QStringLiteral("按设备树的节点、快速查询或查找条件列出设备（制表符分隔，首行为列标题）。"),
                       runList});
static Registrar del({QStringLiteral("equipment delete"), QStringLiteral("DB ID"),
                         QStringLiteral("删除设备及其配件关联、调拨、文档、维修记录和维修用件。"), runDelete});

} // namespace qorvel::cli
