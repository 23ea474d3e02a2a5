#include "office/GridText.h"

#include <QLocale>

#include <cmath>

namespace qorvel {

// ---------------------------------------------------------------------------
// Formatting rules

namespace {

struct NumberFormat {
    int minPlaces = 0;
    int maxPlaces = 10;
};

NumberFormat parseFormat(const QString &format)
{
    NumberFormat f;
    if (format.isEmpty())
        return f;
    const int dot = format.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        f.maxPlaces = 0;
        return f;
    }
    f.minPlaces = 0;
    f.maxPlaces = 0;
    for (int i = dot + 1; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('0')) {
            ++f.minPlaces;
            ++f.maxPlaces;
        } else if (format[i] == QLatin1Char('#')) {
            ++f.maxPlaces;
        } else {
            break;
        }
    }
    return f;
}

bool numericValueImpl(const QVariant &v, double *out)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok)
            *out = d;
        return ok;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

} // namespace

bool isNumericVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString formatGridNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return QString();
    const NumberFormat f = parseFormat(format);
    QString t = QString::number(value, 'f', f.maxPlaces);
    if (f.maxPlaces > f.minPlaces) {
        const int dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            int keep = t.size();
            while (keep > dot + 1 + f.minPlaces && t[keep - 1] == QLatin1Char('0'))
                --keep;
            if (keep == dot + 1)
                keep = dot;
            t.truncate(keep);
        }
    }
    if (t.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (int i = 1; i < t.size(); ++i)
            if (t[i] != QLatin1Char('0') && t[i] != QLatin1Char('.'))
                allZero = false;
        if (allZero)
            t.remove(0, 1);
    }
    return t;
}

QString gridDisplayText(const QVariant &value, const GridColumn &column)
{
    QString t;
    double d = 0;
    switch (column.kind) {
    case GridColumnKind::Number:
        if (gridNumericValue(value, &d))
            t = formatGridNumber(d, column.format);
        else
            t = value.toString();
        break;
    case GridColumnKind::ChangePercent:
        if (gridNumericValue(value, &d)) {
            t = formatGridNumber(d, column.format.isEmpty() ? QStringLiteral("0.##") : column.format);
            if (t == QLatin1String("0") && column.zeroAsEmpty)
                return QString();
            if (d > 0 && t != QLatin1String("0"))
                t.prepend(QLatin1Char('+'));
            t.append(QLatin1Char('%'));
            return t;
        }
        t = value.toString();
        break;
    case GridColumnKind::Text:
    case GridColumnKind::RowNumber:
        if (isNumericVariant(value) && value.typeId() == QMetaType::Double)
            t = formatGridNumber(value.toDouble(), QString());
        else
            t = value.toString();
        break;
    }
    if (column.zeroAsEmpty && t == QLatin1String("0"))
        return QString();
    return t;
}

bool gridNumericValue(const QVariant &value, double *out) { return numericValueImpl(value, out); }

QList<QStringList> gridText(const QList<GridColumn> &columns, int rows,
                            const std::function<QVariant(int row, const QString &key)> &value)
{
    QList<QStringList> out;
    QStringList captions;
    for (const GridColumn &c : columns)
        if (c.visible)
            captions << c.caption;
    out << captions;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (const GridColumn &c : columns) {
            if (!c.visible)
                continue;
            if (c.kind == GridColumnKind::RowNumber)
                cells << QString::number(r + 1);
            else
                cells << gridDisplayText(value(r, c.key), c);
        }
        out << cells;
    }
    return out;
}

} // namespace qorvel
