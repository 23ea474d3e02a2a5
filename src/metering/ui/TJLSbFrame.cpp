#include "metering/ui/TJLSbFrame.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "metering/ui/TAddJLSbForm.h"
#include "metering/ui/TPLJDForm.h"
#include "widgets/ShellHooks.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"
#include "widgets/DepartmentTree.h"
#include "widgets/ListActions.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::addButton;
using qorvel::widgets::LoadDepartmentNodes;
using qorvel::widgets::NavGroup;
using qorvel::widgets::NavPage;
using qorvel::widgets::NavPageRegistrar;
using qorvel::widgets::ShellContext;
using qorvel::widgets::ShellStep;
using qorvel::widgets::ShellStepRegistrar;
using qorvel::widgets::TMyTreeNodeData;
using qorvel::widgets::nodeData;
using qorvel::widgets::deleteCurrentListRow;

namespace qorvel {

using metering::MeterNode;

namespace {

const QString kConfirmDelete = QStringLiteral("确认删除选择的计量设备？");

// Due meters in red, meters due within a month in amber.
class DueColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::ForegroundRole)
            return QIdentityProxyModel::data(index, role);
        switch (static_cast<metering::DueState>(
            QIdentityProxyModel::data(index, metering::MeterListModel::DueStateRole).toInt())) {
        case metering::DueState::Due:
            return QBrush(QColor(0xC0, 0x00, 0x00));
        case metering::DueState::Soon:
            return QBrush(QColor(0xB8, 0x6E, 0x00));
        default:
            return QVariant();
        }
    }
};

// The meter lists of the record dialog, read again from the register.
void reloadMeterSuggestions(DataModule &dm)
{
    SuggestionLists &s = dm.suggestions();
    for (Suggestion list : {Suggestion::MeterNames, Suggestion::MeterModels, Suggestion::CalibrationPersons})
        s.reload(dm.db(), list);
}

// The due count in the main window's status bar (hidden when none are due).
void showDueCount(ShellContext &ctx, int due)
{
    auto *window = qobject_cast<QMainWindow *>(ctx.mainWindow);
    if (!window)
        return;
    auto *label = window->statusBar()->findChild<QLabel *>(QStringLiteral("labelMetersDue"));
    if (!label) {
        label = new QLabel(window->statusBar());
        label->setObjectName(QStringLiteral("labelMetersDue"));
        window->statusBar()->addWidget(label);
    }
    label->setText(due > 0 ? QStringLiteral("有 %1 台计量设备需检定").arg(due) : QString());
    label->setVisible(due > 0);
}

} // namespace

TJLSbFrame::TJLSbFrame(ShellContext &ctx, QWidget *parent) : NavPage(ctx, parent)
{
    setObjectName(QStringLiteral("TJLSbFrame"));
    model_ = new metering::MeterListModel(ctx_.data->db(), this);
    colours_ = new DueColours(this);
    colours_->setSourceModel(model_);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridJL"));
    grid_->setColumns(metering::meterColumns());
    grid_->setReadOnly(true);
    grid_->setFooterVisible(false);
    grid_->setModel(colours_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    layout->addLayout(tools);
    layout->addWidget(grid_, 1);
    addButton(tools, QStringLiteral("buttonAdd"), QStringLiteral("添加"), [this] { addMeter(); });
    addButton(tools, QStringLiteral("buttonDelete"), QStringLiteral("删除"), [this] { deleteMeter(); });
    addButton(tools, QStringLiteral("buttonEdit"), QStringLiteral("修改"), [this] { editMeter(); });
    addButton(tools, QStringLiteral("buttonExport"), QStringLiteral("导出Excel"), [this] { exportExcel(); });
    addButton(tools, QStringLiteral("buttonBatch"), QStringLiteral("批量检定"), [this] { batchCalibrate(); });
    tools->addStretch(1);

    connect(grid_, &DataGrid::rowDoubleClicked, this, [this](int) { editMeter(); });

    runner_ = [](QDialog &d) { return d.exec(); };
}

TJLSbFrame::~TJLSbFrame() = default;

void TJLSbFrame::buildTree(QTreeWidget *tree)
{
    tree_ = tree;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    const QStringList &captions = metering::meterTreeNodes();
    const MeterNode::Kind kinds[] = {MeterNode::All, MeterNode::Heading, MeterNode::Heading, MeterNode::Heading,
                                     MeterNode::Due};
    QList<QTreeWidgetItem *> top;
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QTreeWidgetItem(tree_, {captions[i]});
        item->setData(0, NodeKindRole, kinds[i]);
        top << item;
    }
    dueNode_ = top[4];
    for (int i = 0; i < metering::meterLevelNodes().size(); ++i) {
        auto *item = new QTreeWidgetItem(top[1], {metering::meterLevelNodes()[i]});
        item->setData(0, NodeKindRole, MeterNode::Level);
        item->setData(0, LevelRole, i + 1);
    }
    for (const EnergyType &e : ctx_.data->energyTypes()) {
        auto *item = new QTreeWidgetItem(top[3], {e.name});
        item->setData(0, NodeKindRole, MeterNode::Energy);
    }
    try {
        LoadDepartmentNodes(tree_, top[2], ctx_.data->db());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    top[1]->setExpanded(true);
    top[2]->setExpanded(true);
    tree_->setUpdatesEnabled(true);
    refreshDueCount();
    tree_->setCurrentItem(top[0]);
    treeNodeClicked(top[0]);
}

void TJLSbFrame::treeNodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    MeterNode node;
    const TMyTreeNodeData dept = nodeData(item);
    if (dept.valid) {
        node.kind = MeterNode::Department;
        node.dwIndex = dept.dwIndex;
    } else {
        const QVariant kind = item->data(0, NodeKindRole);
        if (!kind.isValid())
            return;
        node.kind = static_cast<MeterNode::Kind>(kind.toInt());
        node.level = item->data(0, LevelRole).toInt();
        node.energy = item->text(0);
    }
    if (node.kind == MeterNode::Heading)
        return;
    applyFilter(metering::meterFilter(node, Clock::current().today()));
}

