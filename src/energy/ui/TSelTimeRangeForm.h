#pragma once

#include "energy/Period.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TSelTimeRangeForm;
}

namespace qorvel {

class Database;

// "统计范围": the period and, for the department table, the department.
class TSelTimeRangeForm : public QDialog {
    Q_OBJECT
public:
    TSelTimeRangeForm(const Database &db, bool chooseDepartment, QWidget *parent = nullptr);
    ~TSelTimeRangeForm() override;

    energy::PeriodRange range() const;
    qint64 departmentId() const;
    // What the department picker does when the user confirms a department.
    void setDepartment(qint64 id, const QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void confirm();

    std::unique_ptr<Ui::TSelTimeRangeForm> ui_;
    const Database &db_;
};

} // namespace qorvel
