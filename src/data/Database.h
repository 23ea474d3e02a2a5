#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

struct sqlite3;

namespace qorvel {

// An error reported by the database engine. message() is what the user sees:
// a Chinese sentence saying what went wrong, with the engine's own text as
// detail. The statement never reaches the user; it is written to the error
// log (see Database::setErrorLogFile) and kept in statement().
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message);
    DbError(const QString &message, const QString &engineText, const QString &statement, int engineCode);
    QString message() const { return message_; }
    QString engineText() const { return engineText_; }
    QString statement() const { return statement_; }
    // The engine's result code (SQLITE_READONLY, SQLITE_FULL, ...), 0 when unknown.
    int engineCode() const { return engineCode_; }

private:
    QString message_;
    QString engineText_;
    QString statement_;
    int engineCode_ = 0;
};

// The sentence shown for an engine failure: a Chinese explanation chosen by
// the engine's result code, then the engine's text as detail.
QString engineFailureMessage(int engineCode, const QString &engineText);

// The error for a statement the engine refused: the statement and the
// engine's text go to the error log, the sentence to the user.
DbError databaseFailure(int engineCode, const QString &engineText, const QString &statement);

// Owns one QtSql connection to a SQLite file. Every value goes in as a bound
// parameter; identifiers come only from constants of the code.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file; fails (without creating it) when it does not exist or is
    // not a SQLite database.
    bool open(const QString &file, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString fileName() const { return file_; }
    QString connectionName() const { return name_; }
    QSqlDatabase handle() const;

    // Prepares and runs one statement with positional (?) bound values.
    // Throws DbError when the engine refuses it.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {}) const;
    // Prepares a statement for repeated execution. Throws DbError.
    QSqlQuery prepare(const QString &sql) const;
    // Runs a prepared query once more with new values. Throws DbError.
    static void run(QSqlQuery &query, const QVariantList &binds);
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;

    // The engine's own handle, for the online backup API and scripts.
    sqlite3 *sqliteHandle() const;
    // Runs a script of several statements (schema and seed files).
    bool execScript(const QString &script, QString *error = nullptr) const;

    // The file that failed statements are appended to (time, engine text and
    // statement); empty writes none. One per process: the data module sets it
    // beside the database it opens.
    static void setErrorLogFile(const QString &file);
    static QString errorLogFile();

private:
    QString name_;
    QString file_;
};

// Wraps a write of several statements: rolls back unless commit() was called.
// Checks the results of BEGIN and COMMIT and throws DbError when they fail.
// Opened while a transaction is already open on the connection (a bulk job
// calling a record's save), it becomes a SAVEPOINT: its commit releases the
// savepoint into the outer transaction, and leaving it uncommitted undoes only
// its own statements. Nothing reaches the file before the outermost commit.
class ScopedTransaction {
public:
    explicit ScopedTransaction(const Database &db);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;
    void commit();
    // True when this guard is a savepoint inside an outer transaction.
    bool nested() const { return !savepoint_.isEmpty(); }

private:
    void rollback() noexcept;

    const Database &db_;
    QString savepoint_;
    bool done_ = false;
};

// True while a transaction is open on the connection.
bool inTransaction(const Database &db);

} // namespace qorvel
