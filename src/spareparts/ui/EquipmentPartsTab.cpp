/*
 * Shows the spare parts linked to one equipment record and edits those links. setEquipmentId
 * stores the id and empties the grid, and reload fills it from partsOfEquipment. Each button
 * handler writes through the spare-parts routines and reports a DbError through Prompter. It then
 * reloads, and when it has a part id it selects that part's row.
 */
#include "spareparts/ui/EquipmentPartsTab.h"

#include "app/Seams.h"
#include "data/DataModule.h"
#include "spareparts/ui/TPjSetForm.h"
#include "spareparts/ui/TSelOnePjForm.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::addButton;

namespace qorvel {

using namespace spareparts;

EquipmentPartsTab::EquipmentPartsTab(DataModule &dm, QWidget *parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("EquipmentPartsTab"));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        QStringLiteral("注意：配件是独立与设备存在的，您可以库存备件中选择本设备使用的配件建立关联。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The grid is read-only and shows model_, so every change goes through the buttons followed by
    // reload.
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridSbParts"));
    using K = GridColumnKind;
    // pjRes1 and pjRes2 start with fixed captions that applyCustomLabels replaces; pjRes3 keeps
    // its caption.
    grid_->setColumns({
        {.key = QStringLiteral("pjName"), .caption = QStringLiteral("配件名称"), .width = 120},
        {.key = QStringLiteral("pjxh"), .caption = QStringLiteral("规格型号"), .width = 100},
        {.key = QStringLiteral("pjdw"), .caption = QStringLiteral("计量单位"), .width = 60},
        {.key = QStringLiteral("pjkcsl"), .caption = QStringLiteral("库存数量"), .width = 70, .kind = K::Number},
        {.key = QStringLiteral("pjtype"), .caption = QStringLiteral("设备类型"), .width = 80},
        {.key = QStringLiteral("pjNote"), .caption = QStringLiteral("备注"), .width = 120},
        {.key = QStringLiteral("pjRes1"), .caption = QStringLiteral("自定义1"), .width = 70},
        {.key = QStringLiteral("pjRes2"), .caption = QStringLiteral("自定义2"), .width = 70},
        {.key = QStringLiteral("pjRes3"), .caption = QStringLiteral("自定义3"), .width = 70},
    });
    grid_->setReadOnly(true);
    grid_->setModel(&model_);
    layout->addWidget(grid_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addButton(buttons, QStringLiteral("buttonAddExisting"), QStringLiteral("加入配件"), [this] { addExisting(); });
    addButton(buttons, QStringLiteral("buttonAddNew"), QStringLiteral("新添加"), [this] { addNew(); });
    addButton(buttons, QStringLiteral("buttonEditPart"), QStringLiteral("修改"), [this] { editCurrent(); });
    addButton(buttons, QStringLiteral("buttonRemovePart"), QStringLiteral("删除"), [this] { removeCurrent(); });
    layout->addLayout(buttons);
}

void EquipmentPartsTab::setEquipmentId(qint64 id)
{
    equipmentId_ = id;
    // The grid is emptied but not filled; the caller must call reload after setting the id.
    model_.setParts({});
}

void EquipmentPartsTab::applyCustomLabels()
{
    const UserFieldCaptions captions = userFieldCaptions(dm_.db());
    grid_->setColumnCaption(QStringLiteral("pjRes1"), captions.res1);
    grid_->setColumnCaption(QStringLiteral("pjRes2"), captions.res2);
}

void EquipmentPartsTab::reload()
{
    // On a DbError the message is shown and the model keeps its previous rows.
    try {
        model_.setParts(partsOfEquipment(dm_.db(), equipmentId_));
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
}

void EquipmentPartsTab::selectPart(qint64 partId)
{
    const int row = model_.rowOfId(partId);
    // A part not in the list, such as one whose link failed, leaves the current row unchanged.
    if (row >= 0)
        grid_->setCurrentRow(row);
}

void EquipmentPartsTab::addExisting()
{
    const qint64 partId = pickSparePart(dm_, this, equipmentId_);
    // 0 means no part was picked, and nothing is written.
    if (partId == 0)
        return;
    try {
        addPartToEquipment(dm_.db(), equipmentId_, partId); // a part linked already stays once
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    // The reload runs even after a failure, so the grid shows what the database holds.
    reload();
    selectPart(partId);
}

void EquipmentPartsTab::addNew()
{
    const qint64 partId = editSparePart(dm_, this, 0);
    // A returned 0 stops here; otherwise the id is linked without a duplicate check, unlike in
    // addExisting.
    if (partId == 0)
        return;
    try {
        linkEquipment(dm_.db(), partId, equipmentId_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    reload();
    selectPart(partId);
}

void EquipmentPartsTab::editCurrent()
{
    const int row = grid_->currentRow();
    // currentRow can be -1 or beyond the model after a reload, so both bounds are checked.
    if (row < 0 || row >= model_.rowCount())
        return;
    const qint64 partId = model_.at(row).id;
    // The grid is reloaded only when the editor returns a non-zero id.
    if (editSparePart(dm_, this, partId) == 0)
        return;
    reload();
    selectPart(partId);
}

void EquipmentPartsTab::removeCurrent()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= model_.rowCount())
        return;
    if (!Prompter::current().confirm(QStringLiteral("确定删除所选配件？\r注意：仅删除配件关联关系，配件管理中本配件依然存在！")))
        return;
    try {
        // Removes every link row of the pair; the tb_pj row itself stays, as the confirmation
        // says.
        unlinkEquipment(dm_.db(), model_.at(row).id, equipmentId_);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    reload();
}

} // namespace qorvel
