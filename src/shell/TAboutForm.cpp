/*
 * Shows the about dialog from its generated Ui class. The destructor is defaulted here, where that
 * class is complete.
 */
#include "shell/TAboutForm.h"

#include "ui_TAboutForm.h"

namespace qorvel {

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutForm>())
{
    ui->setupUi(this);
}

TAboutForm::~TAboutForm() = default;

} // namespace qorvel
