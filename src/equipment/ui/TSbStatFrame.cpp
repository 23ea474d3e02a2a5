#include "equipment/ui/TSbStatFrame.h"

#include "app/Seams.h"
#include "data/Database.h"
#include "office/FormSheet.h"
#include "equipment/ui/TSelZbForm.h"
#include "equipment/ui/TStZbSetForm.h"
#include "widgets/ButtonRow.h"
#include "widgets/PrintedSheetActions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using qorvel::widgets::addButton;
using qorvel::widgets::exportSheetPdf;
using qorvel::widgets::exportSheetXlsx;
using qorvel::widgets::previewSheet;

namespace qorvel {

namespace {

const QString kNoGrid = QStringLiteral("请先选择统计方式！");

} // namespace

TSbStatFrame::TSbStatFrame(const Database &db, QWidget *parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("TSbStatFrame"));
    auto *bar = new QHBoxLayout;
    addButton(bar, QStringLiteral("buttonChoose"), QStringLiteral("切换统计方式"), [this] { chooseDimensions(); });
    addButton(bar, QStringLiteral("buttonRanges"), QStringLiteral("统计设置"), [this] { editRanges(); });
    addButton(bar, QStringLiteral("buttonLookup"), QStringLiteral("反查"), [this] { lookup(); });
    addButton(bar, QStringLiteral("buttonCloseLookup"), QStringLiteral("关闭反查"), [this] { emit lookupClosed(); });
    label_ = new QLabel(QStringLiteral("当前统计方式："), this);
    label_->setObjectName(QStringLiteral("labelDimensions"));
    bar->addWidget(label_);
    bar->addStretch();
    addButton(bar, QStringLiteral("buttonStatExcel"), QStringLiteral("输出Excel"), [this] { exportExcel(); });
    addButton(bar, QStringLiteral("buttonStatPreview"), QStringLiteral("打印预览"), [this] { printPreview(); });
    addButton(bar, QStringLiteral("buttonStatPdf"), QStringLiteral("输出PDF"), [this] { exportPdf(); });

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("gridStatistics"));
    // Captions live in row 0 and column 0 of the grid itself.
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultSectionSize(80);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    auto *lookupAction = new QAction(QStringLiteral("反查对应设备"), table_);
    lookupAction->setObjectName(QStringLiteral("actLookup"));
    connect(lookupAction, &QAction::triggered, this, &TSbStatFrame::lookup);
    table_->addAction(lookupAction);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);

    chooserRunner_ = [](QDialog &d) { return d.exec(); };
    rangesRunner_ = [](QDialog &d) { return d.exec(); };
    QWidget::setVisible(false);
}

TSelZbForm *TSbStatFrame::chooser()
{
    // One chooser for the page's life: it keeps the last choice.
    if (!chooser_)
        chooser_ = new TSelZbForm(this);
    return chooser_;
}

void TSbStatFrame::chooseDimensions()
{
    TSelZbForm *form = chooser();
    const int oldMain = form->mainDimension(), oldSecondary = form->secondaryDimension();
    if (chooserRunner_(*form) != QDialog::Accepted) {
        // Cancel keeps the choice made before.
        form->setDimensions(oldMain, oldSecondary);
        return;
    }
    const int main = form->mainDimension(), secondary = form->secondaryDimension();
    if (main < 0 || secondary < 0)
        return;
    try {
        grid_ = equipment::buildStatGrid(db_, main, secondary, Clock::current().today());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    const QStringList &names = equipment::statDimensionNames();
    label_->setText(QStringLiteral("当前统计方式： ") + names.at(secondary) + QStringLiteral(" <--> ") + names.at(main));
    fill();
    recount();
}

void TSbStatFrame::editRanges()
{
    // The new ranges apply from the next choice of dimensions.
    TStZbSetForm form(db_, this);
    rangesRunner_(form);
}

void TSbStatFrame::setFilter(const SqlCondition &filter, const QString &description)
{
    filter_ = filter;
    description_ = description;
    recount();
}

void TSbStatFrame::setActive(bool on)
{
    active_ = on;
    setVisible(on);
    recount();
}

void TSbStatFrame::recount()
{
    if (!active_ || grid_.isEmpty())
        return;
    try {
        equipment::countStatGrid(db_, grid_, filter_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    fill();
}

void TSbStatFrame::fill()
{
    const QList<QStringList> text = equipment::statGridText(grid_);
    const int row = table_->currentRow(), column = table_->currentColumn();
    table_->clear();
    table_->setRowCount(int(text.size()));
    table_->setColumnCount(text.isEmpty() ? 0 : int(text.first().size()));
    for (int r = 0; r < text.size(); ++r)
        for (int c = 0; c < text.at(r).size(); ++c) {
            auto *item = new QTableWidgetItem(text.at(r).at(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (r > 0 && c > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            table_->setItem(r, c, item);
        }
    // A recount keeps the cell the user was on.
    if (row >= 0 && row < table_->rowCount() && column >= 0 && column < table_->columnCount())
        table_->setCurrentCell(row, column);
}

void TSbStatFrame::lookup()
{
    const int r = table_->currentRow(), c = table_->currentColumn();
    if (grid_.isEmpty() || r <= 0 || c <= 0 || r > grid_.rowCount() || c > grid_.columnCount())
        return;
    emit lookupRequested(filter_ && equipment::cellCondition(grid_, r, c));
}

QString TSbStatFrame::sheetTitle() const
{
    if (grid_.isEmpty())
        return QString();
    const QStringList &names = equipment::statDimensionNames();
    QString title = QStringLiteral("设备统计：") + names.at(grid_.secondaryDimension) + QStringLiteral(" × ") +
                    names.at(grid_.mainDimension);
    if (!description_.isEmpty())
        title += QStringLiteral("（") + description_ + QStringLiteral("）");
    return title;
}

office::FormGrid TSbStatFrame::printedSheet() const
{
    // Without a grid the sheet has no rows: the output commands refuse it.
    return grid_.isEmpty() ? office::FormGrid{} : equipment::statGridForm(grid_, sheetTitle());
}

void TSbStatFrame::exportExcel() { exportSheetXlsx(printedSheet(), kNoGrid); }

void TSbStatFrame::printPreview() { previewSheet(printedSheet(), kNoGrid, this); }

void TSbStatFrame::exportPdf() { exportSheetPdf(printedSheet(), kNoGrid); }

} // namespace qorvel
