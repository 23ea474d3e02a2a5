#include "maintenance/ui/EquipmentRepairsTab.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "maintenance/ui/TSetWxForm.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::addButton;

namespace qorvel {

using namespace maintenance;

EquipmentRepairsTab::EquipmentRepairsTab(DataModule &dm, QWidget *parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("EquipmentRepairsTab"));
    auto *layout = new QVBoxLayout(this);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridSbRepairs"));
    grid_->setColumns(equipmentTabColumns());
    grid_->setReadOnly(true);
    grid_->setModel(&model_);
    layout->addWidget(grid_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addButton(buttons, QStringLiteral("buttonAddRepair"), QStringLiteral("添加"), [this] { addRecord(); });
    addButton(buttons, QStringLiteral("buttonEditRepair"), QStringLiteral("修改"), [this] { editRecord(); });
    addButton(buttons, QStringLiteral("buttonRemoveRepair"), QStringLiteral("删除"), [this] { removeRecord(); });
    layout->addLayout(buttons);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &EquipmentRepairsTab::editRecord);
}

void EquipmentRepairsTab::open(qint64 equipmentId)
{
    equipmentId_ = equipmentId;
    try {
        set_.load(dm_.db(), equipmentId);
    } catch (const DbError &e) {
        set_.clear();
        Prompter::current().inform(e.message());
    }
    refresh();
}

void EquipmentRepairsTab::refresh() { model_.setRecords(set_); }

EquipmentInfo EquipmentRepairsTab::equipment() const
{
    if (source_)
        return source_();
    EquipmentInfo info = loadEquipmentInfo(dm_.db(), equipmentId_).value_or(EquipmentInfo{});
    info.id = equipmentId_; // a new record is not stored yet
    return info;
}

int EquipmentRepairsTab::runRecordDialog(RepairEditor::Mode mode, int row)
{
    TSetWxForm f(dm_, this);
    f.setRecordSet(set_, mode, row);
    f.setEquipment(equipment());
    f.setChooseEquipmentVisible(false);
    f.exec();
    refresh();
    return f.editor()->lastRow();
}

void EquipmentRepairsTab::addRecord()
{
    const int added = runRecordDialog(RepairEditor::Mode::Add);
    if (added >= 0)
        grid_->setCurrentRow(added);
}

void EquipmentRepairsTab::editRecord()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= set_.size())
        return;
    runRecordDialog(RepairEditor::Mode::Edit, row);
    grid_->setCurrentRow(row);
}

void EquipmentRepairsTab::removeRecord()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= set_.size())
        return;
    if (!Prompter::current().confirm(kDeleteQuestion))
        return;
    try {
        set_.remove(dm_.db(), row);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    refresh();
}

} // namespace qorvel
