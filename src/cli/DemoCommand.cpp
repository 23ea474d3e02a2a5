// qorvel-cli demo: fills a database with a large, realistic demonstration data set.
#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/DbMaintenance.h"
#include "data/DemoData.h"

#include <QDir>
#include <QFileInfo>

namespace qorvel::cli {

namespace {

const char *kUsage = "用法: qorvel-cli demo DB [--departments N] [--years N] [--equipment N] [--seed S] "
                     "[--last-year Y] [--replace]\n";

bool takeNumber(Args &args, const QString &name, qint64 low, qint64 high, qint64 *v, QTextStream &err)
{
    QString text;
    if (!args.take(name, &text))
        return true;
    bool ok = false;
    *v = text.toLongLong(&ok);
    if (!ok || *v < low || *v > high) {
        err << name << " 应为 " << low << ".." << high << "\n";
        return false;
    }
    return true;
}

int runDemo(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    Args args(argList);
    DemoOptions o;
    qint64 departments = o.departments, years = o.years, equipment = o.equipment, lastYear = 0;
    qint64 seed = static_cast<qint64>(o.seed);
    if (!takeNumber(args, QStringLiteral("--departments"), 1, 5000, &departments, err)
        || !takeNumber(args, QStringLiteral("--years"), 1, 50, &years, err)
        || !takeNumber(args, QStringLiteral("--equipment"), 0, 1000000, &equipment, err)
        || !takeNumber(args, QStringLiteral("--seed"), 0, std::numeric_limits<qint64>::max(), &seed, err)
        || !takeNumber(args, QStringLiteral("--last-year"), 1950, 2100, &lastYear, err)) {
        err << kUsage;
        return BadInput;
    }
    const bool replace = args.takeFlag(QStringLiteral("--replace"));
    const QStringList pos = args.positional();
    if (pos.size() != 1 || !args.leftoverOption().isEmpty()) {
        err << kUsage;
        return BadInput;
    }
    o.departments = static_cast<int>(departments);
    o.years = static_cast<int>(years);
    o.equipment = static_cast<int>(equipment);
    o.seed = static_cast<quint64>(seed);
    o.lastYear = static_cast<int>(lastYear);

    const QString file = QFileInfo(pos.first()).absoluteFilePath();
    bool madeNow = false;
    if (!QFileInfo::exists(file)) {
        // A new database is a copy of the template, as at first start.
        const QString templ = DataModule::defaultAppFolder() + QStringLiteral("Db/Empty.db");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString why;
        if (!dbmaint::InstallCopy(templ, file, &why)) {
            err << "无法由模板创建数据库: " << QDir::toNativeSeparators(file) << "\n" << why << "\n";
            return Failed;
        }
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        madeNow = true;
    }
    DataModule dm;
    if (!openDatabase(file, dm, err))
        return BadInput;
    try {
        // A database made just now holds only the template's sample records,
        // which the generated data replaces.
        if (hasBusinessData(dm.db()) && !replace && !madeNow) {
            err << "数据库中已有部门、能耗、计划或设备数据；使用 --replace 清空后重新生成。\n";
            return BadInput;
        }
        // Emptying and filling are one transaction: a failure leaves the old data.
        o.replace = replace || madeNow;
        const DemoCounts c = generateDemoData(dm.db(), o);
        out << "部门 " << c.departments << "，能耗登记 " << c.registrations << "（明细 " << c.registrationLines
            << "），计划 " << c.plans << "（明细 " << c.planLines << "），设备 " << c.equipment << "，维修记录 "
            << c.maintenance << "，计量设备 " << c.meters << "\n";
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
    return Ok;
}

Registrar reg({QStringLiteral("demo"),
               QStringLiteral("DB [--departments N] [--years N] [--equipment N] [--seed S] [--last-year Y] [--replace]"),
               QStringLiteral("生成演示数据（部门树、逐月能耗登记、计划、设备、维修记录、计量设备）；同一种子得到相同数据。"),
               runDemo});

} // namespace
} // namespace qorvel::cli
