/*
 * Queries and edits behind an equipment record's tabs: the parts linked to it through tb_sbpj, and
 * its maintenance records in tb_wx. The list queries are run at once with their binds and returned
 * scrollable for a grid model, while linking, unlinking and deleting write straight to the tables.
 */
#include "equipment/EquipmentTabs.h"

#include "data/Database.h"

#include <QVariant>

namespace qorvel::equipment {

namespace {
// A grid model moves back and forth over its query.
QSqlQuery listQuery(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db.prepare(sql);
    // Qt only honours this before the query runs, so it must come before Database::run.
    q.setForwardOnly(false);
    Database::run(q, binds);
    return q;
}
} // namespace

QSqlQuery linkedPartsQuery(const Database &db, qint64 equipmentId)
{
    return listQuery(db, QStringLiteral("SELECT a.*, b.sbid AS sbid, b.pjid AS pjid FROM tb_pj AS a "
                                  "INNER JOIN tb_sbpj AS b ON a.id=b.pjid WHERE b.sbid=? ORDER BY a.id"),
                   {equipmentId});
}

bool linkPart(const Database &db, qint64 equipmentId, qint64 partId)
{
    // A pair already present returns false without inserting, so this call adds no second link for
    // it.
    if (db.scalar(QStringLiteral("SELECT 1 FROM tb_sbpj WHERE sbid=? AND pjid=?"), {equipmentId, partId}).isValid())
        return false;
    db.exec(QStringLiteral("INSERT INTO tb_sbpj (sbid, pjid) VALUES (?, ?)"), {equipmentId, partId});
    return true;
}

void unlinkPart(const Database &db, qint64 equipmentId, qint64 partId)
{
    db.exec(QStringLiteral("DELETE FROM tb_sbpj WHERE sbid=? AND pjid=?"), {equipmentId, partId});
}

QSqlQuery maintenanceQuery(const Database &db, qint64 equipmentId)
{
    // wxendText turns the wxend flag into the status text a grid shows.
    return listQuery(db, QStringLiteral("SELECT *, CASE WHEN wxend THEN '维修完成' ELSE '维修中' END AS wxendText "
                                  "FROM tb_wx WHERE sbid=? ORDER BY id"),
                   {equipmentId});
}

void deleteMaintenanceRecord(const Database &db, qint64 recordId)
{
    // The record and its tb_WxPj rows are deleted in one transaction, committed only after both
    // statements.
    ScopedTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tb_wx WHERE id=?"), {recordId});
    db.exec(QStringLiteral("DELETE FROM tb_WxPj WHERE wxid=?"), {recordId});
    tx.commit();
}

} // namespace qorvel::equipment
