#include "energy/ui/TSelTimeRangeForm.h"

#include "app/Seams.h"
#include "energy/ui/PeriodRangeBox.h"
#include "ui_TSelTimeRangeForm.h"

#include <QShowEvent>


namespace qorvel {

TSelTimeRangeForm::TSelTimeRangeForm(const Database &db, bool chooseDepartment, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TSelTimeRangeForm>()), db_(db)
{
    ui_->setupUi(this);
    ui_->edDepartment->setDatabase(db);
    if (!chooseDepartment) {
        ui_->edDepartment->setText(QStringLiteral("<所有部门>"));
        ui_->edDepartment->setEnabled(false);
    }
    connect(ui_->btnOk, &QPushButton::clicked, this, &TSelTimeRangeForm::confirm);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSelTimeRangeForm::~TSelTimeRangeForm() = default;

qint64 TSelTimeRangeForm::departmentId() const
{
    return ui_->edDepartment->departmentId();
}

energy::PeriodRange TSelTimeRangeForm::range() const
{
    return ui_->periodBox->range();
}

void TSelTimeRangeForm::setDepartment(qint64 id, const QString &name)
{
    ui_->edDepartment->setDepartment(id, name);
}

void TSelTimeRangeForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        ui_->periodBox->loadDefaults(db_);
}

void TSelTimeRangeForm::confirm()
{
    if (ui_->edDepartment->isEnabled() && departmentId() == 0) {
        Prompter::current().inform(QStringLiteral("请选择单位或部门！"));
        return;
    }
    accept();
}

} // namespace qorvel
