#include "equipment/ui/TSbSelForm.h"

#include "app/Seams.h"
#include "data/Database.h"
#include "equipment/EquipmentList.h"
#include "widgets/ButtonRow.h"
#include "widgets/DataGrid.h"
#include "widgets/Pickers.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::addButton;
using qorvel::widgets::setEquipmentPicker;

namespace qorvel {

TSbSelForm::TSbSelForm(const Database &db, QWidget *parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TSbSelForm"));
    setWindowTitle(QStringLiteral("选择设备"));
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("editSearch"));
    box_->setPlaceholderText(QStringLiteral("输入名称、编号或型号查询..."));
    box_->setToolTip(QStringLiteral("按设备名称、编号、型号或名称的拼音首字母（如“ZG”）查询"));
    connect(box_, &QLineEdit::returnPressed, this, [this] { search(); });
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(box_, 1);
    addButton(top, QStringLiteral("buttonSearch"), QStringLiteral("查询"), [this] { search(); });

    model_ = new LazyTableModel(db_, equipment::equipmentListSource(), this);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("gridSb"));
    grid_->setColumns({
        {.key = QStringLiteral("sbName"), .caption = QStringLiteral("设备名称"), .width = 160},
        {.key = QStringLiteral("sbbh"), .caption = QStringLiteral("设备编号"), .width = 110},
        {.key = QStringLiteral("sydwName"), .caption = QStringLiteral("使用部门"), .width = 160},
    });
    grid_->setReadOnly(true);
    grid_->setFooterVisible(false);
    grid_->setModel(model_);
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this](int) { choose(); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setAutoDefault(false);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TSbSelForm::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(520, 420);
}

TSbSelForm::~TSbSelForm() = default;

void TSbSelForm::search(qint64 currentId)
{
    try {
        model_->setCondition(equipment::quickSearchFilter(box_->text()));
    } catch (const DbError &e) {
        // The list keeps what it showed; the message says why.
        Prompter::current().inform(e.message());
        return;
    }
    const int row = currentId ? model_->rowOfId(currentId) : -1;
    grid_->setCurrentRow(row >= 0 ? row : (model_->rowCount() > 0 ? 0 : -1));
}

void TSbSelForm::choose()
{
    const int row = grid_->currentRow();
    if (model_->rowCount() == 0 || row < 0)
        return;
    chosen_ = model_->idAt(row);
    accept();
}

void TSbSelForm::install(const Database &db)
{
    setEquipmentPicker([&db](QWidget *parent, qint64 currentId) -> qint64 {
        TSbSelForm form(db, parent);
        form.search(currentId);
        return form.exec() == QDialog::Accepted ? form.chosenId() : 0;
    });
}

} // namespace qorvel
