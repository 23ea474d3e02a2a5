#include "admin/Settings.h"

#include "data/Database.h"

namespace qorvel {

QString readSetting(const Database &db, const QString &group, const QString &item, const QString &fallback)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID=? AND ItemID=? ORDER BY ord LIMIT 1"), {group, item});
    return v.isValid() ? v.toString() : fallback;
}

void writeSetting(const Database &db, const QString &group, const QString &item, const QString &value)
{
    const QVariant id =
        db.scalar(QStringLiteral("SELECT id FROM tb_conf WHERE GID=? AND ItemID=? ORDER BY ord LIMIT 1"), {group, item});
    if (id.isValid())
        db.exec(QStringLiteral("UPDATE tb_conf SET ItemV=? WHERE id=?"), {value, id});
    else
        db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemID, ItemV, ord) VALUES (?, ?, ?, 1)"), {group, item, value});
}

QString companyName(const Database &db)
{
    const QString name = readSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName")).trimmed();
    if (!name.isEmpty())
        return name;
    return db.scalar(QStringLiteral("SELECT Name FROM tb_dwTree WHERE PID=0 ORDER BY dwOrder, ID LIMIT 1")).toString();
}

void setCompanyName(const Database &db, const QString &name)
{
    writeSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName"), name);
}

} // namespace qorvel
