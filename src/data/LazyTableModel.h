#pragma once

#include "data/SqlCondition.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace qorvel {

class Database;

// The list model of every page: the rows of one table that match a bound
// condition, in a fixed order, read lazily. Opening the list reads only the
// keys of all matching rows (an index scan); the rows themselves are read
// page by page as a view asks for them, so a list of any length opens at once.
// Column headers are the field names (DataGrid maps its columns by them).
//
//   LazyTableModel m(db, {.table = "tb_nhjh", .order = "timey, timem, id"});
//   m.setCondition(columnEquals("jhlx", 1));
class LazyTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Source {
        QString table;
        // The fields read per row; empty: every column of the table.
        QStringList fields;
        // The key column (an integer, unique).
        QString key = QStringLiteral("id");
        // ORDER BY text; end it with the key so that equal rows keep one order.
        QString order = QStringLiteral("id");
    };

    LazyTableModel(const Database &db, Source source, QObject *parent = nullptr);

    const QStringList &fields() const { return fields_; }
    // The column of a field (matched without regard to case), -1 when none.
    int fieldIndex(const QString &field) const;

    // Applies a condition ("opens" the list) and reads its keys.
    void setCondition(const SqlCondition &condition);
    bool isOpen() const { return open_; }
    const SqlCondition &condition() const { return condition_; }
    // Runs the current condition again. Throws DbError.
    void requery();

    qint64 idAt(int row) const;
    int rowOfId(qint64 id) const;
    QVariant value(int row, const QString &field) const;

    // Reads one row again from the database (after an edit); a row that no
    // longer exists is removed from the list.
    void refreshRow(int row);
    // Adds rows at the end of the list (records saved from the page), even
    // when they fall outside the condition.
    void appendIds(const QList<qint64> &ids);
    // The condition of the rows listed: the applied one, or it together with
    // the rows appended since (for sums over the list).
    SqlCondition listCondition() const;
    // Drops a row from the list (after its record was deleted).
    void removeListRow(int row);

    // Rows read from the database since the last query (for measurements and tests).
    int rowsRead() const { return rowsRead_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QVariantList *rowData(int row) const;
    QString selectList() const;

    const Database &db_;
    Source source_;
    QStringList fields_;
    int keyColumn_ = 0;
    SqlCondition condition_;
    bool open_ = false;
    QList<qint64> ids_;
    QList<qint64> appended_;
    mutable QHash<qint64, QVariantList> cache_;
    mutable int rowsRead_ = 0;
};

} // namespace qorvel
