#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace qorvel {

// A list of records for the shared data grid (widgets/DataGrid): column n
// shows the field fields()[n] of every row, and the horizontal header names
// that field, so that grid columns find their data by key. Subclasses hold
// the rows and say how many there are and what a field of one holds.
class FieldListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FieldListModel(QStringList fields, QObject *parent = nullptr)
        : QAbstractTableModel(parent), fields_(std::move(fields))
    {
    }
    const QStringList &fields() const { return fields_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    virtual int rows() const = 0;
    virtual QVariant fieldValue(int row, const QString &field) const = 0;

private:
    QStringList fields_;
};

} // namespace qorvel
