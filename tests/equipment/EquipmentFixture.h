#pragma once

#include "data/Database.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QVariant>

namespace qorvel::test {

// Departments of the equipment record tests:
//   1 总厂 (01) ── 2 一车间 (0101) ── 4 机修班 (010101)
//   3 动力厂 (02)
inline void addEquipmentDepartments(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex) VALUES "
                           "(1,'总厂',0,0,1,'01'), (2,'一车间',1,1,1,'0101'), (3,'动力厂',0,0,2,'02'), "
                           "(4,'机修班',2,2,1,'010101')"));
}

// A stored equipment row with the given id, name and number (null when the
// variant is null).
inline void insertEquipment(Database &db, qint64 id, const QVariant &name, const QVariant &number)
{
    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh) VALUES (?, ?, ?)"), {id, name, number});
}

inline QVariant equipmentField(Database &db, qint64 id, const QString &field)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM tb_sb WHERE id=?").arg(field), {id});
}

inline int countRows(Database &db, const QString &table, const QString &where = QString(), const QVariantList &binds = {})
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(table, where), binds).toInt();
}

} // namespace qorvel::test
