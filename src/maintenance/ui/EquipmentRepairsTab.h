#pragma once

#include "maintenance/Repairs.h"

#include <QWidget>
#include <functional>

namespace qorvel {

namespace widgets { class DataGrid; }
class DataModule;

// The "维修" tab of the equipment record: the equipment's maintenance
// records and the buttons "添加", "修改", "删除". Additions and edits are
// held in the tab's record set until the equipment record is saved;
// deletions are written at once.
//
//   auto *tab = new EquipmentRepairsTab(dm, tabWidget);
//   tab->setEquipmentSource([this] { return EquipmentInfo{id, name, dept, number}; });
//   tab->open(id);            // on every opening of the record: drops pending rows
//   ... equipment save, inside its transaction:
//   RecordSet before = tab->records();     // to put back if the commit fails
//   tab->records().save(db);               // joins the open transaction
//   (on failure: tab->records() = before;)
class EquipmentRepairsTab : public QWidget {
    Q_OBJECT
public:
    explicit EquipmentRepairsTab(DataModule &dm, QWidget *parent = nullptr);

    // The equipment as the record dialog's row shows it (name, department
    // and number may be unsaved edits). Without a source they are read from tb_sb.
    using EquipmentSource = std::function<maintenance::EquipmentInfo()>;
    void setEquipmentSource(EquipmentSource source) { source_ = std::move(source); }

    // Loads the stored records of the equipment; pending rows are dropped.
    void open(qint64 equipmentId);
    qint64 equipmentId() const { return equipmentId_; }
    maintenance::RecordSet &records() { return set_; }
    // Shows the set again (after the record dialog wrote or restored it).
    void refresh();

    widgets::DataGrid *grid() const { return grid_; }

public slots:
    void addRecord();    // "添加"
    void editRecord();   // "修改"
    void removeRecord(); // "删除"

private:
    maintenance::EquipmentInfo equipment() const;
    // Shows the record dialog on the tab's set (row: the edited row) with the
    // equipment fixed, lists the set again and returns the row saved last (-1: none).
    int runRecordDialog(maintenance::RepairEditor::Mode mode, int row = -1);

    DataModule &dm_;
    qint64 equipmentId_ = 0;
    maintenance::RecordSet set_;
    maintenance::RepairListModel model_;
    EquipmentSource source_;
    widgets::DataGrid *grid_ = nullptr;
};

} // namespace qorvel
