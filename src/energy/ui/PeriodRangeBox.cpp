#include "energy/ui/PeriodRangeBox.h"

#include "data/Database.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qorvel {

using energy::PeriodMode;
using energy::PeriodRange;

namespace {

QSpinBox *spinner(QWidget *parent, const char *name, int low, int high)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

QWidget *row(QWidget *parent, const char *name, std::initializer_list<QWidget *> items)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *i : items) {
        i->setParent(w);
        l->addWidget(i);
    }
    l->addStretch();
    return w;
}

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

} // namespace

PeriodRangeBox::PeriodRangeBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *radios = new QHBoxLayout;
    rbYear_ = new QRadioButton(QStringLiteral("年度"), this);
    rbQuarter_ = new QRadioButton(QStringLiteral("季度"), this);
    rbMonth_ = new QRadioButton(QStringLiteral("月度"), this);
    rbCustom_ = new QRadioButton(QStringLiteral("自定义"), this);
    rbYear_->setObjectName(QStringLiteral("rbYear"));
    rbQuarter_->setObjectName(QStringLiteral("rbQuarter"));
    rbMonth_->setObjectName(QStringLiteral("rbMonth"));
    rbCustom_->setObjectName(QStringLiteral("rbCustom"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {rbYear_, rbQuarter_, rbMonth_, rbCustom_}) {
        group->addButton(b);
        radios->addWidget(b);
    }
    radios->addStretch();
    layout->addLayout(radios);

    seYear_ = spinner(this, "seYear", 1900, 2100);
    seMonth_ = spinner(this, "seMonth", 1, 12);
    seQuarter_ = spinner(this, "seQuarter", 1, 4);
    seFromYear_ = spinner(this, "seFromYear", 1900, 2100);
    seFromMonth_ = spinner(this, "seFromMonth", 1, 12);
    seToYear_ = spinner(this, "seToYear", 1900, 2100);
    seToMonth_ = spinner(this, "seToMonth", 1, 12);
    yearRow_ = row(this, "yearRow", {label(QStringLiteral("年度")), seYear_});
    quarterRow_ = row(this, "quarterRow", {label(QStringLiteral("季度")), seQuarter_});
    monthRow_ = row(this, "monthRow", {label(QStringLiteral("月份")), seMonth_});
    customRow_ = row(this, "customRow",
                     {label(QStringLiteral("从")), seFromYear_, label(QStringLiteral("年")), seFromMonth_,
                      label(QStringLiteral("月")), label(QStringLiteral("到")), seToYear_, label(QStringLiteral("年")),
                      seToMonth_, label(QStringLiteral("月"))});
    auto *spinners = new QHBoxLayout;
    for (QWidget *w : {yearRow_, quarterRow_, monthRow_, customRow_})
        spinners->addWidget(w);
    spinners->addStretch();
    layout->addLayout(spinners);

    rbYear_->setChecked(true);
    connect(rbQuarter_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            seQuarter_->setValue(1);
    });
    for (QRadioButton *b : {rbYear_, rbQuarter_, rbMonth_, rbCustom_})
        connect(b, &QRadioButton::toggled, this, &PeriodRangeBox::updateVisibility);
    updateVisibility();
}

void PeriodRangeBox::setDefaults(int maxYear, int maxMonth)
{
    for (QSpinBox *s : {seYear_, seFromYear_, seToYear_})
        s->setValue(maxYear);
    for (QSpinBox *s : {seMonth_, seFromMonth_, seToMonth_})
        s->setValue(maxMonth);
    seQuarter_->setValue((maxMonth + 2) / 3);
    QSignalBlocker block(rbQuarter_);
    rbYear_->setChecked(true);
    updateVisibility();
}

void PeriodRangeBox::loadDefaults(const Database &db)
{
    // An empty ledger has no largest period: the spinners show their lowest values.
    const energy::RangeDefaults d = energy::rangeDefaults(db);
    setDefaults(d.year, d.month);
}

PeriodMode PeriodRangeBox::mode() const
{
    if (rbQuarter_->isChecked())
        return PeriodMode::Quarter;
    if (rbMonth_->isChecked())
        return PeriodMode::Month;
    if (rbCustom_->isChecked())
        return PeriodMode::Custom;
    return PeriodMode::Year;
}

PeriodRange PeriodRangeBox::range() const
{
    switch (mode()) {
    case PeriodMode::Month: return PeriodRange::month(seYear_->value(), seMonth_->value());
    case PeriodMode::Quarter: return PeriodRange::quarter(seYear_->value(), seQuarter_->value());
    case PeriodMode::Custom:
        return PeriodRange::custom(seFromYear_->value(), seFromMonth_->value(), seToYear_->value(),
                                   seToMonth_->value());
    case PeriodMode::Year: break;
    }
    return PeriodRange::year(seYear_->value());
}

void PeriodRangeBox::updateVisibility()
{
    const PeriodMode m = mode();
    yearRow_->setVisible(m != PeriodMode::Custom);
    quarterRow_->setVisible(m == PeriodMode::Quarter);
    monthRow_->setVisible(m == PeriodMode::Month);
    customRow_->setVisible(m == PeriodMode::Custom);
}

} // namespace qorvel
