// "repair add|list": maintenance records through the same core as the
// maintenance dialog and the "维修记录" window.
#include "cli/Command.h"

#include "data/DataModule.h"
#include "maintenance/Repairs.h"
#include "text/NumberText.h"

namespace qorvel::cli {

namespace {

using namespace maintenance;

const QStringList &recordFields()
{
    static const QStringList f{"sqr", "pzr", "sxsj", "xfsj", "wxjb", "wxry", "wtyy", "wxend", "wxfy"};
    return f;
}

bool parseDate(const QString &text, QDate *d)
{
    *d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d->isValid();
}

int runRepairAdd(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli repair add DB --equipment ID [FIELD=VALUE ...]\n");
    Args args(argList);
    QString equipment;
    args.take(QStringLiteral("--equipment"), &equipment);
    QStringList pos;
    if (!args.positional(1, -1, usage, err, &pos))
        return BadInput;
    const QString dbFile = pos.takeFirst();
    RepairRecord typed;
    if (!readFieldValues(pos, recordFields(),
                         [&typed](const QString &f, const QString &v) { return typed.setField(f, v); },
                         QStringLiteral("未知字段（应为 tb_wx 的列名=值）"),
                         QStringLiteral("值无效（日期为 yyyy-MM-dd，wxend 为 0 或 1，wxfy 为数字）"), err))
        return BadInput;
    qint64 equipmentId = 0;
    const bool validId = parseId(equipment, &equipmentId);
    return withDatabase(dbFile, err, [&](DataModule &dm) -> int {
        RecordSet set;
        RepairEditor editor(dm.db(), nullptr, set, RepairEditor::Mode::Add);
        if (!validId || !editor.setEquipment(equipmentId)) {
            err << kNoEquipmentMessage << "\n";
            return BadInput;
        }
        editor.record() = typed;
        editor.save(false);
        set.save(dm.db());
        out << set.at(editor.lastRow()).id << "\n";
        return Ok;
    });
}

int runRepairList(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral(
        "用法: qorvel-cli repair list DB [--equipment ID] [--open | --done] [--from DATE] [--to DATE] [--ids]\n");
    Args args(argList);
    RecordFilter filter;
    QString equipment, from, to;
    const bool hasEquipment = args.take(QStringLiteral("--equipment"), &equipment);
    const bool hasFrom = args.take(QStringLiteral("--from"), &from);
    const bool hasTo = args.take(QStringLiteral("--to"), &to);
    const bool open = args.takeFlag(QStringLiteral("--open"));
    const bool done = args.takeFlag(QStringLiteral("--done"));
    const bool idsOnly = args.takeFlag(QStringLiteral("--ids"));
    const QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1
        || (hasEquipment && !parseId(equipment, &filter.equipmentId)) || (open && done)
        || (hasFrom && !parseDate(from, &filter.from)) || (hasTo && !parseDate(to, &filter.to))) {
        err << usage;
        return BadInput;
    }
    if (open || done)
        filter.finished = done;
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int {
        const QList<RepairListModel::Row> rows = findRecords(dm.db(), filter);
        if (idsOnly) {
            for (const RepairListModel::Row &r : rows)
                out << r.record.id << "\n";
            return Ok;
        }
        QList<QStringList> lines{{"id", "sbid", "sbName", "sbbh", "sxsj", "xfsj", "sqr", "pzr", "wxjb", "wxend", "wxry",
                                  "wxfy", "wtyy"}};
        for (const RepairListModel::Row &r : rows) {
            const RepairRecord &w = r.record;
            lines << QStringList{QString::number(w.id), QString::number(w.sbid), r.equipment.sbName,
                                 r.equipment.sbbh, w.field(QStringLiteral("sxsj")).toString(),
                                 w.field(QStringLiteral("xfsj")).toString(), w.sqr, w.pzr, w.wxjb,
                                 stateText(w.wxend), w.wxry,
                                 w.wxfy ? text::formatNumber(*w.wxfy) : QString(), w.wtyy};
        }
        printTable(out, lines);
        return Ok;
    });
}

Registrar addReg({QStringLiteral("repair add"), QStringLiteral("DB --equipment ID [FIELD=VALUE ...]"),
                  QStringLiteral("新增一条维修记录（FIELD 为 tb_wx 的列名），输出新记录的 id。"), runRepairAdd});
Registrar listReg({QStringLiteral("repair list"),
                   QStringLiteral("DB [--equipment ID] [--open | --done] [--from DATE] [--to DATE] [--ids]"),
                   QStringLiteral("列出维修记录（按送修时间），--from/--to 为送修时间的起止（含）。"), runRepairList});

} // namespace

} // namespace qorvel::cli
