#include "cli/Command.h"

#include "admin/Departments.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "equipment/EquipmentRecord.h"

using qorvel::admin::findDepartment;

namespace qorvel::cli {

using equipment::EquipmentRecord;

static int runEquipmentAdd(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("用法: qorvel-cli equipment add DB [--dept ID] [FIELD=VALUE ...]\n");
    Args args(argList);
    QString dept;
    const bool hasDept = args.take(QStringLiteral("--dept"), &dept);
    QStringList pos;
    if (!args.positional(1, -1, usage, err, &pos))
        return BadInput;
    const QString dbFile = pos.takeFirst();
    qint64 deptId = 0;
    if (hasDept && !parseId(dept, &deptId)) {
        err << "部门编号无效: " << dept << "\n";
        return BadInput;
    }
    for (const QString &a : pos)
        if (a.indexOf(QLatin1Char('=')) <= 0) {
            err << "应为 字段=值: " << a << "\n" << usage;
            return BadInput;
        }

    return withDatabase(dbFile, err, [&](DataModule &dm) -> int {
        EquipmentRecord record(dm);
        record.openNew(data::NextEquipmentId(dm.db()));
        if (hasDept) {
            const auto d = findDepartment(dm.db(), deptId);
            if (!d) {
                err << "部门不存在: " << deptId << "\n";
                return BadInput;
            }
            // As the department picker sets it: the department's own name.
            record.chooseDepartment(d->id, d->index, d->name);
        }
        for (const QString &a : pos) {
            const int eq = int(a.indexOf(QLatin1Char('=')));
            const QString field = a.left(eq);
            if (!record.hasField(field) || field.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0) {
                err << "未知字段: " << field << "\n";
                return BadInput;
            }
            QVariant value;
            QString problem;
            if (!record.parseValue(field, a.mid(eq + 1), &value, &problem)) {
                err << problem << "\n";
                return BadInput;
            }
            record.setValue(field, value);
        }
        record.recalculate(Clock::current().today());
        const EquipmentRecord::SaveResult result = record.save();
        if (result != EquipmentRecord::SaveResult::Saved) {
            err << EquipmentRecord::message(result) << "\n";
            return BadInput;
        }
        out << record.id() << "\n";
        return Ok;
    });
}

static Registrar reg({QStringLiteral("equipment add"), QStringLiteral("DB [--dept ID] [FIELD=VALUE ...]"),
                      QStringLiteral("新增一台设备（同设备详细信息的保存）：FIELD 为 tb_sb 字段名（不分大小写），"
                                     "日期 YYYY-MM-DD；输出新设备的 id。"),
                      runEquipmentAdd});

} // namespace qorvel::cli
