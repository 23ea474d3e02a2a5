#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/DbMaintenance.h"

#include <QDir>
#include <QFileInfo>

namespace qorvel::cli {

static int runInit(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        if (!args.optionProblem().isEmpty())
            err << args.optionProblem() << "\n";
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
    if (!created) {
        // What is there must be a database of this system, not just a file
        // of that name.
        const dbmaint::CheckReport r = dbmaint::CheckDatabase(file);
        if (!r.sound()) {
            err << QDir::toNativeSeparators(file) << " 已存在，但不是可用的数据库，未作改动：\n";
            for (const QString &p : r.problems())
                err << p << "\n";
            return BadInput;
        }
    }
    out << QDir::toNativeSeparators(file) << "\n";
    if (!created)
        err << "数据库已存在，未作改动。\n";
    return Ok;
}

static Registrar reg({QStringLiteral("init"), QStringLiteral("FOLDER"),
                      QStringLiteral("由模板创建 FOLDER/Db/Ny.db（已存在且完好则不改动），并输出其路径。"), runInit});

} // namespace qorvel::cli
