/*
 * Builds the equipment list page: a title, a quick-search box and a button row sit above a grid
 * backed by LazyTableModel, and a statistics panel sits below the grid behind a splitter. The side
 * tree from buildTree and the search box each produce an SqlCondition. applyFilter sets that
 * condition on the model, stores it in ctx_.equipmentFilter, refreshes the footer sums and passes
 * it to the statistics panel; lookups from the panel relist without changing the stored filter.
 * Records are opened through recordDialog_, which runs a TSbForm, and showRecord then re-reads the
 * list, sums and counts and reselects the returned id. ctx_.currentEquipmentId follows the grid's
 * current row, and several menus and check items are taken from the main window by object name and
 * skipped when it lacks them.
 */
#include "equipment/ui/TSbFrame.h"

#include "admin/Dictionaries.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "equipment/EquipmentPickLists.h"
#include "equipment/NetValues.h"
#include "equipment/ui/CustomFieldLabels.h"
#include "equipment/ui/NetValueCommand.h"
#include "equipment/ui/TQuerySbForm.h"
#include "equipment/ui/TSbForm.h"
#include "equipment/ui/TSbSelForm.h"
#include "equipment/ui/TSbStatFrame.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"
#include "widgets/ShellHooks.h"
#include "widgets/DepartmentTree.h"
#include "widgets/WaitBox.h"
#include "widgets/ListActions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::LoadDepartmentNodes;
using qorvel::widgets::MenuCommand;
using qorvel::widgets::NavGroup;
using qorvel::widgets::NavPage;
using qorvel::widgets::NavPageRegistrar;
using qorvel::widgets::ShellContext;
using qorvel::widgets::ShellStep;
using qorvel::widgets::ShellStepRegistrar;
using qorvel::widgets::TMyTreeNodeData;
using qorvel::widgets::menuCommand;
using qorvel::widgets::nodeData;
using qorvel::widgets::deleteCurrentListRow;
using qorvel::widgets::ShellEvents;
using qorvel::widgets::addButton;

using qorvel::admin::LoadDictionaryList;

namespace qorvel {

namespace {

const QString kConfirmDelete = QStringLiteral("确认删除选择设备及所有相关信息？");
const QString kPageTitle = QStringLiteral("设备管理");
const QString kLookupTitle = QStringLiteral("反查结果");
const QString kPlaceholder = QStringLiteral("输入名称、编码或型号查询...");

// Equal names of neighbouring rows read as one cell: only the first row of a
// run shows the name.
class MergedNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Blanks the text only when it equals the same column's text in the row directly above, so
    // sorting decides which names merge. For example, rows "泵", "泵", "阀" show "泵", an empty cell,
    // "阀". Row 0 and empty cells are never compared.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() > 0 && !option->text.isEmpty() &&
            index.sibling(index.row() - 1, index.column()).data(Qt::DisplayRole).toString() == option->text)
            option->text.clear();
    }
};

// Drops and deletes a top-level node's children and adds one child per caption, in the captions'
// order. A null parent is ignored, which happens when the tree has fewer top-level items than the
// index asked for.
void replaceChildren(QTreeWidgetItem *parent, const QStringList &captions)
{
    if (!parent)
        return;
    qDeleteAll(parent->takeChildren());
    for (const QString &c : captions)
        new QTreeWidgetItem(parent, {c});
}

} // namespace

