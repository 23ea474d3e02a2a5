#include "admin/ui/TConfForm.h"

#include "data/DataModule.h"

namespace qorvel {

TConfForm::TConfForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("参数设置"));
}

} // namespace qorvel
