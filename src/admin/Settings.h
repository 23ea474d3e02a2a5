#pragma once

#include <QString>

namespace qorvel {

class Database;

// Single settings are tb_conf rows with a given (GID, ItemID).
QString readSetting(const Database &db, const QString &group, const QString &item,
                    const QString &fallback = QString());
// Edits the row, or appends one when missing.
void writeSetting(const Database &db, const QString &group, const QString &item, const QString &value);

// The enterprise name shown after "单位名称：" in the summary table: the
// setting System/CompanyName, or the first top-level department's name.
QString companyName(const Database &db);
void setCompanyName(const Database &db, const QString &name);

} // namespace qorvel
