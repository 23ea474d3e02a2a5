#include "data/Database.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace qorvel {

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace {
QAtomicInt connectionCounter;

QString errorText(const QSqlError &e, const QString &sql)
{
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (!sql.isEmpty())
        text += QStringLiteral("\n") + sql;
    return text;
}
} // namespace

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
        throw DbError(errorText(q.lastError(), sql));
    return q;
}

void Database::run(QSqlQuery &query, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec())
        throw DbError(errorText(query.lastError(), query.lastQuery()));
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
        throw DbError(errorText(q.lastError(), sql));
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
        throw DbError(errorText(h.lastError(), QStringLiteral("BEGIN")));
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
        const QString text = errorText(h.lastError(), QStringLiteral("COMMIT"));
        h.rollback();
        done_ = true;
        throw DbError(text);
    }
    done_ = true;
}

} // namespace qorvel
