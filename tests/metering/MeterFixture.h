#pragma once

#include "energy/EnergyFixture.h"
#include "metering/Meters.h"

namespace qorvel::test {

// A meter row written as stored, values bound as given (null for an invalid
// QVariant); returns its id.
inline qint64 addMeterRow(Database &db, const QString &name, const QVariant &level, const QVariant &dwid,
                          const QVariant &scjd, const QVariant &jdzq, const QString &energy = QString())
{
    auto orNull = [](const QVariant &v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::QString)); };
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_jlsb (jlsbName, jljb, dwid, scjd, jdzq, nylx) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {name, orNull(level), orNull(dwid), orNull(scjd), orNull(jdzq),
                           energy.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(energy)});
    return q.lastInsertId().toLongLong();
}

// Two pieces of equipment to meter: 1 空压机, 2 锅炉.
inline void addEquipment(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh) VALUES (1, '空压机', 'SB-1'), (2, '锅炉', 'SB-2')"));
}

} // namespace qorvel::test