TSbFrame::TSbFrame(ShellContext &ctx, QWidget *parent) : NavPage(ctx, parent)
{
    setObjectName(QStringLiteral("TSbFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The top bar holds, in order, the title, the search box, the search button, a stretch and
    // then the action buttons, so the action buttons stay at the right edge.
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    title_ = new QLabel(kPageTitle, this);
    title_->setObjectName(QStringLiteral("labelTitle"));
    title_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    bar->addWidget(title_);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("editSearch"));
    searchBox_->setPlaceholderText(kPlaceholder);
    searchBox_->setToolTip(QStringLiteral("按设备名称、编码、型号或名称的拼音首字母（如“ZG”找到“中国…”）查询，字母不分大小写；"
                                          "清空后查询列出全部设备"));
    QPalette pal = searchBox_->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(124, 124, 124));
    searchBox_->setPalette(pal);
    searchBox_->setMinimumWidth(220);
    bar->addWidget(searchBox_);
    addButton(bar, QStringLiteral("buttonSearch"), QStringLiteral("查询"), [this] { quickSearch(); });
    connect(searchBox_, &QLineEdit::returnPressed, this, &TSbFrame::quickSearch);
    // An import from the main menu adds rows: read the list again.
    connect(ctx_.events.get(), &ShellEvents::equipmentChanged, this, [this] {
        // The handler ignores the event until the model has been opened. Otherwise it re-reads the
        // list, sums and counts and tries to keep the row that was current before.
        if (model_->isOpen())
            showRecord(model_->idAt(grid_->currentRow()));
    });
    bar->addStretch();

    addButton(bar, QStringLiteral("buttonAdd"), QStringLiteral("新增"), [this] { addEquipment(); });
    addButton(bar, QStringLiteral("buttonDelete"), QStringLiteral("删除"), [this] { deleteEquipment(); });
    addButton(bar, QStringLiteral("buttonView"), QStringLiteral("查看"), [this] { viewEquipment(); });

    // The buttons with a menu only open it.
    QPushButton *report = addButton(bar, QStringLiteral("buttonReport"), QStringLiteral("报表"), [] {});
    reportMenu_ = new QMenu(report);
    reportMenu_->setObjectName(QStringLiteral("menuSbReport"));
    QAction *exportAction = reportMenu_->addAction(QStringLiteral("输出当前显示页至Excel"));
    exportAction->setObjectName(QStringLiteral("actSbExportExcel"));
    connect(exportAction, &QAction::triggered, this, &TSbFrame::exportExcel);
    // The printed list, labels and template output belong to the template
    // subsystem; it registers them by these action names.
    const QList<QPair<QString, QString>> later = {
        {QStringLiteral("actSbList"), QStringLiteral("设备清单")},
        {QStringLiteral("actSbLabel"), QStringLiteral("设备标签")},
        {QStringLiteral("actSbWordTemplate"), QStringLiteral("按Word模板输出")},
        {QStringLiteral("actSbExcelTemplate"), QStringLiteral("按Excel模板输出")},
    };
    // The main window's submenu name is built by replacing the leading "act" of the action name
    // with "menu", so "actSbWordTemplate" looks for "menuSbWordTemplate". If no such submenu
    // exists, the action only runs runCommand.
    for (const auto &item : later) {
        const QString name = item.first, caption = item.second;
        QAction *a = reportMenu_->addAction(caption);
        a->setObjectName(name);
        // name and caption are copied into the lambda because the loop variables go out of scope
        // before the action fires.
        connect(a, &QAction::triggered, this, [this, name, caption] { runCommand(name, caption); });
        // The template output menus are the main window's ("menuSbWordTemplate", …),
        // built in its show sequence.
        if (ctx_.mainWindow)
            if (auto *m = ctx_.mainWindow->findChild<QMenu *>(QStringLiteral("menu") + name.mid(3)))
                a->setMenu(m);
    }
    report->setMenu(reportMenu_);

    QPushButton *statistics = addButton(bar, QStringLiteral("buttonStatistics"), QStringLiteral("统计"), [] {});
    addButton(bar, QStringLiteral("buttonRepairs"), QStringLiteral("维修"),
              [this] { runCommand(QStringLiteral("actSbRepairs"), QStringLiteral("维修")); });
    addButton(bar, QStringLiteral("buttonNetValues"), QStringLiteral("更新净值"), [this] { updateNetValues(); });
    QPushButton *columns = addButton(bar, QStringLiteral("buttonColumns"), QStringLiteral("定制显示"), [] {});
    // The statistics and column menus are the main window's: their check
    // items are persisted with the display settings.
    if (ctx_.mainWindow) {
        if (auto *m = ctx_.mainWindow->findChild<QMenu *>(QStringLiteral("menuSbStatistics")))
            statistics->setMenu(m);
        if (auto *m = ctx_.mainWindow->findChild<QMenu *>(QStringLiteral("menuSbColumns")))
            columns->setMenu(m);
    }

    // The model reads through the shared database with the equipment list's source. Its condition
    // and order are set later by applyFilter, relist and sortBy, never by the grid.
    model_ = new LazyTableModel(ctx_.data->db(), equipment::equipmentListSource(), this);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridSb"));
    grid_->setColumns(equipment::equipmentColumns());
    grid_->setReadOnly(true);
    // Count and sums come from SQL, so the grid never reads the whole list.
    grid_->setFooterValues({});
    grid_->setModel(model_);
    // The statistics panel sits below the grid behind a splitter; both are
    // hidden together with "启用二维统计".
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitterStatistics"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grid_);
    stats_ = new TSbStatFrame(ctx_.data->db(), splitter);
    splitter->addWidget(stats_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    QTableView *view = grid_->view();
    // The merging delegate is installed only on the "sbName" column; every other column shows each
    // row's value in full.
    view->setItemDelegateForColumn(grid_->columnIndex(QStringLiteral("sbName")), new MergedNameDelegate(view));
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsClickable(true);
    // The header accepts clicks but shows no arrow until sortBy picks a column, because sorting is
    // done in SQL by sortBy and not by the view.
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TSbFrame::sortBy);
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this](int) { viewEquipment(); });
    connect(grid_, &DataGrid::currentRowChanged, this,
            [this](int row) { ctx_.currentEquipmentId = model_->idAt(row); });

    auto *deleteAction = new QAction(QStringLiteral("删除"), this);
    deleteAction->setObjectName(QStringLiteral("actSbDelete"));
    connect(deleteAction, &QAction::triggered, this, &TSbFrame::deleteEquipment);
    auto *viewAction = new QAction(QStringLiteral("查看"), this);
    viewAction->setObjectName(QStringLiteral("actSbView"));
    connect(viewAction, &QAction::triggered, this, &TSbFrame::viewEquipment);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu reuses the two page-owned actions, so the menu can be built fresh on each
    // request without creating new actions.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, deleteAction, viewAction](const QPoint &p) {
        QMenu menu(this);
        menu.addAction(deleteAction);
        menu.addAction(viewAction);
        menu.exec(view->viewport()->mapToGlobal(p));
    });

    followColumnItems();
    setupStatistics();
    // The user-labelled fields carry their labels as column captions.
    ApplyCustomFieldLabels(*grid_, equipment::customFieldLabels(*ctx_.data));

    // Each call builds a new TSbForm on the stack and discards it after exec. The outcome carries
    // whether "保存" closed the dialog, how many rows were saved during the showing, and the id
    // shown last, which the callers use to reselect a row.
    recordDialog_ = [this](TSbFrame &, const RecordRequest &request) {
        TSbForm form(*ctx_.data, this);
        if (request.isNew) {
            form.openNew(request.departmentId);
        } else {
            // The arrows walk the page's list in its order.
            QList<qint64> ids;
            ids.reserve(model_->rowCount());
            for (int r = 0; r < model_->rowCount(); ++r)
                ids << model_->idAt(r);
            form.openExisting(request.id, ids);
        }
        const int result = form.exec();
        return RecordOutcome{result == QDialog::Accepted, form.saveCount(), form.currentId()};
    };
    // The search dialog is run through searchRunner_, so treeNodeClicked only sees its result
    // code.
    searchRunner_ = [](TQuerySbForm &form) { return form.exec(); };
}

