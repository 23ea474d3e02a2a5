#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/DbMaintenance.h"

#include <QDir>

namespace qorvel::cli {

static int runBackup(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 2 || !args.leftoverOption().isEmpty()) {
        if (!args.optionProblem().isEmpty())
            err << args.optionProblem() << "\n";
        err << "用法: qorvel-cli backup DB FILE\n";
        return BadInput;
    }
    DataModule dm;
    if (!openDatabase(pos.at(0), dm, err))
        return BadInput;
    QString error;
    if (!dbmaint::BackupDatabase(dm.db(), pos.at(1), &error)) {
        err << error << "\n";
        return Failed;
    }
    out << "备份完成: " << QDir::toNativeSeparators(QDir(pos.at(1)).absolutePath()) << "\n";
    return Ok;
}

static Registrar reg({QStringLiteral("backup"), QStringLiteral("DB FILE"),
                      QStringLiteral("把数据库 DB 备份到 FILE（在线备份并校验，软件运行时也可进行；FILE 已存在则替换）。"),
                      runBackup});

} // namespace qorvel::cli
