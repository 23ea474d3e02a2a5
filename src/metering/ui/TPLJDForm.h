#pragma once

#include <QDialog>
#include <QList>

class QDateEdit;
class QTableWidget;

namespace qorvel {

class Database;

namespace metering {
class MeterListModel;
}

// "批量检定": the meters of the page's list with tick boxes; "确定" sets the
// last calibration of the ticked ones to the chosen date (today at first), in
// one transaction, and closes with OK.
class TPLJDForm : public QDialog {
    Q_OBJECT
public:
    TPLJDForm(Database &db, const metering::MeterListModel &meters, QWidget *parent = nullptr);

    QTableWidget *table() const { return table_; }
    QDateEdit *dateEdit() const { return date_; }
    QList<qint64> tickedIds() const;

public slots:
    void tickAll(bool on); // "全选" (true), "清除" (false)
    void confirm();        // "确定"

private:
    Database &db_;
    QList<qint64> ids_;
    QTableWidget *table_ = nullptr;
    QDateEdit *date_ = nullptr;
};

} // namespace qorvel
