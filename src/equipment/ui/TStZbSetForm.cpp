#include "equipment/ui/TStZbSetForm.h"

#include "app/Seams.h"
#include "data/Database.h"
#include "widgets/ButtonRow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using qorvel::widgets::addButton;

namespace qorvel {

namespace {

// The four tabs in their order: numeric ranges on the even ones, periods on
// the odd ones.
struct RangeTab {
    const char *group;  // GName in tb_TJCS
    const char *prefix; // of the editors' object names
    QString caption;
    QString note;
};

const RangeTab &rangeTab(int tab)
{
    static const RangeTab tabs[4] = {
        {"ZCJZ", "zcjz", QStringLiteral("资产原值/净值"),
         QStringLiteral("对资产原值（或净值）进行统计时，每组统计范围的条件（单位：元）。")},
        {"GZSJ", "gzsj", QStringLiteral("购置时间"), QStringLiteral("对资产购置时间进行统计时，每组统计范围的条件。")},
        {"SBGL", "sbgl", QStringLiteral("功率"),
         QStringLiteral("对设备功率进行统计时，每组统计范围的条件（功率单位Kw）。")},
        {"WXSJ", "wxsj", QStringLiteral("维修时间"),
         QStringLiteral("对设备维修时间段进行统计时，表示在一定时间范围中进行了维修的设备。")},
    };
    return tabs[tab];
}

QString groupOf(int tab) { return QString::fromLatin1(rangeTab(tab).group); }

QDate storedDate(const QString &text)
{
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

} // namespace

TStZbSetForm::TStZbSetForm(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TStZbSetForm"));
    setWindowTitle(QStringLiteral("统计指标设置"));
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    QList<equipment::NumericRange> numeric[2];
    QList<equipment::PeriodRange> period[2];
    try {
        for (int tab = 0; tab < 4; ++tab) {
            if (tab % 2 == 0)
                numeric[tab / 2] = equipment::loadNumericRanges(db, groupOf(tab));
            else
                period[tab / 2] = equipment::loadPeriodRanges(db, groupOf(tab));
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    for (int tab = 0; tab < 4; ++tab) {
        const RangeTab &t = rangeTab(tab);
        tabs->addTab(tab % 2 == 0 ? numericTab(t.note, numeric_[tab / 2], numeric[tab / 2], t.prefix)
                                  : periodTab(t.note, period_[tab / 2], period[tab / 2], t.prefix),
                     t.caption);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, QStringLiteral("buttonOk"), QStringLiteral("确定"), [this] { accept(); });
    addButton(buttons, QStringLiteral("buttonCancel"), QStringLiteral("取消"), [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
}

QWidget *TStZbSetForm::numericTab(const QString &note, QList<NumericRow> &rows,
                                  const QList<equipment::NumericRange> &stored, const char *prefix)
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto *text = new QLabel(note, page);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 6);
    QStringList ops{QString()};
    ops << equipment::rangeOperators();
    for (int i = 0; i < 8; ++i) {
        NumericRow r;
        r.op1 = new QComboBox(page);
        r.op2 = new QComboBox(page);
        r.value1 = new QLineEdit(page);
        r.value2 = new QLineEdit(page);
        r.op1->addItems(ops);
        r.op2->addItems(ops);
        r.op1->setObjectName(QStringLiteral("%1Op1_%2").arg(QLatin1String(prefix)).arg(i + 1));
        r.op2->setObjectName(QStringLiteral("%1Op2_%2").arg(QLatin1String(prefix)).arg(i + 1));
        r.value1->setObjectName(QStringLiteral("%1Value1_%2").arg(QLatin1String(prefix)).arg(i + 1));
        r.value2->setObjectName(QStringLiteral("%1Value2_%2").arg(QLatin1String(prefix)).arg(i + 1));
        if (i < stored.size()) {
            r.op1->setCurrentIndex(std::max(0, int(ops.indexOf(stored.at(i).op1.trimmed()))));
            r.op2->setCurrentIndex(std::max(0, int(ops.indexOf(stored.at(i).op2.trimmed()))));
            r.value1->setText(stored.at(i).value1.trimmed());
            r.value2->setText(stored.at(i).value2.trimmed());
        }
        grid->addWidget(new QLabel(QStringLiteral("条件%1：").arg(i + 1), page), i + 1, 0);
        grid->addWidget(r.op1, i + 1, 1);
        grid->addWidget(r.value1, i + 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("并且"), page), i + 1, 3);
        grid->addWidget(r.op2, i + 1, 4);
        grid->addWidget(r.value2, i + 1, 5);
        rows << r;
    }
    return page;
}

QWidget *TStZbSetForm::periodTab(const QString &note, QList<PeriodRow> &rows,
                                 const QList<equipment::PeriodRange> &stored, const char *prefix)
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto *text = new QLabel(note, page);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 5);
    const QDate today = Clock::current().today();
    for (int i = 0; i < 8; ++i) {
        PeriodRow r;
        r.kind = new QComboBox(page);
        r.kind->addItem(QString());
        r.kind->addItems(equipment::periodKindEntries());
        r.from = new QDateEdit(today, page);
        r.to = new QDateEdit(today, page);
        r.kind->setObjectName(QStringLiteral("%1Kind_%2").arg(QLatin1String(prefix)).arg(i + 1));
        r.from->setObjectName(QStringLiteral("%1From_%2").arg(QLatin1String(prefix)).arg(i + 1));
        r.to->setObjectName(QStringLiteral("%1To_%2").arg(QLatin1String(prefix)).arg(i + 1));
        for (QDateEdit *d : {r.from, r.to}) {
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            d->setEnabled(false);
        }
        if (i < stored.size()) {
            const equipment::PeriodRange &p = stored.at(i);
            r.kind->setCurrentIndex(p.kind >= 0 && p.kind < 14 ? p.kind + 1 : 0);
            if (storedDate(p.from).isValid())
                r.from->setDate(storedDate(p.from));
            if (storedDate(p.to).isValid())
                r.to->setDate(storedDate(p.to));
        }
        enableDates(r);
        connect(r.kind, &QComboBox::currentIndexChanged, this, [r] { enableDates(r); });
        grid->addWidget(new QLabel(QStringLiteral("条件%1：").arg(i + 1), page), i + 1, 0);
        grid->addWidget(r.kind, i + 1, 1);
        grid->addWidget(r.from, i + 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("->"), page), i + 1, 3);
        grid->addWidget(r.to, i + 1, 4);
        rows << r;
    }
    return page;
}

