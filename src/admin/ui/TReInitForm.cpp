#include "admin/ui/TReInitForm.h"

#include "ui_TReInitForm.h"

namespace qorvel {

TReInitForm::TReInitForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TReInitForm>())
{
    ui->setupUi(this);
    ui->btnOk->setEnabled(false);
    connect(ui->chkConfirm, &QCheckBox::toggled, ui->btnOk, &QPushButton::setEnabled);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TReInitForm::~TReInitForm() = default;

} // namespace qorvel
