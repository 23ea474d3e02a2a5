#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/DbMaintenance.h"

#include <QDir>
#include <QFileInfo>

namespace qorvel::cli {

namespace {
QList<Command> &registry()
{
    static QList<Command> r;
    return r;
}
} // namespace

void registerCommand(Command c)
{
    registry().append(std::move(c));
    std::sort(registry().begin(), registry().end(),
              [](const Command &a, const Command &b) { return a.name < b.name; });
}

const QList<Command> &commands() { return registry(); }

bool openDatabase(const QString &file, DataModule &dm, QTextStream &err)
{
    if (!QFileInfo(file).isFile()) {
        err << "数据库文件不存在: " << QDir::toNativeSeparators(file) << "\n";
        return false;
    }
    QString error;
    if (!dm.openFile(file, &error)) {
        err << error << "\n";
        return false;
    }
    dm.setAppFolder(QFileInfo(file).absolutePath() + QStringLiteral("/.."));
    return true;
}

bool Args::take(const QString &name, QString *value)
{
    for (int i = 0; i < args_.size(); ++i) {
        if (args_[i] == name) {
            if (i + 1 < args_.size() && !args_[i + 1].startsWith(QStringLiteral("--"))) {
                *value = args_[i + 1];
                args_.remove(i, 2);
                return true;
            }
            missingValue_ << name;
            args_.remove(i);
            return false;
        }
        if (args_[i].startsWith(name + QLatin1Char('='))) {
            *value = args_[i].mid(name.size() + 1);
            args_.remove(i);
            return true;
        }
    }
    return false;
}

bool Args::takeFlag(const QString &name)
{
    return args_.removeOne(name);
}

QString Args::leftoverOption() const
{
    if (!missingValue_.isEmpty())
        return missingValue_.first();
    for (const QString &a : args_)
        if (a.startsWith(QStringLiteral("--")) && a.size() > 2)
            return a;
    return QString();
}

} // namespace qorvel::cli

namespace qorvel::cli {

int exitCodeOf(const dbmaint::Outcome &o)
{
    switch (o.status) {
    case dbmaint::Outcome::Done:
        return Ok;
    case dbmaint::Outcome::BadInput:
        return BadInput;
    case dbmaint::Outcome::InUse:
    case dbmaint::Outcome::Failed:
        break;
    }
    return Failed;
}

QString Args::optionProblem() const
{
    if (!missingValue_.isEmpty())
        return QStringLiteral("选项 %1 缺少值").arg(missingValue_.first());
    const QString left = leftoverOption();
    return left.isEmpty() ? QString() : QStringLiteral("未知选项: %1").arg(left);
}

} // namespace qorvel::cli
