#pragma once

#include <QSqlQuery>
#include <QtGlobal>

namespace qorvel {

class Database;

namespace equipment {

// The lists on the record's tabs, for a grid model (field names as headers).

// Spare parts linked to the equipment: every tb_pj field with the link's
// sbid and pjid, in part id order.
QSqlQuery linkedPartsQuery(const Database &db, qint64 equipmentId);
// Links a part to the equipment at once; linking it twice has no effect.
// Returns false when the link existed.
bool linkPart(const Database &db, qint64 equipmentId, qint64 partId);
// Removes the links of the pair (the part itself stays).
void unlinkPart(const Database &db, qint64 equipmentId, qint64 partId);

// The equipment's stored maintenance records (tb_wx), in id order, with the
// state as the list shows it in wxendText ("维修中" / "维修完成").
QSqlQuery maintenanceQuery(const Database &db, qint64 equipmentId);
// Deletes one maintenance record with its used parts, at once, in one
// transaction.
void deleteMaintenanceRecord(const Database &db, qint64 recordId);

} // namespace equipment
} // namespace qorvel
