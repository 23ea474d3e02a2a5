#include "admin/Departments.h"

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

} // namespace qorvel
