// "part add|link|unlink|list": spare parts through the same core as the part
// record dialog and the "配件管理" window.
#include "cli/Command.h"

#include "data/DataModule.h"
#include "equipment/EquipmentList.h"
#include "spareparts/PartEditor.h"
#include "spareparts/SpareParts.h"
#include "text/NumberText.h"

namespace qorvel::cli {

namespace {

using namespace spareparts;

int runPartAdd(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli part add DB [FIELD=VALUE ...]\n");
    Args args(argList);
    QStringList pos;
    if (!args.positional(1, -1, usage, err, &pos))
        return BadInput;
    const QString dbFile = pos.takeFirst();
    // Every field is checked before the database is touched.
    SparePart typed;
    if (!readFieldValues(pos, editableFields(),
                         [&typed](const QString &f, const QString &v) { return typed.setField(f, v); },
                         QStringLiteral("未知字段（应为 tb_pj 的列名=值）"), QStringLiteral("不是数字"), err))
        return BadInput;
    if (typed.pjName.isEmpty()) {
        err << kNoNameMessage << "\n";
        return BadInput;
    }
    return withDatabase(dbFile, err, [&](DataModule &dm) -> int {
        PartEditor editor(dm.db());
        editor.openNew();
        const qint64 id = editor.partId();
        editor.part() = typed;
        editor.part().id = id;
        editor.save(false);
        out << editor.lastSavedId() << "\n";
        return Ok;
    });
}

int runLinkCommand(const QStringList &argList, QTextStream &out, QTextStream &err, bool link)
{
    Q_UNUSED(out);
    const QString usage = link ? QStringLiteral("用法: qorvel-cli part link DB PART_ID EQUIPMENT_ID\n")
                               : QStringLiteral("用法: qorvel-cli part unlink DB PART_ID EQUIPMENT_ID\n");
    Args args(argList);
    const QStringList pos = args.positional();
    qint64 partId = 0, equipmentId = 0;
    if (!args.leftoverOption().isEmpty() || pos.size() != 3 || !parseId(pos[1], &partId)
        || !parseId(pos[2], &equipmentId)) {
        err << usage;
        return BadInput;
    }
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int {
        const Database &db = dm.db();
        if (!loadPart(db, partId)) {
            err << "配件不存在: " << partId << "\n";
            return BadInput;
        }
        if (!equipment::equipmentExists(db, equipmentId)) {
            err << "设备不存在: " << equipmentId << "\n";
            return BadInput;
        }
        if (link)
            linkEquipment(db, partId, equipmentId);
        else
            unlinkEquipment(db, partId, equipmentId);
        return Ok;
    });
}


int runPartList(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage =
        QStringLiteral("用法: qorvel-cli part list DB [--search TEXT] [--equipment ID] [--below-plan] [--ids]\n");
    Args args(argList);
    PartFilter filter;
    QString equipment;
    args.take(QStringLiteral("--search"), &filter.text);
    const bool hasEquipment = args.take(QStringLiteral("--equipment"), &equipment);
    filter.belowPlan = args.takeFlag(QStringLiteral("--below-plan"));
    const bool idsOnly = args.takeFlag(QStringLiteral("--ids"));
    filter.matchPinyin = true; // the search of the "配件管理" window
    const QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1
        || (hasEquipment && !parseId(equipment, &filter.equipmentId))) {
        err << usage;
        return BadInput;
    }
    return withDatabase(pos[0], err, [&](DataModule &dm) -> int {
        const QList<SparePart> parts = findParts(dm.db(), filter);
        if (idsOnly) {
            for (const SparePart &p : parts)
                out << p.id << "\n";
            return Ok;
        }
        QList<QStringList> lines{{"id", "pjName", "pjBm", "pjxh", "pjtype", "pjdw", "pjdj", "pjkcsl", "pjJhkcl",
                                  "sccs", "pjWz"}};
        for (const SparePart &p : parts)
            lines << QStringList{QString::number(p.id), p.pjName, p.pjBm, p.pjxh, p.pjtype,
                                 p.pjdw, text::formatNumber(p.pjdj), text::formatNumber(p.pjkcsl), text::formatNumber(p.pjJhkcl),
                                 p.sccs, p.pjWz};
        printTable(out, lines);
        return Ok;
    });
}

Registrar addReg({QStringLiteral("part add"), QStringLiteral("DB [FIELD=VALUE ...]"),
                  QStringLiteral("新增一个配件（FIELD 为 tb_pj 的列名，不分大小写），输出新配件的 id。"), runPartAdd});
Registrar linkReg({QStringLiteral("part link"), QStringLiteral("DB PART_ID EQUIPMENT_ID"),
                   QStringLiteral("将配件与设备关联（同“选择关联”）。"),
                   [](const QStringList &a, QTextStream &o, QTextStream &e) { return runLinkCommand(a, o, e, true); }});
Registrar unlinkReg({QStringLiteral("part unlink"), QStringLiteral("DB PART_ID EQUIPMENT_ID"),
                     QStringLiteral("删除配件与设备的全部关联（同“删除关联”）。"),
                     [](const QStringList &a, QTextStream &o, QTextStream &e) {
                         return runLinkCommand(a, o, e, false);
                     }});
Registrar listReg({QStringLiteral("part list"), QStringLiteral("DB [--search TEXT] [--equipment ID] [--below-plan] [--ids]"),
                   QStringLiteral("列出配件（按 id），制表符分隔带表头，或每行一个 id。"), runPartList});

} // namespace

} // namespace qorvel::cli
