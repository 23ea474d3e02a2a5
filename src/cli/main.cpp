// qorvel-cli: the administrators' command line. Each subcommand runs the same
// core code as the dialog that does the same job.
#include "cli/Command.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using namespace qorvel::cli;

static void printHelp(QTextStream &out)
{
    out << "用法: qorvel-cli <命令> [参数]\n"
           "Usage: qorvel-cli <command> [arguments]\n\n";
    for (const Command &c : commands())
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    out << "\n退出码 / exit status: 0 成功 success, 1 失败 failure, 2 参数或输入错误 bad arguments or input\n";
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorvel-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")
        || args.first() == QLatin1String("help")) {
        printHelp(out);
        return args.isEmpty() ? BadInput : Ok;
    }
    // Subcommands with verbs ("equipment add", "part list") are registered
    // under both words; the two-word name wins over a one-word command.
    QString name = args.takeFirst();
    if (!args.isEmpty()) {
        const QString twoWords = name + QLatin1Char(' ') + args.first();
        for (const Command &c : commands())
            if (c.name == twoWords) {
                name = twoWords;
                args.removeFirst();
                break;
            }
    }
    for (const Command &c : commands()) {
        if (c.name == name) {
            if (args.contains(QStringLiteral("--help"))) {
                out << "qorvel-cli " << c.name << " " << c.usage << "\n" << c.summary << "\n";
                return Ok;
            }
            const int rc = c.run(args, out, err);
            out.flush();
            err.flush();
            return rc;
        }
    }
    err << "未知命令: " << name << "\n";
    printHelp(err);
    return BadInput;
}
