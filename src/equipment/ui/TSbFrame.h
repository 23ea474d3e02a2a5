#pragma once

#include "equipment/EquipmentList.h"
#include "widgets/NavPage.h"

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorvel {

namespace widgets { class DataGrid; }
class TQuerySbForm;
class TSbStatFrame;

// The equipment page ("耗能设备", title "设备管理"): the seven-node tree and
// its filters, the quick search box, the tool bar and the equipment grid with
// its footer, column choice, sorting and merged equal names.
class TSbFrame : public widgets::NavPage {
    Q_OBJECT
public:
    TSbFrame(widgets::ShellContext &ctx, QWidget *parent = nullptr);
    ~TSbFrame() override;

    // Made once and reused; the tree is rebuilt on every activation.
    widgets::NavPagePolicy policy() const override { return {.freshPerActivation = false}; }
    // LoadEquipmentTree: the fixed nodes, departments, the dictionaries
    // "使用状况", "设备类型", "设备标识" (first four) and the energy types;
    // selects "所有设备".
    void buildTree(QTreeWidget *tree) override;
    // ApplyEquipmentTreeFilter.
    void treeNodeClicked(QTreeWidgetItem *item) override;

    // What the record dialog is asked to do, and what it did.
    struct RecordRequest {
        bool isNew = false;
        qint64 id = 0;           // NextEquipmentId for a new record
        qint64 departmentId = 0; // FilterDepartmentId: preset of a new record
    };
    struct RecordOutcome {
        bool accepted = false; // closed by "保存"
        int saved = 0;         // rows saved while it was shown
        qint64 id = 0;         // the record shown last
    };
    // Opens the record dialog "设备详细信息" modally. The arrows of the dialog
    // walk this page's list through neighbourId(); a continued save re-reads
    // the list through showRecord(). Tests replace it.
    using RecordDialog = std::function<RecordOutcome(TSbFrame &page, const RecordRequest &request)>;
    void setRecordDialog(RecordDialog dialog) { recordDialog_ = std::move(dialog); }
    // The id step rows before (negative) or after the row of id, 0 past the ends.
    qint64 neighbourId(qint64 id, int step) const;
    // Reads the list again and makes the row of id current.
    void showRecord(qint64 id);

    // Runs the search dialog modally; tests replace it.
    using SearchRunner = std::function<int(TQuerySbForm &)>;
    void setSearchRunner(SearchRunner runner) { searchRunner_ = std::move(runner); }
    TQuerySbForm *searchForm();

    widgets::DataGrid *grid() const { return grid_; }
    LazyTableModel *model() const { return model_; }
    QLineEdit *searchBox() const { return searchBox_; }
    QTreeWidget *tree() const { return tree_; }
    QLabel *title() const { return title_; }
    QMenu *reportMenu() const { return reportMenu_; }
    // The statistics panel below the grid ("启用二维统计").
    TSbStatFrame *statisticsPanel() const { return stats_; }

public slots:
    void addEquipment();    // "新增"
    void deleteEquipment(); // "删除"
    void viewEquipment();   // "查看", double-click
    void exportExcel();     // "输出当前显示页至Excel"
    void updateNetValues(); // "更新净值"
    void quickSearch();     // the search box's button, Enter in the box
    void showLookup(const SqlCondition &condition); // "反查": the list behind a statistics cell
    void closeLookup();                             // "关闭反查"

private:
    // Lists the equipment of a new EquipmentFilter; description names it in
    // the statistics sheet's title.
    void applyFilter(const SqlCondition &filter, const QString &description);
    // Lists the equipment of condition with its footer; false (told) on a
    // database error, the list then as it was left.
    bool relist(const SqlCondition &condition);
    // Titles the page and makes the first row (none without rows) current.
    void showFirstRow(const QString &title);
    void setupStatistics();
    void refreshFooter();
    void sortBy(int gridColumn);
    void followColumnItems();
    void runCommand(const QString &actionName, const QString &caption);

    widgets::DataGrid *grid_ = nullptr;
    LazyTableModel *model_ = nullptr;
    QString sortField_; // empty: the order of ids
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QTreeWidget *tree_ = nullptr;
    QLabel *title_ = nullptr;
    QLineEdit *searchBox_ = nullptr;
    QMenu *reportMenu_ = nullptr;
    TQuerySbForm *searchForm_ = nullptr;
    TSbStatFrame *stats_ = nullptr;
    RecordDialog recordDialog_;
    SearchRunner searchRunner_;
};

} // namespace qorvel
