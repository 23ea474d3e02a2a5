#pragma once

#include "energy/Period.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace qorvel {

class DataModule;
namespace widgets {
class FormGridView;
class TMesBarForm;
} // namespace widgets

// The page frame of the two statistics tables: header "能耗统计", the
// toolbar and the drawn table.
class TNhfxFrame : public QWidget {
    Q_OBJECT
public:
    enum Kind { None = -1, DepartmentTable = 1, SummaryTable = 2 };

    TNhfxFrame(DataModule &dm, QWidget *parent = nullptr);

    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    qint64 departmentId() const { return departmentId_; }
    widgets::FormGridView *grid() const { return grid_; }
    // The wait box shown while the summary table is drawn (none when null).
    void setWaitBox(widgets::TMesBarForm *box) { waitBox_ = box; }

    // "选择统计范围": asks for range (and department) and draws the table.
    void chooseRange();
    // Draws a table directly (what the dialog's OK leads to).
    void drawDepartmentTable(const energy::PeriodRange &range, qint64 departmentId);
    void drawSummaryTable(const energy::PeriodRange &range);

    // "输出Excel", "打印预览", "输出PDF".
    void exportExcel();
    void printPreview();
    void exportPdf();

private:
    DataModule &dm_;
    int kind_ = None;
    qint64 departmentId_ = 0;
    widgets::TMesBarForm *waitBox_ = nullptr;
    widgets::FormGridView *grid_;
    QLabel *caption_;
};

} // namespace qorvel
