#include "energy/ui/TPageNhjhFrame.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "energy/Plan.h"
#include "energy/ui/TAddNyjhForm.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"
#include "widgets/DepartmentTree.h"
#include "widgets/PeriodTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::LoadDepartmentNodes;
using qorvel::widgets::NavGroup;
using qorvel::widgets::NavPage;
using qorvel::widgets::NavPageRegistrar;
using qorvel::widgets::ShellContext;
using qorvel::widgets::TMyTreeNodeData;
using qorvel::widgets::addButton;
using qorvel::widgets::fillPeriodBranch;
using qorvel::widgets::nodeData;

namespace qorvel {

using namespace energy;

namespace {

// Item data of the plan tree's own nodes (department nodes carry the
// department record instead).
enum PlanTreeRole {
    PlanNodeKindRole = Qt::UserRole + 201,
    PlanTypeRole = Qt::UserRole + 202,
    PlanYearRole = Qt::UserRole + 203,
    PlanMonthRole = Qt::UserRole + 204,
};

QTreeWidgetItem *fixedNode(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &text, PlanNode::Kind kind,
                           int type)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, PlanNodeKindRole, static_cast<int>(kind));
    item->setData(0, PlanTypeRole, type);
    return item;
}

const QString kByUnit = QStringLiteral("按单位");
const QString kByTime = QStringLiteral("按时间");

QList<GridColumn> planColumns()
{
    using K = GridColumnKind;
    return {
        {.key = "id", .caption = "序号", .width = 44, .kind = K::RowNumber},
        {.key = "dwName", .caption = "部门车间", .width = 160},
        {.key = "timedesc", .caption = "时间", .width = 80},
        {.key = "lgzl", .caption = "产品产量", .width = 80, .kind = K::Number, .format = "0.####"},
        {.key = "lnhl", .caption = "能耗量（吨标煤）", .width = 100, .kind = K::Number, .format = "0.####"},
        {.key = "ldh", .caption = "单耗", .width = 70, .kind = K::Number, .format = "0.####"},
        {.key = "lnhfy", .caption = "支出费用（万元）", .width = 100, .kind = K::Number, .format = "0.####"},
        {.key = "tgzl", .caption = "产品产量", .width = 80, .kind = K::Number, .format = "0.####"},
        {.key = "tnhl", .caption = "能耗量（吨标煤）", .width = 100, .kind = K::Number, .format = "0.####"},
        {.key = "tdh", .caption = "单耗", .width = 70, .kind = K::Number, .format = "0.####"},
        {.key = "tnhfy", .caption = "支出费用（万元）", .width = 100, .kind = K::Number, .format = "0.####"},
        {.key = "offnhl", .caption = "能耗量", .width = 70, .kind = K::ChangePercent, .format = "0.##"},
        {.key = "offdh", .caption = "单位能耗", .width = 70, .kind = K::ChangePercent, .format = "0.##"},
        {.key = "offnhfy", .caption = "支出费用", .width = 70, .kind = K::ChangePercent, .format = "0.##"},
        {.key = "note", .caption = "备注", .width = 140, .editable = true},
    };
}

} // namespace

