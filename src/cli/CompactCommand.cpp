#include "cli/Command.h"

#include "data/DbMaintenance.h"

#include <QFileInfo>

namespace qorvel::cli {

static int runCompact(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        if (!args.optionProblem().isEmpty())
            err << args.optionProblem() << "\n";
        err << "用法: qorvel-cli compact DB\n";
        return BadInput;
    }
    const qint64 before = QFileInfo(pos.at(0)).size();
    const dbmaint::Outcome o = dbmaint::CompactDatabase(pos.at(0));
    if (!o.ok()) {
        err << "优化失败: " << o.message << "\n";
        return exitCodeOf(o);
    }
    out << "优化完成: " << before << " -> " << QFileInfo(pos.at(0)).size() << " 字节\n";
    return Ok;
}

static Registrar reg({QStringLiteral("compact"), QStringLiteral("DB"),
                      QStringLiteral("整理数据库 DB 的剩余空间（软件打开着该数据库时拒绝执行）。"), runCompact});

} // namespace qorvel::cli
