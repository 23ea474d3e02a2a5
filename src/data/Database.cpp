#include "data/Database.h"

#include "data/RowScan.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace qorvel {

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

DbError::DbError(const QString &message, const QString &engineText, const QString &statement, int engineCode)
    : std::runtime_error(message.toStdString()), message_(message), engineText_(engineText), statement_(statement),
      engineCode_(engineCode)
{
}

QString engineFailureMessage(int engineCode, const QString &engineText)
{
    QString sentence;
    switch (engineCode & 0xff) {
    case SQLITE_READONLY:
        sentence = QStringLiteral("数据库当前不能写入（文件只读或已损坏），修改未保存。");
        break;
    case SQLITE_FULL:
        sentence = QStringLiteral("磁盘空间已满，修改未保存。");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        sentence = QStringLiteral("数据库正被其他程序占用，请稍后再试。");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        sentence = QStringLiteral("数据库文件已损坏，请用“数据恢复”从备份恢复。");
        break;
    case SQLITE_IOERR:
        sentence = QStringLiteral("读写数据库文件时出错，修改未保存。");
        break;
    case SQLITE_CANTOPEN:
        sentence = QStringLiteral("无法打开数据库文件。");
        break;
    case SQLITE_CONSTRAINT:
        sentence = QStringLiteral("数据不符合数据库的约束（例如编号重复），修改未保存。");
        break;
    default:
        sentence = QStringLiteral("数据库操作失败。");
        break;
    }
    if (engineText.isEmpty())
        return sentence;
    return sentence + QStringLiteral("\n（详细信息：%1）").arg(engineText);
}

namespace {
QAtomicInt connectionCounter;
QMutex errorLogMutex;
QString errorLog;

// Failed statements go to the error log, never into the user's message.
void logFailure(const QString &engineText, const QString &sql)
{
    QMutexLocker lock(&errorLogMutex);
    if (errorLog.isEmpty())
        return;
    QFile f(errorLog);
    // The log is for a person looking into a problem: it keeps its last
    // megabyte or so, not everything ever.
    const bool tooLarge = f.size() > 1024 * 1024;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | (tooLarge ? QIODevice::Truncate : QIODevice::Append)))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         + QLatin1Char('\t') + engineText + QLatin1Char('\t')
                         + QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n');
    f.write(line.toUtf8());
}

DbError failure(const QSqlError &e, const QString &sql)
{
    const QString engine = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = 0;
    return databaseFailure(code, engine, sql);
}
} // namespace

DbError databaseFailure(int engineCode, const QString &engineText, const QString &statement)
{
    logFailure(engineText, statement);
    return DbError(engineFailureMessage(engineCode, engineText), engineText, statement, engineCode);
}

void Database::setErrorLogFile(const QString &file)
{
    QMutexLocker lock(&errorLogMutex);
    errorLog = file;
}

QString Database::errorLogFile()
{
    QMutexLocker lock(&errorLogMutex);
    return errorLog;
}

Database::Database()
    : name_(QStringLiteral("qorvel-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

bool Database::open(const QString &file, QString *error)
{
    close();
    if (!QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在：%1").arg(file);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            if (error)
                *error = QStringLiteral("无法打开数据库：%1\n%2").arg(file, db.lastError().text());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        // Reject files that are not SQLite databases before anyone uses them.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            if (error)
                *error = QStringLiteral("无法打开数据库：%1\n%2").arg(file, probe.lastError().text());
            probe = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
        probe.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
    file_ = file;
    registerRowScan(sqliteHandle());
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Database::prepare(const QString &sql) const
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(q.lastError(), sql);
    return q;
}

void Database::run(QSqlQuery &query, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec())
        throw failure(query.lastError(), query.lastQuery());
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = prepare(sql);
    run(q, binds);
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return q.value(0);
    return QVariant();
}

sqlite3 *Database::sqliteHandle() const
{
    QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

bool Database::execScript(const QString &script, QString *error) const
{
    sqlite3 *h = sqliteHandle();
    if (!h) {
        if (error)
            *error = QStringLiteral("数据库未打开");
        return false;
    }
    char *msg = nullptr;
    const QByteArray utf8 = script.toUtf8();
    if (sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : "sqlite3_exec failed");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool inTransaction(const Database &db)
{
    sqlite3 *h = db.sqliteHandle();
    return h && sqlite3_get_autocommit(h) == 0;
}

namespace {
QAtomicInt savepointCounter;

void runPlain(const Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        throw failure(q.lastError(), sql);
}
} // namespace

ScopedTransaction::ScopedTransaction(const Database &db) : db_(db)
{
    if (inTransaction(db_)) {
        const QString name = QStringLiteral("qorvel_sp%1").arg(savepointCounter.fetchAndAddRelaxed(1));
        runPlain(db_, QStringLiteral("SAVEPOINT ") + name);
        savepoint_ = name;
        return;
    }
    QSqlDatabase h = db_.handle();
    if (!h.transaction())
        throw failure(h.lastError(), QStringLiteral("BEGIN"));
}

ScopedTransaction::~ScopedTransaction()
{
    if (!done_)
        rollback();
}

void ScopedTransaction::rollback() noexcept
{
    done_ = true;
    if (savepoint_.isEmpty()) {
        db_.handle().rollback();
        return;
    }
    // Undo this savepoint's statements and drop it; the outer transaction
    // stays open. When the engine already rolled back the whole transaction
    // (it does on some errors), the savepoint is gone and there is nothing left.
    QSqlQuery q(db_.handle());
    if (q.exec(QStringLiteral("ROLLBACK TO ") + savepoint_))
        q.exec(QStringLiteral("RELEASE ") + savepoint_);
}

void ScopedTransaction::commit()
{
    if (!savepoint_.isEmpty()) {
        try {
            runPlain(db_, QStringLiteral("RELEASE ") + savepoint_);
        } catch (...) {
            rollback();
            throw;
        }
        done_ = true;
        return;
    }
    QSqlDatabase h = db_.handle();
    if (!h.commit()) {
        DbError e = failure(h.lastError(), QStringLiteral("COMMIT"));
        h.rollback();
        done_ = true;
        throw e;
    }
    done_ = true;
}

} // namespace qorvel