TPageNhjhFrame::TPageNhjhFrame(ShellContext &ctx, QWidget *parent) : NavPage(ctx, parent)
{
    setObjectName(QStringLiteral("TPageNhjhFrame"));
    runDialog_ = [](TAddNyjhForm &f) { return f.exec(); };

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("能耗计划"), this);
    title->setObjectName(QStringLiteral("labelTitle"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);

    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    auto *add = new QToolButton(this);
    add->setObjectName(QStringLiteral("buttonAdd"));
    add->setText(QStringLiteral("添加"));
    add->setPopupMode(QToolButton::InstantPopup);
    add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add->setMinimumWidth(80);
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("menuAdd"));
    menu->addAction(QStringLiteral("年计划"), this, [this] { addPlan(AnnualPlan); });
    menu->addAction(QStringLiteral("月计划"), this, [this] { addPlan(MonthlyPlan); });
    add->setMenu(menu);
    bar->addWidget(add);
    addButton(bar, QStringLiteral("buttonDelete"), QStringLiteral("删除"), [this] { deleteCurrentPlan(); });
    addButton(bar, QStringLiteral("buttonView"), QStringLiteral("查看"), [this] { viewCurrentPlan(); });
    addButton(bar, QStringLiteral("buttonExport"), QStringLiteral("输出Excel"), [this] { exportToExcel(); });
    bar->addStretch();

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridPlans"));
    grid_->setColumns(planColumns());
    grid_->setBands({{QStringLiteral("上年实际"), QStringLiteral("lgzl"), QStringLiteral("lnhfy")},
                     {QStringLiteral("本年预计"), QStringLiteral("tgzl"), QStringLiteral("tnhfy")},
                     {QStringLiteral("增减比"), QStringLiteral("offnhl"), QStringLiteral("offnhfy")}});
    grid_->setFooterVisible(false);
    grid_->view()->setSortingEnabled(false);
    model_ = new PlanListModel(ctx_.data->db(), this);
    grid_->setModel(model_);
    // "备注" is edited in the grid and stored at once.
    grid_->setEditHandler([this](int row, const QString &key, const QVariant &value) {
        if (key.compare(QLatin1String("note"), Qt::CaseInsensitive) != 0)
            return false;
        const qint64 id = planIdAt(row);
        if (id == 0)
            return false;
        try {
            setPlanNote(ctx_.data->db(), id, value.toString());
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
            return false;
        }
        requery();
        grid_->setCurrentRow(row);
        return true;
    });
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this](int row) {
        grid_->setCurrentRow(row);
        viewCurrentPlan();
    });
    layout->addWidget(grid_, 1);
}

TPageNhjhFrame::~TPageNhjhFrame() = default;

void TPageNhjhFrame::buildTree(QTreeWidget *tree)
{
    tree_ = tree;
    tree->clear();
    const Database &db = ctx_.data->db();
    const std::pair<int, QString> roots[] = {{AnnualPlan, QStringLiteral("年计划")},
                                             {MonthlyPlan, QStringLiteral("月计划")}};
    QTreeWidgetItem *first = nullptr;
    for (const auto &[type, caption] : roots) {
        QTreeWidgetItem *root = fixedNode(nullptr, tree, caption, PlanNode::Root, type);
        if (!first)
            first = root;
        QTreeWidgetItem *byUnit = fixedNode(root, tree, kByUnit, PlanNode::Branch, type);
        QTreeWidgetItem *byTime = fixedNode(root, tree, kByTime, PlanNode::Branch, type);
        try {
            LoadDepartmentNodes(tree, byUnit, db);
            // A department whose parent is gone lands at the top level of the
            // view; it keeps the plan type of the branch it was loaded for.
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *top = tree->topLevelItem(i);
                if (!top->data(0, PlanTypeRole).isValid())
                    top->setData(0, PlanTypeRole, type);
            }
            fillTimeBranch(byTime, type);
        } catch (const DbError &e) {
            Prompter::current().inform(e.message());
        }
        root->setExpanded(true);
    }
    tree->setCurrentItem(first);
    treeNodeClicked(first);
}

void TPageNhjhFrame::fillTimeBranch(QTreeWidgetItem *branch, int type)
{
    fillPeriodBranch(branch, planYears(ctx_.data->db(), type), [](QTreeWidgetItem *node, int year, int month) {
        node->setData(0, PlanNodeKindRole, static_cast<int>(month == 0 ? PlanNode::Year : PlanNode::Month));
        node->setData(0, PlanYearRole, year);
        if (month != 0)
            node->setData(0, PlanMonthRole, month);
    });
}

PlanNode TPageNhjhFrame::nodeOf(QTreeWidgetItem *item) const
{
    PlanNode node;
    // The plan type comes from the root above the node.
    for (QTreeWidgetItem *p = item; p; p = p->parent())
        if (p->data(0, PlanTypeRole).isValid()) {
            node.type = p->data(0, PlanTypeRole).toInt();
            break;
        }
    const TMyTreeNodeData dept = nodeData(item);
    if (dept.valid) {
        node.kind = PlanNode::Department;
        node.departmentId = dept.id;
        return node;
    }
    node.kind = static_cast<PlanNode::Kind>(item->data(0, PlanNodeKindRole).toInt());
    node.year = item->data(0, PlanYearRole).toInt();
    node.month = item->data(0, PlanMonthRole).toInt();
    return node;
}

