#include "data/DataRoutines.h"

#include "data/Database.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <charconv>
#include <cmath>
#include <string>

namespace qorvel::data {

double NullToZero(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

QString QueryFieldValue(const Database &db, const QString &sql, const QVariantList &binds,
                        const QString &field)
{
    QSqlQuery q = db.exec(sql, binds);
    if (!q.next())
        return QString();
    return q.value(field).toString();
}

static QVariant lookup(const Database &db, const QString &table, const QString &keyField,
                       const QString &valueField, qint64 key)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(valueField, table, keyField),
                     {key});
}

int LookupInt(const Database &db, const QString &table, const QString &keyField,
              const QString &valueField, qint64 key)
{
    return static_cast<int>(NullToZero(lookup(db, table, keyField, valueField, key)));
}

QString LookupText(const Database &db, const QString &table, const QString &keyField,
                   const QString &valueField, qint64 key)
{
    const QVariant v = lookup(db, table, keyField, valueField, key);
    return v.isNull() ? QString() : v.toString();
}

int MaxOf(const Database &db, const QString &table, const QString &field)
{
    return static_cast<int>(
        NullToZero(db.scalar(QStringLiteral("SELECT max(%1) AS maxid FROM %2").arg(field, table))));
}

int MaxChildOrder(const Database &db, qint64 parentId)
{
    return static_cast<int>(NullToZero(
        db.scalar(QStringLiteral("SELECT max(dwOrder) AS maxid FROM tb_dwTree WHERE PID=?"), {parentId})));
}

int CountOf(const Database &db, const QString &table, const QString &field, const QString &condition,
            const QVariantList &binds)
{
    QString sql = QStringLiteral("SELECT count(%1) AS cid FROM %2").arg(field, table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return static_cast<int>(NullToZero(db.scalar(sql, binds)));
}

static int nextId(const Database &db, const QString &table)
{
    return MaxOf(db, table, QStringLiteral("id")) + 1;
}

int NextFileId(const Database &db) { return nextId(db, QStringLiteral("tb_File")); }
int NextModelId(const Database &db) { return nextId(db, QStringLiteral("tb_model")); }
int NextEquipmentId(const Database &db) { return nextId(db, QStringLiteral("tb_sb")); }
int NextSparePartId(const Database &db) { return nextId(db, QStringLiteral("tb_pj")); }

QString DepartmentPath(const Database &db, qint64 departmentId)
{
    QString result;
    qint64 id = departmentId;
    // A damaged tree could loop; no real tree is deeper than its row count.
    int guard = 0;
    QSqlQuery q = db.prepare(QStringLiteral("SELECT Name, PID FROM tb_dwTree WHERE ID=?"));
    while (id != 0 && guard++ < 10000) {
        Database::run(q, {id});
        if (!q.next())
            break;
        result = q.value(0).toString() + QLatin1Char('\\') + result;
        id = q.value(1).toLongLong();
        q.finish();
    }
    return result;
}

QString DotsToDashes(const QString &text)
{
    QString r = text;
    r.replace(QLatin1Char('.'), QLatin1Char('-'));
    return r;
}

QString MonthStartDateText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(DotsToDashes(text));
    if (!m.hasMatch())
        return QString();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    if (!d.isValid())
        return QString();
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString NewTempFileName(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return QString();
    QTemporaryFile f(dir.filePath(QStringLiteral("qv_XXXXXX.tmp")));
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    const QString name = QDir::toNativeSeparators(f.fileName());
    f.close();
    return name;
}

double RoundDecimals(int digits, double value)
{
    if (!std::isfinite(value))
        return value;
    if (digits < 0)
        digits = 0;
    // The value is rounded as the decimal number it is written as (the
    // shortest text that reads back as the same double), an exact half going
    // to the even neighbour: 2.5 -> 2, 3.5 -> 4, 2.345 at two digits -> 2.34.
    // Rounding value * 10^n instead would decide on a product that the
    // multiplication has already rounded (2.345 * 100 is 234.50000000000003).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return std::nearbyint(value * std::pow(10.0, digits)) / std::pow(10.0, digits);
    std::string text(buf, res.ptr);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t point = text.find('.');
    std::string intPart = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (frac.size() <= static_cast<size_t>(digits))
        return value;
    // Digits kept, and the decision on the rest.
    std::string kept = intPart + frac.substr(0, digits);
    const char first = frac[digits];
    const bool restNonZero = frac.find_first_not_of('0', digits + 1) != std::string::npos;
    bool up = false;
    if (first > '5' || (first == '5' && restNonZero))
        up = true;
    else if (first == '5')
        up = ((kept.back() - '0') % 2) == 1; // exact half: to the even neighbour
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    std::string out = kept.substr(0, kept.size() - digits);
    if (digits > 0)
        out += '.' + kept.substr(kept.size() - digits);
    double result = 0;
    std::from_chars(out.data(), out.data() + out.size(), result);
    if (negative)
        result = -result;
    return result == 0 ? 0.0 : result; // no negative zero
}

QString MatchingFlagValues(int bitCount, qint64 mask)
{
    QStringList parts;
    if (bitCount <= 0 || bitCount > 30)
        return QString();
    const qint64 top = (qint64(1) << bitCount) - 1;
    for (qint64 v = 1; v <= top; ++v)
        if (v & mask)
            parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

QString MonthPeriodText(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QString YearPeriodText(int year)
{
    return QStringLiteral("%1年").arg(year);
}

QString PathCode(const QString &parentCode, int order)
{
    return parentCode + (order < 10 ? QStringLiteral("0%1").arg(order) : QString::number(order));
}

} // namespace qorvel::data
