#include "data/Settings.h"

#include "data/Database.h"

namespace qorvel {

QString readSetting(const Database &db, const QString &group, const QString &item, const QString &fallback)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID=? AND ItemID=? ORDER BY %1 LIMIT 1").arg(kConfOrder),
        {group, item});
    return v.isValid() ? v.toString() : fallback;
}

void writeSetting(const Database &db, const QString &group, const QString &item, const QString &value)
{
    const QVariant id = db.scalar(
        QStringLiteral("SELECT id FROM tb_conf WHERE GID=? AND ItemID=? ORDER BY %1 LIMIT 1").arg(kConfOrder),
        {group, item});
    if (id.isValid())
        db.exec(QStringLiteral("UPDATE tb_conf SET ItemV=? WHERE id=?"), {value, id});
    else
        db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemID, ItemV, ord) VALUES (?, ?, ?, 1)"), {group, item, value});
}

} // namespace qorvel
