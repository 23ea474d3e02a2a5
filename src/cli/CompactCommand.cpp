#include "cli/Command.h"

#include "data/Maintenance.h"

#include <QFileInfo>

namespace qorvel::cli {

static int runCompact(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli compact DB\n";
        return BadInput;
    }
    const QString problem = maintenance::BackupFileProblem(pos.at(0));
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return BadInput;
    }
    const qint64 before = QFileInfo(pos.at(0)).size();
    QString error;
    if (!maintenance::CompactDatabase(pos.at(0), &error)) {
        err << "优化失败: " << error << "\n";
        return Failed;
    }
    out << "优化完成: " << before << " -> " << QFileInfo(pos.at(0)).size() << " 字节\n";
    return Ok;
}

static Registrar reg({QStringLiteral("compact"), QStringLiteral("DB"),
                      QStringLiteral("整理数据库 DB 的剩余空间（请先关闭软件）。"), runCompact});

} // namespace qorvel::cli