void TJLSbFrame::applyFilter(const SqlCondition &filter)
{
    try {
        model_->setFilter(filter, Clock::current().today());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    grid_->setCurrentRow(model_->rowCount() > 0 ? 0 : -1);
}

void TJLSbFrame::refreshDueCount()
{
    int due = 0;
    try {
        due = metering::countDueMeters(ctx_.data->db(), Clock::current().today());
    } catch (const DbError &) {
        return; // only a count: the list shows the engine's message
    }
    if (dueNode_)
        dueNode_->setText(0, metering::dueNodeCaption(due));
    showDueCount(ctx_, due);
}

void TJLSbFrame::addMeter()
{
    TAddJLSbForm form(*ctx_.data, this);
    form.prepareAdd();
    runner_(form);
    if (form.savedIds().isEmpty())
        return;
    try {
        // The lists offer the new names and models from now on.
        reloadMeterSuggestions(*ctx_.data);
        // New meters join the list whatever its filter.
        model_->appendIds(form.savedIds());
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    grid_->setCurrentRow(model_->rowOfId(form.savedIds().last()));
    refreshDueCount();
}

void TJLSbFrame::editMeter()
{
    const int row = grid_->currentRow();
    if (!model_->isOpen() || model_->rowCount() == 0 || row < 0)
        return;
    const qint64 id = model_->idAt(row);
    TAddJLSbForm form(*ctx_.data, this);
    try {
        if (!form.prepareEdit(id)) {
            // Deleted meanwhile: the row goes.
            model_->refreshRow(row);
            return;
        }
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    runner_(form);
    if (form.savedIds().isEmpty())
        return;
    try {
        model_->refreshRow(row);
        QList<qint64> added = form.savedIds();
        added.removeAll(id);
        model_->appendIds(added);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    grid_->setCurrentRow(model_->rowOfId(id));
    refreshDueCount();
}

void TJLSbFrame::deleteMeter()
{
    if (deleteCurrentListRow(grid_, model_, kConfirmDelete,
                             [this](qint64 id) { metering::deleteMeter(ctx_.data->db(), id); }))
        refreshDueCount();
}

void TJLSbFrame::exportExcel()
{
    if (grid_->exportWithDialog(QStringLiteral("计量设备.xlsx")))
        Prompter::current().inform(QStringLiteral("导出完成!"));
}

void TJLSbFrame::batchCalibrate()
{
    if (!model_->isOpen())
        return;
    const qint64 current = model_->idAt(grid_->currentRow());
    TPLJDForm form(ctx_.data->db(), *model_, this);
    if (runner_(form) != QDialog::Accepted)
        return;
    try {
        model_->requery();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    const int row = model_->rowOfId(current);
    grid_->setCurrentRow(row >= 0 ? row : (model_->rowCount() > 0 ? 0 : -1));
    refreshDueCount();
}

void showMetersDueStatus(ShellContext &ctx)
{
    if (!qobject_cast<QMainWindow *>(ctx.mainWindow) || !ctx.data)
        return;
    try {
        showDueCount(ctx, metering::countDueMeters(ctx.data->db(), Clock::current().today()));
    } catch (const DbError &) {
        // Only a count: the status bar stays as it was.
    }
}

namespace {

NavPageRegistrar reg(NavGroup::Metering, [](ShellContext &c, QWidget *p) -> NavPage * { return new TJLSbFrame(c, p); });

// At start (and whenever the shared lists are filled again): the meter lists
// of the record dialog, and the status bar's count of meters due.
ShellStepRegistrar step(ShellStep::LoadPickLists, [](ShellContext &ctx, Progress *) {
    if (!ctx.data)
        return;
    try {
        reloadMeterSuggestions(*ctx.data);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    showMetersDueStatus(ctx);
});

} // namespace

} // namespace qorvel