TSbFrame::~TSbFrame() = default;

// Each pair maps a main-window check action (first) to a grid column key (second). The column
// takes the action's current check state and then follows its toggles. Pairs whose action is not
// found are skipped, and without a main window every column keeps its grid default.
void TSbFrame::followColumnItems()
{
    if (!ctx_.mainWindow)
        return;
    for (const auto &pair : equipment::columnItemKeys()) {
        const QString key = pair.second;
        auto *item = ctx_.mainWindow->findChild<QAction *>(pair.first);
        if (!item)
            continue;
        grid_->setColumnVisible(key, item->isChecked());
        connect(item, &QAction::toggled, this, [this, key](bool on) { grid_->setColumnVisible(key, on); });
    }
}

void TSbFrame::setupStatistics()
{
    // Until the first tree click, the panel counts ctx_.equipmentFilter and labels it with the
    // tree's first caption.
    stats_->setFilter(ctx_.equipmentFilter, equipment::equipmentTreeCaptions().first());
    connect(stats_, &TSbStatFrame::lookupRequested, this, &TSbFrame::showLookup);
    connect(stats_, &TSbStatFrame::lookupClosed, this, &TSbFrame::closeLookup);
    QMenu *menu = ctx_.mainWindow ? ctx_.mainWindow->findChild<QMenu *>(QStringLiteral("menuSbStatistics")) : nullptr;
    if (!menu)
        return;
    // "启用二维统计" is the main window's persisted check item; the other two
    // items are added once and reach the panel of the page alive.
    if (auto *enable = ctx_.mainWindow->findChild<QAction *>(QStringLiteral("N20"))) {
        stats_->setActive(enable->isChecked());
        connect(enable, &QAction::toggled, stats_, &TSbStatFrame::setActive);
    }
    // The action is looked up by object name inside the menu and created only when it is missing,
    // so building the page again reuses the same action instead of adding a duplicate item.
    auto item = [&](const char *name, const QString &caption) {
        QAction *a = menu->findChild<QAction *>(QString::fromLatin1(name));
        if (!a) {
            a = menu->addAction(caption);
            a->setObjectName(QString::fromLatin1(name));
        }
        return a;
    };
    connect(item("actSbStatChoose", QStringLiteral("切换统计指标")), &QAction::triggered, stats_,
            &TSbStatFrame::chooseDimensions);
    connect(item("actSbStatRanges", QStringLiteral("指标设置")), &QAction::triggered, stats_,
            &TSbStatFrame::editRanges);
}

