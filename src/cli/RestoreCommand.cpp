#include "cli/Command.h"

#include "app/Seams.h"
#include "data/DbMaintenance.h"

#include <QDir>

namespace qorvel::cli {

static int runRestore(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 2 || !args.leftoverOption().isEmpty()) {
        if (!args.optionProblem().isEmpty())
            err << args.optionProblem() << "\n";
        err << "用法: qorvel-cli restore FILE DB\n";
        return BadInput;
    }
    const dbmaint::Outcome o = dbmaint::RestoreDatabase(pos.at(0), pos.at(1), Clock::current().today());
    if (!o.ok()) {
        err << "未恢复: " << o.message << "\n";
        return exitCodeOf(o);
    }
    out << "恢复完成: " << QDir::toNativeSeparators(QDir(pos.at(1)).absolutePath()) << "\n";
    if (!o.keptCopy.isEmpty())
        out << "原数据库已保存为: " << QDir::toNativeSeparators(o.keptCopy) << "\n";
    return Ok;
}

static Registrar reg({QStringLiteral("restore"), QStringLiteral("FILE DB"),
                      QStringLiteral("用备份文件 FILE 替换数据库 DB：先检查 FILE 是本软件（同一或更低版本）的完好数据库，"
                                     "原数据库保存到“自动备份”文件夹，FILE 本身不变；软件打开着 DB 时拒绝执行。"),
                      runRestore});

} // namespace qorvel::cli
