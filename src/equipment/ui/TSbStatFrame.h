#pragma once

#include "equipment/EquipmentStatistics.h"

#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QTableWidget;

namespace qorvel {

class Database;
class TSelZbForm;

// The statistics panel below the equipment grid: a cross table counting the
// equipment of the current list by two dimensions, with totals, and the
// reverse lookup of a cell ("反查"). It counts only while it is switched on
// ("启用二维统计") and after the first choice of dimensions.
class TSbStatFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSbStatFrame(const Database &db, QWidget *parent = nullptr);

    // The list being counted (EquipmentFilter) and how the page describes it
    // ("所有设备", "按使用状态：在用", ...); recounts when switched on.
    void setFilter(const SqlCondition &filter, const QString &description);
    // "启用二维统计": shows or hides the panel; switching on recounts.
    void setActive(bool on);
    bool isActive() const { return active_; }
    // CountStatisticsGrid for the current filter (nothing while switched off
    // or before the first choice).
    void recount();

    const equipment::StatGrid &statGrid() const { return grid_; }
    QTableWidget *table() const { return table_; }
    QLabel *label() const { return label_; }
    TSelZbForm *chooser();
    // The grid as a printed sheet, titled with the dimensions and the list.
    QString sheetTitle() const;
    // The grid as a printed sheet (one without rows before the first choice).
    office::FormGrid printedSheet() const;

    // Run the chooser and the range dialog modally; tests replace them.
    using DialogRunner = std::function<int(QDialog &)>;
    void setChooserRunner(DialogRunner r) { chooserRunner_ = std::move(r); }
    void setRangesRunner(DialogRunner r) { rangesRunner_ = std::move(r); }

signals:
    // The list should show the equipment behind a cell (the current filter
    // and the cell's condition), or go back to the current filter.
    void lookupRequested(const SqlCondition &condition);
    void lookupClosed();

public slots:
    void chooseDimensions(); // "切换统计方式", "切换统计指标"
    void editRanges();       // "统计设置", "指标设置"
    void lookup();           // "反查", "反查对应设备"
    void exportExcel();      // "输出Excel"
    void printPreview();     // "打印预览"
    void exportPdf();        // "输出PDF"

private:
    void fill();

    const Database &db_;
    QLabel *label_ = nullptr;
    QTableWidget *table_ = nullptr;
    TSelZbForm *chooser_ = nullptr;
    equipment::StatGrid grid_;
    SqlCondition filter_;
    QString description_;
    bool active_ = false;
    DialogRunner chooserRunner_;
    DialogRunner rangesRunner_;
};

} // namespace qorvel
