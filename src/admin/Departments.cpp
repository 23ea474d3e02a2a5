#include "admin/Departments.h"

#include "data/DataRoutines.h"
#include "data/Database.h"

namespace qorvel {

namespace {
const QString kColumns = QStringLiteral("ID, Name, PID, dwLevel, dwOrder, dwIndex, zycp, zycpdw");

Department fromQuery(const QSqlQuery &q)
{
    Department d;
    d.id = q.value(0).toLongLong();
    d.name = q.value(1).toString();
    d.pid = q.value(2).toLongLong();
    d.level = q.value(3).toInt();
    d.order = q.value(4).toInt();
    d.index = q.value(5).toString();
    d.product = q.value(6).toString();
    d.productUnit = q.value(7).toString();
    return d;
}

// Empty text fields are stored as empty text, as the dialog's boxes hold it.
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}
} // namespace

QList<Department> loadDepartments(const Database &db)
{
    QList<Department> list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM tb_dwTree ORDER BY dwLevel, dwOrder").arg(kColumns));
    while (q.next())
        list << fromQuery(q);
    return list;
}

std::optional<Department> findDepartment(const Database &db, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM tb_dwTree WHERE ID=?").arg(kColumns), {id});
    if (q.next())
        return fromQuery(q);
    return std::nullopt;
}

QString DepartmentPlace::code() const
{
    return data::PathCode(parentCode, order);
}

DepartmentPlace topLevelPlace(const Database &db)
{
    DepartmentPlace p;
    p.order = data::MaxChildOrder(db, 0) + 1;
    return p;
}

DepartmentPlace childPlace(const Database &db, qint64 parentId, const QString &parentCode, int parentLevel)
{
    DepartmentPlace p;
    p.parentId = parentId;
    p.parentCode = parentCode;
    p.level = parentLevel + 1;
    p.order = data::MaxChildOrder(db, parentId) + 1;
    return p;
}

bool isBlankDepartmentName(const QString &name)
{
    return name.trimmed().isEmpty();
}

qint64 addDepartment(const Database &db, const DepartmentPlace &place, const DepartmentFields &fields)
{
    if (isBlankDepartmentName(fields.name))
        return 0;
    QSqlQuery q = db.exec(
        QStringLiteral("INSERT INTO tb_dwTree (Name, PID, dwLevel, dwOrder, dwIndex, zycp, zycpdw) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {fields.name, place.parentId, place.level, place.order, place.code(), textValue(fields.product),
         textValue(fields.productUnit)});
    return q.lastInsertId().toLongLong();
}

bool renameDepartment(const Database &db, qint64 id, const DepartmentFields &fields)
{
    if (isBlankDepartmentName(fields.name))
        return false;
    db.exec(QStringLiteral("UPDATE tb_dwTree SET Name=?, zycp=?, zycpdw=? WHERE ID=?"),
            {fields.name, textValue(fields.product), textValue(fields.productUnit), id});
    return true;
}

void deleteDepartment(const Database &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM tb_dwTree WHERE ID=?"), {id});
}

void swapDepartmentOrder(const Database &db, qint64 id, qint64 otherId)
{
    ScopedTransaction tx(db);
    const int order = data::LookupInt(db, QStringLiteral("tb_dwTree"), QStringLiteral("id"), QStringLiteral("dwOrder"), id);
    const int otherOrder =
        data::LookupInt(db, QStringLiteral("tb_dwTree"), QStringLiteral("id"), QStringLiteral("dwOrder"), otherId);
    db.exec(QStringLiteral("UPDATE tb_dwTree SET dwOrder=? WHERE ID=?"), {otherOrder, id});
    db.exec(QStringLiteral("UPDATE tb_dwTree SET dwOrder=? WHERE ID=?"), {order, otherId});
    tx.commit();
}

} // namespace qorvel
