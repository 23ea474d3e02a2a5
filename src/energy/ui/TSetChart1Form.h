#pragma once

#include "energy/ChartData.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TSetChart1Form;
}

namespace qorvel {

class Database;

// "能源统计设置": range, department, measure and (time chart only) contents
// and energy type of a chart.
class TSetChart1Form : public QDialog {
    Q_OBJECT
public:
    // kind 1: structure chart (no content panel), 2: time chart.
    TSetChart1Form(const Database &db, int kind, const QStringList &energyNames, QWidget *parent = nullptr);
    ~TSetChart1Form() override;

    energy::PeriodRange range() const;
    qint64 departmentId() const;
    energy::ChartMeasure measure() const;
    energy::TimeChartOptions timeOptions() const;
    void setDepartment(qint64 id, const QString &name);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void confirm();

    std::unique_ptr<Ui::TSetChart1Form> ui_;
    const Database &db_;
};

} // namespace qorvel
