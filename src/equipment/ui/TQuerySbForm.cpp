#include "equipment/ui/TQuerySbForm.h"

#include "admin/Dictionaries.h"
#include "app/Seams.h"
#include "data/Database.h"
#include "widgets/DepartmentField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using qorvel::widgets::DepartmentField;

using qorvel::admin::LoadDictionaryList;

namespace qorvel {

namespace {

const QString kNoMark = QStringLiteral("请选择");

QComboBox *compareBox(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QString(), QStringLiteral("大于"), QStringLiteral("等于"), QStringLiteral("小于")});
    return c;
}

QLineEdit *amountBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    auto *v = new QDoubleValidator(e);
    v->setLocale(QLocale::c());
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    return e;
}

equipment::AmountCompare compareOf(const QComboBox *op, const QLineEdit *amount)
{
    if (amount->text().trimmed().isEmpty())
        return equipment::AmountCompare::None;
    switch (op->currentIndex()) {
    case 1:
        return equipment::AmountCompare::Greater;
    case 2:
        return equipment::AmountCompare::Equal;
    case 3:
        return equipment::AmountCompare::Less;
    default:
        return equipment::AmountCompare::None;
    }
}

} // namespace

TQuerySbForm::TQuerySbForm(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TQuerySbForm"));
    setWindowTitle(QStringLiteral("查找设备"));
    auto *grid = new QGridLayout;
    int row = 0;
    auto label = [&](const QString &text) { grid->addWidget(new QLabel(text, this), row, 0); };

    label(QStringLiteral("设备名称："));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("editName"));
    grid->addWidget(name_, row++, 1, 1, 3);

    label(QStringLiteral("设备编号："));
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("editNumber"));
    grid->addWidget(number_, row++, 1, 1, 3);

    label(QStringLiteral("所在部门："));
    dept_ = new DepartmentField(this);
    dept_->setObjectName(QStringLiteral("editDept"));
    dept_->setDatabase(db_);
    connect(dept_, &DepartmentField::departmentChosen, this, [this](qint64 id, const QString &text) {
        setDepartment(id, equipment::departmentCode(db_, id), text);
    });
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("buttonDeptClear"));
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(QStringLiteral("不按部门查找"));
    connect(clear, &QToolButton::clicked, this, [this] { setDepartment(0, QString(), QString()); });
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(dept_, 1);
    deptRow->addWidget(clear);
    grid->addLayout(deptRow, row++, 1, 1, 3);

    label(QStringLiteral("设备类别："));
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("comboCategory"));
    grid->addWidget(category_, row++, 1, 1, 3);

    label(QStringLiteral("设备标识："));
    marks_ = new QToolButton(this);
    marks_->setObjectName(QStringLiteral("buttonMarks"));
    marks_->setPopupMode(QToolButton::InstantPopup);
    marks_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    marks_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    markMenu_ = new QMenu(marks_);
    markMenu_->setObjectName(QStringLiteral("menuMarks"));
    marks_->setMenu(markMenu_);
    grid->addWidget(marks_, row++, 1, 1, 3);

    label(QStringLiteral("资产原值："));
    costOp_ = compareBox(this, "comboCostOp");
    cost_ = amountBox(this, "editCost");
    grid->addWidget(costOp_, row, 1);
    grid->addWidget(cost_, row++, 2, 1, 2);

    label(QStringLiteral("资产净值："));
    netOp_ = compareBox(this, "comboNetOp");
    net_ = amountBox(this, "editNet");
    grid->addWidget(netOp_, row, 1);
    grid->addWidget(net_, row++, 2, 1, 2);

    label(QStringLiteral("购置时间："));
    const QDate today = Clock::current().today();
    useFrom_ = new QCheckBox(this);
    useFrom_->setObjectName(QStringLiteral("checkFrom"));
    from_ = new QDateEdit(today.addYears(-1), this);
    from_->setObjectName(QStringLiteral("dateFrom"));
    useTo_ = new QCheckBox(this);
    useTo_->setObjectName(QStringLiteral("checkTo"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("dateTo"));
    for (QDateEdit *d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
    }
    connect(useFrom_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(useTo_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    auto *dates = new QHBoxLayout;
    dates->addWidget(useFrom_);
    dates->addWidget(from_, 1);
    dates->addWidget(new QLabel(QStringLiteral("~"), this));
    dates->addWidget(useTo_);
    dates->addWidget(to_, 1);
    grid->addLayout(dates, row++, 1, 1, 3);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    reloadLists();
}

void TQuerySbForm::reloadLists()
{
    const QString chosen = category_->currentText();
    QList<bool> ticked;
    for (QAction *a : markMenu_->actions())
        ticked << a->isChecked();
    QStringList categories, markCaptions;
    try {
        categories = LoadDictionaryList(db_, QStringLiteral("设备类型"));
        markCaptions = LoadDictionaryList(db_, QStringLiteral("设备标识")).mid(0, 4);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    category_->clear();
    category_->addItem(QString());
    category_->addItems(categories);
    category_->setCurrentIndex(std::max(0, category_->findText(chosen)));
    markMenu_->clear();
    for (int i = 0; i < markCaptions.size(); ++i) {
        QAction *a = markMenu_->addAction(markCaptions.at(i));
        a->setObjectName(QStringLiteral("actMark%1").arg(i + 1));
        a->setCheckable(true);
        a->setChecked(i < ticked.size() && ticked.at(i));
        connect(a, &QAction::toggled, this, &TQuerySbForm::updateMarkText);
    }
    updateMarkText();
}

void TQuerySbForm::updateMarkText()
{
    QStringList on;
    for (QAction *a : markMenu_->actions())
        if (a->isChecked())
            on << a->text();
    marks_->setText(on.isEmpty() ? kNoMark : on.join(QStringLiteral("，")));
}

void TQuerySbForm::setDepartment(qint64 id, const QString &code, const QString &name)
{
    deptId_ = id;
    deptCode_ = id ? code : QString();
    dept_->setDepartment(id, id ? name : QString());
}

equipment::EquipmentSearch TQuerySbForm::search() const
{
    equipment::EquipmentSearch s;
    s.name = name_->text();
    s.number = number_->text();
    s.category = category_->currentText();
    const QList<QAction *> marks = markMenu_->actions();
    for (int i = 0; i < marks.size(); ++i)
        if (marks.at(i)->isChecked())
            s.marks |= 1 << i;
    s.departmentId = deptId_;
    s.departmentCode = deptCode_;
    s.costCompare = compareOf(costOp_, cost_);
    s.cost = cost_->text().trimmed().toDouble();
    s.netCompare = compareOf(netOp_, net_);
    s.net = net_->text().trimmed().toDouble();
    if (useFrom_->isChecked())
        s.boughtFrom = from_->date();
    if (useTo_->isChecked())
        s.boughtTo = to_->date();
    return s;
}

} // namespace qorvel
