#include "energy/ui/TAddNhForm.h"

#include "ui_TAddNhForm.h"


#include "admin/ui/TConfForm.h"
#include "app/Seams.h"
#include "data/DataModule.h"
#include "widgets/DataGrid.h"
#include "widgets/DepartmentTree.h"
#include "widgets/NumberInput.h"
#include "text/NumberText.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using qorvel::widgets::DataGrid;
using qorvel::widgets::DepartmentField;

namespace qorvel {

using energy::RegistrationEditor;
using energy::RegistrationMode;

namespace {

// A number of the header fields: empty counts 0 (and 0 shows empty, as in
// the grid: text::figureText).
double numberOf(const QLineEdit *e)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(e->text().trimmed(), &ok);
    // A number out of range is kept as typed: the save refuses it with a
    // message instead of storing 0 in silence.
    return ok ? d : 0;
}

} // namespace

TAddNhForm::TAddNhForm(DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TAddNhForm>())
{
    ui_->setupUi(this);
    using K = GridColumnKind;
    DataGrid *g = ui_->gridEnergy;
    g->setColumns({
        {.key = QStringLiteral("row"), .caption = QStringLiteral("序号"), .width = 44, .kind = K::RowNumber,
         .zeroAsEmpty = false},
        {.key = QStringLiteral("nylx"), .caption = QStringLiteral("能源项目"), .width = 110, .zeroAsEmpty = false},
        {.key = QStringLiteral("nhdw"), .caption = QStringLiteral("计量单位"), .width = 80, .zeroAsEmpty = false},
        {.key = QStringLiteral("nhl"), .caption = QStringLiteral("能耗量"), .width = 100, .kind = K::Number,
         .editable = true},
        {.key = QStringLiteral("nhdj"), .caption = QStringLiteral("单价"), .width = 80, .kind = K::Number},
        // Shown on two lines: 费用 over （万元）.
        {.key = QStringLiteral("nhfy"), .caption = QStringLiteral("费用\r（万元）"), .width = 90, .kind = K::Number,
         .sum = true, .sumFormat = QStringLiteral("0.00")},
        {.key = QStringLiteral("zbxs"), .caption = QStringLiteral("折标系数"), .width = 90, .kind = K::Number},
        {.key = QStringLiteral("zbl"), .caption = QStringLiteral("折标量"), .width = 100, .kind = K::Number,
         .sum = true, .sumFormat = QStringLiteral("0.00")},
    });
    g->setEnterMovesToNextEditable(true);

    for (QLineEdit *e : {ui_->editOutput, ui_->editGrossValue, ui_->editAddedValue})
        widgets::acceptNumbersOnly(e);
    ui_->editProduct->setMaxLength(255);
    ui_->editProductUnit->setMaxLength(255);
    ui_->editDept->setDatabase(dm_.db());
    connect(ui_->editDept, &DepartmentField::departmentChosen, this, &TAddNhForm::applyDepartment);

    auto *menu = new QMenu(this);
    menu->addAction(ui_->actionEnergySettings);
    menu->addSeparator();
    menu->addAction(ui_->actionEditFactor);
    menu->addAction(ui_->actionEditPrice);
    ui_->buttonAdvanced->setMenu(menu);
    connect(ui_->actionEnergySettings, &QAction::triggered, this, &TAddNhForm::openEnergySettings);
    connect(ui_->actionEditFactor, &QAction::toggled, this,
            [this](bool on) { ui_->gridEnergy->setColumnEditable(QStringLiteral("zbxs"), on); });
    connect(ui_->actionEditPrice, &QAction::toggled, this,
            [this](bool on) { ui_->gridEnergy->setColumnEditable(QStringLiteral("nhdj"), on); });

    connect(ui_->buttonSave, &QPushButton::clicked, this, &TAddNhForm::save);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->checkOption, &QCheckBox::toggled, this, [this](bool on) {
        if (editor_ && editor_->mode() == RegistrationMode::Edit)
            applyAllowEdit(on);
    });
}

TAddNhForm::~TAddNhForm() = default;

DataGrid *TAddNhForm::grid() const { return ui_->gridEnergy; }

