#include "data/FieldListModel.h"

namespace qorvel {

int FieldListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows(); }

int FieldListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant FieldListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return fieldValue(index.row(), fields_.at(index.column()));
}

QVariant FieldListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields_.size())
        return fields_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace qorvel
