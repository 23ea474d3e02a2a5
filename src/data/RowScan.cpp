#include "data/RowScan.h"

#include <QDate>
#include <sqlite3.h>

#include <exception>

namespace qorvel {

namespace {

// The aggregate the scan runs: it takes a pointer to the scan (bound with
// the type tag below, so no statement of anyone else can hand it one) and
// the row's values, and returns nothing.
const char *const kFunction = "qorvel_scan_rows";
const char *const kPointerType = "qorvel::RowScan";

struct Scan {
    const std::function<void(const ScannedRow &)> *row = nullptr;
    bool utf8 = true;
    std::exception_ptr error;
};

void scanStep(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *scan = argc > 0 ? static_cast<Scan *>(sqlite3_value_pointer(argv[0], kPointerType)) : nullptr;
    if (!scan) {
        sqlite3_result_error(context, "qorvel_scan_rows: no scan", -1);
        return;
    }
    if (scan->error)
        return;
    try {
        (*scan->row)(ScannedRow(argv + 1, argc - 1, scan->utf8));
    } catch (...) {
        scan->error = std::current_exception();
        sqlite3_result_error(context, "qorvel_scan_rows: stopped", -1);
    }
}

void scanFinal(sqlite3_context *context)
{
    sqlite3_result_null(context);
}

// Binds a value the way the QtSql driver would: numbers as numbers, dates as
// ISO text, everything else as text or bytes.
int bindValue(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return sqlite3_bind_int64(st, index, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t =
            (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString()).toUtf8();
        return sqlite3_bind_text64(st, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

} // namespace

StoredValue ScannedRow::value(int column) const
{
    StoredValue v;
    if (column < 0 || column >= count_)
        return v;
    sqlite3_value *x = values_[column];
    switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER:
        v.type = StoredValue::Integer;
        v.integer = sqlite3_value_int64(x);
        break;
    case SQLITE_FLOAT:
        v.type = StoredValue::Real;
        v.real = sqlite3_value_double(x);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // A UTF-8 database hands its texts over as stored (no copy to add a
        // terminating zero); another encoding converts them. The pointer
        // first, then its size, as the engine asks.
        const bool blob = sqlite3_value_type(x) == SQLITE_BLOB;
        v.type = blob ? StoredValue::Blob : StoredValue::Text;
        const void *p = blob || utf8_ ? sqlite3_value_blob(x) : static_cast<const void *>(sqlite3_value_text(x));
        const int n = sqlite3_value_bytes(x);
        v.bytes = p ? QByteArrayView(static_cast<const char *>(p), n) : QByteArrayView();
        break;
    }
    default:
        break;
    }
    return v;
}

bool registerRowScan(sqlite3 *handle)
{
    return handle && sqlite3_create_function_v2(handle, kFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                                nullptr, scanStep, scanFinal, nullptr) == SQLITE_OK;
}

void scanRows(const Database &db, const QString &columns, const QString &from, const QVariantList &binds,
              const std::function<void(const ScannedRow &)> &row)
{
    sqlite3 *h = db.sqliteHandle();
    if (!h)
        throw DbError(QStringLiteral("数据库未打开。"));
    const QString sql = QStringLiteral("SELECT %1(?, %2) %3").arg(QLatin1String(kFunction), columns, from);
    Scan scan;
    scan.row = &row;
    scan.utf8 = db.scalar(QStringLiteral("PRAGMA encoding")).toString() == QLatin1String("UTF-8");

    sqlite3_stmt *st = nullptr;
    auto fail = [&] {
        const QString engine = QString::fromUtf8(sqlite3_errmsg(h));
        const int code = sqlite3_extended_errcode(h);
        sqlite3_finalize(st);
        return databaseFailure(code, engine, sql);
    };
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        throw fail();
    if (sqlite3_bind_pointer(st, 1, &scan, kPointerType, nullptr) != SQLITE_OK)
        throw fail();
    for (int i = 0; i < binds.size(); ++i)
        if (bindValue(st, i + 2, binds.at(i)) != SQLITE_OK)
            throw fail();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (scan.error) {
        sqlite3_finalize(st);
        std::rethrow_exception(scan.error);
    }
    if (rc != SQLITE_DONE)
        throw fail();
    sqlite3_finalize(st);
}

} // namespace qorvel
