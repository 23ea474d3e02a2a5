#pragma once

#include "data/Database.h"

#include <QByteArrayView>

#include <functional>

struct sqlite3;
struct sqlite3_value;

namespace qorvel {

// A value as the engine stores it: the number, or the text (UTF-8) or blob
// bytes, valid while the row is handed over.
struct StoredValue {
    enum Type { Null, Integer, Real, Text, Blob };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
};

// One row of a scan: its values in the order of the columns asked for.
class ScannedRow {
public:
    ScannedRow(sqlite3_value **values, int count, bool utf8)
        : values_(values), count_(count), utf8_(utf8) {}
    int count() const { return count_; }
    StoredValue value(int column) const;

private:
    sqlite3_value **values_;
    int count_;
    bool utf8_;
};

// Hands every row of "SELECT <columns> <from>" to row(), from inside the
// engine's own loop, with each value as stored and no QVariant per value.
// For passes over whole tables (counts over every piece of equipment), where
// stepping through the rows one call at a time is what costs; everything else
// uses Database::exec. The values of from's ? marks are binds. Throws DbError
// as Database::exec does; an exception from row() ends the scan and is
// rethrown.
void scanRows(const Database &db, const QString &columns, const QString &from, const QVariantList &binds,
              const std::function<void(const ScannedRow &)> &row);

// Makes scanRows available on a connection; Database::open calls it.
bool registerRowScan(sqlite3 *handle);

} // namespace qorvel
