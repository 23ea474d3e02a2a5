#pragma once

#include "maintenance/Repairs.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qorvel {

class DataModule;

// "维修记录": one maintenance record, added to or edited in a record set
// given by the caller (maintenance::RecordSet); the caller writes the set
// (at once, or with the equipment record). The work is done by
// maintenance::RepairEditor.
//
//   TSetWxForm f(dm, parent);
//   f.setRecordSet(set, RepairEditor::Mode::Add);      // or Mode::Edit, row
//   f.setEquipment(info);          // or f.setEquipment(id): read from tb_sb
//   f.setChooseEquipmentVisible(false);  // callers that fix the equipment
//   f.exec();                      // OK after a save without "连续添加"
//   set.save(db);                  // immediate mode; deferred: with the equipment
class TSetWxForm : public QDialog {
    Q_OBJECT
public:
    using Mode = maintenance::RepairEditor::Mode;

    explicit TSetWxForm(DataModule &dm, QWidget *parent = nullptr);
    ~TSetWxForm() override;

    // The record set and the mode; row is the edited row in edit mode.
    void setRecordSet(maintenance::RecordSet &set, Mode mode, int row = -1);
    // The equipment by id (its name, department and number read from tb_sb)
    // or given whole; call after setRecordSet.
    void setEquipment(qint64 id);
    void setEquipment(const maintenance::EquipmentInfo &info);
    void setChooseEquipmentVisible(bool visible);

    int saveCount() const;
    maintenance::RepairEditor *editor() const { return editor_.get(); }

public slots:
    void save();            // "确定"
    void chooseEquipment(); // "选择设备"

private:
    void fillFromRecord();
    void readIntoRecord();
    void showEquipment();
    void fillLists();

    DataModule &dm_;
    std::unique_ptr<maintenance::RepairEditor> editor_;
    QLineEdit *sbName_ = nullptr;
    QLineEdit *sydwName_ = nullptr;
    QLineEdit *sbbh_ = nullptr;
    QPushButton *choose_ = nullptr;
    QComboBox *wxjb_ = nullptr;
    QComboBox *sqr_ = nullptr;
    QComboBox *pzr_ = nullptr;
    QDateEdit *sxsj_ = nullptr;
    QDateEdit *xfsj_ = nullptr;
    QCheckBox *wxend_ = nullptr;
    QLineEdit *wxry_ = nullptr;
    QLineEdit *wxfy_ = nullptr;
    QPlainTextEdit *wtyy_ = nullptr;
    QCheckBox *keepAdding_ = nullptr;
};

// The equipment page's tool button "维修": a new record for the equipment
// (0 = none chosen yet; "选择设备" stays visible), written as soon as the
// dialog closes, whatever its result (rows saved with "连续添加" before a
// final Cancel are written too). Returns the number of records written.
int addRepairForEquipment(DataModule &dm, QWidget *parent, qint64 equipmentId);

// Opens a stored record for editing and writes it when the dialog closes
// with OK (the "维修记录" window). Returns whether it was written.
bool editRepairRecord(DataModule &dm, QWidget *parent, qint64 recordId);

} // namespace qorvel
