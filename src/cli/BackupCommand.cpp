#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/Maintenance.h"

#include <QDir>

namespace qorvel::cli {

static int runBackup(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 2 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli backup DB FILE\n";
        return BadInput;
    }
    DataModule dm;
    if (!openDatabase(pos.at(0), dm, err))
        return BadInput;
    QString error;
    if (!maintenance::BackupDatabase(dm.db(), pos.at(1), &error)) {
        err << error << "\n";
        return Failed;
    }
    out << "备份完成: " << QDir::toNativeSeparators(QDir(pos.at(1)).absolutePath()) << "\n";
    return Ok;
}

static Registrar reg({QStringLiteral("backup"), QStringLiteral("DB FILE"),
                      QStringLiteral("把数据库 DB 备份到 FILE（在线备份并校验；FILE 已存在则覆盖）。"), runBackup});

} // namespace qorvel::cli