void TPageNhjhFrame::treeNodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const PlanNode node = nodeOf(item);
    if (node.kind == PlanNode::Department)
        currentDepartment_ = node.departmentId;
    applyFilter(planNodeFilter(node));
}

void TPageNhjhFrame::applyFilter(const SqlCondition &filter)
{
    try {
        model_->setCondition(filter);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    if (grid_->rowCount() > 0 && grid_->currentRow() < 0)
        grid_->setCurrentRow(0);
}

void TPageNhjhFrame::requery()
{
    if (!model_->isOpen())
        return;
    try {
        model_->requery();
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    if (grid_->rowCount() > 0 && grid_->currentRow() < 0)
        grid_->setCurrentRow(0);
}

bool TPageNhjhFrame::hasRows()
{
    return model_->isOpen() && grid_->rowCount() > 0;
}

qint64 TPageNhjhFrame::planIdAt(int row) const
{
    return model_->idAt(row);
}

bool TPageNhjhFrame::runPlanDialog(int type, int year, int month, qint64 departmentId,
                                   const QString &departmentText)
{
    TAddNyjhForm dlg(*ctx_.data, this);
    dlg.setup(type, year, month, departmentId, departmentText);
    const int result = runDialog_(dlg);
    return result == QDialog::Accepted || dlg.continuousCount() > 0;
}

void TPageNhjhFrame::addPlan(int type)
{
    std::optional<ListedPeriod> last;
    if (hasRows()) {
        const int r = grid_->rowCount() - 1;
        last = ListedPeriod{model_->value(r, QStringLiteral("timey")).toInt(),
                            model_->value(r, QStringLiteral("timem")).toInt()};
    }
    const PresetPeriod p = presetPlanPeriod(type, last, Clock::current().today());
    QString name;
    try {
        name = data::LookupText(ctx_.data->db(), QStringLiteral("tb_dwTree"), QStringLiteral("id"),
                                QStringLiteral("name"), currentDepartment_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    // A department deleted since it was clicked is no preset.
    const qint64 department = name.isEmpty() ? 0 : currentDepartment_;
    if (department == 0)
        name = QStringLiteral("<点击选择>");
    if (runPlanDialog(type, p.year, p.month, department, name))
        requery();
}

void TPageNhjhFrame::deleteCurrentPlan()
{
    if (!hasRows())
        return;
    const int row = std::max(grid_->currentRow(), 0);
    if (!Prompter::current().confirm(QStringLiteral("确认删除选中的能源计划？")))
        return;
    try {
        deletePlan(ctx_.data->db(), planIdAt(row));
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
        return;
    }
    requery();
    if (grid_->rowCount() > 0)
        grid_->setCurrentRow(std::min(row, grid_->rowCount() - 1));
}

void TPageNhjhFrame::viewCurrentPlan()
{
    if (!hasRows())
        return;
    const int row = std::max(grid_->currentRow(), 0);
    auto v = [&](const char *field) { return model_->value(row, QString::fromLatin1(field)); };
    // Saved changes show at once: the list is re-queried after a save.
    if (runPlanDialog(v("jhlx").toInt(), v("timey").toInt(), v("timem").toInt(), v("dwid").toLongLong(),
                      v("dwName").toString())) {
        requery();
        grid_->setCurrentRow(std::min(row, grid_->rowCount() - 1));
    }
}

void TPageNhjhFrame::exportToExcel()
{
    grid_->exportWithDialog(QStringLiteral("能耗计划.xlsx"));
}

static NavPageRegistrar reg(NavGroup::Plan, [](ShellContext &c, QWidget *p) { return new TPageNhjhFrame(c, p); });

} // namespace qorvel
