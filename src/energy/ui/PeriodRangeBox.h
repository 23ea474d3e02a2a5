#pragma once

#include "energy/Period.h"

#include <QWidget>

class QRadioButton;
class QSpinBox;
class QLabel;

namespace qorvel {

class Database;

// The "统计时间：" part shared by the range dialog and the chart settings:
// the four modes "年度", "季度", "月度", "自定义", each showing only its own
// spinners.
class PeriodRangeBox : public QWidget {
    Q_OBJECT
public:
    explicit PeriodRangeBox(QWidget *parent = nullptr);

    // Every year spinner <- maxYear, every month spinner <- maxMonth, the
    // quarter <- (maxMonth + 2) div 3; "年度" is selected.
    void setDefaults(int maxYear, int maxMonth);
    // Reads the largest year and the largest month of the registrations.
    void loadDefaults(const Database &db);

    energy::PeriodMode mode() const;
    energy::PeriodRange range() const;

private:
    void updateVisibility();

    QRadioButton *rbYear_, *rbQuarter_, *rbMonth_, *rbCustom_;
    QSpinBox *seYear_, *seMonth_, *seQuarter_, *seFromYear_, *seFromMonth_, *seToYear_, *seToMonth_;
    QWidget *yearRow_, *monthRow_, *quarterRow_, *customRow_;
};

} // namespace qorvel
