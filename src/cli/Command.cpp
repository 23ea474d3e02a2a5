#include "cli/Command.h"

#include "data/DataModule.h"
#include "data/Database.h"
#include "data/DbMaintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

int withDatabase(const QString &file, QTextStream &err, const std::function<int(DataModule &dm)> &what)
{
    DataModule dm;
    if (!openDatabase(file, dm, err))
        return BadInput;
    try {
        return what(dm);
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
}

bool parseId(const QString &text, qint64 *id, bool allowZero)
{
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok && (*id > 0 || (allowZero && *id == 0));
}

bool parseRowRange(const QString &text, int *from, int *to)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,7})-(\\d{1,7})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    *from = m.captured(1).toInt();
    *to = m.captured(2).toInt();
    return true;
}

bool Args::positional(qsizetype min, qsizetype max, const QString &usage, QTextStream &err, QStringList *pos) const
{
    if (!leftoverOption().isEmpty()) {
        err << optionProblem() << "\n" << usage;
        return false;
    }
    if (args_.size() < min || (max >= 0 && args_.size() > max)) {
        err << usage;
        return false;
    }
    *pos = args_;
    return true;
}

bool readFieldValues(const QStringList &args, const QStringList &fields,
                     const std::function<bool(const QString &, const QString &)> &set, const QString &unknownText,
                     const QString &badValueText, QTextStream &err)
{
    for (const QString &a : args) {
        const int eq = int(a.indexOf(QLatin1Char('=')));
        const QString name = eq > 0 ? a.left(eq) : a;
        if (eq <= 0 || !fields.contains(name, Qt::CaseInsensitive)) {
            err << unknownText << ": " << a << "\n";
            return false;
        }
        if (!set(name, a.mid(eq + 1))) {
            err << badValueText << ": " << a << "\n";
            return false;
        }
    }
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

void printTable(QTextStream &out, const QList<QStringList> &lines)
{
    for (const QStringList &line : lines) {
        QStringList cells = line;
        for (QString &c : cells)
            c.replace(QLatin1Char('\t'), QLatin1Char(' '))
                .replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
        out << cells.join(QLatin1Char('\t')) << "\n";
    }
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
