#include "data/LazyTableModel.h"

#include "data/Database.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qorvel {

namespace {
constexpr int kPageRows = 200;
} // namespace

LazyTableModel::LazyTableModel(const Database &db, Source source, QObject *parent)
    : QAbstractTableModel(parent), db_(db), source_(std::move(source))
{
    fields_ = source_.fields;
    if (fields_.isEmpty()) {
        const QSqlRecord r = db_.handle().record(source_.table);
        for (int i = 0; i < r.count(); ++i)
            fields_ << r.fieldName(i);
    }
    keyColumn_ = fieldIndex(source_.key);
    if (keyColumn_ < 0) {
        fields_.prepend(source_.key);
        keyColumn_ = 0;
    }
}

int LazyTableModel::fieldIndex(const QString &field) const
{
    const int exact = int(fields_.indexOf(field));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString LazyTableModel::selectList() const
{
    return fields_.join(QLatin1Char(','));
}

void LazyTableModel::setCondition(const SqlCondition &condition)
{
    condition_ = condition;
    open_ = true;
    requery();
}

void LazyTableModel::requery()
{
    beginResetModel();
    ids_.clear();
    appended_.clear();
    cache_.clear();
    rowsRead_ = 0;
    if (open_) {
        try {
            QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                                       .arg(source_.key, source_.table, condition_.where(), source_.order),
                                   condition_.binds);
            while (q.next())
                ids_ << q.value(0).toLongLong();
        } catch (...) {
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

qint64 LazyTableModel::idAt(int row) const { return row >= 0 && row < ids_.size() ? ids_[row] : 0; }

int LazyTableModel::rowOfId(qint64 id) const { return int(ids_.indexOf(id)); }

const QVariantList *LazyTableModel::rowData(int row) const
{
    if (row < 0 || row >= ids_.size())
        return nullptr;
    auto it = cache_.constFind(ids_[row]);
    if (it != cache_.constEnd())
        return &it.value();
    // Read the page around the row in one statement.
    const int first = row / kPageRows * kPageRows;
    const int last = std::min(int(ids_.size()), first + kPageRows);
    QList<qint64> missing;
    for (int r = first; r < last; ++r)
        if (!cache_.contains(ids_[r]))
            missing << ids_[r];
    const SqlCondition in = columnIn(source_.key, missing);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(selectList(), source_.table, in.sql),
                           in.binds);
    const int n = int(fields_.size());
    while (q.next()) {
        QVariantList values;
        values.reserve(n);
        for (int c = 0; c < n; ++c)
            values << q.value(c);
        cache_.insert(values[keyColumn_].toLongLong(), values);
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

QVariant LazyTableModel::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        return QVariant();
    const QVariantList *d = rowData(row);
    return d && c < d->size() ? d->at(c) : QVariant();
}

void LazyTableModel::refreshRow(int row)
{
    if (row < 0 || row >= ids_.size())
        return;
    const qint64 id = ids_[row];
    cache_.remove(id);
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(selectList(), source_.table, source_.key), {id});
    if (!q.next()) {
        removeListRow(row);
        return;
    }
    QVariantList values;
    for (int c = 0; c < fields_.size(); ++c)
        values << q.value(c);
    cache_.insert(id, values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void LazyTableModel::appendIds(const QList<qint64> &ids)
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

SqlCondition LazyTableModel::listCondition() const
{
    if (appended_.isEmpty())
        return condition_;
    return condition_ || columnIn(source_.key, appended_);
}

void LazyTableModel::removeListRow(int row)
{
    if (row < 0 || row >= ids_.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    cache_.remove(ids_[row]);
    ids_.removeAt(row);
    endRemoveRows();
}

int LazyTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

int LazyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant LazyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariantList *d = rowData(index.row());
    return d && index.column() < d->size() ? d->at(index.column()) : QVariant();
}

QVariant LazyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields_.size())
        return fields_[section];
    return QVariant();
}

} // namespace qorvel
