#include "energy/Ledger.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace qorvel::energy {

namespace {

constexpr int kPageRows = 200;

QString whereClause(const LedgerFilter &f)
{
    return f.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f.condition;
}

} // namespace

LedgerFilter ledgerFilter(const LedgerNode &node)
{
    switch (node.kind) {
    case LedgerNode::Root:
        return {};
    case LedgerNode::Department:
        if (!node.hasChildren)
            return {QStringLiteral("(dwid=?)"), {node.departmentId}};
        // The department and everything below it, by path-code prefix. The
        // code is matched literally: LIKE's wildcards in it are escaped.
        {
            QString code = node.dwIndex;
            code.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('%'), QLatin1String("\\%"))
                .replace(QLatin1Char('_'), QLatin1String("\\_"));
            return {QStringLiteral("(dwid in (select id from tb_DwTree where dwIndex like ? || '%' escape '\\'))"),
                    {code}};
        }
    case LedgerNode::Year:
        return {QStringLiteral("(timey=?)"), {node.year}};
    case LedgerNode::Month:
        return {QStringLiteral("(timey=?) and (timem=?)"), {node.year, node.month}};
    }
    return {};
}

QList<int> registeredYears(const Database &db)
{
    QList<int> years;
    QSqlQuery q = db.exec(QStringLiteral("SELECT timey FROM tb_nhdjb GROUP BY timey ORDER BY timey"));
    while (q.next())
        if (years.isEmpty() || years.last() != q.value(0).toInt())
            years << q.value(0).toInt();
    return years;
}

QList<int> registeredMonths(const Database &db, int year)
{
    QList<int> months;
    QSqlQuery q = db.exec(QStringLiteral("SELECT timem FROM tb_nhdjb WHERE timey=? GROUP BY timem ORDER BY timem"),
                          {year});
    while (q.next())
        months << q.value(0).toInt();
    return months;
}

QList<GridColumn> ledgerColumns()
{
    using K = GridColumnKind;
    return {
        {.key = QStringLiteral("id"), .caption = QStringLiteral("序号"), .width = 48, .kind = K::RowNumber},
        {.key = QStringLiteral("timeDesc"), .caption = QStringLiteral("时间"), .width = 90},
        {.key = QStringLiteral("dwName"), .caption = QStringLiteral("单位/部门名称"), .width = 140},
        {.key = QStringLiteral("zcz"), .caption = QStringLiteral("总产值（万元）"), .width = 110, .kind = K::Number,
         .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("zjz"), .caption = QStringLiteral("工业增加值（万元）"), .width = 136,
         .kind = K::Number, .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("zycp1"), .caption = QStringLiteral("主要产品"), .width = 100},
        {.key = QStringLiteral("zycpcl1"), .caption = QStringLiteral("主要产品产量"), .width = 100, .kind = K::Number,
         .sum = true},
        {.key = QStringLiteral("znh"), .caption = QStringLiteral("总能耗（吨标准煤）"), .width = 136,
         .kind = K::Number, .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("dwnh"), .caption = QStringLiteral("单位能耗"), .width = 80, .kind = K::Number,
         .editable = true},
        {.key = QStringLiteral("zfy"), .caption = QStringLiteral("能耗费用（万元）"), .width = 120, .kind = K::Number},
        {.key = QStringLiteral("note"), .caption = QStringLiteral("备注"), .width = 200, .editable = true},
    };
}

QVariantMap ledgerSums(const Database &db, const LedgerFilter &filter)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT total(zcz), total(zjz), total(zycpcl1), total(znh) FROM tb_nhdjb") +
                              whereClause(filter),
                          filter.binds);
    QVariantMap m;
    if (q.next()) {
        m.insert(QStringLiteral("zcz"), q.value(0).toDouble());
        m.insert(QStringLiteral("zjz"), q.value(1).toDouble());
        m.insert(QStringLiteral("zycpcl1"), q.value(2).toDouble());
        m.insert(QStringLiteral("znh"), q.value(3).toDouble());
    }
    return m;
}

Period shiftMonth(Period p, int months)
{
    int index = p.year * 12 + (p.month - 1) + months;
    // Floor division keeps negative offsets right.
    int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {year, index - year * 12 + 1};
}

AddPreset addPreset(qint64 currentDepartment, std::optional<Period> lastListed, QDate today)
{
    AddPreset a;
    if (currentDepartment != 0) {
        a.departmentId = currentDepartment;
        a.period = lastListed ? shiftMonth(*lastListed, 1) : shiftMonth({today.year(), today.month()}, -1);
        return a;
    }
    a.period = lastListed ? *lastListed : shiftMonth({today.year(), today.month()}, -1);
    return a;
}

