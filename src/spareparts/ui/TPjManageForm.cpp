#include "spareparts/ui/TPjManageForm.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/ShellHooks.h"
#include "spareparts/ui/TPjSetForm.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"
#include "widgets/HintSearchBox.h"

#include <QBrush>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::HintSearchBox;
using qorvel::widgets::MenuCommandRegistrar;
using qorvel::widgets::ShellContext;
using qorvel::widgets::addButton;

namespace qorvel {

using namespace spareparts;

namespace {

// Colours the rows whose stock is below the planned stock.
class BelowPlanProxy : public QIdentityProxyModel {
public:
    BelowPlanProxy(PartListModel *parts, QObject *parent) : QIdentityProxyModel(parent), parts_(parts)
    {
        setSourceModel(parts);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && parts_->at(index.row()).belowPlan())
            return QBrush(TPjManageForm::belowPlanColor());
        return QIdentityProxyModel::data(index, role);
    }

private:
    PartListModel *parts_;
};

} // namespace

QColor TPjManageForm::belowPlanColor() { return QColor(255, 214, 214); }

TPjManageForm::TPjManageForm(DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TPjManageForm"));
    setWindowTitle(QStringLiteral("配件管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(980, 560);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    search_ = new HintSearchBox(QStringLiteral("输入名称、编号、型号或拼音简码查询..."), this);
    search_->setObjectName(QStringLiteral("editSearch"));
    search_->setMinimumWidth(260);
    top->addWidget(search_);
    belowPlan_ = new QCheckBox(QStringLiteral("仅显示低于计划库存的配件"), this);
    belowPlan_->setObjectName(QStringLiteral("checkBelowPlan"));
    top->addWidget(belowPlan_);
    top->addStretch(1);
    addButton(top, QStringLiteral("buttonAdd"), QStringLiteral("新增"), [this] { addPart(); });
    addButton(top, QStringLiteral("buttonEdit"), QStringLiteral("修改"), [this] { editPart(); });
    addButton(top, QStringLiteral("buttonDelete"), QStringLiteral("删除"), [this] { deletePart(); });
    addButton(top, QStringLiteral("buttonExport"), QStringLiteral("导出Excel"), [this] { exportExcel(); });
    layout->addLayout(top);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridParts"));
    grid_->setColumns(partWindowColumns(userFieldCaptions(dm_.db())));
    grid_->setReadOnly(true);
    grid_->setModel(new BelowPlanProxy(&model_, this));
    layout->addWidget(grid_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("labelSummary"));
    layout->addWidget(summary_);

    connect(search_, &HintSearchBox::searchRequested, this, &TPjManageForm::reload);
    connect(belowPlan_, &QCheckBox::toggled, this, &TPjManageForm::reload);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &TPjManageForm::editPart);
    reload();
}

void TPjManageForm::reload()
{
    PartFilter f;
    f.text = search_->searchText();
    f.matchPinyin = true;
    f.belowPlan = belowPlan_->isChecked();
    try {
        model_.setParts(findParts(dm_.db(), f));
    } catch (const DbError &e) {
        model_.setParts({});
        Prompter::current().inform(e.message());
    }
    int below = 0;
    for (const SparePart &p : model_.parts())
        below += p.belowPlan() ? 1 : 0;
    summary_->setText(QStringLiteral("共 %1 种配件，其中 %2 种低于计划库存（红色标出）。")
                          .arg(model_.rowCount())
                          .arg(below));
}

void TPjManageForm::selectPart(qint64 id)
{
    const int row = model_.rowOfId(id);
    if (row >= 0)
        grid_->setCurrentRow(row);
}

void TPjManageForm::addPart()
{
    TPjSetForm f(dm_, this);
    f.openPart(0);
    f.exec();
    // Parts saved with "连续添加" before a final Cancel are stored too.
    if (f.saveCount() > 0) {
        reload();
        selectPart(f.partId());
    }
}

void TPjManageForm::editPart()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= model_.rowCount())
        return;
    const qint64 id = model_.at(row).id;
    TPjSetForm f(dm_, this);
    f.openPart(id);
    f.exec();
    reload(); // links and continued additions may have changed even on Cancel
    selectPart(f.saveCount() > 1 ? f.partId() : id);
}

void TPjManageForm::deletePart()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= model_.rowCount())
        return;
    const SparePart p = model_.at(row);
    if (!Prompter::current().confirm(QStringLiteral("确定删除配件“%1”？\r注意：该配件与设备的关联一并删除，设备本身不受影响。")
                                         .arg(p.pjName)))
        return;
    try {
        spareparts::deletePart(dm_.db(), p.id);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    reload();
    if (model_.rowCount() > 0)
        grid_->setCurrentRow(qMin(row, model_.rowCount() - 1));
}

void TPjManageForm::exportExcel() { grid_->exportWithDialog(QStringLiteral("配件清单.xlsx")); }

namespace {
MenuCommandRegistrar menuEntry(QStringLiteral("actSpareParts"), [](ShellContext &ctx) {
    TPjManageForm f(*ctx.data, ctx.mainWindow);
    f.exec();
});
} // namespace

} // namespace qorvel
