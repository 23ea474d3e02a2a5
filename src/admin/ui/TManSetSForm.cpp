#include "admin/ui/TManSetSForm.h"

#include "admin/Operators.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "ui_TManSetSForm.h"

namespace qorvel {

TManSetSForm::TManSetSForm(DataModule &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TManSetSForm>()), dm_(dm)
{
    ui->setupUi(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &TManSetSForm::save);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TManSetSForm::~TManSetSForm() = default;

void TManSetSForm::save()
{
    if (ui->edName->text().isEmpty()) {
        Prompter::current().inform(QStringLiteral("用户名不能为空."));
        ui->edName->setFocus();
        return;
    }
    const QString problem = newPasswordProblem(ui->edPassword->text(), ui->edConfirm->text());
    if (!problem.isEmpty()) {
        Prompter::current().inform(problem);
        if (problem != kMsgEmptyPassword) {
            ui->edPassword->clear();
            ui->edConfirm->clear();
        }
        ui->edPassword->setFocus();
        return;
    }
    try {
        addOperator(dm_.db(), ui->edName->text(), ui->edPassword->text());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    accept();
}

} // namespace qorvel
