#include "equipment/ui/TAddMbForm.h"

#include "app/Seams.h"
#include "data/DataModule.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorvel {

namespace {

// "所在行" and "所在列" take digits only.
class DigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), e));
        return e;
    }
};

QString wordFilter() { return QStringLiteral("Word 2007文件|*.docx|Word文件|*.doc"); }
QString excelFilter() { return QStringLiteral("Excel 2007文件|*.xlsx|Excel文件|*.xls"); }

} // namespace

TAddMbForm::TAddMbForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TAddMbForm"));
    setWindowTitle(QStringLiteral("模板设置"));

    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("editPath"));
    auto *choose = new QPushButton(QStringLiteral("选择"), this);
    choose->setObjectName(QStringLiteral("buttonChoose"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("模板文件"), this));
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(choose);

    auto *typeBox = new QGroupBox(QStringLiteral("模板格式："), this);
    word_ = new QRadioButton(QStringLiteral("Word"), typeBox);
    word_->setObjectName(QStringLiteral("radioWord"));
    excel_ = new QRadioButton(QStringLiteral("Excel"), typeBox);
    excel_->setObjectName(QStringLiteral("radioExcel"));
    word_->setChecked(true);
    auto *typeLayout = new QHBoxLayout(typeBox);
    typeLayout->addWidget(word_);
    typeLayout->addWidget(excel_);

    auto *kindBox = new QGroupBox(QStringLiteral("记录类型"), this);
    one_ = new QRadioButton(QStringLiteral("单条记录"), kindBox);
    one_->setObjectName(QStringLiteral("radioOne"));
    many_ = new QRadioButton(QStringLiteral("多条记录(每条记录1行) "), kindBox);
    many_->setObjectName(QStringLiteral("radioMany"));
    one_->setChecked(true);
    firstRow_ = new QSpinBox(kindBox);
    firstRow_->setObjectName(QStringLiteral("spinFirstRow"));
    lastRow_ = new QSpinBox(kindBox);
    lastRow_->setObjectName(QStringLiteral("spinLastRow"));
    for (QSpinBox *s : {firstRow_, lastRow_}) {
        s->setRange(0, 1048576);
        s->setValue(1);
    }
    auto *kindLayout = new QHBoxLayout(kindBox);
    kindLayout->addWidget(one_);
    kindLayout->addWidget(many_);
    kindLayout->addWidget(new QLabel(QStringLiteral("范围 行"), kindBox));
    kindLayout->addWidget(firstRow_);
    kindLayout->addWidget(new QLabel(QStringLiteral("->"), kindBox));
    kindLayout->addWidget(lastRow_);

    table_ = new QTableWidget(int(equipment::templateFields().size()), 3, this);
    table_->setObjectName(QStringLiteral("tableFields"));
    table_->setHorizontalHeaderLabels({QStringLiteral("字段名"), QStringLiteral("所在行"), QStringLiteral("所在列")});
    table_->verticalHeader()->setVisible(false);
    table_->setItemDelegateForColumn(1, new DigitsDelegate(table_));
    table_->setItemDelegateForColumn(2, new DigitsDelegate(table_));
    for (const equipment::TemplateField &f : equipment::templateFields()) {
        auto *caption = new QTableWidgetItem(f.caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(f.ord - 1, 0, caption);
        table_->setItem(f.ord - 1, 1, new QTableWidgetItem);
        table_->setItem(f.ord - 1, 2, new QTableWidgetItem);
    }
    table_->horizontalHeader()->setStretchLastSection(true);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(typeBox);
    layout->addWidget(kindBox);
    layout->addWidget(new QLabel(QStringLiteral("选择需要动态输出的信息字段及位置"), this));
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(520, 600);

    connect(choose, &QPushButton::clicked, this, &TAddMbForm::chooseFile);
    connect(word_, &QRadioButton::toggled, this, [this](bool) { applyType(); });
    connect(many_, &QRadioButton::toggled, this, [this](bool) { applyRecordKind(); });
    connect(ok, &QPushButton::clicked, this, &TAddMbForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    applyRecordKind();
}

void TAddMbForm::applyType()
{
    // Another format: the chosen file no longer fits.
    path_->clear();
}

void TAddMbForm::applyRecordKind()
{
    const bool many = many_->isChecked();
    firstRow_->setEnabled(many);
    lastRow_->setEnabled(many);
    for (int r = 0; r < table_->rowCount(); ++r) {
        QTableWidgetItem *row = table_->item(r, 1);
        row->setFlags(many ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
}

void TAddMbForm::chooseFile()
{
    const QString file = FileDialogs::current().openFileName(QStringLiteral("选择模板文件"),
                                                             word_->isChecked() ? wordFilter() : excelFilter());
    if (!file.isEmpty())
        path_->setText(file);
}

equipment::TemplateForm TAddMbForm::form() const
{
    equipment::TemplateForm f;
    f.path = path_->text();
    f.type = word_->isChecked() ? equipment::WordTemplate : equipment::ExcelTemplate;
    f.oneRecord = one_->isChecked();
    f.firstRow = firstRow_->value();
    f.lastRow = lastRow_->value();
    for (int r = 0; r < table_->rowCount() && r < f.rows.size(); ++r) {
        f.rows[r] = table_->item(r, 1)->text();
        f.columns[r] = table_->item(r, 2)->text();
    }
    return f;
}

bool TAddMbForm::prepareEdit(qint64 id)
{
    QString error;
    std::optional<equipment::TemplateForm> f;
    try {
        f = equipment::templateFormFor(dm_.db(), id, dm_.appFolder() + QStringLiteral("模板/修改/"), &error);
    } catch (const DbError &e) {
        error = e.message();
    }
    if (!f) {
        if (!error.isEmpty())
            Prompter::current().inform(error);
        return false;
    }
    id_ = id;
    (f->type == equipment::WordTemplate ? word_ : excel_)->setChecked(true);
    (f->oneRecord ? one_ : many_)->setChecked(true);
    path_->setText(f->path); // after the format, which clears the box
    firstRow_->setValue(f->firstRow);
    lastRow_->setValue(f->lastRow);
    for (int r = 0; r < table_->rowCount() && r < f->rows.size(); ++r) {
        table_->item(r, 1)->setText(f->rows[r]);
        table_->item(r, 2)->setText(f->columns[r]);
    }
    return true;
}

void TAddMbForm::confirm()
{
    const equipment::TemplateForm f = form();
    const equipment::TemplateCheck check = equipment::checkTemplateForm(f);
    if (check != equipment::TemplateCheck::Ok) {
        Prompter::current().inform(equipment::templateCheckMessage(check));
        return;
    }
    QString error;
    try {
        savedId_ = equipment::saveTemplate(dm_.db(), id_, f, &error);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    if (savedId_ == 0) {
        Prompter::current().inform(error);
        return;
    }
    accept();
}

} // namespace qorvel
