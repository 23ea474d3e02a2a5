#include "cli/Command.h"

#include "data/DataModule.h"

#include <QDir>

namespace qorvel::cli {

static int runInit(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli init FOLDER\n";
        return BadInput;
    }
    const QString templ = DataModule::defaultAppFolder() + QStringLiteral("Db/Empty.db");
    bool created = false;
    QString error;
    const QString file = DataModule::ensureDatabase(QDir(pos.first()).absolutePath(), templ, &created, &error);
    if (file.isEmpty()) {
        err << error << "\n";
        return Failed;
    }
    out << QDir::toNativeSeparators(file) << "\n";
    if (!created)
        err << "数据库已存在，未作改动。\n";
    return Ok;
}

static Registrar reg({QStringLiteral("init"), QStringLiteral("FOLDER"),
                      QStringLiteral("由模板创建 FOLDER/Db/Ny.db（已存在则不改动），并输出其路径。"), runInit});

} // namespace qorvel::cli
