#include "energy/ui/TSelTimeRangeForm.h"

#include "admin/ui/TSelectDwForm.h"
#include "app/Seams.h"
#include "energy/ui/PeriodRangeBox.h"
#include "ui_TSelTimeRangeForm.h"

#include <QMouseEvent>

namespace qorvel {

TSelTimeRangeForm::TSelTimeRangeForm(const Database &db, bool chooseDepartment, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TSelTimeRangeForm>()), db_(db)
{
    ui_->setupUi(this);
    if (chooseDepartment) {
        ui_->edDepartment->installEventFilter(this);
    } else {
        ui_->edDepartment->setText(QStringLiteral("<所有部门>"));
        ui_->edDepartment->setEnabled(false);
    }
    connect(ui_->btnOk, &QPushButton::clicked, this, &TSelTimeRangeForm::confirm);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSelTimeRangeForm::~TSelTimeRangeForm() = default;

energy::PeriodRange TSelTimeRangeForm::range() const
{
    return ui_->periodBox->range();
}

void TSelTimeRangeForm::setDepartment(qint64 id, const QString &name)
{
    departmentId_ = id;
    ui_->edDepartment->setText(name);
}

void TSelTimeRangeForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        ui_->periodBox->loadDefaults(db_);
}

bool TSelTimeRangeForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui_->edDepartment && e->type() == QEvent::MouseButtonRelease && ui_->edDepartment->isEnabled()) {
        chooseDepartment();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TSelTimeRangeForm::chooseDepartment()
{
    // The shared department pick list, below the department box; it calls
    // back when the user chooses.
    if (!selectDw_)
        selectDw_ = new TSelectDwForm(db_, this);
    selectDw_->pick(ui_->edDepartment->mapToGlobal(QPoint(0, ui_->edDepartment->height())),
                    [this](const Department &d, const QString &text) { setDepartment(d.id, text); });
}

void TSelTimeRangeForm::confirm()
{
    if (ui_->edDepartment->isEnabled() && departmentId_ == 0) {
        Prompter::current().inform(QStringLiteral("请选择单位或部门！"));
        return;
    }
    accept();
}

} // namespace qorvel
