#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace qorvel {
class DataModule;
}

namespace qorvel::cli {

// Exit codes that scripts can rely on.
enum ExitCode { Ok = 0, Failed = 1, BadInput = 2 };

struct Command {
    QString name;     // subcommand word, e.g. "init", or word and verb, e.g. "equipment add"
    QString usage;    // one line: arguments after the name
    QString summary;  // one line of description
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

// Each subcommand file registers itself with a static Registrar.
void registerCommand(Command c);
const QList<Command> &commands();

struct Registrar {
    explicit Registrar(Command c) { registerCommand(std::move(c)); }
};

// Prints lines of cells separated by tabs, one line each; a tab or line break
// inside a cell becomes a space so that it cannot split the line.
void printTabSeparated(QTextStream &out, const QList<QStringList> &lines);

// Opens an existing database file for a subcommand; writes a clear message to
// err and returns false when it cannot.
bool openDatabase(const QString &file, DataModule &dm, QTextStream &err);

// Small argument helpers: "--name value" options and positional arguments.
class Args {
public:
    explicit Args(QStringList args) : args_(std::move(args)) {}
    // Removes "--name value" and returns value; empty optional when absent.
    bool take(const QString &name, QString *value);
    bool takeFlag(const QString &name);
    QStringList positional() const { return args_; }
    // An unknown "--x" left over, or empty.
    QString leftoverOption() const;

private:
    QStringList args_;
};

} // namespace qorvel::cli
