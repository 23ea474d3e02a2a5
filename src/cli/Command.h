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

// Opens an existing database file for a subcommand; writes a clear message to
// err and returns false when it cannot.
bool openDatabase(const QString &file, DataModule &dm, QTextStream &err);

// Reads FIELD=VALUE arguments into a record: each FIELD must be one of
// fields (matched in any case) and goes to set(field, value), which returns
// false for a malformed value. On the first bad argument writes a message
// naming it (unknownText or badValueText) and returns false.
bool readFieldValues(const QStringList &args, const QStringList &fields,
                     const std::function<bool(const QString &field, const QString &value)> &set,
                     const QString &unknownText, const QString &badValueText, QTextStream &err);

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
