#pragma once

#include "equipment/EquipmentList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QToolButton;

namespace qorvel {
namespace widgets {
class DepartmentField;
}

class Database;

// "查找设备": the criteria of the custom search of the equipment page. The
// page creates it once and shows it again and again, so the entries stay from
// one use to the next. "所在部门：" offers the department picker; "资产原值："
// and "资产净值：" compare the amounts when a comparison is chosen.
class TQuerySbForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuerySbForm(const Database &db, QWidget *parent = nullptr);

    // Fills the category list ("设备类型") and the four mark captions
    // ("设备标识") from the dictionaries, keeping what is chosen where it is
    // still offered.
    void reloadLists();

    // The criteria as entered.
    equipment::EquipmentSearch search() const;
    // Sets the department box as the picker does (0 clears it).
    void setDepartment(qint64 id, const QString &code, const QString &name);

private:
    void updateMarkText();

    const Database &db_;
    QLineEdit *name_ = nullptr;
    QLineEdit *number_ = nullptr;
    widgets::DepartmentField *dept_ = nullptr;
    QComboBox *category_ = nullptr;
    QToolButton *marks_ = nullptr;
    QMenu *markMenu_ = nullptr;
    QComboBox *costOp_ = nullptr;
    QLineEdit *cost_ = nullptr;
    QComboBox *netOp_ = nullptr;
    QLineEdit *net_ = nullptr;
    QCheckBox *useFrom_ = nullptr;
    QDateEdit *from_ = nullptr;
    QCheckBox *useTo_ = nullptr;
    QDateEdit *to_ = nullptr;
    qint64 deptId_ = 0;
    QString deptCode_;
};

} // namespace qorvel
