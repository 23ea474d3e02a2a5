#include "cli/Command.h"

#include "data/Maintenance.h"

#include <QDir>

namespace qorvel::cli {

static int runRestore(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 2 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli restore FILE DB\n";
        return BadInput;
    }
    const QString problem = maintenance::BackupFileProblem(pos.at(0));
    if (!problem.isEmpty()) {
        err << "未恢复: " << problem << "\n";
        return BadInput;
    }
    QString error;
    if (!maintenance::RestoreDatabase(pos.at(0), pos.at(1), &error)) {
        err << "未恢复: " << error << "\n";
        return Failed;
    }
    out << "恢复完成: " << QDir::toNativeSeparators(QDir(pos.at(1)).absolutePath()) << "\n";
    return Ok;
}

static Registrar reg({QStringLiteral("restore"), QStringLiteral("FILE DB"),
                      QStringLiteral("用备份文件 FILE 替换数据库 DB（先检查 FILE 是本软件的数据库；请先关闭软件）。"),
                      runRestore});

} // namespace qorvel::cli