void TStZbSetForm::enableDates(const PeriodRow &row)
{
    const int kind = row.kind->currentIndex() - 1;
    row.from->setEnabled(kind == 1 || kind == 2);
    row.to->setEnabled(kind == 0 || kind == 2);
}

QList<equipment::NumericRange> TStZbSetForm::numericRows(int tab) const
{
    QList<equipment::NumericRange> out;
    for (const NumericRow &r : numeric_[tab == 2 ? 1 : 0])
        out << equipment::NumericRange{r.op1->currentText(), r.value1->text(), r.op2->currentText(), r.value2->text()};
    return out;
}

QList<equipment::PeriodRange> TStZbSetForm::periodRows(int tab) const
{
    QList<equipment::PeriodRange> out;
    for (const PeriodRow &r : period_[tab == 3 ? 1 : 0]) {
        equipment::PeriodRange p;
        p.kind = r.kind->currentIndex() - 1;
        // Only the dates the kind uses are stored.
        if (r.from->isEnabled())
            p.from = r.from->date().toString(Qt::ISODate);
        if (r.to->isEnabled())
            p.to = r.to->date().toString(Qt::ISODate);
        out << p;
    }
    return out;
}

void TStZbSetForm::accept()
{
    for (int tab = 0; tab < 4; ++tab) {
        const QString problem = tab % 2 == 0 ? equipment::checkNumericRanges(numericRows(tab))
                                             : equipment::checkPeriodRanges(periodRows(tab));
        if (!problem.isEmpty()) {
            Prompter::current().inform(QStringLiteral("“%1”页 %2").arg(rangeTab(tab).caption, problem));
            return;
        }
    }
    try {
        equipment::StatRangeGroups groups;
        for (int tab = 0; tab < 4; ++tab) {
            if (tab % 2 == 0)
                groups.numeric.append({groupOf(tab), numericRows(tab)});
            else
                groups.periods.append({groupOf(tab), periodRows(tab)});
        }
        equipment::saveStatRangeGroups(db_, groups);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    QDialog::accept();
}

} // namespace qorvel
