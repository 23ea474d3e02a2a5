#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace qorvel {
class DataModule;
namespace dbmaint {
struct Outcome;
}
} // namespace qorvel

namespace qorvel::cli {

// Exit codes that scripts can rely on.
enum ExitCode { Ok = 0, Failed = 1, BadInput = 2 };

struct Command {
    QString name;     // subcommand word, e.g. "init", or word and verb, e.g. "equipment add"
    QString usage;    // one line: arguments after the name
    QString summary;  // one line of description
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
    // The command draws (a PDF): it runs under a GUI application on the
    // offscreen platform instead of the plain core application.
    bool gui = false;
};

// Each subcommand file registers itself with a static Registrar.
void registerCommand(Command c);
const QList<Command> &commands();

struct Registrar {
    explicit Registrar(Command c) { registerCommand(std::move(c)); }
};

// Opens an existing database file for a subcommand; writes a clear message to
// err and returns false when it cannot (missing, not a database, damaged):
// the command then ends with BadInput, as every command does for a database
// argument it cannot use.
bool openDatabase(const QString &file, DataModule &dm, QTextStream &err);

// Opens the database file and runs what on it. A file that cannot be opened
// is bad input (BadInput, message written, as openDatabase); a DbError thrown
// by what is a failure (Failed, its message written); otherwise what's code.
int withDatabase(const QString &file, QTextStream &err, const std::function<int(DataModule &dm)> &what);

// A record id argument: a whole number above 0 (0 too when allowZero).
bool parseId(const QString &text, qint64 *id, bool allowZero = false);

// A row range argument "FROM-TO" (digits, e.g. "2-100"); false when malformed.
bool parseRowRange(const QString &text, int *from, int *to);

// The exit code of a database maintenance job: BadInput for a file that is
// not usable, Failed when the job could not be done (in use, disk, rights).
int exitCodeOf(const dbmaint::Outcome &o);

// Prints a table tab-separated, one line per row; tabs and line breaks
// inside a cell become spaces so that every row stays one line.
void printTable(QTextStream &out, const QList<QStringList> &lines);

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
    // Removes "--name value" (or "--name=value") and returns value; false
    // when absent. An option given without its value (last, or followed by
    // another option) is removed and remembered: leftoverOption() and
    // optionProblem() report it.
    bool take(const QString &name, QString *value);
    bool takeFlag(const QString &name);
    QStringList positional() const { return args_; }
    // An option without its value or an unknown "--x" left over, or empty.
    QString leftoverOption() const;
    // The sentence for leftoverOption(): "选项 --x 缺少值" or "未知选项: --x".
    QString optionProblem() const;

    // The positional arguments once every option is taken. Writes "未知选项:
    // --x" (or the missing value) with the usage for an option left over, or
    // the usage when their count is outside [min, max] (max < 0: no upper
    // bound), and returns false: the command then ends with BadInput.
    bool positional(qsizetype min, qsizetype max, const QString &usage, QTextStream &err, QStringList *pos) const;

private:
    QStringList args_;
    QStringList missingValue_;
};

} // namespace qorvel::cli
