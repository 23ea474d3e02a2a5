#include "documents/ui/TAddWdForm.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "documents/Documents.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorvel {

TAddWdForm::TAddWdForm(DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), editFile_(new QLineEdit(this)), editCreatTime_(new QDateTimeEdit(this)),
      editNote_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TAddWdForm"));
    setWindowTitle(QStringLiteral("设置文档附件"));
    editFile_->setObjectName(QStringLiteral("editFile"));
    editCreatTime_->setObjectName(QStringLiteral("editCreatTime"));
    editCreatTime_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    editCreatTime_->setCalendarPopup(true);
    editNote_->setObjectName(QStringLiteral("editNote"));

    auto *choose = new QPushButton(QStringLiteral("选择"), this);
    choose->setObjectName(QStringLiteral("buttonChoose"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(editFile_, 1);
    fileRow->addWidget(choose);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("文件"), fileRow);
    form->addRow(QStringLiteral("创建日期"), editCreatTime_);
    form->addRow(QStringLiteral("备  注"), editNote_);

    auto *notice = new QLabel(documents::sizeNotice(), this);
    notice->setObjectName(QStringLiteral("labelNotice"));
    notice->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(notice);
    layout->addLayout(buttons);
    resize(460, 300);

    connect(choose, &QPushButton::clicked, this, &TAddWdForm::chooseFile);
    connect(ok, &QPushButton::clicked, this, &TAddWdForm::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    prepare(0);
}

void TAddWdForm::prepare(qint64 equipmentId)
{
    equipmentId_ = equipmentId;
    savedId_ = 0;
    editFile_->clear();
    editNote_->clear();
    editCreatTime_->setDateTime(Clock::current().now());
}

void TAddWdForm::chooseFile()
{
    const QString path = FileDialogs::current().openFileName(windowTitle(), QStringLiteral("All files|*.*"));
    if (!path.isEmpty())
        editFile_->setText(path);
}

void TAddWdForm::save()
{
    documents::AddResult r;
    try {
        r = documents::addDocument(dm_.db(), {.path = editFile_->text(),
                                              .equipmentId = equipmentId_,
                                              .note = editNote_->toPlainText(),
                                              .created = editCreatTime_->dateTime()});
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    if (r.status != documents::AddStatus::Stored) {
        Prompter::current().inform(r.message);
        return;
    }
    savedId_ = r.id;
    accept();
}

} // namespace qorvel
