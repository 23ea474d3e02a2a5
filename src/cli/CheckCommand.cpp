#include "cli/Command.h"

#include "data/DbMaintenance.h"

namespace qorvel::cli {

static int runCheck(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        if (!args.optionProblem().isEmpty())
            err << args.optionProblem() << "\n";
        err << "用法: qorvel-cli check DB\n";
        return BadInput;
    }
    const dbmaint::CheckReport r = dbmaint::CheckDatabase(pos.at(0));
    if (!r.opened) {
        err << "无法读取数据库: " << r.error << "\n";
        return BadInput;
    }
    if (r.recovered)
        out << "recovered: 已回滚上次中断的写入\n";
    out << "integrity: " << r.integrity.join(QStringLiteral("; ")) << "\n";
    out << "version: " << (r.hasVersion ? r.version : QStringLiteral("(none)")) << "\n";
    for (const auto &c : r.counts)
        out << c.first << ": " << c.second << "\n";
    for (const QString &t : r.missingTables)
        out << t << ": missing\n";
    for (const QString &c : r.missingColumns)
        out << c << ": missing\n";
    if (!r.sound()) {
        for (const QString &p : r.problems())
            err << p << "\n";
        return Failed;
    }
    return Ok;
}

static Registrar reg({QStringLiteral("check"), QStringLiteral("DB"),
                      QStringLiteral("检查数据库 DB：完整性、版本、数据表和数据列，以及各数据表的行数（上次中断的写入先回滚）；"
                                     "不完好时退出码为 1。"),
                      runCheck});

} // namespace qorvel::cli
