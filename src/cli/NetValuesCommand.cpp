#include "cli/Command.h"

#include "data/DataModule.h"
#include "equipment/NetValues.h"

#include <QDir>

namespace qorvel::cli {

static int runNetValues(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        err << "用法: qorvel-cli net-values DB\n";
        return BadInput;
    }
    DataModule dm;
    if (!openDatabase(pos.first(), dm, err))
        return Failed;
    NetValueRunResult r;
    try {
        // Recorded as the program's run records it, so that the start-up
        // reminder counts its days from here.
        r = RunNetValueUpdate(dm, nullptr);
    } catch (const DbError &e) {
        err << "资产净值未更新（数据库未作改动）：" << e.message() << "\n";
        return Failed;
    }
    out << "changed " << r.changed << "\n";
    out << "outlived " << r.outlived << "\n";
    if (!r.logFile.isEmpty())
        out << "log " << QDir::toNativeSeparators(r.logFile) << "\n";
    if (!r.logError.isEmpty()) {
        err << r.logError << "\n";
        return Failed;
    }
    return Ok;
}

static Registrar reg({QStringLiteral("net-values"), QStringLiteral("DB"),
                      QStringLiteral("更新数据库 DB 中所有计提折旧设备的折旧与净值，输出更改的记录数与超过折旧年限的记录数，并记下本次更新的日期（程序启动时据此提醒）；"
                                     "有超期设备时把清单写入应用目录下的“资产净值更新.log”。"),
                      runNetValues});

} // namespace qorvel::cli
