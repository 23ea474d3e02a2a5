#include "metering/ui/TPLJDForm.h"

#include "app/Seams.h"
#include "data/Database.h"
#include "metering/Meters.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorvel {

TPLJDForm::TPLJDForm(Database &db, const metering::MeterListModel &meters, QWidget *parent)
    : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TPLJDForm"));
    setWindowTitle(QStringLiteral("批量检定"));

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("tableMeters"));
    const QStringList captions{QStringLiteral("选中"), QStringLiteral("设备名"), QStringLiteral("设备编码"),
                               QStringLiteral("规格型号"), QStringLiteral("安装地点")};
    const QStringList fields{QStringLiteral("jlsbName"), QStringLiteral("sbbm"), QStringLiteral("jlxh"),
                             QStringLiteral("azdd")};
    table_->setColumnCount(int(captions.size()));
    table_->setHorizontalHeaderLabels(captions);
    table_->setRowCount(meters.rowCount());
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    for (int r = 0; r < meters.rowCount(); ++r) {
        ids_ << meters.idAt(r);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        table_->setItem(r, 0, tick);
        for (int c = 0; c < fields.size(); ++c) {
            auto *item = new QTableWidgetItem(meters.value(r, fields[c]).toString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(r, c + 1, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    // A click anywhere on a row toggles its tick.
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            return; // the tick box handles its own click
        QTableWidgetItem *tick = table_->item(row, 0);
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    date_ = new QDateEdit(Clock::current().today(), this);
    date_->setObjectName(QStringLiteral("dateCalibration"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);

    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("buttonAll"));
    auto *none = new QPushButton(QStringLiteral("清除"), this);
    none->setObjectName(QStringLiteral("buttonClear"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    for (QPushButton *b : {all, none, ok, cancel})
        b->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(ok, &QPushButton::clicked, this, &TPLJDForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(all);
    top->addWidget(none);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("最近一次检定时间"), this));
    bottom->addWidget(date_);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    resize(620, 420);
}

QList<qint64> TPLJDForm::tickedIds() const
{
    QList<qint64> ids;
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->item(r, 0)->checkState() == Qt::Checked)
            ids << ids_.value(r);
    return ids;
}

void TPLJDForm::tickAll(bool on)
{
    for (int r = 0; r < table_->rowCount(); ++r)
        table_->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TPLJDForm::confirm()
{
    try {
        metering::calibrateMeters(db_, tickedIds(), date_->date());
    } catch (const DbError &e) {
        // Nothing was changed; the dialog stays open.
        Prompter::current().inform(e.message());
        return;
    }
    accept();
}

} // namespace qorvel
