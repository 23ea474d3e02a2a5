#include "cli/Command.h"
#include "cli/EquipmentSelection.h"

#include "data/DataModule.h"
#include "equipment/EquipmentList.h"
#include "equipment/Templates.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qorvel::cli {

static int runTemplateAdd(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral(
        "用法: qorvel-cli template add DB FILE [--rows FROM-TO] [字段名=行,列 ...]\n"
        "  FILE 为 .docx/.doc（Word）或 .xlsx/.xls（Excel）；--rows 为多条记录（每条记录1行）的行范围；\n"
        "  字段名为模板设置中的 24 个字段之一，如 设备名称=2,3（多条记录时行可省略：设备名称=,3）。\n");
    Args args(argList);
    QString rows;
    const bool many = args.take(QStringLiteral("--rows"), &rows);
    QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() < 2) {
        err << usage;
        return BadInput;
    }
    const QString dbFile = pos.takeFirst();
    equipment::TemplateForm form;
    form.path = pos.takeFirst();
    const QString ext = QFileInfo(form.path).suffix().toLower();
    form.type = ext.startsWith(QLatin1String("xls")) ? equipment::ExcelTemplate : equipment::WordTemplate;
    form.oneRecord = !many;
    if (many && !parseRowRange(rows, &form.firstRow, &form.lastRow)) {
        err << "--rows 应为 起始行-结束行: " << rows << "\n";
        return BadInput;
    }
    static const QRegularExpression place(QStringLiteral("^(\\d{0,7}),(\\d{1,7})$"));
    for (const QString &a : pos) {
        const int eq = int(a.indexOf(QLatin1Char('=')));
        const int ord = eq > 0 ? equipment::templateFieldOrd(a.left(eq)) : 0;
        const auto m = place.match(a.mid(eq + 1));
        if (ord == 0 || !m.hasMatch()) {
            err << "应为 字段名=行,列（字段名为 24 个字段之一）: " << a << "\n";
            return BadInput;
        }
        form.rows[ord - 1] = m.captured(1);
        form.columns[ord - 1] = m.captured(2);
    }
    const equipment::TemplateCheck check = equipment::checkTemplateForm(form);
    if (check != equipment::TemplateCheck::Ok) {
        err << equipment::templateCheckMessage(check) << "\n";
        return BadInput;
    }
    return withDatabase(dbFile, err, [&](DataModule &dm) -> int {
        QString error;
        const qint64 id = equipment::saveTemplate(dm.db(), 0, form, &error);
        if (id == 0) {
            err << error << "\n";
            return Failed;
        }
        out << id << "\n";
        return Ok;
    });
}

static int runTemplateList(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (!args.leftoverOption().isEmpty() || pos.size() != 1) {
        err << "用法: qorvel-cli template list DB\n";
        return BadInput;
    }
    return withDatabase(pos.first(), err, [&](DataModule &dm) -> int {
        QList<QStringList> lines{{QStringLiteral("id"), QStringLiteral("名称"), QStringLiteral("格式"),
                                  QStringLiteral("记录类型"), QStringLiteral("范围")}};
        for (const equipment::OutputTemplate &t : equipment::listTemplates(dm.db()))
            lines << QStringList{QString::number(t.id), t.name,
                                 t.type == equipment::WordTemplate ? QStringLiteral("Word") : QStringLiteral("Excel"),
                                 t.oneRecord ? QStringLiteral("单条") : QStringLiteral("多条"),
                                 t.oneRecord ? QString() : QStringLiteral("%1-%2").arg(t.firstRow).arg(t.lastRow)};
        printTable(out, lines);
        return Ok;
    });
}

static int runTemplateFill(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli template fill DB ID --out FILE [--equipment ID | SELECTION]\n"
                                         "  单条记录模板取 --equipment 给出的设备，否则取所选设备的第一台；\n"
                                         "  多条记录模板按所选设备（按 id 顺序）逐行输出。\n") +
                          QString::fromUtf8(kSelectionUsage);
    Args args(argList);
    QString outFile, equipmentText;
    const bool hasOut = args.take(QStringLiteral("--out"), &outFile);
    const bool hasEquipment = args.take(QStringLiteral("--equipment"), &equipmentText);
    EquipmentSelection selection;
    if (!takeEquipmentSelection(args, &selection, err)) {
        err << usage;
        return BadInput;
    }
    const QStringList pos = args.positional();
    bool ok = pos.size() == 2;
    const qint64 id = ok ? pos[1].toLongLong(&ok) : 0;
    qint64 equipmentId = 0;
    if (ok && hasEquipment)
        equipmentId = equipmentText.toLongLong(&ok);
    if (!args.leftoverOption().isEmpty() || !ok || !hasOut || outFile.isEmpty()) {
        err << usage;
        return BadInput;
    }
    return withDatabase(pos.first(), err, [&](DataModule &dm) -> int {
        const auto t = equipment::loadTemplate(dm.db(), id);
        if (!t) {
            err << "模板不存在: " << id << "\n";
            return BadInput;
        }
        QList<qint64> ids;
        if (hasEquipment) {
            ids << equipmentId;
        } else {
            SqlCondition filter;
            if (!selectionFilter(dm.db(), selection, &filter, err))
                return BadInput;
            ids = equipment::equipmentIds(dm.db(), filter);
        }
        if (t->oneRecord)
            ids = ids.mid(0, 1);
        const QList<QVariantMap> records = equipment::equipmentRecords(dm.db(), ids);
        if (hasEquipment && records.isEmpty()) {
            err << "设备不存在: " << equipmentId << "\n";
            return BadInput;
        }
        QString error;
        if (!equipment::fillTemplate(*t, records, outFile, &error)) {
            err << error << "\n";
            return Failed;
        }
        out << outFile << "\n";
        return Ok;
    });
}

static Registrar regAdd({QStringLiteral("template add"),
                         QStringLiteral("DB FILE [--rows FROM-TO] [CAPTION=ROW,COL ...]"),
                         QStringLiteral("保存一个输出模板（同“模板设置”的确定），输出新模板的 id。"), runTemplateAdd});
static Registrar regList({QStringLiteral("template list"), QStringLiteral("DB"),
                          QStringLiteral("列出输出模板：id、名称、格式、单条/多条、行范围。"), runTemplateList});
static Registrar regFill({QStringLiteral("template fill"), QStringLiteral("DB ID --out FILE [--equipment ID | SELECTION]"),
                          QStringLiteral("按模板输出设备数据到文件（同“按Word/Excel模板输出”）。"), runTemplateFill});

} // namespace qorvel::cli