bool updateLedgerCell(Database &db, qint64 id, const QString &field, const QVariant &value)
{
    if (field.compare(QLatin1String("dwnh"), Qt::CaseInsensitive) == 0) {
        QVariant v = value;
        if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
            v = QVariant(QMetaType(QMetaType::Double));
        else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                return false;
            v = d;
        }
        db.exec(QStringLiteral("UPDATE tb_nhdjb SET dwnh=? WHERE id=?"), {v, id});
        return true;
    }
    if (field.compare(QLatin1String("note"), Qt::CaseInsensitive) == 0) {
        db.exec(QStringLiteral("UPDATE tb_nhdjb SET note=? WHERE id=?"), {value.toString(), id});
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

const QStringList &LedgerModel::fields()
{
    static const QStringList f{QStringLiteral("id"),     QStringLiteral("timeType"), QStringLiteral("timey"),
                               QStringLiteral("timem"),  QStringLiteral("timeDesc"), QStringLiteral("dwid"),
                               QStringLiteral("dwName"), QStringLiteral("zycp1"),    QStringLiteral("zycpcl1"),
                               QStringLiteral("zycpdw1"), QStringLiteral("zcz"),     QStringLiteral("zjz"),
                               QStringLiteral("znh"),    QStringLiteral("zfy"),      QStringLiteral("dwnh"),
                               QStringLiteral("note")};
    return f;
}

LedgerModel::LedgerModel(const Database &db, QObject *parent) : QAbstractTableModel(parent), db_(db) {}

void LedgerModel::setFilter(const LedgerFilter &filter)
{
    filter_ = filter;
    open_ = true;
    requery();
}

void LedgerModel::requery()
{
    beginResetModel();
    ids_.clear();
    appended_.clear();
    cache_.clear();
    rowsRead_ = 0;
    if (open_) {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT id FROM tb_nhdjb") + whereClause(filter_) +
                                   QStringLiteral(" ORDER BY timey, timem, id"),
                               filter_.binds);
        while (q.next())
            ids_ << q.value(0).toLongLong();
    }
    endResetModel();
}

qint64 LedgerModel::idAt(int row) const { return row >= 0 && row < ids_.size() ? ids_[row] : 0; }

int LedgerModel::rowOfId(qint64 id) const { return int(ids_.indexOf(id)); }

const QVariantList *LedgerModel::rowData(int row) const
{
    if (row < 0 || row >= ids_.size())
        return nullptr;
    auto it = cache_.constFind(ids_[row]);
    if (it != cache_.constEnd())
        return &it.value();
    // Fetch the page around the row in one statement.
    const int first = row / kPageRows * kPageRows;
    const int last = std::min(int(ids_.size()), first + kPageRows);
    QVariantList binds;
    QStringList marks;
    for (int r = first; r < last; ++r)
        if (!cache_.contains(ids_[r])) {
            binds << ids_[r];
            marks << QStringLiteral("?");
        }
    QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM tb_nhdjb WHERE id IN (%2)")
                               .arg(fields().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           binds);
    const int n = int(fields().size());
    while (q.next()) {
        QVariantList values;
        values.reserve(n);
        for (int c = 0; c < n; ++c)
            values << q.value(c);
        cache_.insert(values[0].toLongLong(), values);
        ++rowsRead_;
    }
    it = cache_.constFind(ids_[row]);
    if (it == cache_.constEnd()) {
        // Deleted behind the list's back: show it empty.
        cache_.insert(ids_[row], QVariantList());
        it = cache_.constFind(ids_[row]);
    }
    return &it.value();
}

QVariant LedgerModel::value(int row, const QString &field) const
{
    const int c = int(fields().indexOf(field));
    if (c < 0) {
        for (int i = 0; i < fields().size(); ++i)
            if (fields()[i].compare(field, Qt::CaseInsensitive) == 0)
                return value(row, fields()[i]);
        return QVariant();
    }
    const QVariantList *d = rowData(row);
    return d && c < d->size() ? d->at(c) : QVariant();
}

std::optional<Period> LedgerModel::lastPeriod() const
{
    if (ids_.isEmpty())
        return std::nullopt;
    const int r = int(ids_.size()) - 1;
    return Period{value(r, QStringLiteral("timey")).toInt(), value(r, QStringLiteral("timem")).toInt()};
}

void LedgerModel::refreshRow(int row)
{
    if (row < 0 || row >= ids_.size())
        return;
    const qint64 id = ids_[row];
    cache_.remove(id);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM tb_nhdjb WHERE id=?").arg(fields().join(QLatin1Char(','))),
                           {id});
    if (!q.next()) {
        removeListRow(row);
        return;
    }
    QVariantList values;
    for (int c = 0; c < fields().size(); ++c)
        values << q.value(c);
    cache_.insert(id, values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void LedgerModel::appendIds(const QList<qint64> &ids)
{
    QList<qint64> fresh;
    for (qint64 id : ids)
        if (!ids_.contains(id) && !fresh.contains(id))
            fresh << id;
    if (fresh.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(ids_.size()), int(ids_.size() + fresh.size() - 1));
    ids_ << fresh;
    appended_ << fresh;
    endInsertRows();
}

LedgerFilter LedgerModel::listFilter() const
{
    if (appended_.isEmpty())
        return filter_;
    QStringList marks;
    QVariantList binds = filter_.binds;
    for (qint64 id : appended_) {
        marks << QStringLiteral("?");
        binds << id;
    }
    const QString extra = QStringLiteral("id IN (%1)").arg(marks.join(QLatin1Char(',')));
    if (filter_.condition.isEmpty())
        return {QString(), {}}; // everything is listed already
    return {QStringLiteral("(%1) OR %2").arg(filter_.condition, extra), binds};
}

void LedgerModel::removeListRow(int row)
{
    if (row < 0 || row >= ids_.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    cache_.remove(ids_[row]);
    ids_.removeAt(row);
    endRemoveRows();
}

int LedgerModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

int LedgerModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields().size()); }

QVariant LedgerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariantList *d = rowData(index.row());
    return d && index.column() < d->size() ? d->at(index.column()) : QVariant();
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields().size())
        return fields()[section];
    return QVariant();
}

// ---------------------------------------------------------------------------

QList<QStringList> ledgerText(const Database &db, const LedgerFilter &filter)
{
    LedgerModel m(db);
    m.setFilter(filter);
    return gridTextLines(ledgerColumns(), m.rowCount(), [&m](int row, const QString &key) { return m.value(row, key); });
}

} // namespace qorvel::energy
