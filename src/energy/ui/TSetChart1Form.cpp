#include "energy/ui/TSetChart1Form.h"

#include "app/Seams.h"
#include "energy/ui/PeriodRangeBox.h"
#include "ui_TSetChart1Form.h"

#include <QShowEvent>

namespace qorvel {

TSetChart1Form::TSetChart1Form(const Database &db, int kind, const QStringList &energyNames, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TSetChart1Form>()), db_(db)
{
    ui_->setupUi(this);
    ui_->cbEnergy->addItem(QStringLiteral("所有能源"));
    for (const QString &n : energyNames)
        if (ui_->cbEnergy->findText(n, Qt::MatchExactly) < 0)
            ui_->cbEnergy->addItem(n);
    const bool timeChart = kind == 2;
    ui_->gbContent->setVisible(timeChart);
    // 324 and 257 pixels high, or what the layout needs at least.
    resize(width(), std::max(timeChart ? 324 : 257, minimumSizeHint().height()));
    ui_->edDepartment->setDatabase(db);
    connect(ui_->btnOk, &QPushButton::clicked, this, &TSetChart1Form::confirm);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSetChart1Form::~TSetChart1Form() = default;

qint64 TSetChart1Form::departmentId() const
{
    return ui_->edDepartment->departmentId();
}

energy::PeriodRange TSetChart1Form::range() const
{
    return ui_->periodBox->range();
}

energy::ChartMeasure TSetChart1Form::measure() const
{
    if (ui_->rbCost->isChecked())
        return energy::ChartMeasure::Cost;
    if (ui_->rbPerUnit->isChecked())
        return energy::ChartMeasure::PerUnitOfProduct;
    return energy::ChartMeasure::StandardCoal;
}

energy::TimeChartOptions TSetChart1Form::timeOptions() const
{
    energy::TimeChartOptions o;
    o.measure = measure();
    o.current = ui_->cbCurrent->isChecked();
    o.lastYear = ui_->cbLastYear->isChecked();
    o.plan = ui_->cbPlan->isChecked();
    o.energy = ui_->cbEnergy->currentIndex() > 0 ? ui_->cbEnergy->currentText() : QString();
    return o;
}

void TSetChart1Form::setDepartment(qint64 id, const QString &name)
{
    ui_->edDepartment->setDepartment(id, name);
}

void TSetChart1Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        ui_->periodBox->loadDefaults(db_);
}

void TSetChart1Form::confirm()
{
    if (departmentId() == 0) {
        Prompter::current().inform(QStringLiteral("请选择单位或部门！"));
        return;
    }
    accept();
}

} // namespace qorvel