// The search dialog is created on first use, parented to the page, and kept afterwards, so its
// entries survive between searches.
TQuerySbForm *TSbFrame::searchForm()
{
    if (!searchForm_)
        searchForm_ = new TQuerySbForm(ctx_.data->db(), this);
    return searchForm_;
}

void TSbFrame::buildTree(QTreeWidget *tree)
{
    tree_ = tree;
    const Database &db = ctx_.data->db();
    const QStringList &captions = equipment::equipmentTreeCaptions();
    tree->setUpdatesEnabled(false);
    // The top-level items are rebuilt only when their count or captions differ from
    // equipmentTreeCaptions. Otherwise the existing top-level items are kept and only their
    // children are reloaded below.
    bool same = tree->topLevelItemCount() == captions.size();
    for (int i = 0; same && i < captions.size(); ++i)
        same = tree->topLevelItem(i)->text(0) == captions.at(i);
    if (!same) {
        tree->clear();
        for (const QString &c : captions)
            new QTreeWidgetItem(tree, {c});
    }
    try {
        // Top-level indexes 1 to 5 receive departments, usage states, equipment types, the first
        // four equipment marks and the energy types. Index 0 gets no children. A database error
        // stops loading at that branch and is reported, and the later branches keep their old
        // children.
        LoadDepartmentNodes(tree, tree->topLevelItem(1), db);
        replaceChildren(tree->topLevelItem(2), LoadDictionaryList(db, QStringLiteral("使用状况")));
        replaceChildren(tree->topLevelItem(3), LoadDictionaryList(db, QStringLiteral("设备类型")));
        replaceChildren(tree->topLevelItem(4), LoadDictionaryList(db, QStringLiteral("设备标识")).mid(0, 4));
        replaceChildren(tree->topLevelItem(5), ctx_.data->energyTypeNames());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    // Selecting the first top-level item after every rebuild gives the tree a defined current
    // node. Updates are re-enabled only after all branches are filled, so the tree repaints once.
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setUpdatesEnabled(true);
    // The search dialog offers the dictionaries as they are now.
    if (searchForm_)
        searchForm_->reloadLists();
}

void TSbFrame::treeNodeClicked(QTreeWidgetItem *item)
{
    // Clicks from any tree other than the one given to buildTree are ignored.
    if (!item || !tree_ || item->treeWidget() != tree_)
        return;
    QTreeWidgetItem *top = item;
    while (top->parent())
        top = top->parent();
    // The branch is the index of the clicked node's top-level ancestor. Indexes outside the
    // caption list are ignored before the cast to TreeBranch.
    const int branch = tree_->indexOfTopLevelItem(top);
    if (branch < 0 || branch >= equipment::equipmentTreeCaptions().size())
        return;
    equipment::EquipmentNode node;
    node.branch = static_cast<equipment::TreeBranch>(branch);
    node.top = item == top;
    node.caption = item->text(0);
    node.position = item->parent() ? item->parent()->indexOfChild(item) : 0;
    // Department child nodes must carry valid node data, because the filter needs their id and
    // dwIndex. A node without it ignores the click and leaves the list unchanged.
    if (node.branch == equipment::TreeBranch::Department && !node.top) {
        const TMyTreeNodeData d = nodeData(item);
        if (!d.valid)
            return;
        node.departmentId = d.id;
        node.dwIndex = d.dwIndex;
    }
    // The preset department is cleared first, so only the branch path below sets it again from the
    // node. After a custom search, or a cancelled one, new records start with no department.
    ctx_.filterDepartmentId = 0;
    SqlCondition filter;
    if (node.branch == equipment::TreeBranch::CustomSearch && node.top) {
        TQuerySbForm *form = searchForm();
        // Only the top "custom search" node opens the search dialog. Cancelling it keeps the
        // current list and title.
        if (searchRunner_(*form) != QDialog::Accepted)
            return;
        filter = equipment::equipmentSearchFilter(form->search());
    } else {
        filter = equipment::equipmentTreeFilter(node);
        ctx_.filterDepartmentId = equipment::nodeDepartmentId(node);
    }
    // A top node is described by its caption alone; a child node by "top caption：child caption",
    // for example "设备类型：车床".
    applyFilter(filter, node.top ? top->text(0) : top->text(0) + QStringLiteral("：") + item->text(0));
    title_->setText(kPageTitle);
    searchBox_->clear();
}

// The stored filter, the statistics panel and the title change only after setCondition succeeds.
// If the database reports an error, the message is shown and the page keeps its previous state.
void TSbFrame::applyFilter(const SqlCondition &filter, const QString &description)
{
    try {
        model_->setCondition(filter);
        ctx_.equipmentFilter = filter;
        refreshFooter();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    // The panel counts the list now shown, whatever set its filter.
    stats_->setFilter(filter, description);
    showFirstRow(kPageTitle);
}

void TSbFrame::showFirstRow(const QString &title)
{
    title_->setText(title);
    // After each new condition the first row becomes current, or no row (-1) when the list is
    // empty. The shared current id is published from that row.
    grid_->setCurrentRow(model_->rowCount() > 0 ? 0 : -1);
    ctx_.currentEquipmentId = model_->idAt(grid_->currentRow());
}

// relist sets the model's condition and footer without storing it in ctx_.equipmentFilter, so a
// lookup list stays temporary. It returns false, after showing the error, when the database fails.
bool TSbFrame::relist(const SqlCondition &condition)
{
    try {
        model_->setCondition(condition);
        refreshFooter();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return false;
    }
    return true;
}

void TSbFrame::refreshFooter()
{
    // The footer count and sums come from one SQL query over the model's current condition, not
    // from the loaded rows.
    grid_->setFooterValues(equipment::equipmentSums(ctx_.data->db(), model_->listCondition()));
}

void TSbFrame::quickSearch()
{
    // Replaces the tree's filter; the current department stays.
    const QString text = searchBox_->text().trimmed();
    // The filter is built from the untrimmed text while the description uses the trimmed text.
    // Empty text takes the tree's first caption as its description.
    applyFilter(equipment::quickSearchFilter(searchBox_->text()),
                text.isEmpty() ? equipment::equipmentTreeCaptions().first() : QStringLiteral("查询“%1”").arg(text));
}

void TSbFrame::showLookup(const SqlCondition &condition)
{
    // EquipmentFilter stays: "关闭反查" and the next count go back to it.
    if (relist(condition))
        showFirstRow(kLookupTitle);
}

void TSbFrame::closeLookup()
{
    if (relist(ctx_.equipmentFilter))
        showFirstRow(kPageTitle);
}

void TSbFrame::sortBy(int gridColumn)
{
    // Out-of-range column indexes, such as -1 from a click outside the columns, are ignored.
    const QList<GridColumn> &cols = grid_->columns();
    if (gridColumn < 0 || gridColumn >= cols.size())
        return;
    const GridColumn &c = cols.at(gridColumn);
    QHeaderView *header = grid_->view()->horizontalHeader();
    // The current id is remembered before reordering, so the same record can be selected again
    // after the new order is applied.
    const qint64 current = model_->idAt(grid_->currentRow());
    try {
        if (c.kind == GridColumnKind::RowNumber) {
            // "序号" takes the sort order away: back to the order of ids.
            sortField_.clear();
            sortOrder_ = Qt::AscendingOrder;
            model_->setOrder(equipment::equipmentOrder(QString()));
            header->setSortIndicatorShown(false);
        } else {
            // Clicking the same column again (keys compared without case) flips ascending to
            // descending. A second flip, or any other column, starts again at ascending. For
            // example: "sbName" gives ascending, "sbName" again gives descending, "sbName" a third
            // time gives ascending.
            const bool again = sortField_.compare(c.key, Qt::CaseInsensitive) == 0;
            const Qt::SortOrder order =
                again && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            const QString sql = equipment::equipmentOrder(c.key, order);
            // An empty ORDER text means the column cannot be sorted. The click then changes
            // neither the stored sort nor the indicator.
            if (sql.isEmpty())
                return;
            sortField_ = c.key;
            sortOrder_ = order;
            model_->setOrder(sql);
            header->setSortIndicatorShown(true);
            header->setSortIndicator(gridColumn, order);
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    // If the remembered id is no longer listed, the first row is selected, or no row when the list
    // is empty.
    const int row = model_->rowOfId(current);
    grid_->setCurrentRow(row >= 0 ? row : (model_->rowCount() > 0 ? 0 : -1));
}

qint64 TSbFrame::neighbourId(qint64 id, int step) const
{
    const int row = model_->rowOfId(id);
    if (row < 0)
        return 0;
    // An id that is not in the list gives 0; otherwise the id step rows away as the model reports
    // it.
    return model_->idAt(row + step);
}

void TSbFrame::showRecord(qint64 id)
{
    try {
        // Rows, footer sums and statistics counts are re-read together. If any of them fails, the
        // grid's selection is left as it was.
        model_->requery();
        refreshFooter();
        stats_->recount();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    const int row = model_->rowOfId(id);
    // When the id is gone, the old row index is kept but clamped to the last row. For example,
    // current row 7 with 5 rows gives row 4, and an empty list gives -1.
    grid_->setCurrentRow(row >= 0 ? row : std::min(grid_->currentRow(), model_->rowCount() - 1));
    ctx_.currentEquipmentId = model_->idAt(grid_->currentRow());
}

void TSbFrame::addEquipment()
{
    // Moving to the last row first means that if the new record is not found after saving, the
    // selection stays near the end of the list.
    if (model_->rowCount() > 0)
        grid_->setCurrentRow(model_->rowCount() - 1);
    RecordRequest request;
    request.isNew = true;
    request.departmentId = ctx_.filterDepartmentId;
    try {
        // The new id is taken before the dialog opens. If that fails, no dialog is shown.
        request.id = data::NextEquipmentId(ctx_.data->db());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    const RecordOutcome done = recordDialog_(*this, request);
    // The list is re-read when any row was saved, even if the dialog was then cancelled. It
    // selects the record shown last, or the requested id when the outcome carries 0.
    if (done.saved > 0 || done.accepted)
        showRecord(done.id ? done.id : request.id);
}

void TSbFrame::viewEquipment()
{
    const int row = grid_->currentRow();
    // Nothing happens when the model is not open, the list is empty or no row is current.
    if (!model_->isOpen() || model_->rowCount() == 0 || row < 0)
        return;
    RecordRequest request;
    request.id = model_->idAt(row);
    const RecordOutcome done = recordDialog_(*this, request);
    // A copy saved from an existing record ("保存并复制添加") is listed too.
    if (done.accepted || done.saved > 0)
        showRecord(done.id ? done.id : request.id);
}

void TSbFrame::deleteEquipment()
{
    // deleteCurrentListRow asks for confirmation with kConfirmDelete and runs the deletion. When
    // it returns false, the footer, counts and shared id are left untouched.
    if (!deleteCurrentListRow(grid_, model_, kConfirmDelete,
                              [this](qint64 id) { equipment::deleteEquipment(ctx_.data->db(), id); }))
        return;
    refreshFooter();
    stats_->recount();
    ctx_.currentEquipmentId = model_->idAt(grid_->currentRow());
}

// The export dialog is offered "设备列表.xlsx" as the file name.
void TSbFrame::exportExcel() { grid_->exportWithDialog(QStringLiteral("设备列表.xlsx")); }

void TSbFrame::updateNetValues()
{
    // A net-value run that returns false leaves the list unread. Otherwise the list is re-read and
    // the current record reselected.
    if (!RunNetValueCommand(*ctx_.data, ctx_.waitBox))
        return;
    showRecord(model_->idAt(grid_->currentRow()));
}

void TSbFrame::runCommand(const QString &actionName, const QString &caption)
{
    // A command registered under the action name receives the shell context. Names with no
    // registered command only show a "not yet provided" message with the caption.
    if (MenuCommand command = menuCommand(actionName)) {
        command(ctx_);
        // The command may have changed equipment rows.
        showRecord(model_->idAt(grid_->currentRow()));
        return;
    }
    Prompter::current().inform(QStringLiteral("“%1”功能尚未提供。").arg(caption));
}

// The factory is registered during static initialisation, so the Equipment navigation group can
// build this page without including this file.
static NavPageRegistrar reg(NavGroup::Equipment,
                            [](ShellContext &c, QWidget *p) -> NavPage * { return new TSbFrame(c, p); });

// Every dialog's pickEquipment() shows the real picker from the start on.
static ShellStepRegistrar picker(ShellStep::LoadPickLists,
                                 [](ShellContext &c, Progress *) { TSbSelForm::install(c.data->db()); });

} // namespace qorvel
