#include "cli/Command.h"

#include "data/Maintenance.h"

namespace qorvel::cli {

static int runCheck(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli check DB\n";
        return BadInput;
    }
    const maintenance::CheckReport r = maintenance::CheckDatabase(pos.at(0));
    if (!r.opened) {
        err << "无法读取数据库: " << r.error << "\n";
        return BadInput;
    }
    out << "integrity: " << r.integrity.join(QStringLiteral("; ")) << "\n";
    out << "version: " << (r.version.isEmpty() ? QStringLiteral("(none)") : r.version) << "\n";
    for (const auto &c : r.counts)
        out << c.first << ": " << c.second << "\n";
    for (const QString &t : r.missingTables)
        out << t << ": missing\n";
    if (!r.sound()) {
        err << (r.missingTables.isEmpty() ? "数据库完整性检查未通过。\n" : "数据库缺少数据表。\n");
        return Failed;
    }
    return Ok;
}

static Registrar reg({QStringLiteral("check"), QStringLiteral("DB"),
                      QStringLiteral("检查数据库 DB：完整性、版本和各数据表的行数（只读）；不完好时退出码为 1。"),
                      runCheck});

} // namespace qorvel::cli