void TAddNhForm::prepare(RegistrationMode mode, qint64 departmentId, int year, int month, qint64 editId)
{
    ui_->gridEnergy->setModel(nullptr);
    editor_ = std::make_unique<RegistrationEditor>(dm_.db(), mode, departmentId, year, month, editId);
    editor_->load();
    ui_->gridEnergy->setModel(&editor_->lines());
    const bool edit = editor_->mode() == RegistrationMode::Edit;
    ui_->checkOption->setText(edit ? QStringLiteral("允许修改") : QStringLiteral("连续添加"));
    ui_->checkOption->setChecked(false);
    fillFromEditor();
    applyAllowEdit(!edit);
}

void TAddNhForm::fillFromEditor()
{
    const energy::RegistrationHeader &h = editor_->header();
    ui_->editDept->setText(editor_->departmentText());
    ui_->spinYear->setValue(editor_->periodYear());
    ui_->spinMonth->setValue(editor_->periodMonth());
    ui_->editProduct->setText(h.product);
    ui_->editProductUnit->setText(h.productUnit);
    ui_->editOutput->setText(text::figureText(h.output));
    ui_->editGrossValue->setText(text::figureText(h.grossValue));
    ui_->editAddedValue->setText(text::figureText(h.addedValue));
    if (ui_->editNote->toPlainText() != h.note)
        ui_->editNote->setPlainText(h.note);
}

void TAddNhForm::readIntoEditor()
{
    energy::RegistrationHeader &h = editor_->header();
    h.product = ui_->editProduct->text();
    h.productUnit = ui_->editProductUnit->text();
    h.output = numberOf(ui_->editOutput);
    h.grossValue = numberOf(ui_->editGrossValue);
    h.addedValue = numberOf(ui_->editAddedValue);
    h.note = ui_->editNote->toPlainText();
}

void TAddNhForm::applyAllowEdit(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->spinYear, ui_->spinMonth, ui_->editDept,
                                                      ui_->editProduct, ui_->editProductUnit, ui_->editOutput,
                                                      ui_->editGrossValue, ui_->editAddedValue, ui_->editNote})
        w->setEnabled(on);
    ui_->gridEnergy->setReadOnly(!on);
}

void TAddNhForm::setDepartmentPicker(DepartmentPicker picker)
{
    ui_->editDept->setPicker(std::move(picker));
}

void TAddNhForm::chooseDepartment()
{
    if (editor_)
        ui_->editDept->pick();
}

void TAddNhForm::applyDepartment(qint64 id, const QString &name)
{
    if (!editor_)
        return;
    readIntoEditor();
    try {
        editor_->chooseDepartment(id, name);
    } catch (const DbError &e) {
        Prompter::current().inform(e.message());
    }
    fillFromEditor();
}

void TAddNhForm::save()
{
    if (!editor_)
        return;
    ui_->gridEnergy->commitEdit();
    readIntoEditor();
    const bool continuous = editor_->mode() == RegistrationMode::Add && ui_->checkOption->isChecked();
    RegistrationEditor::SaveResult result;
    try {
        result = editor_->save(ui_->spinYear->value(), ui_->spinMonth->value(), continuous,
                               [] { return Prompter::current().confirm(RegistrationEditor::duplicateQuestion()); });
    } catch (const DbError &e) {
        // Nothing of this save was written; the form keeps what was typed.
        Prompter::current().inform(e.message());
        return;
    }
    switch (result) {
    case RegistrationEditor::SaveResult::NoDepartment:
        Prompter::current().inform(RegistrationEditor::noDepartmentMessage());
        return;
    case RegistrationEditor::SaveResult::NoMonth:
        Prompter::current().inform(RegistrationEditor::noMonthMessage());
        return;
    case RegistrationEditor::SaveResult::DuplicateKept:
        return;
    case RegistrationEditor::SaveResult::BadNumber:
        Prompter::current().inform(editor_->numberProblem());
        return;
    case RegistrationEditor::SaveResult::SavedContinue:
        savedIds_ << editor_->lastSavedId();
        fillFromEditor();
        ui_->gridEnergy->setFocus();
        return;
    case RegistrationEditor::SaveResult::Saved:
        savedIds_ << editor_->lastSavedId();
        accept();
        return;
    }
}

void TAddNhForm::openEnergySettings()
{
    TConfForm conf(dm_, this);
    conf.exec();
}

void TAddNhForm::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next control (the note and the grid handle their own).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *b = qobject_cast<QPushButton *>(focusWidget())) {
            b->click();
            return;
        }
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorvel
