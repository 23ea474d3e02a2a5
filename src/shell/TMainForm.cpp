#include "shell/TMainForm.h"

#include "admin/ui/TConfForm.h"
#include "data/DataModule.h"

#include <QLabel>
#include <QMenuBar>

namespace qorvel {

TMainForm::TMainForm(DataModule &dm, QWidget *parent) : QMainWindow(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Qorvel"));
    ctx_.data = &dm_;
    ctx_.mainWindow = this;
    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置"));
    QAction *conf = settings->addAction(QStringLiteral("参数设置"));
    conf->setObjectName(QStringLiteral("actConf"));
    connect(conf, &QAction::triggered, this, &TMainForm::openSettings);
    setCentralWidget(new QLabel(QStringLiteral("Qorvel"), this));
}

void TMainForm::openSettings()
{
    TConfForm dlg(dm_, this);
    dlg.exec();
}

} // namespace qorvel
